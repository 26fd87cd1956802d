#include "async_wait.h"
#include "fake_http.h"
#include "fake_rtdb.h"
#include "manual_clock.h"
#include "test_registry.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/account/cloud_config.h"
#include "vek_office/core/engine/net_error.h"
#include "vek_office/core/engine/relay.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace vektest;
using vek::Json;
using vek::Relay;

// Json has no QTest printer; compare the compact texts.
#define JSON_COMPARE(actual, expected) \
    QCOMPARE(QString::fromStdString(Json(actual).dump()), QString::fromStdString(Json(expected).dump()))

namespace {

const QString token = QStringLiteral("tok-123");
// The limit of the calls made on the real clock: long, so that a busy machine never runs into
// it (the limits themselves are checked on the manual clock).
constexpr qint64 kCallLimitMs = 60'000;

// The failure text of a task that must fail with E.
template <typename E, typename T>
QString failureOf(QCoro::Task<T> task, int timeoutMs = vektest::patienceMs)
{
    try {
        settle(std::move(task), timeoutMs);
    } catch (const E &e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

// The id of the request record written for the engine path, or of the first one.
QString requestId(const FakeRtdb &db, const EngineBot &bot, const QString &enginePath = {})
{
    for (const Recorded &put : db.requests("PUT", bot.path(QStringLiteral("req/")))) {
        const Json record = Json::parse(put.body.toStdString());
        if (enginePath.isEmpty() || record.value("p", "") == enginePath.toStdString())
            return QString::fromUtf8(put.path).section(QLatin1Char('/'), -1).chopped(5);
    }
    return {};
}

QString eventsPath(const EngineBot &bot)
{
    return bot.path(QStringLiteral("ev"));
}

} // namespace

class RelayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeRtdb> db;
    std::unique_ptr<FakeHttpServer> engine;
    std::unique_ptr<EngineBot> bot;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<FakeRtdb>();
        engine = std::make_unique<FakeHttpServer>();
        bot = std::make_unique<EngineBot>(*db, token, engine->baseUrl());
        Relay::setDatabaseUrl(db->baseUrl());
    }

    void cleanup()
    {
        Relay::setDatabaseUrl({});
        FakeRtdb::dropClosedClients();
        bot.reset();
        engine.reset();
        db.reset();
    }

    void channelAndDevice()
    {
        QCOMPARE(Relay::channelOf(token), QStringLiteral("dd5f367066abb0255beb72b3aaae5fa7248a59c6938bebe8d0c73aabc9fde8f5"));
        Relay a(token), b(token);
        QCOMPARE(a.channel(), Relay::channelOf(token));
        QCOMPARE(b.channel(), a.channel());
        QVERIFY(a.device() != b.device());
        QVERIFY(QRegularExpression(QStringLiteral("^d[0-9a-z]+$")).match(a.device()).hasMatch());
        QVERIFY(Relay::channelOf(QStringLiteral("other")) != a.channel());
    }

    // The relay shares the office link's database: the cloud project's one setting.
    void databaseIsTheCloudProjects()
    {
        vek::CloudConfig config;
        config.databaseUrl = QStringLiteral("https://office-db.example//");
        vek::CloudConfig::install(&config);
        Relay::setDatabaseUrl({});
        QCOMPARE(Relay::databaseUrl(), QStringLiteral("https://office-db.example"));
        Relay::setDatabaseUrl(db->baseUrl());
        QCOMPARE(Relay::databaseUrl(), db->baseUrl());
        vek::CloudConfig::install(nullptr);
    }

