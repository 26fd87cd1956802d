// VekStore: applying the engine's events, one at a time, in arrival order.
//
// The event loop (store_connect.cpp) hands every event to handle(). This first form
// applies the agent status and chat line events and starts the reloads that an event
// announces; the other event types only notify, and are filled in here.

#include "vek_office/store.h"

namespace vek {

namespace {

const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

} // namespace

void VekStore::handle(const Json &event)
{
    const JsonReader r(event, "Event");
    const QString type = r.textForm("type", QString());
    const std::optional<QString> agentId = r.optText("agentId");

    if (type == QLatin1String("status")) {
        if (AgentState *s = agentId ? agents.find(*agentId) : nullptr) {
            s->status = r.text("status", QStringLiteral("idle"));
            s->activity = plainStep(r.has("activity") ? r.textForm("activity") : QString());
        }
    } else if (type == QLatin1String("log")) {
        const auto entry = r.object("entry");
        const LogEntry line = LogEntry::fromJson(entry ? entry->json() : Json::object());
        if (agentId) {
            if (auto it = logs.find(*agentId); it != logs.end())
                it->append(line);
        }
    } else if (type == QLatin1String("meta")) {
        reloadMeta();
    } else if (type == QLatin1String("perms")) {
        loadPerms();
    } else if (type == QLatin1String("setup")) {
        loadSetup();
    } else if (type == QLatin1String("appstats")) {
        loadAppStats();
    }
    notify();
}

void VekStore::putVisitors(const QString &channel, const Json &value)
{
    if (std::optional<QList<Visitor>> list = StateDoc::readVisitors(&value))
        visitors.insert(channel, std::move(*list));
}

void VekStore::putPartners(const Json &block)
{
    std::optional<StateDoc::Partners> read = StateDoc::readPartners(block);
    if (!read)
        return;
    cloud = read->cloud;
    partners = std::move(read->list);
    if (const Json *list = member(block, "visitors"))
        putVisitors(QStringLiteral("partner"), *list);
}

} // namespace vek
