// VekStore: applying the engine's events, one at a time, in arrival order; the activity
// feed, hand-off flights and the small text routines the events and the screens share.
//
// Every event is read whole before the store is touched: a malformed event throws
// RecordError out of _handle() with the store unchanged, and the event loop treats it like
// the end of the stream (reload the state, listen again).

#include "vek_office/core/store/store.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/quotes.h"

#include <QRegularExpression>

namespace vek {

namespace {

constexpr int kFeedMax = 40;
constexpr double kFlightKeepS = 3.0;
constexpr int kAskShown = 80;

enum class EventType {
    status, log, model, ctx, browser, provider, next, handoff, meta, hooks, hookDone, videos, trends,
    perms, setup, appstats, pay, trash, human, people, fired, hired, partner, wa, tg, feed, task,
};

std::optional<EventType> eventType(const QString &name)
{
    static const QHash<QString, EventType> types{
        {QStringLiteral("status"), EventType::status},     {QStringLiteral("log"), EventType::log},
        {QStringLiteral("model"), EventType::model},       {QStringLiteral("ctx"), EventType::ctx},
        {QStringLiteral("browser"), EventType::browser},   {QStringLiteral("provider"), EventType::provider},
        {QStringLiteral("next"), EventType::next},         {QStringLiteral("handoff"), EventType::handoff},
        {QStringLiteral("meta"), EventType::meta},         {QStringLiteral("hooks"), EventType::hooks},
        {QStringLiteral("hookDone"), EventType::hookDone}, {QStringLiteral("videos"), EventType::videos},
        {QStringLiteral("trends"), EventType::trends},     {QStringLiteral("perms"), EventType::perms},
        {QStringLiteral("setup"), EventType::setup},       {QStringLiteral("appstats"), EventType::appstats},
        {QStringLiteral("pay"), EventType::pay},           {QStringLiteral("trash"), EventType::trash},
        {QStringLiteral("human"), EventType::human},       {QStringLiteral("people"), EventType::people},
        {QStringLiteral("fired"), EventType::fired},       {QStringLiteral("hired"), EventType::hired},
        {QStringLiteral("partner"), EventType::partner},   {QStringLiteral("wa"), EventType::wa},
        {QStringLiteral("tg"), EventType::tg},             {QStringLiteral("feed"), EventType::feed},
        {QStringLiteral("task"), EventType::task},
    };
    const auto it = types.constFind(name);
    return it == types.cend() ? std::nullopt : std::optional<EventType>(*it);
}

// The object at key; anything else (also a missing key) fails the event.
const Json &requiredObject(const JsonReader &r, const char *key)
{
    const Json *v = r.find(key);
    if (!v || !v->is_object())
        r.fail(key, "объект");
    return *v;
}

// Replaces the entry with the same id, or puts the record in front.
template <typename T>
void upsertFront(QList<T> &list, T record)
{
    for (T &entry : list)
        if (entry.id == record.id) {
            entry = std::move(record);
            return;
        }
    list.prepend(std::move(record));
}

QSet<QString> visitorIds(const QList<Visitor> &list)
{
    QSet<QString> ids;
    for (const Visitor &v : list)
        ids.insert(v.id);
    return ids;
}

// What the agent events read into the agent's live state (none: the agent is not known,
// and the event is only read). Each reads the whole event first.

void applyStatus(const JsonReader &r, AgentState *s)
{
    const QString status = r.text("status", QStringLiteral("idle"));
    if (s) {
        s->status = status;
        s->activity = plainStep(r.has("activity") ? r.textForm("activity") : QString());
    }
}

void applyModel(const JsonReader &r, AgentState *s)
{
    if (!s)
        return;
    s->model = r.has("model") ? r.textForm("model") : QString();
    if (r.has("realModel")) {
        const QString real = r.textForm("realModel");
        if (!real.isEmpty())
            s->realModel = real;
    }
}

void applyNext(const JsonReader &r, AgentState *s)
{
    QList<QuickAction> next = r.list<QuickAction>(
        "next", false, [](const Json &j) { return QuickAction::fromJson(j, QStringLiteral("next")); });
    if (s)
        s->next = std::move(next);
}

} // namespace

// ---------------------------------------------------------------------------------------
// One event

void VekStore::_handle(const Json &event)
{
    const JsonReader r(event, "Event");
    const std::optional<EventType> type = eventType(r.textForm("type", QString()));
    if (!type) {
        notify(); // a type this app does not know only notifies
        return;
    }
    const std::optional<QString> agentId = r.optText("agentId");
    // The live state of the event's agent; events never create one.
    const auto state = [&]() -> AgentState * { return agentId ? agents.find(*agentId) : nullptr; };

    switch (*type) {
    case EventType::status:
        applyStatus(r, state());
        break;
    case EventType::log:
        applyLog(r, agentId);
        break;
    case EventType::model:
        applyModel(r, state());
        break;
    case EventType::ctx: {
        const qint64 ctx = r.whole("ctx");
        if (AgentState *s = state())
            s->ctx = ctx;
        break;
    }
    case EventType::browser: {
        const qint64 at = r.whole("at");
        if (AgentState *s = state())
            s->browserAt = at;
        break;
    }
    case EventType::provider:
        if (AgentState *s = state())
            s->provider = r.textForm("provider", QStringLiteral("claude"));
        break;
    case EventType::next:
        applyNext(r, state());
        break;
    case EventType::handoff:
        _fly(r.has("from") ? r.textForm("from") : director, r.has("to") ? r.textForm("to") : QString());
        break;
    case EventType::meta:
        _reloadMeta();
        break;
    case EventType::hooks:
        applyHookPick(r);
        break;
    case EventType::hookDone: {
        const QString key = r.text("key");
        hookDone.insert(key, requiredObject(r, "v"));
        break;
    }
    case EventType::videos:
        applyVideoReview(r);
        break;
    case EventType::trends:
        applyTrends(r);
        break;
    case EventType::perms:
        loadPerms();
        break;
    case EventType::setup:
        loadSetup();
        break;
    case EventType::appstats:
        loadAppStats();
        break;
    case EventType::pay:
        upsertFront(pay, PayRequest::fromJson(requiredObject(r, "item")));
        break;
    case EventType::trash:
        upsertFront(trash, TrashRequest::fromJson(requiredObject(r, "item")));
        break;
    case EventType::human:
        applyHumanEvent(r);
        break;
    case EventType::people:
        people = r.list<Person>("people", false);
        break;
    case EventType::fired:
    case EventType::hired:
        if (agentId)
            applyStaffing(*agentId, *type == EventType::fired);
        break;
    case EventType::partner:
        applyPartnerEvent(event);
        break;
    case EventType::wa:
        applyMessengerEvent(QStringLiteral("wa"), event);
        break;
    case EventType::tg:
        applyMessengerEvent(QStringLiteral("tg"), event);
        break;
    case EventType::feed:
        _feed(r.textForm("text", QString()));
        break;
    case EventType::task:
        applyTask(requiredObject(r, "task"));
        break;
    }
    notify();
}

void VekStore::applyLog(const JsonReader &r, const std::optional<QString> &agentId)
{
    const Json *entry = r.find("entry");
    if (entry && !entry->is_object())
        r.fail("entry", "объект");
    LogEntry line = LogEntry::fromJson(entry ? *entry : Json::object());
    if (!agentId)
        return;
    if (line.fromOwner())
        _confirmPending(*agentId, line.text);
    if (auto it = logs.find(*agentId); it != logs.end()) {
        it->append(std::move(line));
        touchLog(*agentId);
    }
}

void VekStore::applyHookPick(const JsonReader &r)
{
    const QString key = r.text("key");
    if (const auto pick = r.object("pick"))
        hookPicks.insert(key, pick->json());
    else
        hookPicks.remove(key);
}

void VekStore::applyVideoReview(const JsonReader &r)
{
    const QString file = r.textForm("f", QString());
    std::optional<QString> status;
    qint64 at = 0;
    if (const auto review = r.object("review")) {
        status = review->optText("status");
        at = review->whole("at");
    }
    for (VideoItem &video : videos)
        if (video.file == file) {
            video.status = status;
            video.reviewAt = at;
            return;
        }
}

void VekStore::applyTrends(const JsonReader &r)
{
    const QString status = r.textForm("status", QString());
    trendsRunning = status == QLatin1String("running");
    if (status == QLatin1String("done"))
        loadTrends();
}

void VekStore::applyHumanEvent(const JsonReader &r)
{
    const Json &item = requiredObject(r, "item");
    _putHuman(HumanRequest::fromJson(item));
    const auto status = item.find("status");
    if (status != item.end() && *status == "delivered")
        loadVideos();
}

// A member fired (their desk goes) or hired back.
void VekStore::applyStaffing(const QString &agentId, bool firedNow)
{
    if (firedNow)
        fired.insert(agentId);
    else
        fired.remove(agentId);
    _layout();
    _feed(staffName(agentId) + (firedNow ? QStringLiteral(": уволен(а), стол убран") : QStringLiteral(" снова в команде")),
          agentId);
}

void VekStore::applyPartnerEvent(const Json &event)
{
    // Read first: a malformed block changes nothing.
    std::optional<StateDoc::Partners> block = StateDoc::readPartners(event);
    if (!block)
        return;
    QSet<QString> knownAsks;
    for (const PartnerOffice &office : std::as_const(partners))
        for (const PartnerAsk &ask : office.waiting())
            knownAsks.insert(ask.rid);
    const QSet<QString> knownVisitors = visitorIds(visitors.value(QStringLiteral("partner")));

    cloud = block->cloud;
    partners = std::move(block->list);
    _syncMirrors();
    if (block->visitors)
        visitors.insert(QStringLiteral("partner"), std::move(*block->visitors));

    for (const Visitor &v : visitors.value(QStringLiteral("partner")))
        if (!knownVisitors.contains(v.id))
            _feed(QStringLiteral("В приёмную зашёл партнёр: ") + v.name, v.agent);
    for (const PartnerOffice &office : std::as_const(partners))
        for (const PartnerAsk &ask : office.waiting()) {
            if (knownAsks.contains(ask.rid))
                continue;
            const QString text = ask.text.size() > kAskShown ? ask.text.left(kAskShown) + QStringLiteral("…") : ask.text;
            _feed(QStringLiteral("Партнёр %1 просит %2: %3").arg(quoted(office.name), staffName(ask.to), text), ask.to);
        }
}

void VekStore::applyMessengerEvent(const QString &channel, const Json &event)
{
    const auto list = event.find("visitors");
    std::optional<QList<Visitor>> read = StateDoc::readVisitors(list == event.end() ? nullptr : &*list);
    if (!read)
        return;
    const QSet<QString> known = visitorIds(visitors.value(channel));
    visitors.insert(channel, std::move(*read));
    for (const Visitor &v : visitors.value(channel))
        if (!known.contains(v.id))
            _feed(QStringLiteral("%1: в приёмную зашёл клиент %2").arg(v.ch, v.name), v.agent);
}

void VekStore::applyTask(const Json &taskJson)
{
    VekTask task = VekTask::fromJson(taskJson);
    const auto known = std::find_if(tasks.begin(), tasks.end(), [&](const VekTask &t) { return t.id == task.id; });
    const bool isNew = known == tasks.end();
    if (isNew)
        tasks.prepend(task);
    else
        *known = task;
    hookSetCache.reset();

    const QString name = staffName(task.agentId);
    const QString &status = task.status;
    const std::optional<QString> who = task.agentId;
    if (task.external && status == QLatin1String("running") && isNew)
        _feed(QStringLiteral("%1 работает в чате Claude: %2").arg(name, _cut(task.text, 80)), who);
    if (status == QLatin1String("queued") && isNew) {
        _feed(QStringLiteral("%1 → %2: %3").arg(nameOf(task.from), name, _cut(task.text, 90)), who);
        if (task.from == director)
            _fly(director, task.agentId);
    }
    if (status == QLatin1String("done"))
        _feed(QStringLiteral("%1 закончил(а): %2").arg(name, _cut(oneLine(task.result.value_or(QString())), 90)), who);
    if (status == QLatin1String("error")) {
        const QString result = task.result.value_or(QString());
        _feed(QStringLiteral("%1, ошибка: %2").arg(name, _cut(result, 100)), who);
        if (runner != QLatin1String("app") && result.contains(QLatin1String("limit"), Qt::CaseInsensitive)) {
            static const QRegularExpression resets(QStringLiteral("resets ([^(·]+)"));
            const QRegularExpressionMatch m = resets.match(result);
            limitResets = m.hasMatch() ? m.captured(1).trimmed() : QStringLiteral("скоро");
        }
    }
    if (status == QLatin1String("done"))
        limitResets.reset();
}

// ---------------------------------------------------------------------------------------
// Replacers shared with the state load and the partner calls

void VekStore::_putVisitors(const QString &channel, const Json &value)
{
    if (std::optional<QList<Visitor>> list = StateDoc::readVisitors(&value))
        visitors.insert(channel, std::move(*list));
}

void VekStore::_putPartners(const Json &block)
{
    std::optional<StateDoc::Partners> read = StateDoc::readPartners(block);
    if (!read)
        return;
    cloud = read->cloud;
    partners = std::move(read->list);
    _syncMirrors();
    if (read->visitors)
        visitors.insert(QStringLiteral("partner"), std::move(*read->visitors));
}

void VekStore::_putHuman(const HumanRequest &request)
{
    upsertFront(human, request);
}

void VekStore::_confirmPending(const QString &agentId, const QString &text)
{
    const auto chat = logs.find(agentId);
    if (chat == logs.end())
        return;
    for (qsizetype i = 0; i < chat->size(); ++i) {
        const LogEntry &line = chat->at(i);
        if (line.pending && line.text == text) {
            chat->removeAt(i);
            touchLog(agentId);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Feed and flights

void VekStore::_feed(const QString &text, const std::optional<QString> &agentId)
{
    feed.prepend(FeedEvent{text, Clock::get()->nowMs(), agentId});
    if (feed.size() > kFeedMax)
        feed.removeLast();
}

void VekStore::_fly(const QString &from, const QString &to)
{
    const double t = now();
    if (deskSeats.contains(from) && deskSeats.contains(to))
        flights.append(Flight{from, to, t});
    flights.removeIf([t](const Flight &f) { return t - f.start > kFlightKeepS; });
}

// ---------------------------------------------------------------------------------------
// Text routines

QString VekStore::staffName(const QString &staffId) const
{
    const Staff *member = staffById(staffId);
    return member ? member->name : staffId;
}

QString VekStore::nameOf(const QString &senderId) const
{
    if (senderId == QLatin1String("you"))
        return QStringLiteral("Ты");
    if (senderId == QLatin1String("schedule"))
        return QStringLiteral("Расписание");
    if (senderId == QLatin1String("claude"))
        return QStringLiteral("чат Claude");
    if (senderId == QLatin1String("chat"))
        return QStringLiteral("Чат");
    return staffName(senderId);
}

QString VekStore::_cut(const QString &text, int n)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line = line.trimmed();
    if (line.size() <= n)
        return line;
    qsizetype keep = qMax(0, n - 1);
    // Never split a surrogate pair.
    if (keep > 0 && line.at(keep - 1).isHighSurrogate())
        --keep;
    return line.left(keep) + QStringLiteral("…");
}

QString VekStore::oneLine(const QString &text)
{
    static const QRegularExpression marks(QStringLiteral("[*_`#>|]"));
    static const QRegularExpression bullet(QStringLiteral("^\\s*[-•]\\s*"));
    static const QRegularExpression tick(QStringLiteral("^(✅|⏳)\\s*"));
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(marks);
        line.remove(bullet);
        line.remove(tick);
        line = line.trimmed();
        if (line.size() >= 4)
            return line.size() <= 140 ? line : line.left(138) + QStringLiteral("…");
    }
    return {};
}

} // namespace vek