    void getAnsweredAndResponseDeleted()
    {
        engine->route("GET", "/api/state", Reply::json(R"({"tasks":[],"n":"ж"})"));
        db->setTime(1'760'000'000'000);
        Relay relay(token);

        const Json record = settle(relay.call(QStringLiteral("GET"), QStringLiteral("/api/state?id=a%2Fb"), kCallLimitMs));
        QCOMPARE(record.value("s", 0), 200);
        QCOMPARE(Relay::bodyBytes(record), QByteArray(R"({"tasks":[],"n":"ж"})"));
        QCOMPARE(relay.serverTime(), 1'760'000'000'000);

        // The request record as the engine reads it.
        const auto puts = db->requests("PUT", bot->path(QStringLiteral("req/")));
        QCOMPARE(puts.size(), 1);
        const Json sent = Json::parse(puts[0].body.toStdString());
        JSON_COMPARE(sent["d"], Json(relay.device().toStdString()));
        JSON_COMPARE(sent["m"], Json("GET"));
        JSON_COMPARE(sent["p"], Json("/api/state?id=a%2Fb"));
        JSON_COMPARE(sent["t"], (Json{{".sv", "timestamp"}}));
        QVERIFY(!sent.contains("b") && !sent.contains("b64"));
        QCOMPARE(engine->requests("/api/state").value(0).rawQuery, QByteArray("id=a%2Fb"));
        QCOMPARE(engine->requests("/api/state").value(0).header("authorization"), QByteArray("Bearer tok-123"));

        // Seen once, the response record goes.
        const QString response = bot->path(QStringLiteral("res/%1/%2").arg(relay.device(), requestId(*db, *bot)));
        QVERIFY(FakeRtdb::waitUntil([&] { return db->requests("DELETE", response).size() == 1; }));
        QVERIFY(!db->has(bot->path(QStringLiteral("res"))));
    }

    // The same engine routes answer alike whether the client goes direct or through the
    // relay, refusals included.
    void clientModesMeetTheSameRoutes_data()
    {
        QTest::addColumn<bool>("relayed");
        QTest::newRow("direct") << false;
        QTest::newRow("relay") << true;
    }
    void clientModesMeetTheSameRoutes()
    {
        QFETCH(bool, relayed);
        engine->route("GET", "/api/state", Reply::json(R"({"tasks":[{"id":"t1"}],"name":"Зерно"})"));
        engine->route("POST", "/api/ask", [](const Recorded &r) { return Reply::json(r.body); });
        engine->route("GET", "/api/kits", Reply::json(R"({"error":"Наборы не загрузились"})", 500));
        auto relay = relayed ? std::make_shared<Relay>(token) : nullptr;
        const vek::VekApi api(relayed ? vek::VekApi::relayBase() : engine->baseUrl(), token, relay);

        const Json state = settle(api.get(QStringLiteral("/api/state"), {{QStringLiteral("id"), QStringLiteral("a b/c")}}));
        JSON_COMPARE(state, Json::parse(R"({"tasks":[{"id":"t1"}],"name":"Зерно"})"));
        QCOMPARE(engine->requests("/api/state").value(0).rawQuery, QByteArray("id=a+b%2Fc"));
        QCOMPARE(engine->requests("/api/state").value(0).header("authorization"), QByteArray("Bearer tok-123"));

        const Json echoed = settle(api.post(QStringLiteral("/api/ask"), Json{{"agentId", "vera"}, {"text", "Привет"}}));
        JSON_COMPARE(echoed, (Json{{"agentId", "vera"}, {"text", "Привет"}}));

        try {
            settle(api.get(QStringLiteral("/api/kits")));
            QFAIL("not refused");
        } catch (const vek::VekApiError &e) {
            QCOMPARE(e.message(), QStringLiteral("Наборы не загрузились"));
            QCOMPARE(e.status(), std::optional<int>(500));
        }

        if (relayed) {
            // Every response record was taken away once read, and no request is left over.
            QVERIFY(FakeRtdb::waitUntil([&] { return !db->has(bot->path(QStringLiteral("res"))); }));
            QCOMPARE(db->requests("DELETE", bot->path(QStringLiteral("res/"))).size(), 3);
            QVERIFY(!db->has(bot->path(QStringLiteral("req"))));

            // The client's event stream is the relay's event log.
            bot->event(QStringLiteral("%1-a").arg(QDateTime::currentMSecsSinceEpoch()),
                       Json::array({Json{{"type", "status"}, {"agentId", "vera"}, {"status", "working"}}}));
            StreamReader<Json> events(api.events());
            JSON_COMPARE(settle(events.next())->value("status", ""), "working");
        } else {
            QCOMPARE(db->requests().size(), 0);
        }
    }

