// VekStore: the studio. Hook sets are found in the results of done tasks and cached until
// the task list changes; the owner's picks and closings live in hookPicks and hookDone.
// The video list and the trends report are loaded from the engine; loads keep the old
// data on any failure.

#include "vek_office/core/base/clock.h"
#include "vek_office/core/store/store.h"
#include "vek_office/core/store/video_review.h"
#include "vek_office/core/base/log.h"

#include <QPointer>

#include <algorithm>

namespace vek {

const QList<HookSet> &VekStore::hookSets()
{
    if (!hookSetCache)
        hookSetCache = parseHooks(tasks, &VekStore::oneLine);
    return *hookSetCache;
}

int VekStore::openHookSets()
{
    const QList<HookSet> &sets = hookSets();
    return int(std::count_if(sets.cbegin(), sets.cend(), [this](const HookSet &set) {
        return !hookPicks.contains(set.key) && !hookClosedWhy(set);
    }));
}

std::optional<QString> VekStore::hookClosedWhy(const HookSet &set) const
{
    return vek::hookClosedWhy(set, hookDone.find(set.key), videos, Clock::get()->nowMs());
}

const VideoItem *VekStore::hookVideo(const HookSet &set) const
{
    return vek::hookVideo(set, videos);
}

int VekStore::pendingVideos() const
{
    const qint64 now = Clock::get()->nowMs();
    return int(std::count_if(videos.cbegin(), videos.cend(), [now](const VideoItem &v) { return v.pending(now); }));
}

QCoro::Task<> VekStore::setHookDone(HookSet set, bool done)
{
    hookDone.insert(set.key, done ? Json{{"done", true}, {"why", "закрыт вручную"}} : Json{{"open", true}});
    notify();
    Json body = Json::object();
    body["key"] = toStd(set.key);
    body["done"] = done;
    co_await _post(QStringLiteral("/api/hooks/done"), std::move(body));
}

QCoro::Task<> VekStore::pickHook(HookSet set, Hook hook)
{
    Json body = Json::object();
    body["key"] = toStd(set.key);
    body["n"] = toStd(hook.n);
    body["phrase"] = toStd(hook.phrase);
    // Sent first; the pick and the hand-off do not wait for it, and stay if it fails.
    QCoro::Task<> posted = _post(QStringLiteral("/api/hooks/pick"), std::move(body));

    Json pick = Json::object();
    pick["n"] = toStd(hook.n);
    pick["phrase"] = toStd(hook.phrase);
    hookPicks.insert(set.key, std::move(pick));
    QString text = QStringLiteral("Выбираю хук №%1 (%2): «%3». Работаем с ним дальше").arg(hook.n, set.title, hook.phrase);
    if (set.agentId == QLatin1String("hooks"))
        text += QStringLiteral("; передай сценаристу/монтажёру, кому он нужен");
    text += u'.';
    QPointer<VekStore> self(this);
    co_await ask(set.agentId, text, QStringLiteral("Выбран хук"));
    if (self)
        notify();
    co_await std::move(posted);
}

void VekStore::markVideo(const QString &file, const std::optional<QString> &mark)
{
    for (VideoItem &item : videos)
        if (item.file == file)
            item.status = mark;
    notify();
}

QCoro::Task<std::optional<QString>> VekStore::reviewVideo(VideoItem video, QString status, QString note, bool publish)
{
    Json body = Json::object();
    body["f"] = toStd(video.file);
    body["status"] = toStd(status);
    body["note"] = toStd(note);

    // The mark shows at once; it goes back, and nobody is asked, when the engine refuses it.
    std::optional<QString> before;
    for (const VideoItem &item : videos)
        if (item.file == video.file)
            before = item.status;
    markVideo(video.file, status == QLatin1String("new") ? std::nullopt : std::optional(status));

    QPointer<VekStore> self(this);
    const VekApi client = api;
    try {
        co_await client.post(QStringLiteral("/api/videos/review"), std::move(body));
    } catch (...) {
        const QString error = errorText(std::current_exception());
        if (self) {
            markVideo(video.file, before);
            _feed(QStringLiteral("Не получилось: ") + error);
        }
        co_return error;
    }
    if (!self)
        co_return std::nullopt;
    if (const std::optional<ReviewHandOff> handOff = reviewHandOff(video, status, note, publish)) {
        if (!handOff->askAgent.isEmpty())
            co_await ask(handOff->askAgent, handOff->askText, handOff->askLabel);
        if (self)
            _feed(handOff->feedText, handOff->feedAgent);
    }
    if (self)
        notify();
    co_return std::nullopt;
}

QCoro::Task<> VekStore::loadVideos()
{
    QPointer<VekStore> self(this);
    const VekApi client = api;
    try {
        const Json reply = co_await client.get(QStringLiteral("/api/videos"));
        if (!reply.is_array())
            co_return;
        QList<VideoItem> list;
        list.reserve(qsizetype(reply.size()));
        for (const Json &item : reply) {
            if (!item.is_object())
                co_return;
            list.append(VideoItem::fromJson(item));
        }
        if (!self)
            co_return;
        videos = std::move(list);
        notify();
    } catch (...) {
        // The old list stays.
        logPassedOver(lcStore(), "video list load failed", std::current_exception());
    }
}

QCoro::Task<> VekStore::loadTrends()
{
    QPointer<VekStore> self(this);
    const VekApi client = api;
    try {
        const Json reply = co_await client.get(QStringLiteral("/api/trends"));
        if (!self || !reply.is_object())
            co_return;
        const auto running = reply.find("running");
        trendsRunning = running != reply.end() && *running == true;
        const auto latest = reply.find("latest");
        trendsLatest = latest != reply.end() && latest->is_object() ? std::optional<Json>(*latest) : std::nullopt;
        notify();
    } catch (...) {
        // Passed over: the next connect or trends event loads again.
        logPassedOver(lcStore(), "trends load failed", std::current_exception());
    }
}

QCoro::Task<> VekStore::refreshTrends()
{
    trendsRunning = true;
    notify();
    co_await _post(QStringLiteral("/api/trends/refresh"), Json::object());
}

} // namespace vek
