// VekStore: the owner's commands. Each posts one request, applies what the reply returns
// or reloads what it changed, and reports a failure as the owner's text; none throws.
//
// A command that the engine has carried out is not reported as failed because a reload
// after it failed: the reload only refreshes what the next event or reload brings anyway.

#include "vek_office/core/store/store.h"
#include "vek_office/core/store/setup_act.h"
#include "vek_office/core/base/log.h"

namespace vek {

namespace {

// The request runs on its own copy of the client, so replacing the store's client
// meanwhile neither cancels it nor sends it elsewhere.
QCoro::Task<Json> postVia(VekApi client, QString path, Json body, qint64 timeoutMs = VekApi::postTimeoutMs)
{
    co_return co_await client.post(std::move(path), std::move(body), timeoutMs);
}

// Posts a command whose reply carries nothing the store needs: the failure in words, or none.
QCoro::Task<std::optional<QString>> postCommand(VekApi client, QString path, Json body)
{
    try {
        co_await client.post(std::move(path), std::move(body), VekApi::postTimeoutMs);
    } catch (...) {
        co_return VekStore::errorText(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<Json> getVia(VekApi client, QString path, Query query = {}, qint64 timeoutMs = VekApi::getTimeoutMs)
{
    co_return co_await client.get(std::move(path), std::move(query), timeoutMs);
}

// A reply of the wrong shape: reported like a lost connection.
[[noreturn]] void badReply(const char *what)
{
    throw NetError(QStringLiteral("ответ офиса не того вида: %1").arg(QLatin1String(what)));
}

const Json &objectReply(const Json &reply)
{
    if (!reply.is_object())
        badReply("не объект");
    return reply;
}

// The records of a list in the reply: missing gives an empty list; an element that is not
// an object fails the command.
template <typename T>
QList<T> recordsOf(const Json &reply, const char *key)
{
    QList<T> out;
    const Json *list = member(objectReply(reply), key);
    if (!list)
        return out;
    if (!list->is_array())
        badReply(key);
    for (const Json &item : *list) {
        if (!item.is_object())
            badReply(key);
        out.append(T::fromJson(item));
    }
    return out;
}

qsizetype listLength(const Json &reply, const char *key)
{
    const Json *list = member(reply, key);
    if (!list)
        return 0;
    if (!list->is_array())
        badReply(key);
    return qsizetype(list->size());
}

// Awaits a request whose reply carries the payment list, takes the list into the store
// (if it is still there) and gives the reply.
QCoro::Task<CommandResult<Json>> withPayments(QPointer<VekStore> store, QCoro::Task<Json> request)
{
    try {
        const Json reply = co_await std::move(request);
        QList<PayRequest> items = recordsOf<PayRequest>(reply, "items");
        if (store) {
            store->pay = std::move(items);
            store->notify();
        }
        co_return {reply, std::nullopt};
    } catch (...) {
        co_return {std::nullopt, VekStore::errorText(std::current_exception())};
    }
}

// What went wrong, in words, for the money page (which shows the failure itself).
QString describeFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const VekApiError &e) {
        return e.message();
    } catch (const TimeoutError &e) {
        return e.message().isEmpty() ? QStringLiteral("офис не ответил вовремя") : e.message();
    } catch (const NetError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("нет связи с офисом");
    }
}

// What became of a decision sent to the engine: the failure in words, and whether the
// engine may have taken it all the same (anything but its own refusal).
struct SentDecision {
    std::optional<QString> failure;
    bool unknown = false;
};

// Posts a decision. read takes the reply: the failure it names, or none; it throws on a
// reply of the wrong shape, which leaves it unknown whether the engine took it.
QCoro::Task<SentDecision> sendDecision(VekApi client, QString path, Json body,
                                       std::function<std::optional<QString>(const Json &reply)> read)
{
    try {
        const Json reply = co_await postVia(std::move(client), std::move(path), std::move(body));
        co_return SentDecision{read(reply), false};
    } catch (...) {
        co_return SentDecision{VekStore::errorText(std::current_exception()),
                               failureKind(std::current_exception()) != FailureKind::refusal};
    }
}

// A request is decided once: while its id is in deciding, every card of it shows busy and
// no second decision is sent. False when it is being decided already.
bool startDeciding(VekStore &store, QSet<QString> &deciding, const QString &id)
{
    if (deciding.contains(id))
        return false;
    deciding.insert(id);
    store.notify();
    return true;
}

void doneDeciding(VekStore &store, QSet<QString> &deciding, const QString &id)
{
    deciding.remove(id);
    store.notify();
}

} // namespace

QString VekStore::errorText(const std::exception_ptr &failure)
{
    return failureText(failure);
}

// ---------------------------------------------------------------------------------------
// Fire-and-forget commands

QCoro::Task<> VekStore::_post(QString path, Json body)
{
    QPointer<VekStore> self(this);
    try {
        co_await postVia(api, std::move(path), std::move(body));
    } catch (...) {
        if (self) {
            _feed(QStringLiteral("Не получилось: ") + errorText(std::current_exception()));
            notify();
        }
    }
}

QCoro::Task<> VekStore::stop(QString agentId)
{
    const Json body{{"agentId", toStd(agentId)}};
    co_await _post(QStringLiteral("/api/stop"), body);
}

QCoro::Task<> VekStore::hire(QString staffId)
{
    const Json body{{"id", toStd(staffId)}};
    co_await _post(QStringLiteral("/api/hire"), body);
}

QCoro::Task<> VekStore::fire(QString staffId)
{
    const Json body{{"id", toStd(staffId)}};
    co_await _post(QStringLiteral("/api/fire"), body);
}

QCoro::Task<> VekStore::resetSession(QString agentId)
{
    QPointer<VekStore> self(this);
    const Json body{{"agentId", toStd(agentId)}};
    co_await _post(QStringLiteral("/api/reset"), body);
    if (!self)
        co_return;
    try {
        co_await loadLog(agentId);
        if (self)
            co_await loadState();
    } catch (...) {
        // The chat and the office refresh with the next event or reload.
        logPassedOver(lcStore(), "reload after a session reset failed", std::current_exception());
    }
    if (self)
        notify();
}

QCoro::Task<> VekStore::clearErrors(std::optional<QString> agentId, bool needs)
{
    QPointer<VekStore> self(this);
    Json body = Json::object();
    if (agentId)
        body["agentId"] = toStd(*agentId);
    if (needs)
        body["needs"] = 1;
    co_await _post(QStringLiteral("/api/errors/clear"), std::move(body));
    if (!self)
        co_return;
    try {
        co_await loadState();
        if (self)
            notify();
    } catch (...) {
        // The errors are cleared; the next event or reload shows it.
        logPassedOver(lcStore(), "reload after clearing errors failed", std::current_exception());
    }
}

QCoro::Task<> VekStore::removePerson(QString personId)
{
    QPointer<VekStore> self(this);
    try {
        const Json body{{"id", toStd(personId)}};
        const Json reply = co_await postVia(api, QStringLiteral("/api/people/remove"), body);
        if (!self)
            co_return;
        people = recordsOf<Person>(reply, "people");
    } catch (...) {
        if (!self)
            co_return;
        _feed(QStringLiteral("Не получилось: ") + errorText(std::current_exception()));
    }
    notify();
}

// ---------------------------------------------------------------------------------------
// Permissions and deletions

const QString VekStore::alreadyDeciding = QStringLiteral("Ответ на этот запрос уже отправлен");

QCoro::Task<std::optional<QString>> VekStore::decidePerm(PermRequest request, PermScope scope)
{
    const QString id = request.id;
    if (!startDeciding(*this, permsDeciding, id))
        co_return alreadyDeciding;
    QPointer<VekStore> self(this);
    const Json body{{"id", toStd(id)}, {"scope", wireName(scope)}};
    const SentDecision sent = co_await sendDecision(api, QStringLiteral("/api/perms/decide"), body,
                                                    [](const Json &) { return std::optional<QString>(); });
    if (!self)
        co_return sent.failure;
    if (!sent.failure) {
        perms.removeIf([&](const PermRequest &p) { return p.id == id; });
        notify();
    }
    if (!sent.failure || sent.unknown)
        co_await loadPerms();
    if (self)
        doneDeciding(*this, permsDeciding, id);
    co_return sent.failure;
}

QCoro::Task<std::optional<QString>> VekStore::decideTrash(TrashRequest request, bool yes)
{
    const QString id = request.id;
    if (!startDeciding(*this, trashDeciding, id))
        co_return alreadyDeciding;
    QPointer<VekStore> self(this);
    const Json body{{"id", toStd(id)}, {"yes", yes}};
    const auto named = [](const Json &reply) -> std::optional<QString> {
        const Json &answer = objectReply(reply);
        const Json *status = member(answer, "status");
        if (!status || *status != "failed")
            return std::nullopt;
        const Json *error = member(answer, "error");
        return QStringLiteral("Не удалось: ") + (error ? textFormOf(*error) : QString());
    };
    const SentDecision sent = co_await sendDecision(api, QStringLiteral("/api/trash/decide"), body, named);
    if (!self)
        co_return sent.failure;
    if (!sent.failure) {
        trash.removeIf([&](const TrashRequest &t) { return t.id == id; });
        notify();
    } else if (sent.unknown) {
        try {
            co_await loadState();
        } catch (...) {
            // Offline as well: the card is usable again; the next connection brings the truth.
            logPassedOver(lcStore(), "reload after an unsure deletion decision failed", std::current_exception());
        }
    }
    if (self)
        doneDeciding(*this, trashDeciding, id);
    co_return sent.failure;
}

QCoro::Task<std::optional<QString>> VekStore::editRule(QString agentId, QString rule, bool add)
{
    QPointer<VekStore> self(this);
    const Json body{{"agentId", toStd(agentId)}, {"rule", toStd(rule)}, {"op", add ? "add" : "remove"}};
    if (auto failure = co_await postCommand(api, QStringLiteral("/api/perms/rule"), body))
        co_return failure;
    if (self)
        co_await loadPerms();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> VekStore::setAutoAllow(bool on)
{
    QPointer<VekStore> self(this);
    const Json body{{"on", on}};
    if (auto failure = co_await postCommand(api, QStringLiteral("/api/perms/auto"), body))
        co_return failure;
    if (!self)
        co_return std::nullopt;
    autoAllow = on;
    co_await loadPerms();
    co_return std::nullopt;
}

QCoro::Task<QString> VekStore::resetAll()
{
    QPointer<VekStore> self(this);
    qsizetype now = 0;
    qsizetype later = 0;
    try {
        const Json reply = co_await postVia(api, QStringLiteral("/api/reset-all"), Json::object());
        now = listLength(objectReply(reply), "now");
        later = listLength(reply, "later");
    } catch (...) {
        co_return QStringLiteral("Не получилось: ") + errorText(std::current_exception());
    }
    // The office is cleared already; a failed reload only leaves the old view until the
    // next event or reconnection brings the new one.
    if (self) {
        try {
            co_await loadState();
        } catch (...) {
            logPassedOver(lcStore(), "reload after clearing the office failed", std::current_exception());
        }
        if (self)
            notify();
    }
    QString text = QStringLiteral("Очищено: %1").arg(now);
    if (later >= 1)
        text += QStringLiteral(", ещё %1 — после текущей задачи").arg(later);
    co_return text;
}

// ---------------------------------------------------------------------------------------
// Human contractors and people

QCoro::Task<CommandResult<HumanRequest>> VekStore::humanDo(HumanOp operation, Json body)
{
    QPointer<VekStore> self(this);
    try {
        const Json reply = co_await postVia(api, QStringLiteral("/api/human/") + QLatin1String(wireName(operation)), std::move(body), 90000);
        const Json *item = member(objectReply(reply), "item");
        if (!item || !self)
            co_return {};
        HumanRequest request = HumanRequest::fromJson(*item);
        _putHuman(request);
        notify();
        co_return {std::move(request), std::nullopt};
    } catch (...) {
        co_return {std::nullopt, errorText(std::current_exception())};
    }
}

QCoro::Task<std::optional<QString>> VekStore::savePerson(Json person)
{
    QPointer<VekStore> self(this);
    try {
        const Json reply = co_await postVia(api, QStringLiteral("/api/people/save"), std::move(person));
        QList<Person> list = recordsOf<Person>(reply, "people");
        if (self) {
            people = std::move(list);
            notify();
        }
        co_return std::nullopt;
    } catch (...) {
        co_return errorText(std::current_exception());
    }
}

QCoro::Task<CommandResult<QString>> VekStore::invitePerson(QString personId, bool revoke)
{
    QPointer<VekStore> self(this);
    try {
        const QString path = revoke ? QStringLiteral("/api/people/revoke") : QStringLiteral("/api/people/invite");
        const Json body{{"id", toStd(personId)}};
        const Json reply = co_await postVia(api, path, body);
        QList<Person> list = recordsOf<Person>(reply, "people");
        if (self) {
            people = std::move(list);
            notify();
        }
        const Json *cloudOn = member(reply, "cloud");
        if (!revoke && cloudOn && *cloudOn == false)
            co_return {std::nullopt,
                       QStringLiteral("Связь через облако выключена в настройках офиса: кабинет не заработает")};
        const Json *link = member(reply, "link");
        co_return {link ? std::optional<QString>(textFormOf(*link)) : std::nullopt, std::nullopt};
    } catch (...) {
        co_return {std::nullopt, errorText(std::current_exception())};
    }
}

// ---------------------------------------------------------------------------------------
// Service setup

QCoro::Task<SetupActReply> setupActReply(VekStore &store, QString guideId, SetupStep step, std::optional<QString> requestId)
{
    Json body{{"guide", toStd(guideId)}, {"step", std::move(step.value)}};
    if (requestId)
        body["request"] = toStd(*requestId);
    try {
        const Json reply = co_await postVia(store.api, QStringLiteral("/api/setup/act"), std::move(body));
        const Json *message = member(objectReply(reply), "message");
        co_return SetupActReply{message ? textFormOf(*message) : QStringLiteral("Готово"), true};
    } catch (...) {
        co_return SetupActReply{VekStore::errorText(std::current_exception()), false};
    }
}

QCoro::Task<QString> VekStore::setupAct(QString guideId, SetupStep step, std::optional<QString> requestId)
{
    const SetupActReply reply = co_await setupActReply(*this, guideId, step, requestId);
    co_return reply.text;
}

QCoro::Task<> VekStore::setupDismiss(QString requestId)
{
    QPointer<VekStore> self(this);
    try {
        const Json body{{"id", toStd(requestId)}};
        co_await postVia(api, QStringLiteral("/api/setup/decide"), body);
    } catch (...) {
        // The reload below shows whether it went through.
        logPassedOver(lcStore(), "setup dismissal failed", std::current_exception());
    }
    if (self)
        co_await loadSetup();
}

QCoro::Task<Json> VekStore::setupCheck(QString guideId, bool force, std::optional<QString> requestId)
{
    QPointer<VekStore> self(this);
    Json body{{"guide", toStd(guideId)}};
    if (requestId)
        body["request"] = toStd(*requestId);
    if (force)
        body["force"] = true;
    Json reply;
    try {
        reply = co_await postVia(api, QStringLiteral("/api/setup/check"), std::move(body), 170000);
        objectReply(reply);
    } catch (...) {
        co_return Json{{"error", toStd(errorText(std::current_exception()))}};
    }
    if (self)
        co_await loadSetup();
    co_return reply;
}

std::optional<Json> VekStore::guide(const QString &guideId) const
{
    if (!setup || !setup->is_object())
        return std::nullopt;
    const Json *guides = member(*setup, "guides");
    if (!guides || !guides->is_array())
        return std::nullopt;
    const std::string id = toStd(guideId);
    for (const Json &g : *guides) {
        if (!g.is_object())
            continue;
        const Json *gid = member(g, "id");
        if (gid && gid->is_string() && gid->get_ref<const std::string &>() == id)
            return g;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Providers and models

QCoro::Task<std::optional<QString>> VekStore::setProvider(QString agentId, QString provider)
{
    QPointer<VekStore> self(this);
    try {
        const Json body{{"agentId", toStd(agentId)}, {"provider", toStd(provider)}};
        const Json reply = co_await postVia(api, QStringLiteral("/api/agent/provider"), body);
        if (!self)
            co_return std::nullopt;
        const Json *given = reply.is_object() ? member(reply, "provider") : nullptr;
        agent(agentId).provider = given ? textFormOf(*given) : provider;
        notify();
        co_return std::nullopt;
    } catch (...) {
        co_return errorText(std::current_exception());
    }
}

QCoro::Task<std::optional<QString>> VekStore::setModel(QString agentId, QString modelId)
{
    QPointer<VekStore> self(this);
    const Json body{{"agentId", toStd(agentId)}, {"model", toStd(modelId)}};
    if (auto failure = co_await postCommand(api, QStringLiteral("/api/agent/model"), body))
        co_return failure;
    if (self) {
        agent(agentId).model = modelId;
        notify();
    }
    co_return std::nullopt;
}

QString VekStore::modelLabel(const QString &agentId)
{
    const AgentState &s = agent(agentId);
    if (s.provider == QLatin1String("chatgpt"))
        return QStringLiteral("ChatGPT");
    for (const QString &id : {s.model, defaultModel, s.realModel})
        if (!id.isEmpty())
            return modelName(id);
    return modelName(QString());
}

QString VekStore::modelName(const QString &modelId) const
{
    if (modelId.isEmpty())
        return {};
    for (const ModelOption &option : models)
        if (option.id == modelId)
            return option.name;
    QString rest = modelId;
    if (const qsizetype at = rest.indexOf(QLatin1String("claude-")); at >= 0)
        rest.remove(at, 7);
    QStringList parts = rest.split(QLatin1Char('-'));
    QString first = parts.takeFirst();
    if (!first.isEmpty())
        first[0] = first.at(0).toUpper();
    return (first + QLatin1Char(' ') + parts.join(QLatin1Char('.'))).trimmed();
}

// ---------------------------------------------------------------------------------------
// Payments and money

QCoro::Task<CommandResult<Json>> VekStore::payAct(PayOp operation, Json body)
{
    co_return co_await withPayments(this, postVia(api, QStringLiteral("/api/pay/") + QLatin1String(wireName(operation)), std::move(body)));
}

QCoro::Task<std::optional<QString>> VekStore::decidePay(PayRequest request, PayAction action)
{
    const QString id = request.id;
    if (!startDeciding(*this, payDeciding, id))
        co_return alreadyDeciding;
    QPointer<VekStore> self(this);
    const Json body{{"id", toStd(id)}, {"action", wireName(action)}};
    const auto take = [self](const Json &reply) -> std::optional<QString> {
        const Json *item = member(objectReply(reply), "item");
        if (!item || !item->is_object())
            badReply("item");
        PayRequest decided = PayRequest::fromJson(*item);
        if (self) {
            for (PayRequest &entry : self->pay)
                if (entry.id == decided.id) {
                    entry = decided;
                    break;
                }
            self->notify();
        }
        return std::nullopt;
    };
    const SentDecision sent = co_await sendDecision(api, QStringLiteral("/api/pay/decide"), body, take);
    if (!self)
        co_return sent.failure;
    // Whether the engine took the decision is not known: the list it keeps says, before
    // the request can be decided again.
    if (sent.unknown)
        co_await payData();
    if (self)
        doneDeciding(*this, payDeciding, id);
    co_return sent.failure;
}

QCoro::Task<CommandResult<Json>> VekStore::payData(std::optional<Json> settings)
{
    if (settings)
        co_return co_await withPayments(this, postVia(api, QStringLiteral("/api/pay/settings"), std::move(*settings)));
    co_return co_await withPayments(this, getVia(api, QStringLiteral("/api/pay")));
}

QCoro::Task<CommandResult<Json>> VekStore::moneyData(bool refresh)
{
    Query query;
    if (refresh)
        query.append({QStringLiteral("refresh"), QStringLiteral("1")});
    CommandResult<Json> result;
    try {
        const Json reply = co_await getVia(api, QStringLiteral("/api/money"), std::move(query));
        result.value = objectReply(reply);
    } catch (...) {
        result.error = describeFailure(std::current_exception());
    }
    co_return result;
}

// ---------------------------------------------------------------------------------------
// Names, departments and the floor plan

QCoro::Task<std::optional<QString>> VekStore::renameWorkspace(std::optional<QString> name, std::optional<QString> shortName,
                                                              std::optional<Json> depts, std::optional<Json> staffNames)
{
    QPointer<VekStore> self(this);
    Json body = Json::object();
    if (name)
        body["name"] = toStd(*name);
    if (shortName)
        body["short"] = toStd(*shortName);
    if (depts)
        body["depts"] = std::move(*depts);
    if (staffNames)
        body["staff"] = std::move(*staffNames);
    if (auto failure = co_await postCommand(api, QStringLiteral("/api/workspace/rename"), std::move(body)))
        co_return failure;
    if (self)
        co_await _reloadMeta();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> VekStore::removeDept(QString deptId)
{
    const Json body{{"dept", toStd(deptId)}};
    co_return co_await postCommand(api, QStringLiteral("/api/dept/remove"), body);
}

QCoro::Task<std::optional<QString>> VekStore::officeOp(Json operation)
{
    if (isDemo())
        co_return QStringLiteral("В демо-офисе комнаты не двигаются");
    co_return co_await postCommand(api, QStringLiteral("/api/office"), std::move(operation));
}

} // namespace vek