    void twoDevicesShareTheChannel()
    {
        engine->route("GET", "/api/echo", [](const Recorded &r) { return Reply::json("\"" + r.rawQuery + "\""); });
        Relay phone(token), tablet(token);
        auto a = phone.call(QStringLiteral("GET"), QStringLiteral("/api/echo?who=phone"), kCallLimitMs);
        auto b = tablet.call(QStringLiteral("GET"), QStringLiteral("/api/echo?who=tablet"), kCallLimitMs);
        QCOMPARE(Relay::bodyBytes(settle(std::move(a))), QByteArray("\"who=phone\""));
        QCOMPARE(Relay::bodyBytes(settle(std::move(b))), QByteArray("\"who=tablet\""));
        // Each listened only to its own responses.
        QCOMPARE(db->requests("GET", bot->path(QStringLiteral("res/"))).size(), 2);
        QCOMPARE(db->requests("GET", bot->path(QStringLiteral("res/") + phone.device())).size(), 1);
        QCOMPARE(db->requests("GET", bot->path(QStringLiteral("res/") + tablet.device())).size(), 1);
    }

    void payloads_data()
    {
        QTest::addColumn<bool>("asBytes");
        QTest::newRow("body text") << false;
        QTest::newRow("raw bytes") << true;
    }
    void payloads()
    {
        QFETCH(bool, asBytes);
        engine->route("POST", "/api/upload", [](const Recorded &r) {
            return Reply::json(Json{{"type", r.header("content-type").toStdString()}, {"size", r.body.size()}}
                                   .dump()
                                   .c_str());
        });
        Relay relay(token);
        const QByteArray png("\x89PNG\r\n\x1a\n\x00\xff", 10);
        vek::RelayPayload payload;
        if (asBytes) {
            payload.bytes = png;
            payload.ct = QStringLiteral("image/png");
            payload.body = QStringLiteral("ignored: bytes win");
        } else {
            payload.body = QStringLiteral(R"({"a":1})");
        }
        const Json record = settle(relay.call(QStringLiteral("POST"), QStringLiteral("/api/upload"), kCallLimitMs, payload));
        const Json reply = Json::parse(Relay::bodyBytes(record).toStdString());

        const Json sent = Json::parse(db->requests("PUT", bot->path(QStringLiteral("req/"))).value(0).body.toStdString());
        if (asBytes) {
            JSON_COMPARE(sent["b"], Json(png.toBase64().toStdString()));
            JSON_COMPARE(sent["b64"], Json(true));
            JSON_COMPARE(sent["ct"], Json("image/png"));
            JSON_COMPARE(reply["type"], Json("image/png"));
            JSON_COMPARE(reply["size"], Json(10));
        } else {
            JSON_COMPARE(sent["b"], Json(R"({"a":1})"));
            QVERIFY(!sent.contains("b64"));
            JSON_COMPARE(reply["size"], Json(7));
        }
    }

