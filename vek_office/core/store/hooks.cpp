#include "vek_office/core/store/hooks.h"

#include "vek_office/core/base/times.h"

#include <QRegularExpression>

#include <algorithm>

namespace vek {

namespace {

const QRegularExpression &headingRe()
{
    static const QRegularExpression re(QStringLiteral(R"(^#{1,4}\s+(.+))"));
    return re;
}

const QRegularExpression &separatorRe()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*\|?\s*:?-{2,})"));
    return re;
}

QStringView leftTrimmed(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    return line.mid(i);
}

bool isRow(const QString &line)
{
    return leftTrimmed(line).startsWith(u'|');
}

QStringList cells(const QString &row)
{
    QStringView body = QStringView(row).trimmed();
    if (body.startsWith(u'|'))
        body = body.mid(1);
    if (body.endsWith(u'|'))
        body.chop(1);
    QStringList out;
    for (QStringView cell : body.split(u'|'))
        out.append(cell.trimmed().toString());
    return out;
}

QString withoutBold(QString text)
{
    return text.remove(QStringLiteral("**"));
}

qsizetype firstColumn(const QStringList &header, const std::function<bool(const QString &)> &match)
{
    for (qsizetype i = 0; i < header.size(); ++i)
        if (match(header.at(i)))
            return i;
    return -1;
}

Hook hookOf(const QStringList &row, qsizetype numberCol, qsizetype phraseCol, qsizetype frameCol)
{
    Hook hook;
    const QString &number = row.at(numberCol);
    QString digits;
    for (QChar c : number)
        if (c.isDigit())
            digits.append(c);
    hook.n = digits.isEmpty() ? number : digits;
    hook.phrase = withoutBold(row.at(phraseCol));
    if (frameCol >= 0 && frameCol < row.size())
        hook.frame = row.at(frameCol);
    QStringList rest;
    for (qsizetype i = 0; i < row.size(); ++i)
        if (i != numberCol && i != phraseCol && i != frameCol && !row.at(i).isEmpty())
            rest.append(row.at(i));
    hook.rest = withoutBold(rest.join(QStringLiteral(" · ")));
    const QString all = row.join(u' ');
    static const QString marks[] = {QStringLiteral("★"), QStringLiteral("⭐"), QStringLiteral("лучш"),
                                    QStringLiteral("🔥"), QStringLiteral("**")};
    hook.best = std::any_of(std::begin(marks), std::end(marks), [&](const QString &m) { return all.contains(m); });
    return hook;
}

} // namespace

QList<HookSet> parseTaskHooks(const VekTask &task, const std::function<QString(const QString &)> &firstLine)
{
    QList<HookSet> sets;
    if (!task.result || task.result->isEmpty())
        return sets;
    const QStringList lines = QString(*task.result).remove(u'\r').split(u'\n');
    QString title;
    int counter = 0;
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString &line = lines.at(i);
        if (const auto m = headingRe().match(line); m.hasMatch()) {
            title = m.captured(1).remove(u'*').remove(u'_').remove(u'`').trimmed();
            ++i;
            continue;
        }
        if (!isRow(line) || i + 1 >= lines.size() || !separatorRe().match(lines.at(i + 1)).hasMatch()) {
            ++i;
            continue;
        }

        QStringList header = cells(line);
        for (QString &cell : header)
            cell = cell.toLower();
        const qsizetype numberCol = firstColumn(header, [](const QString &c) {
            return c == QStringLiteral("№") || c == QLatin1String("#") || c == QLatin1String("n");
        });
        const qsizetype phraseCol = firstColumn(header, [](const QString &c) {
            return c.contains(QStringLiteral("фраза")) || c.contains(QStringLiteral("хук"));
        });
        const qsizetype frameCol = firstColumn(header, [](const QString &c) {
            return c.contains(QStringLiteral("кадр")) || c.contains(QStringLiteral("экран"));
        });

        QList<QStringList> rows;
        i += 2;
        while (i < lines.size() && isRow(lines.at(i)))
            rows.append(cells(lines.at(i++)));
        // The walk goes on from the line that ended the table.

        if (numberCol < 0 || phraseCol < 0 || rows.size() < 3)
            continue;
        HookSet set;
        set.key = task.id + u'#' + QString::number(counter++);
        set.agentId = task.agentId;
        set.title = title;
        if (set.title.isEmpty()) {
            set.title = firstLine(*task.result);
            if (set.title.size() > 70)
                set.title.truncate(70);
        }
        set.at = task.finishedAt.value_or(task.createdAt);
        for (const QStringList &row : rows)
            if (row.size() > std::max(numberCol, phraseCol))
                set.hooks.append(hookOf(row, numberCol, phraseCol, frameCol));
        sets.append(std::move(set));
    }
    return sets;
}

