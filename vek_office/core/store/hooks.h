#pragma once

// Studio hooks: the sets of proposed opening lines ("hooks") that the studio's agents write
// as Markdown tables into the results of their tasks, and what the owner did with them.
// Plain functions; the store caches the parsed sets and keeps the picks and closings.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/records/models.h"
#include "vek_office/core/records/video_item.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace vek {

struct Hook {
    QString n;      // the row's number
    QString phrase; // the hook itself
    QString frame;  // the first-frame or screen cell; may be empty
    QString rest;   // the row's other non-empty cells joined with " · "
    bool best = false;

    friend bool operator==(const Hook &, const Hook &) = default;
};

struct HookSet {
    QString key; // "<task id>#<n>", n counting the task's hook tables from 0
    QString agentId;
    QString title;
    qint64 at = 0; // the task's finish time, else its creation time
    QList<Hook> hooks;

    friend bool operator==(const HookSet &, const HookSet &) = default;
};

// How long a set waits for the owner before it counts as stale.
inline constexpr qint64 kHookSetLifeMs = 259'200'000; // 72 hours

// The hook sets of one task's result, in order. A set takes the last Markdown heading
// above its table as its title; without one the title is firstLine(result) cut to 70.
QList<HookSet> parseTaskHooks(const VekTask &task, const std::function<QString(const QString &)> &firstLine);
// The hook sets of every done task with a result, newest first.
QList<HookSet> parseHooks(const QList<VekTask> &tasks, const std::function<QString(const QString &)> &firstLine);

// Text normalised for matching: lower case, "ё" as "е", digit groups joined
// ("1 000 000" and "2.500" lose their separators, "1,5" stays).
QString hkNorm(const QString &text);
// The match words of a text: normalised pieces of letters and digits, at least 4 long (2
// for numbers), cut to 5, without the studio's stop words.
QSet<QString> hookWords(const QString &text);

// The first approved video reviewed at or after the set's time whose name shares enough
// match words with the set's title (two, or all when the title has fewer), or nullptr.
const VideoItem *hookVideo(const HookSet &set, const QList<VideoItem> &videos);

// Why the set no longer waits for the owner, or none. done is the set's entry of the
// store's closed and reopened sets (nullptr when it has none).
std::optional<QString> hookClosedWhy(const HookSet &set, const Json *done, const QList<VideoItem> &videos, qint64 nowMs);

} // namespace vek
