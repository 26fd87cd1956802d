#include "vek_office/screens/chat/chat_rows.h"
#include "vek_office/screens/media/file_card.h"

#include <QRegularExpression>
#include <QSet>

namespace vek {

namespace {

bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

bool sameOpt(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameText(*a, *b);
}

// Groups lines [from, to) into rows without keys.
void group(const QList<LogEntry> &lines, qsizetype from, qsizetype to, QList<ChatRow> &out)
{
    qsizetype run = -1;
    for (qsizetype i = from; i < to; ++i) {
        if (isStep(lines.at(i))) {
            if (run < 0)
                run = i;
            continue;
        }
        if (run >= 0)
            out.append(ChatRow{true, run, i - run, {}});
        run = -1;
        out.append(ChatRow{false, i, 1, {}});
    }
    if (run >= 0)
        out.append(ChatRow{true, run, to - run, {}});
}

QString baseKey(const QList<LogEntry> &lines, const ChatRow &row)
{
    return (row.steps ? QStringLiteral("s|") : QStringLiteral("m|")) + lineKey(lines.at(row.first));
}

// Gives rows [from, to) keys that no other row of the set has.
void nameRows(const QList<LogEntry> &lines, QList<ChatRow> &rows, qsizetype from, qsizetype to, QSet<QString> &taken)
{
    for (qsizetype i = from; i < to; ++i) {
        const QString base = baseKey(lines, rows.at(i));
        QString key = base;
        for (int n = 1; taken.contains(key); ++n)
            key = base + QLatin1Char('#') + QString::number(n);
        taken.insert(key);
        rows[i].key = key;
    }
}

const QRegularExpression &picMarkRe()
{
    // A path of one or more characters other than "]", not all blank.
    static const QRegularExpression re(QStringLiteral("\\n*\\[Картинка: ([^\\]]*[^\\]\\s][^\\]]*)\\]"));
    return re;
}

Split split(const QString &text, const QRegularExpression &re)
{
    Split out;
    QString rest;
    qsizetype at = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.paths.append(m.captured(1).trimmed());
        rest += QStringView(text).mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
    }
    if (out.paths.isEmpty()) {
        out.rest = text;
        return out;
    }
    rest += QStringView(text).mid(at);
    out.rest = rest.trimmed();
    return out;
}

} // namespace

QString lineKey(const LogEntry &line)
{
    const size_t digest = qHash(line.text, 0x5eed) ^ (line.view ? qHash(*line.view, 0xfeed) : 0);
    QString flags;
    flags += line.sys ? QLatin1Char('s') : QLatin1Char('-');
    flags += line.pending ? QLatin1Char('p') : QLatin1Char('-');
    flags += line.queued ? QLatin1Char('q') : QLatin1Char('-');
    return line.kind + QLatin1Char('|') + QString::number(line.at) + QLatin1Char('|') + line.from.value_or(QString())
           + QLatin1Char('|') + flags + QLatin1Char('|') + QString::number(quint64(digest), 36);
}

bool sameLine(const LogEntry &a, const LogEntry &b)
{
    return a.at == b.at && a.sys == b.sys && a.pending == b.pending && a.queued == b.queued && sameText(a.kind, b.kind)
           && sameText(a.text, b.text) && sameOpt(a.view, b.view) && sameOpt(a.from, b.from)
           && sameOpt(a.taskId, b.taskId);
}

QList<ChatRow> chatRows(const QList<LogEntry> &lines)
{
    QList<ChatRow> rows;
    group(lines, 0, lines.size(), rows);
    QSet<QString> taken;
    taken.reserve(rows.size());
    nameRows(lines, rows, 0, rows.size(), taken);
    return rows;
}

