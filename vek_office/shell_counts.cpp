#include "vek_office/shell_counts.h"

#include "vek_office/clock.h"
#include "vek_office/store.h"

#include <algorithm>

namespace vek {

namespace {

QString statusOf(const VekStore &store, const QString &agentId)
{
    const AgentState *state = store.agents.find(agentId);
    return state ? state->status : QStringLiteral("idle");
}

template <typename List>
int pendingIn(const List &list)
{
    return int(std::count_if(list.begin(), list.end(),
                             [](const auto &request) { return request.status == QLatin1String("pending"); }));
}

} // namespace

int staffCount(const VekStore &store, const QString &status)
{
    int n = 0;
    for (const Staff &member : store.staff) {
        if (!store.fired.contains(member.id) && statusOf(store, member.id) == status)
            ++n;
    }
    return n;
}

int inboxCount(const VekStore &store)
{
    int n = 0;
    for (const PartnerOffice &office : store.partners)
        n += int(office.waiting().size());
    n += pendingIn(store.pay);
    n += staffCount(store, QStringLiteral("needs"));
    n += staffCount(store, QStringLiteral("error"));
    n += pendingIn(store.trash);
    n += pendingIn(store.perms);
    n += int(std::count_if(store.human.begin(), store.human.end(),
                           [](const HumanRequest &request) { return request.needsYou(); }));
    // A setup request of an agent already waiting in "needs" is counted once, above.
    for (const Json &request : store.setupRequests) {
        if (!request.is_object() || request.value("status", Json()) != "pending")
            continue;
        const QString agentId = request.contains("agentId") ? textFormOf(request["agentId"]) : QStringLiteral("null");
        if (statusOf(store, agentId) != QLatin1String("needs"))
            ++n;
    }
    return n;
}

int studioCount(const VekStore &store)
{
    const qint64 now = Clock::get()->nowMs();
    const int videos = int(std::count_if(store.videos.begin(), store.videos.end(),
                                         [now](const VideoItem &item) { return item.pending(now); }));
    // Hook sets are parsed from finished tasks by the store's studio views; until those
    // exist the badge counts the videos alone.
    return videos;
}

} // namespace vek
