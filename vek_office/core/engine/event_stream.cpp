#include "vek_office/core/engine/event_stream.h"

#include "vek_office/core/base/json_parse.h"
#include "vek_office/core/engine/net_error.h"

namespace vek {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

void LineSplitter::throwTooLong(qsizetype maxLine)
{
    throw NetError(QStringLiteral("поток оборван: строка длиннее %1 МБ").arg(maxLine / (1024 * 1024)));
}

Json EventStreamDecoder::eventOf(QByteArrayView line)
{
    static constexpr QByteArrayView prefix("data:");
    if (!line.startsWith(prefix))
        return Json(Json::value_t::discarded);
    const char *begin = line.data() + prefix.size();
    const char *end = line.data() + line.size();
    while (begin != end && isSpace(*begin))
        ++begin;
    while (end != begin && isSpace(end[-1]))
        --end;
    // A cheap look before the parser: only an object can be an event.
    if (begin == end || *begin != '{')
        return Json(Json::value_t::discarded);
    Json value = parseJson(begin, end);
    if (!value.is_object())
        return Json(Json::value_t::discarded);
    return value;
}

void EventStreamDecoder::take(QByteArrayView line, std::vector<Json> &out)
{
    if (!m_started) {
        m_started = true;
        if (line.startsWith(QByteArrayView("\xEF\xBB\xBF")))
            line = line.sliced(3);
    }
    Json event = eventOf(line);
    if (!event.is_discarded())
        out.push_back(std::move(event));
}

void EventStreamDecoder::feed(QByteArrayView bytes, std::vector<Json> &out)
{
    m_lines.feed(bytes, [&](QByteArrayView line) { take(line, out); });
}

void EventStreamDecoder::finish(std::vector<Json> &out)
{
    m_lines.finish([&](QByteArrayView line) { take(line, out); });
}

} // namespace vek