    void bodyBytes_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray(R"({"s":200,"b":"привет"})") << QByteArray("привет");
        QTest::newRow("base64") << QByteArray(R"({"b":"AP8=","b64":true})") << QByteArray("\x00\xff", 2);
        QTest::newRow("b64 not true") << QByteArray(R"({"b":"AP8=","b64":"yes"})") << QByteArray("AP8=");
        QTest::newRow("no body") << QByteArray(R"({"s":204})") << QByteArray();
    }
    void bodyBytes()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Relay::bodyBytes(Json::parse(record.toStdString())), bytes);
    }

    void lateResponseOnlyRaisesServerTime()
    {
        ManualClock clock;
        ClockScope scope(&clock);
        bot->hold(true);
        Relay relay(token);

        auto call = relay.call(QStringLiteral("GET"), QStringLiteral("/api/meta"), 14'000);
        QVERIFY(FakeRtdb::waitUntil([&] { return db->has(bot->path(QStringLiteral("req"))); }));
        const QString id = requestId(*db, *bot);
        // Only the answer's limit is left.
        QVERIFY(FakeRtdb::waitUntil([&] { return clock.pending() == 1 && clock.nextIn() == 14'000; }));
        clock.advance(14'000);
        QCOMPARE(failureOf<vek::TimeoutError>(std::move(call)), QString());

        // The abandoned request record is deleted so the engine does not run it.
        QVERIFY(FakeRtdb::waitUntil([&] { return !db->has(bot->path(QStringLiteral("req"))); }));

        // The engine answers late: the record is deleted, only the server time moves.
        const QString response = bot->path(QStringLiteral("res/%1/%2").arg(relay.device(), id));
        db->put(response, Json{{"s", 200}, {"b", "{}"}, {"t", 1'760'000'123'456}});
        QVERIFY(FakeRtdb::waitUntil([&] { return db->requests("DELETE", response).size() == 1; }));
        QVERIFY(!db->has(response));
        QCOMPARE(relay.serverTime(), 1'760'000'123'456);
        // An older time stamp does not lower it.
        db->put(bot->path(QStringLiteral("res/%1/rold").arg(relay.device())), Json{{"s", 200}, {"t", 5}});
        QVERIFY(FakeRtdb::waitUntil([&] { return !db->has(bot->path(QStringLiteral("res"))); }));
        QCOMPARE(relay.serverTime(), 1'760'000'123'456);
    }

    void oneStreamOpeningForManyCalls()
    {
        engine->route("GET", "/api/ping", Reply::json(R"({"ok":true})"));
        bot->hold(true);
        Relay relay(token);
        auto a = relay.call(QStringLiteral("GET"), QStringLiteral("/api/ping"), kCallLimitMs);
        auto b = relay.call(QStringLiteral("GET"), QStringLiteral("/api/ping"), kCallLimitMs);
        QVERIFY(FakeRtdb::waitUntil([&] { return db->requests("PUT", bot->path(QStringLiteral("req/"))).size() == 2; }));
        bot->hold(false);
        QCOMPARE(settle(std::move(a)).value("s", 0), 200);
        QCOMPARE(settle(std::move(b)).value("s", 0), 200);
        const QString responses = bot->path(QStringLiteral("res/")) + relay.device();
        QCOMPARE(db->requests("GET", responses).size(), 1);

        // After the database ends the response stream, the next call opens a new one first.
        QVERIFY(relay.listening());
        db->cancel(responses);
        QVERIFY(FakeRtdb::waitUntil([&] { return !relay.listening(); })); // the relay read the cancel
        QCOMPARE(settle(relay.call(QStringLiteral("GET"), QStringLiteral("/api/ping"), kCallLimitMs)).value("s", 0), 200);
        QCOMPARE(db->requests("GET", responses).size(), 2);
    }

    void oldResponsesTakenWhenTheStreamOpens()
    {
        Relay relay(token);
        const QString responses = bot->path(QStringLiteral("res/")) + relay.device();
        bot->hold(true);
        auto a = relay.call(QStringLiteral("GET"), QStringLiteral("/api/a"), kCallLimitMs);
        auto b = relay.call(QStringLiteral("GET"), QStringLiteral("/api/b"), kCallLimitMs);
        QVERIFY(FakeRtdb::waitUntil([&] { return db->requests("PUT", bot->path(QStringLiteral("req/"))).size() == 2; }));
        QVERIFY(relay.listening());
        db->dropStreams();
        QVERIFY(FakeRtdb::waitUntil([&] { return !relay.listening(); })); // the relay noticed the cut
        // Both answers land while nobody listens, plus one of a deeper path that means nothing.
        db->put(responses, Json{{requestId(*db, *bot, QStringLiteral("/api/a")).toStdString(), {{"s", 201}}},
                                {requestId(*db, *bot, QStringLiteral("/api/b")).toStdString(), {{"s", 202}}},
                                {"deep", {{"x", {{"s", 200}}}}}});
        // A third call reopens the stream, whose first put carries both: each wakes its call.
        auto c = relay.call(QStringLiteral("GET"), QStringLiteral("/api/c"), kCallLimitMs);
        QCOMPARE(settle(std::move(a)).value("s", 0), 201);
        QCOMPARE(settle(std::move(b)).value("s", 0), 202);
        Q_UNUSED(c);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("requestDeleted");
        QTest::newRow("response stream refused") << QByteArray("GET") << QStringLiteral("res") << false;
        QTest::newRow("request record refused") << QByteArray("PUT") << QStringLiteral("req") << true;
    }
    void failures()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, where);
        QFETCH(bool, requestDeleted);
        db->failRequests(method, bot->path(where), 503);
        Relay relay(token);
        QCOMPARE(failureOf<vek::NetError>(relay.call(QStringLiteral("GET"), QStringLiteral("/api/meta"), kCallLimitMs)),
                 QStringLiteral("облако 503"));
        QCOMPARE(db->requests("PUT", bot->path(QStringLiteral("req/"))).size(), requestDeleted ? 1 : 0);
        if (requestDeleted)
            QVERIFY(FakeRtdb::waitUntil([&] { return db->requests("DELETE", bot->path(QStringLiteral("req/"))).size() == 1; }));
        else
            QCOMPARE(db->requests("DELETE", bot->path(QStringLiteral("req/"))).size(), 0);
    }

    void unreachableDatabaseKeepsTheChannelOut()
    {
        const QString dead = db->baseUrl();
        bot.reset();
        db.reset();
        Relay relay(token);
        const QString message = failureOf<vek::NetError>(relay.call(QStringLiteral("GET"), QStringLiteral("/api/meta"), kCallLimitMs));
        QVERIFY(message.startsWith(QStringLiteral("облако")));
        QVERIFY(!message.contains(relay.channel()));
        QVERIFY(!message.contains(dead));
        QVERIFY(!settle(relay.alive()));
    }

    void openingLimit()
    {
        ManualClock clock;
        ClockScope scope(&clock);
        db->setSilent(true);
        Relay relay(token);
        const QString responses = bot->path(QStringLiteral("res/")) + relay.device();
        auto first = relay.call(QStringLiteral("GET"), QStringLiteral("/api/meta"), 5000);
        auto joined = relay.call(QStringLiteral("GET"), QStringLiteral("/api/state"), 5000);
        QVERIFY(db->waitListeners(responses, 1));
        // The head came (its own limit is gone); the database then says nothing.
        QVERIFY(FakeRtdb::waitUntil([&] { return clock.pending() == 1 && clock.nextIn() == 12'000; }));
        clock.advance(11'999);
        QVERIFY(!first.isReady());
        clock.advance(1);
        QCOMPARE(failureOf<vek::TimeoutError>(std::move(first)), QStringLiteral("облако не отвечает"));
        QCOMPARE(failureOf<vek::TimeoutError>(std::move(joined)), QStringLiteral("облако не отвечает"));
        QVERIFY(FakeRtdb::waitUntil([&] { return db->listeners(responses) == 0; }));
        QCOMPARE(db->requests("PUT", bot->path(QStringLiteral("req/"))).size(), 0);

        // A later call tries again with a fresh stream.
        db->setSilent(false);
        engine->route("GET", "/api/meta", Reply::json("{}"));
        QCOMPARE(settle(relay.call(QStringLiteral("GET"), QStringLiteral("/api/meta"), 5000)).value("s", 0), 200);
    }

    void heartbeat_data()
    {
        QTest::addColumn<QByteArray>("up");
        QTest::addColumn<bool>("alive");
        QTest::newRow("fresh") << QByteArray(R"({"t":1749999995000})") << true;
        QTest::newRow("slightly ahead") << QByteArray(R"({"t":1750000179000})") << true;
        QTest::newRow("stale") << QByteArray(R"({"t":1749999820000})") << false;
        QTest::newRow("time as text") << QByteArray(R"({"t":"1750000000000"})") << false;
        QTest::newRow("not an object") << QByteArray("1750000000000") << false;
        QTest::newRow("missing") << QByteArray("null") << false;
    }
    void heartbeat()
    {
        QFETCH(QByteArray, up);
        QFETCH(bool, alive);
        ManualClock clock(1'750'000'000'000);
        ClockScope scope(&clock);
        db->put(bot->path(QStringLiteral("up")), Json::parse(up.toStdString()));
        Relay relay(token);
        QCOMPARE(settle(relay.alive()), alive);
    }

    void eventLogStart_data()
    {
        QTest::addColumn<qint64>("deviceNow");
        QTest::addColumn<qint64>("serverTime");
        QTest::addColumn<QString>("startAt");
        QTest::newRow("device time") << qint64(1'750'000'000'000) << qint64(0) << QStringLiteral("1749999998500");
        QTest::newRow("padded to 13 digits") << qint64(5'000) << qint64(0) << QStringLiteral("0000000003500");
        QTest::newRow("server time wins") << qint64(5'000) << qint64(1'760'000'000'000) << QStringLiteral("1759999998500");
    }
    void eventLogStart()
    {
        QFETCH(qint64, deviceNow);
        QFETCH(qint64, serverTime);
        QFETCH(QString, startAt);
        ManualClock clock(deviceNow);
        ClockScope scope(&clock);
        Relay relay(token);
        if (serverTime) {
            engine->route("GET", "/api/ping", Reply::json("{}"));
            db->setTime(serverTime);
            settle(relay.call(QStringLiteral("GET"), QStringLiteral("/api/ping"), 5000));
        }
        StreamReader<Json> events(relay.events());
        auto next = events.next();
        QVERIFY(db->waitListeners(eventsPath(*bot), 1));
        const auto reads = db->requests("GET", eventsPath(*bot));
        QCOMPARE(reads.size(), 1);
        const QUrlQuery query(QString::fromLatin1(reads[0].rawQuery));
        QCOMPARE(query.queryItemValue(QStringLiteral("orderBy"), QUrl::FullyDecoded), QStringLiteral("\"$key\""));
        QCOMPARE(query.queryItemValue(QStringLiteral("startAt"), QUrl::FullyDecoded), QLatin1Char('"') + startAt + QLatin1Char('"'));
        QCOMPARE(reads[0].header("accept"), QByteArray("text/event-stream"));
    }

    void eventsDeliveredOnce()
    {
        ManualClock clock(1'750'000'000'000);
        ClockScope scope(&clock);
        const auto ev = [](int n) { return Json::array({Json{{"type", "log"}, {"n", n}}}); };
        bot->event(QStringLiteral("1749999999000-a"), ev(1));
        bot->event(QStringLiteral("1749999990000-old"), ev(0)); // before the start window
        Relay relay(token);

        auto events = std::make_unique<StreamReader<Json>>(relay.events());
        QCOMPARE(settle(events->next())->value("n", 0), 1);

        // A rewrite of a delivered record (the database sends it again) is not delivered.
        bot->event(QStringLiteral("1749999999000-a"), ev(1));
        db->patch(eventsPath(*bot), Json{{"1749999999000-a", ev(1).dump()}});
        // A record that is not a list of events is skipped; a list keeps only its objects.
        bot->event(QStringLiteral("1750000000001-b"), Json("not a list"));
        db->put(eventsPath(*bot) + QStringLiteral("/1750000000002-c"), "{broken");
        db->put(eventsPath(*bot) + QStringLiteral("/1750000000003-d"),
                Json::array({"text", Json{{"type", "log"}, {"n", 2}}}).dump());
        QCOMPARE(settle(events->next())->value("n", 0), 2);

        // The stream breaks; the new stream's first put repeats the window, which must not
        // bring line 1 or 2 back.
        db->dropStreams();
        QVERIFY_THROWS_EXCEPTION(vek::NetError, settle(events->next()));
        events = std::make_unique<StreamReader<Json>>(relay.events());
        auto next = events->next();
        QVERIFY(db->waitListeners(eventsPath(*bot), 1));
        bot->event(QStringLiteral("1750000000004-e"), ev(3));
        QCOMPARE(settle(std::move(next))->value("n", 0), 3);
    }

    void seenKeysAreBounded()
    {
        ManualClock clock(1'750'000'000'000);
        ClockScope scope(&clock);
        Relay relay(token);
        Json batch = Json::object();
        for (int i = 0; i < 401; ++i)
            batch[QStringLiteral("1750000000%1").arg(i, 3, 10, QLatin1Char('0')).toStdString()] =
                Json::array({Json{{"n", i}}}).dump();
        db->put(eventsPath(*bot), batch);
        StreamReader<Json> events(relay.events());
        for (int i = 0; i < 401; ++i)
            QCOMPARE(settle(events.next())->value("n", -1), i);
        // The 401st key pushed the oldest out: its rewrite comes again, the second's does not.
        db->patch(eventsPath(*bot), Json{{"1750000000001", batch["1750000000001"]}});
        db->patch(eventsPath(*bot), Json{{"1750000000000", batch["1750000000000"]}});
        QCOMPARE(settle(events.next())->value("n", -1), 0);
    }

    void streamClosedByTheDatabase_data()
    {
        QTest::addColumn<bool>("revoked");
        QTest::newRow("cancel") << false;
        QTest::newRow("auth_revoked") << true;
    }
    void streamClosedByTheDatabase()
    {
        QFETCH(bool, revoked);
        Relay relay(token);
        StreamReader<Json> events(relay.events());
        auto next = events.next();
        QVERIFY(db->waitListeners(eventsPath(*bot), 1));
        db->keepAlive();
        if (revoked)
            db->revoke(eventsPath(*bot));
        else
            db->cancel(eventsPath(*bot));
        QCOMPARE(failureOf<vek::NetError>(std::move(next)), QStringLiteral("облако закрыло поток"));
    }

    // A database that sends a line without end is cut off at the line limit, not kept:
    // the stream is broken; a deeply nested frame is passed over like any bad frame.
    void endlessLineBreaksTheStream()
    {
        Relay relay(token);
        StreamReader<Json> events(relay.events());
        auto next = events.next();
        QVERIFY(db->waitListeners(eventsPath(*bot), 1));
        db->sendRaw("event: put\ndata: " + std::string(200, '[') + std::string(200, ']') + "\n\n");
        db->sendRaw("event: put\ndata: " + std::string(17 * 1024 * 1024, ' '));
        QCOMPARE(failureOf<vek::NetError>(std::move(next), 30'000), QStringLiteral("поток оборван: строка длиннее 16 МБ"));
    }

    void eventLogRefused()
    {
        db->failRequests("GET", eventsPath(*bot), 401);
        Relay relay(token);
        StreamReader<Json> events(relay.events());
        QCOMPARE(failureOf<vek::NetError>(events.next()), QStringLiteral("облако 401"));
    }

    void closeEndsEverything()
    {
        Relay relay(token);
        const QString responses = bot->path(QStringLiteral("res/")) + relay.device();
        engine->route("GET", "/api/ping", Reply::json("{}"));
        settle(relay.call(QStringLiteral("GET"), QStringLiteral("/api/ping"), kCallLimitMs));
        QCOMPARE(db->listeners(responses), 1);
        relay.close();
        QVERIFY(FakeRtdb::waitUntil([&] { return db->listeners(responses) == 0; }));
        QVERIFY_THROWS_EXCEPTION(vek::NetError, settle(relay.call(QStringLiteral("GET"), QStringLiteral("/api/ping"), kCallLimitMs)));
        QVERIFY(!settle(relay.alive()));
    }
};

VEK_TEST(RelayTest)
#include "tst_relay.moc"