QList<ChatRow> updateRows(const QList<LogEntry> &before, const QList<ChatRow> &rows, const QList<LogEntry> &lines)
{
    const qsizetype oldN = before.size();
    const qsizetype newN = lines.size();
    const qsizetype most = std::min(oldN, newN);
    qsizetype p = 0;
    while (p < most && sameLine(before.at(p), lines.at(p)))
        ++p;
    qsizetype s = 0;
    while (s < most - p && sameLine(before.at(oldN - 1 - s), lines.at(newN - 1 - s)))
        ++s;
    if (p == oldN && p == newN)
        return rows;

    // Kept at the beginning: rows whose end is followed by an unchanged line, or messages
    // among the unchanged lines (a run ending at the change could grow).
    qsizetype head = 0;
    while (head < rows.size()) {
        const ChatRow &r = rows.at(head);
        const bool kept = r.steps ? r.first + r.count < p : r.first < p;
        if (!kept)
            break;
        ++head;
    }
    // Kept at the end: rows after an unchanged line, or messages among the unchanged ones.
    const qsizetype tailFrom = oldN - s;
    qsizetype tail = rows.size();
    while (tail > head) {
        const ChatRow &r = rows.at(tail - 1);
        const bool kept = r.steps ? r.first > tailFrom : r.first >= tailFrom;
        if (!kept)
            break;
        --tail;
    }

    const qsizetype middleFrom = head > 0 ? rows.at(head - 1).first + rows.at(head - 1).count : 0;
    const qsizetype shift = newN - oldN;
    const qsizetype middleTo = tail < rows.size() ? rows.at(tail).first + shift : newN;

    QList<ChatRow> out;
    out.reserve(head + (rows.size() - tail) + 8);
    out.append(rows.mid(0, head));
    group(lines, middleFrom, middleTo, out);
    const qsizetype middleEnd = out.size();
    for (qsizetype i = tail; i < rows.size(); ++i) {
        ChatRow r = rows.at(i);
        r.first += shift;
        out.append(r);
    }
    if (middleEnd > head) {
        QSet<QString> taken;
        taken.reserve(out.size());
        for (qsizetype i = 0; i < out.size(); ++i)
            if (i < head || i >= middleEnd)
                taken.insert(out.at(i).key);
        nameRows(lines, out, head, middleEnd, taken);
    }
    return out;
}

QList<StepLine> stepLines(const QList<LogEntry> &lines, qsizetype first, qsizetype count)
{
    QList<StepLine> out;
    for (qsizetype i = first; i < first + count; ++i) {
        const LogEntry &line = lines.at(i);
        const QString text = line.sys ? shownText(line) : plainStep(line.text);
        if (!out.isEmpty() && out.last().text == text)
            ++out.last().n;
        else
            out.append(StepLine{1, text});
    }
    return out;
}

QString stepTitle(const QList<LogEntry> &lines, qsizetype first, qsizetype count, const QList<StepLine> &steps,
                  bool running)
{
    const QString last = steps.isEmpty() ? QString() : steps.last().text;
    if (running) {
        // A step with no words of its own (a bare tool name reads "работает") adds nothing
        // to the title: "Работает", not "Работает: работает".
        if (last.isEmpty() || last.compare(QStringLiteral("работает"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Работает");
        return QStringLiteral("Работает: ") + last;
    }
    bool allSystem = true;
    for (qsizetype i = first; i < first + count && allSystem; ++i)
        allSystem = lines.at(i).sys;
    if (allSystem || count == 1)
        return last;
    return QStringLiteral("Сделал шагов: ") + QString::number(count);
}

Split splitPics(const QString &text)
{
    return split(text, picMarkRe());
}

Split fileMarks(const QString &text)
{
    auto [paths, rest] = splitFiles(text);
    return {std::move(paths), std::move(rest)};
}

QString bareHead(bool file, int pictures)
{
    if (file)
        return QStringLiteral("Посмотри файл.");
    return pictures == 1 ? QStringLiteral("Посмотри картинку.") : QStringLiteral("Посмотри картинки.");
}

QString withMarkers(const QString &body, const std::optional<QString> &filePath, const QStringList &picturePaths)
{
    QString message = body;
    if (filePath)
        message = (message.isEmpty() ? bareHead(true, 0) : message) + QStringLiteral("\n\n[Файл: ") + *filePath
                  + QLatin1Char(']');
    if (!picturePaths.isEmpty()) {
        QStringList marks;
        for (const QString &path : picturePaths)
            marks.append(QStringLiteral("[Картинка: ") + path + QLatin1Char(']'));
        message = (message.isEmpty() ? bareHead(false, int(picturePaths.size())) : message) + QStringLiteral("\n\n")
                  + marks.join(QLatin1Char('\n'));
    }
    return message;
}

bool markerSafe(const QString &path)
{
    return !path.trimmed().isEmpty() && !path.contains(QLatin1Char(']')) && !path.contains(QLatin1Char('\n'))
           && !path.contains(QLatin1Char('\r'));
}

std::optional<QString> uploadPath(const QString &markerPath)
{
    const qsizetype slash = markerPath.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? markerPath : markerPath.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return QStringLiteral("/api/upload/") + name;
}

} // namespace vek