QList<HookSet> parseHooks(const QList<VekTask> &tasks, const std::function<QString(const QString &)> &firstLine)
{
    QList<HookSet> all;
    for (const VekTask &task : tasks)
        if (task.status == QLatin1String("done"))
            all.append(parseTaskHooks(task, firstLine));
    std::stable_sort(all.begin(), all.end(), [](const HookSet &a, const HookSet &b) { return a.at > b.at; });
    return all;
}

QString hkNorm(const QString &text)
{
    // A separator between a digit and a group of exactly three digits that ends a word.
    static const QRegularExpression groups(QStringLiteral(R"((?<=\d)[\s.,](?=\d{3}\b))"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString out = text.toLower();
    out.replace(QStringLiteral("ё"), QStringLiteral("е"));
    out.remove(groups);
    return out;
}

QSet<QString> hookWords(const QString &text)
{
    static const QRegularExpression splitter(QStringLiteral("[^a-zа-я0-9]+"));
    static const QSet<QString> stop{QStringLiteral("итоги"), QStringLiteral("ролик"), QStringLiteral("видео"),
                                    QStringLiteral("reels"), QStringLiteral("хуков"), QStringLiteral("хуки"),
                                    QStringLiteral("набор"), QStringLiteral("дарис"), QStringLiteral("daris")};
    QSet<QString> words;
    for (const QString &piece : hkNorm(text).split(splitter, Qt::SkipEmptyParts)) {
        const bool digits = std::all_of(piece.begin(), piece.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (piece.size() < 4 && !(digits && piece.size() >= 2))
            continue;
        const QString word = piece.left(5);
        if (!stop.contains(word))
            words.insert(word);
    }
    return words;
}

const VideoItem *hookVideo(const HookSet &set, const QList<VideoItem> &videos)
{
    const QSet<QString> titleWords = hookWords(set.title);
    if (titleWords.isEmpty())
        return nullptr;
    const qsizetype needed = std::min<qsizetype>(2, titleWords.size());
    for (const VideoItem &video : videos) {
        if (video.status != QLatin1String("approved") || video.reviewAt < set.at)
            continue;
        if (hookWords(video.name).intersect(titleWords).size() >= needed)
            return &video;
    }
    return nullptr;
}

std::optional<QString> hookClosedWhy(const HookSet &set, const Json *done, const QList<VideoItem> &videos, qint64 nowMs)
{
    if (done && done->is_object()) {
        // A set reopened by hand never counts as closed.
        if (const auto open = done->find("open"); open != done->end() && *open == true)
            return std::nullopt;
        if (const auto closed = done->find("done"); closed != done->end() && *closed == true) {
            const auto why = done->find("why");
            if (why == done->end() || why->is_null())
                return QStringLiteral("закрыт вручную");
            return textFormOf(*why);
        }
    }
    for (const Hook &hook : set.hooks)
        if ((hook.rest + u' ' + hook.frame).contains(QStringLiteral("выбран")))
            return QStringLiteral("хук №%1 уже выбран в чате").arg(hook.n);
    if (const VideoItem *video = hookVideo(set, videos))
        return QStringLiteral("ролик утверждён: %1").arg(video->name);
    if (msSince(set.at, nowMs) > kHookSetLifeMs)
        return QStringLiteral("старше 3 суток");
    return std::nullopt;
}

} // namespace vek
