#include "vek_office/core/engine/demo.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/latch.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>
#include <deque>

// Resources of a static library are registered only when something refers to them.
static void initDemoAssets()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(demo);
        return true;
    }();
    Q_UNUSED(done);
}

namespace vek {

namespace {

constexpr qint64 startAfterMs = 600;
constexpr qint64 answerAfterMs = 3200;

// Number values under these keys in the asset are offsets from the load time.
void shiftTimes(Json &object, std::initializer_list<const char *> keys, qint64 base)
{
    if (!object.is_object())
        return;
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && it->is_number())
            *it = base + qint64(std::llround(it->get<double>()));
    }
}

void shiftList(Json &list, std::initializer_list<const char *> keys, qint64 base)
{
    if (list.is_array())
        for (Json &item : list)
            shiftTimes(item, keys, base);
}

RecordError brokenAsset(const QString &why)
{
    return RecordError(QStringLiteral("Пример офиса не читается: ") + why);
}

QString jsonText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? QStringLiteral("null") : textFormOf(*it);
}

} // namespace

DemoUnavailable::DemoUnavailable()
    : std::runtime_error(text().toStdString())
{
}

QString DemoUnavailable::text()
{
    return QStringLiteral("В примере офиса это недоступно. Подключи свой офис.");
}

struct DemoOffice::Listener {
    std::deque<Json> queue;
    Latch<> wake;
    bool ended = false;
    QMetaObject::Connection onSent;
    QMetaObject::Connection onClosed;

    ~Listener()
    {
        QObject::disconnect(onSent);
        QObject::disconnect(onClosed);
    }
    void ring() { wake.resolve(); }
};

DemoOffice::DemoOffice(QObject *parent)
    : DemoOffice(QStringLiteral(":/assets/demo"), parent)
{
}

DemoOffice::DemoOffice(QString assetRoot, QObject *parent)
    : QObject(parent)
    , m_root(std::move(assetRoot))
{
    initDemoAssets();
}

DemoOffice::~DemoOffice() = default;

std::shared_ptr<DemoOffice> DemoOffice::make()
{
    return std::shared_ptr<DemoOffice>(new DemoOffice, [](DemoOffice *office) { office->deleteLater(); });
}

