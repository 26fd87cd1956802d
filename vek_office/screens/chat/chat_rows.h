#pragma once

// The chat's rows: the agent's log lines grouped into messages and runs of steps, each
// row with a key made from its content, so that a new copy of the log (the store replaces
// it whole on every load) keeps the rows that did not change and their laid-out pictures.
//
// Also the text markers that carry uploads inside a message ("[Файл: …]" after the text,
// then one "[Картинка: …]" line per picture) and how a sent message is put together.

#include "vek_office/core/records/models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vek {

// One row of the chat: one message, or a run of consecutive steps (kind "tool" or sys).
struct ChatRow {
    bool steps = false;
    qsizetype first = 0; // index of the row's first line in the log
    qsizetype count = 1; // lines in the row (1 for a message)
    QString key;         // identity: unique in its list, the same for the same content

    friend bool operator==(const ChatRow &, const ChatRow &) = default;
};

// Whether a line belongs to a run of steps.
inline bool isStep(const LogEntry &line)
{
    return line.sys || line.kind == QLatin1String("tool");
}

// A key for a line's content: kind, time, sender, flags and a digest of the texts.
QString lineKey(const LogEntry &line);

// Two lines with the same content (the fast test of the row diff; texts that share their
// storage are equal without reading them).
bool sameLine(const LogEntry &a, const LogEntry &b);

// The rows of a log, oldest first, each with a unique key.
QList<ChatRow> chatRows(const QList<LogEntry> &lines);

// The rows of `lines` after a change from `before` (whose rows are `rows`): the rows of
// the unchanged beginning and end are kept as they were (their keys too, the end's moved
// to their new places); only the changed middle is grouped anew. Gives the same rows as
// chatRows(lines), keys aside.
QList<ChatRow> updateRows(const QList<LogEntry> &before, const QList<ChatRow> &rows, const QList<LogEntry> &lines);

// One line of an unfolded step group: the step's text and how many equal steps in a row
// it stands for.
struct StepLine {
    int n = 1;
    QString text;
    friend bool operator==(const StepLine &, const StepLine &) = default;
};

// The step lines of a run (equal neighbours merged).
QList<StepLine> stepLines(const QList<LogEntry> &lines, qsizetype first, qsizetype count);
// The head of a step group.
QString stepTitle(const QList<LogEntry> &lines, qsizetype first, qsizetype count, const QList<StepLine> &steps,
                  bool running);

// The shown text of a line: its view when it has one, else its text.
inline QString shownText(const LogEntry &line)
{
    return line.view ? *line.view : line.text;
}

// ---------------------------------------------------------------------------------------
// Upload markers

// A text split into the paths of its markers (in order) and the rest, trimmed.
struct Split {
    QStringList paths;
    QString rest;
};

// Picture markers "[Картинка: path]" with the line breaks before them; a path of blanks
// only is no marker.
Split splitPics(const QString &text);
// File markers "[Файл: path]" (splitFiles of the file card) as a Split.
Split fileMarks(const QString &text);

// The head of a message whose body is empty: what the owner sends with bare attachments.
QString bareHead(bool file, int pictures);

// The message with its markers: head (the body, or bareHead), then the file's marker,
// then the picture markers, one a line.
QString withMarkers(const QString &body, const std::optional<QString> &filePath, const QStringList &picturePaths);

// Whether an engine's upload path can go into a marker: not empty, no "]", no line break.
bool markerSafe(const QString &path);

// The engine path of a picture marker: "/api/upload/" + the marker path's last segment
// (VekApi::uri percent-encodes it, so it stays one segment). None when that segment is
// empty, "." or "..".
std::optional<QString> uploadPath(const QString &markerPath);

} // namespace vek
