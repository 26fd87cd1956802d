// VekStore: the road of the owner's messages (asking, pending lines, the outbox) and the
// chat logs with their cached copies.
//
// Nothing the owner writes may be lost or sent twice:
// * a message gets its record id before its first send and carries it as "qid" on every
//   try, so a send that timed out after reaching the engine is recognised as a repeat;
// * a queued record names the office it was written for and is sent only to that office;
// * the outbox preference is read afresh right before every write and written at once, so
//   a record queued while a send is under way is never wiped.

#include "vek_office/core/store/store.h"

#include "vek_office/core/base/log.h"
#include "vek_office/core/base/clock.h"
#include "vek_office/core/account/office_cache.h"

#include <QScopeGuard>

namespace vek {

namespace {

constexpr qint64 kRepeatMs = 5000;
constexpr qint64 kEchoWindowMs = 60000;
constexpr int kUsageKeyMax = 60;
constexpr int kRecentMax = 6;
constexpr qsizetype kCachedLines = 150;

QString textOf(const Json &record, const char *key)
{
    const auto it = record.find(key);
    return it == record.end() ? QString() : textFormOf(*it);
}

std::optional<QString> optTextOf(const Json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return std::nullopt;
    return textFormOf(*it);
}

QString logCacheKey(const QString &agentId, const QString &owner)
{
    return QStringLiteral("log-%1-%2").arg(agentId, owner);
}

VekStore::AskOutcome queuedOutcome(bool saved)
{
    VekStore::AskOutcome outcome{VekStore::AskFate::queued, std::nullopt, std::nullopt};
    if (!saved)
        outcome.note = QString::fromUtf8(VekStore::unsavedText);
    return outcome;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Asking

QCoro::Task<std::optional<QString>> VekStore::ask(QString agentId, QString text, std::optional<QString> label,
                                                  std::optional<LogEntry> pending)
{
    QPointer<VekStore> self(this);
    QCoro::Task<AskOutcome> sending = askTold(std::move(agentId), std::move(text), std::move(label), std::move(pending));
    const AskOutcome outcome = co_await std::move(sending);
    // The callers of this form show only a refusal: the feed says that a queued message
    // could not be saved.
    if (outcome.note && self) {
        _feed(*outcome.note);
        notify();
    }
    co_return outcome.error;
}

QCoro::Task<VekStore::AskOutcome> VekStore::askTold(QString agentId, QString text, std::optional<QString> label,
                                                    std::optional<LogEntry> pending)
{
    const qint64 startMs = Clock::get()->nowMs();
    const QString key = agentId + QLatin1Char('\n') + text;
    if (text.trimmed().isEmpty() || (lastAsk == key && startMs - lastAskAt < kRepeatMs)) {
        if (pending)
            dropPending(agentId, *pending);
        co_return AskOutcome{AskFate::dropped, std::nullopt, std::nullopt};
    }
    if (pending) {
        if (auto chat = logs.find(agentId); chat != logs.end() && chat->removeOne(*pending))
            touchLog(agentId);
    }
    const LogEntry line = addPending(agentId, text);
    lastAsk = key;
    lastAskAt = startMs;

    AgentState &state = agent(agentId);
    const QString usageKey = label ? *label : text.left(kUsageKeyMax);
    state.usage[usageKey] += 1;
    if (!label) {
        QList<QuickAction> recent{QuickAction(usageKey, text, QStringLiteral("recent"), 0)};
        for (const QuickAction &a : std::as_const(state.recent))
            if (a.prompt != text && recent.size() < kRecentMax)
                recent.append(a);
        state.recent = std::move(recent);
    }
    state.next.clear();

    // The office this message is for, fixed now: a switch during the send does not move it.
    const QString owner = outboxOwner();
    if (!isDemo() && conn != Conn::online) {
        dropPending(agentId, line);
        const bool saved = _enqueue(agentId, text, label, owner);
        notify();
        co_return queuedOutcome(saved);
    }

    notify();
    const bool demo = isDemo();
    const QString recordId = newRecordId();
    Json body = Json::object();
    body["agentId"] = toStd(agentId);
    body["text"] = toStd(text);
    if (!demo)
        body["qid"] = toStd(recordId);
    if (label)
        body["label"] = toStd(*label);

    QPointer<VekStore> self(this);
    const VekApi client = api;
    std::exception_ptr failure;
    try {
        const Json reply = co_await client.post(QStringLiteral("/api/ask"), std::move(body));
        if (!self)
            co_return AskOutcome{};
        const auto duplicate = reply.is_object() ? reply.find("duplicate") : reply.end();
        if (reply.is_object() && duplicate != reply.end() && *duplicate == true)
            dropPending(agentId, line);
        co_return AskOutcome{};
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return AskOutcome{AskFate::queued, std::nullopt, std::nullopt};
    dropPending(agentId, line);
    if (failureKind(failure) == FailureKind::refusal || demo)
        co_return AskOutcome{AskFate::refused, errorText(failure), std::nullopt};
    // The office could not be reached (or did not answer in time): the message waits, under
    // the id it was sent with, so a send that did arrive is not delivered twice. While the
    // store still counts as online, nothing else would send it before the next
    // reconnection: check the engine at once and send it again shortly.
    const bool saved = _enqueue(agentId, text, label, owner, recordId);
    notify();
    if (conn == Conn::online) {
        _checkLive();
        _flushLater(gen);
    }
    co_return queuedOutcome(saved);
}

LogEntry VekStore::addPending(const QString &agentId, const QString &text)
{
    LogEntry line = LogEntry::ownerLine(text, Clock::get()->nowMs(), false);
    logs[agentId].append(line);
    touchLog(agentId);
    notify();
    return line;
}

void VekStore::dropPending(const QString &agentId, const LogEntry &line)
{
    const auto chat = logs.find(agentId);
    if (chat != logs.end() && chat->removeOne(line)) {
        touchLog(agentId);
        notify();
    }
}

// ---------------------------------------------------------------------------------------
// The outbox

QString VekStore::outboxOwner() const
{
    return _cacheOwner();
}

QList<Json> VekStore::readOutbox() const
{
    QList<Json> out;
    const QByteArray text = prefs.get(pref::outbox).toUtf8();
    if (text.isEmpty())
        return out;
    const Json list = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!list.is_array())
        return out;
    for (const Json &record : list)
        if (record.is_object())
            out.append(record);
    return out;
}

bool VekStore::writeOutbox(const QList<Json> &records)
{
    Json list = Json::array();
    for (const Json &record : records)
        list.push_back(record);
    prefs.set(pref::outbox, toQString(list.dump()));
    // Written through at once: a message must survive the app being killed right after.
    // When the disk says no, the file keeps the outbox it had and this one stays in
    // memory, where the flush finds it.
    return prefs.sync();
}

bool VekStore::outboxUnsaved() const
{
    return prefs.unsaved(pref::outbox) && !outbox().isEmpty();
}

QList<Json> VekStore::outbox() const
{
    if (isDemo())
        return {};
    const QString owner = outboxOwner();
    QList<Json> own;
    for (const Json &record : readOutbox()) {
        const std::optional<QString> recordOwner = optTextOf(record, "owner");
        if (!recordOwner || *recordOwner == owner)
            own.append(record);
    }
    return own;
}

int VekStore::outboxCount() const
{
    return int(outbox().size());
}

QString VekStore::newRecordId()
{
    return QStringLiteral("%1-%2").arg(Clock::get()->nowMs()).arg(rng.bounded(1u << 30));
}

bool VekStore::_enqueue(const QString &agentId, const QString &text, const std::optional<QString> &label,
                       const QString &owner, std::optional<QString> recordId)
{
    const qint64 ms = Clock::get()->nowMs();
    Json record = Json::object();
    record["q"] = toStd(recordId ? *recordId : newRecordId());
    record["id"] = toStd(agentId);
    record["text"] = toStd(text);
    if (label)
        record["label"] = toStd(*label);
    record["at"] = ms;
    record["owner"] = toStd(owner);
    QList<Json> records = readOutbox();
    records.append(std::move(record));
    const bool saved = writeOutbox(records);
    logs[agentId].append(LogEntry::ownerLine(text, ms, true));
    touchLog(agentId);
    return saved;
}

void VekStore::_outboxToChats()
{
    for (const Json &record : outbox()) {
        const QString agentId = textOf(record, "id");
        const QString text = textOf(record, "text");
        QList<LogEntry> &chat = logs[agentId];
        const bool shown = std::any_of(chat.cbegin(), chat.cend(),
                                       [&](const LogEntry &l) { return l.queued && l.text == text; });
        if (shown)
            continue;
        const auto at = record.find("at");
        // A time that is not a number (never written by this app) shows as 0.
        chat.append(LogEntry::ownerLine(text, at != record.end() ? wholeOf(*at).value_or(0) : 0, true));
        touchLog(agentId);
    }
}

QCoro::Task<> VekStore::_flushOutbox()
{
    if (isDemo())
        co_return;
    if (flushing) {
        // The running flush goes round once more when it ends (its office may have changed).
        m_flushAgain = true;
        co_return;
    }
    QPointer<VekStore> self(this);
    flushing = true;
    // Cleared on every way out, an unexpected failure included; not when the store is gone.
    const auto done = qScopeGuard([&] {
        if (self)
            self->flushing = false;
    });
    int sent = 0;
    do {
        m_flushAgain = false;
        while (conn == Conn::online) {
            const QList<Json> own = outbox();
            if (own.isEmpty())
                break;
            const Json record = own.first();
            const QString agentId = textOf(record, "id");
            const QString text = textOf(record, "text");
            const std::optional<QString> recordId = optTextOf(record, "q");
            Json body = Json::object();
            body["agentId"] = toStd(agentId);
            body["text"] = toStd(text);
            if (const auto q = record.find("q"); q != record.end())
                body["qid"] = *q;
            if (const auto label = record.find("label"); label != record.end())
                body["label"] = *label;

            const VekApi client = api;
            std::exception_ptr failure;
            try {
                co_await client.post(QStringLiteral("/api/ask"), std::move(body));
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            if (failure) {
                if (failureKind(failure) != FailureKind::refusal) {
                    _checkLive();
                    break; // unreachable again: the record stays first for the next time
                }
                _feed(QStringLiteral("Не отправилось из очереди (%1): %2").arg(nameOf(agentId), errorText(failure)));
            } else {
                ++sent;
            }
            // Read afresh: records queued during the send stay.
            QList<Json> records = readOutbox();
            if (recordId)
                records.removeIf([&](const Json &r) { return optTextOf(r, "q") == recordId; });
            else
                records.removeOne(record);
            writeOutbox(records);
            if (auto chat = logs.find(agentId); chat != logs.end()
                && chat->removeIf([&](const LogEntry &l) { return l.queued && l.text == text; }) > 0)
                touchLog(agentId);
            refreshLog(agentId);
            notify();
        }
    } while (m_flushAgain && conn == Conn::online);
    if (sent > 0) {
        _feed(QStringLiteral("Офис на связи: отправил задачи из очереди — %1").arg(sent));
        notify();
    }
}

QCoro::Task<> VekStore::_flushLater(int g)
{
    if (m_flushLaterGen == g)
        co_return; // already under way
    QPointer<VekStore> self(this);
    m_flushLaterGen = g;
    const auto done = qScopeGuard([&] {
        if (self && self->m_flushLaterGen == g)
            self->m_flushLaterGen = -1;
    });
    const auto goOn = [&] { return !stale(self, g) && conn == Conn::online && !outbox().isEmpty(); };
    for (int round = 1; goOn(); ++round) {
        co_await Clock::get()->sleep(qMin(limits.flushFirstMs * round, limits.flushMaxMs));
        if (!goOn())
            co_return;
        co_await _flushOutbox();
    }
}

// ---------------------------------------------------------------------------------------
// Chat logs

void VekStore::touchLog(const QString &agentId)
{
    m_logRevisions.insert(agentId, ++m_logSerial);
}

void VekStore::refreshLog(const QString &agentId)
{
    [](QPointer<VekStore> self, QString id) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->loadLog(id);
        } catch (...) {
            // A refresh only; the chat view reports its own loads.
            logPassedOver(lcStore(), "chat refresh failed", std::current_exception());
        }
    }(this, agentId);
}

QCoro::Task<QList<LogEntry>> VekStore::loadLog(QString agentId)
{
    QPointer<VekStore> self(this);
    const VekApi client = api;
    const bool demo = isDemo();
    const QString owner = _cacheOwner();
    QList<LogEntry> lines;
    std::exception_ptr failure;
    try {
        const Query query{{QStringLiteral("id"), agentId}};
        const Json reply = co_await client.get(QStringLiteral("/api/log"), query);
        if (!reply.is_array())
            throw NetError(QStringLiteral("журнал чата не список"));
        lines.reserve(qsizetype(reply.size()));
        for (const Json &item : reply) {
            if (!item.is_object())
                throw NetError(QStringLiteral("строка журнала не объект"));
            lines.append(LogEntry::fromJson(item));
        }
    } catch (const RecordError &error) {
        // A malformed log counts as a failed load.
        failure = std::make_exception_ptr(NetError(error.message()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return lines;

    if (!failure) {
        if (!demo && !owner.isEmpty()) {
            Json cached = Json::array();
            for (qsizetype i = qMax<qsizetype>(0, lines.size() - kCachedLines); i < lines.size(); ++i)
                cached.push_back(lines.at(i).toJson());
            OfficeCache::write(logCacheKey(agentId, owner), cached);
        }
        // Lines the engine has not echoed yet stay; its own copy replaces the rest.
        const qint64 nowMs = Clock::get()->nowMs();
        for (const LogEntry &held : logs.value(agentId)) {
            if (held.queued) {
                lines.append(held);
                continue;
            }
            if (!held.pending || nowMs - held.at >= kEchoWindowMs)
                continue;
            const bool echoed = std::any_of(lines.cbegin(), lines.cend(), [&](const LogEntry &l) {
                return l.kind == QLatin1String("in") && l.text == held.text && l.at >= held.at - kEchoWindowMs;
            });
            if (!echoed)
                lines.append(held);
        }
        logs.insert(agentId, lines);
        touchLog(agentId);
        notify();
        co_return lines;
    }

    if (demo || conn == Conn::online)
        std::rethrow_exception(failure);
    // Offline: what is held, else the cached copy with the lines not sent yet.
    const auto held = logs.constFind(agentId);
    if (held != logs.cend()
        && std::any_of(held->cbegin(), held->cend(), [](const LogEntry &l) { return !l.pending; }))
        co_return *held;
    std::optional<Json> cached;
    if (!owner.isEmpty())
        cached = OfficeCache::read(logCacheKey(agentId, owner));
    if (!self)
        co_return lines;
    if (!cached || !cached->is_array())
        std::rethrow_exception(failure);
    QList<LogEntry> chat;
    for (const Json &item : *cached) {
        if (!item.is_object())
            continue;
        try {
            chat.append(LogEntry::fromJson(item));
        } catch (const RecordError &) {
            // A damaged cached line is left out.
        }
    }
    for (const LogEntry &line : logs.value(agentId))
        if (line.pending)
            chat.append(line);
    logs.insert(agentId, chat);
    touchLog(agentId);
    notify();
    co_return chat;
}

} // namespace vek