Json &DemoOffice::_load()
{
    if (m_data)
        return *m_data;
    QFile file(m_root + QStringLiteral("/office.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw brokenAsset(QStringLiteral("нет файла office.json"));
    const QByteArray bytes = file.readAll();
    Json data = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (!data.is_object() || !data.value("meta", Json()).is_object() || !data.value("state", Json()).is_object())
        throw brokenAsset(QStringLiteral("нужен объект с «meta» и «state»"));
    // Keys are added before references are taken: an ordered map moves its values.
    if (!data.contains("logs"))
        data["logs"] = Json::object();
    Json &state = data["state"];
    if (!state.contains("tasks"))
        state["tasks"] = Json::array();
    const Json &tasks = state["tasks"];
    if (!tasks.is_array() || !std::all_of(tasks.begin(), tasks.end(), [](const Json &t) { return t.is_object(); }))
        throw brokenAsset(QStringLiteral("«tasks» должен быть списком задач"));
    const Json &logs = data["logs"];
    if (!logs.is_object() || !std::all_of(logs.begin(), logs.end(), [](const Json &l) { return l.is_array(); }))
        throw brokenAsset(QStringLiteral("«logs» должен сопоставлять сотрудникам списки строк"));

    const qint64 now = Clock::get()->nowMs();
    shiftList(state["tasks"], {"createdAt", "startedAt", "finishedAt"}, now);
    for (auto &[agent, lines] : data["logs"].items())
        shiftList(lines, {"at"}, now);
    // The requests, people and visitors of the sample carry offsets too, so that they
    // look recent whenever the sample is opened.
    for (const char *section : {"trash", "pay", "human", "people"})
        if (state.contains(section))
            shiftList(state[section], {"at", "updatedAt", "seenAt", "takenAt"}, now);
    for (const char *channel : {"wa", "tg"})
        if (state.contains(channel) && state[channel].is_object() && state[channel].contains("visitors"))
            shiftList(state[channel]["visitors"], {"at"}, now);
    // So are the studio's items.
    if (data.contains("videos") && data["videos"].is_array())
        shiftList(data["videos"], {"at"}, now);
    // The figures' times are offsets too.
    for (const auto &[section, key] : {std::pair{"money", "updated"}, std::pair{"appstats", "mtime"}})
        if (data.contains(section) && data[section].is_object() && data[section].value(key, Json()).is_number())
            data[section][key] = data[section][key].get<qint64>() + now;
    m_data = std::move(data);
    return *m_data;
}

Json DemoOffice::get(const QUrl &url)
{
    const Json &data = _load();
    const QString path = url.path();
    if (path == QLatin1String("/api/ping"))
        return {{"ok", true}, {"name", data["meta"].value("name", Json())}};
    if (path == QLatin1String("/api/meta"))
        return data["meta"];
    if (path == QLatin1String("/api/state"))
        return data["state"];
    if (path == QLatin1String("/api/log")) {
        const std::string id = toStd(QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded));
        const Json &logs = data["logs"];
        const auto it = logs.find(id);
        return it != logs.end() ? *it : Json::array();
    }
    if (path == QLatin1String("/api/videos"))
        return data.value("videos", Json::array());
    if (path == QLatin1String("/api/perms"))
        return {{"requests", Json::array()}, {"agents", Json::object()}, {"staff", Json::array()},
                {"director", Json::array()}, {"deny", Json::array()}};
    if (path == QLatin1String("/api/setup"))
        return {{"requests", Json::array()}, {"guides", Json::array()}};
    if (path == QLatin1String("/api/appstats"))
        return data.value("appstats", Json::object());
    if (path == QLatin1String("/api/trends"))
        return data.value("trends", Json::object());
    if (path == QLatin1String("/api/money"))
        return data.value("money", Json{{"months", Json::array()}});
    if (path == QLatin1String("/api/partner"))
        return data["state"].value("partner", Json{{"cloud", true}, {"list", Json::array()}, {"visitors", Json::array()}});
    if (path == QLatin1String("/api/pay")) {
        Json payments = data.value("payments", Json::object());
        payments["items"] = data["state"].value("pay", Json::array());
        if (!payments.contains("settings"))
            payments["settings"] = Json::object();
        return payments;
    }
    throw DemoUnavailable();
}

Json DemoOffice::post(const QUrl &url, const Json &body)
{
    Json &data = _load();
    const QString path = url.path();
    if (path == QLatin1String("/api/ask"))
        _ask(data, jsonText(body, "agentId"), jsonText(body, "text"));
    else if (path == QLatin1String("/api/stop") || path == QLatin1String("/api/reset"))
        makeIdle(body, false);
    else if (path == QLatin1String("/api/errors/clear"))
        makeIdle(body, true);
    else if (path != QLatin1String("/api/push/register"))
        throw DemoUnavailable();
    return {{"ok", true}};
}

void DemoOffice::_ask(Json &data, const QString &agentId, const QString &text)
{
    const qint64 now = Clock::get()->nowMs();
    QString name = QStringLiteral("Сотрудник");
    const Json &staff = data["meta"].value("staff", Json::array());
    if (staff.is_array()) {
        const auto member = std::find_if(staff.begin(), staff.end(), [&](const Json &s) {
            return s.is_object() && s.value("id", Json()) == toStd(agentId);
        });
        if (member != staff.end() && member->contains("name"))
            name = textFormOf((*member)["name"]);
    }

    const QString taskId = QStringLiteral("demo-ask-%1").arg(++m_asks);
    const Json task = {{"id", toStd(taskId)}, {"agentId", toStd(agentId)}, {"text", toStd(text)}, {"from", "you"},
                       {"status", "queued"}, {"createdAt", now}};
    Json &tasks = data["state"]["tasks"];
    tasks.insert(tasks.begin(), task);

    const Json line = {{"kind", "in"}, {"text", toStd(text)}, {"from", "you"}, {"taskId", toStd(taskId)}, {"at", now}};
    Json &lines = data["logs"][toStd(agentId)];
    if (!lines.is_array())
        lines = Json::array();
    lines.push_back(line);

    send({{"type", "task"}, {"task", task}});
    send({{"type", "log"}, {"agentId", toStd(agentId)}, {"entry", line}});

    Clock *clock = Clock::get();
    Alarm *start = clock->alarm(startAfterMs, this);
    connect(start, &Alarm::rang, this, [this, start, taskId, agentId] {
        start->deleteLater();
        startAsk(taskId, agentId);
    });
    Alarm *answer = clock->alarm(answerAfterMs, this);
    connect(answer, &Alarm::rang, this, [this, answer, taskId, agentId, name] {
        answer->deleteLater();
        finishAsk(taskId, agentId, name);
    });
}

Json *DemoOffice::findTask(const QString &taskId)
{
    Json &tasks = (*m_data)["state"]["tasks"];
    for (Json &task : tasks)
        if (task.value("id", Json()) == toStd(taskId))
            return &task;
    return nullptr;
}

void DemoOffice::startAsk(const QString &taskId, const QString &agentId)
{
    if (Json *task = findTask(taskId)) {
        (*task)["status"] = "running";
        (*task)["startedAt"] = Clock::get()->nowMs();
        send({{"type", "task"}, {"task", *task}});
    }
    setStatus(agentId, QStringLiteral("working"), QStringLiteral("Разбирается с задачей"));
}

void DemoOffice::finishAsk(const QString &taskId, const QString &agentId, const QString &name)
{
    const qint64 now = Clock::get()->nowMs();
    const QString reply = QStringLiteral("Задача принята. В настоящем офисе ") + name
                          + QStringLiteral(" сделает её на компьютере с офисом и пришлёт результат сюда.\n\n"
                                           "Это пример офиса. Подключи свой офис, чтобы задачи выполнялись по-настоящему.");
    const Json line = {{"kind", "out"}, {"text", toStd(reply)}, {"taskId", toStd(taskId)}, {"at", now}};
    (*m_data)["logs"][toStd(agentId)].push_back(line);
    Json *task = findTask(taskId);
    if (task) {
        (*task)["status"] = "done";
        (*task)["outcome"] = "result";
        (*task)["finishedAt"] = now;
        (*task)["result"] = toStd(reply);
    }
    send({{"type", "log"}, {"agentId", toStd(agentId)}, {"entry", line}});
    if (task)
        send({{"type", "task"}, {"task", *task}});
    setStatus(agentId, QStringLiteral("idle"), QString());
}

void DemoOffice::makeIdle(const Json &body, bool onlyStuck)
{
    const auto named = body.find("agentId");
    const std::optional<QString> only = named != body.end() && !named->is_null() ? std::optional(textFormOf(*named))
                                                                                  : std::nullopt;
    Json &agents = (*m_data)["state"]["agents"];
    if (!agents.is_object())
        return;
    for (auto &[id, agent] : agents.items()) {
        if (!agent.is_object() || (only && toQString(id) != *only))
            continue;
        const Json status = agent.value("status", Json());
        if (onlyStuck && status != "needs" && status != "error")
            continue;
        setStatus(toQString(id), QStringLiteral("idle"), QString());
    }
}

void DemoOffice::setStatus(const QString &agentId, const QString &status, const QString &activity)
{
    Json &agents = (*m_data)["state"]["agents"];
    if (agents.is_object()) {
        const auto it = agents.find(toStd(agentId));
        if (it != agents.end() && it->is_object()) {
            (*it)["status"] = toStd(status);
            (*it)["activity"] = toStd(activity);
        }
    }
    send({{"type", "status"}, {"agentId", toStd(agentId)}, {"status", toStd(status)}, {"activity", toStd(activity)}});
}

void DemoOffice::send(Json event)
{
    if (!m_closed)
        Q_EMIT sent(event);
}

QCoro::AsyncGenerator<Json> DemoOffice::events()
{
    // The listener exists from this call on, so nothing sent after it is lost, even
    // before the caller first waits.
    auto listener = std::make_shared<Listener>();
    listener->ended = m_closed;
    const std::weak_ptr<Listener> weak = listener;
    listener->onSent = connect(this, &DemoOffice::sent, this, [weak](const Json &event) {
        if (const auto l = weak.lock()) {
            l->queue.push_back(event);
            l->ring();
        }
    });
    listener->onClosed = connect(this, &DemoOffice::closed, this, [weak] {
        if (const auto l = weak.lock()) {
            l->ended = true;
            l->ring();
        }
    });
    return listen(std::move(listener));
}

QCoro::AsyncGenerator<Json> DemoOffice::listen(std::shared_ptr<Listener> listener)
{
    for (;;) {
        while (!listener->queue.empty()) {
            Json event = std::move(listener->queue.front());
            listener->queue.pop_front();
            co_yield event;
        }
        if (listener->ended)
            co_return;
        listener->wake = Latch<>();
        co_await listener->wake;
    }
}

std::optional<QByteArray> DemoOffice::bytes(const QUrl &url) const
{
    static const QRegularExpression avatar(QStringLiteral("^/avatars/([a-z0-9_-]+)\\.png$"));
    const QRegularExpressionMatch match = avatar.match(url.path());
    if (!match.hasMatch())
        return std::nullopt;
    QFile file(m_root + QStringLiteral("/avatars/") + match.captured(1) + QStringLiteral(".png"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void DemoOffice::close()
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closed();
}

} // namespace vek
