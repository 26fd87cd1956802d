#pragma once

#include "vek_office/core/base/json_read.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace vek {

// The longest line of the engine's event stream (an event is a few KB).
inline constexpr qsizetype kEventLineLimit = 4 * 1024 * 1024;

// Splits a byte stream into lines as it arrives. A line ends at LF, CR LF or CR; a CR at
// the end of one read and the LF at the start of the next make one line end. The split
// happens on bytes: LF and CR never occur inside a UTF-8 sequence, so a character cut in
// two by a read is simply carried over with the rest of its line and decoded whole.
// A line longer than maxLine, finished or not, is a broken stream: feed throws NetError
// instead of keeping it.
class LineSplitter {
public:
    explicit LineSplitter(qsizetype maxLine = kEventLineLimit) : m_maxLine(maxLine) {}

    // Calls onLine(QByteArrayView) for every line completed by these bytes. The view is
    // valid only during the call.
    template <typename OnLine>
    void feed(QByteArrayView bytes, OnLine &&onLine);
    // The end of the stream: a last line without its line end is a line too.
    template <typename OnLine>
    void finish(OnLine &&onLine);

private:
    // Throws when a line of this many bytes would pass the limit.
    void check(qsizetype lineBytes) const
    {
        if (lineBytes > m_maxLine)
            throwTooLong(m_maxLine);
    }
    [[noreturn]] static void throwTooLong(qsizetype maxLine);

    QByteArray m_partial;
    qsizetype m_maxLine;
    bool m_skipLf = false; // the last read ended in CR: a leading LF belongs to it
};

// Reads an engine event stream: every line "data:<json>" whose JSON is an object is one
// event. Other fields, comments, blank lines, broken JSON and values that are not objects
// are passed over; JSON text that is not valid UTF-8 does not decode and is passed over too.
class EventStreamDecoder {
public:
    // Appends the events completed by these bytes to out.
    void feed(QByteArrayView bytes, std::vector<Json> &out);
    void finish(std::vector<Json> &out);

    // The event of one line, or a discarded value when the line is not an event.
    static Json eventOf(QByteArrayView line);

private:
    void take(QByteArrayView line, std::vector<Json> &out);

    LineSplitter m_lines;
    bool m_started = false; // a byte-order mark may open the first line
};

template <typename OnLine>
void LineSplitter::feed(QByteArrayView bytes, OnLine &&onLine)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    if (m_skipLf && p != end) {
        if (*p == '\n')
            ++p;
        m_skipLf = false;
    }
    while (p != end) {
        const char *stop = p;
        while (stop != end && *stop != '\n' && *stop != '\r')
            ++stop;
        check(m_partial.size() + (stop - p));
        if (stop == end) {
            m_partial.append(p, end - p);
            return;
        }
        if (m_partial.isEmpty()) {
            onLine(QByteArrayView(p, stop - p));
        } else {
            m_partial.append(p, stop - p);
            onLine(QByteArrayView(m_partial));
            m_partial.clear();
        }
        p = stop + 1;
        if (*stop == '\r') {
            if (p == end)
                m_skipLf = true;
            else if (*p == '\n')
                ++p;
        }
    }
}

template <typename OnLine>
void LineSplitter::finish(OnLine &&onLine)
{
    if (!m_partial.isEmpty())
        onLine(QByteArrayView(m_partial));
    m_partial.clear();
    m_skipLf = false;
}

} // namespace vek
