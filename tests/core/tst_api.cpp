#include "test_registry.h"

#include "api_kit.h"
#include "fake_http.h"
#include "manual_clock.h"
#include "vek_office/core/engine/api.h"
#include "vek_office/core/engine/demo.h"

#include <QTest>

using namespace apitest;
using vektest::settle;
using vek::FailureKind;
using vek::Json;
using vek::VekApi;
using vektest::FakeHttpServer;
using vektest::Reply;

class TestApi : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeHttpServer> m_server;

private Q_SLOTS:
    void init() { m_server = std::make_unique<FakeHttpServer>(); }
    void cleanup()
    {
        dropClosedClients();
        m_server.reset();
    }

    void uriRules_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<vek::Query>("query");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "http://localhost:4777" << "/api/state" << vek::Query{}
                               << "http://localhost:4777/api/state";
        QTest::newRow("trailing slash") << "http://localhost:4777/" << "/api/state" << vek::Query{}
                                        << "http://localhost:4777/api/state";
        QTest::newRow("base path dropped") << "http://10.0.0.2:4777/office/" << "/api/state" << vek::Query{}
                                           << "http://10.0.0.2:4777/api/state";
        QTest::newRow("space, slash, plus")
            << "http://h:1" << "/api/file" << vek::Query{{"path", "a b/c+d"}} << "http://h:1/api/file?path=a+b%2Fc%2Bd";
        QTest::newRow("unicode, upper-case hex, order kept")
            << "http://h:1" << "/api/log" << vek::Query{{"z", "Я"}, {"id", "x&y=~_.-"}}
            << "http://h:1/api/log?z=%D0%AF&id=x%26y%3D~_.-";
        QTest::newRow("path escaped") << "http://h:1" << "/api/upload/a b#?.png" << vek::Query{}
                                      << "http://h:1/api/upload/a%20b%23%3F.png";
    }
    void uriRules()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(vek::Query, query);
        QFETCH(QString, url);
        const VekApi api(base, {});
        QCOMPARE(api.uri(path, query).toString(QUrl::FullyEncoded), url);
        QCOMPARE(VekApi::pq(api.uri(path, query)), url.mid(url.indexOf(QLatin1Char('/'), 8)));
    }

    void urlBuilders()
    {
        const VekApi api(QStringLiteral("http://h:1/"), {});
        QCOMPARE(api.iconUrl("kavo"), QStringLiteral("http://h:1/icons/kavo.svg"));
        QCOMPARE(api.iconUrl("bank"), QStringLiteral("http://h:1/icons/bank.png"));
        QCOMPARE(api.mediaUrl("v 1.mp4"), QStringLiteral("http://h:1/media?f=v+1.mp4"));
        QCOMPARE(api.fileUrl("/Users/me/a.txt"), QStringLiteral("http://h:1/api/file?path=%2FUsers%2Fme%2Fa.txt"));
        QCOMPARE(api.imageUrl("/p.png", 1200), QStringLiteral("http://h:1/api/file?path=%2Fp.png&w=1200"));
        QCOMPARE(api.thumbUrl("x"), QStringLiteral("http://h:1/api/thumb?f=x"));
    }

    // The query reaches the engine exactly as encoded, with the token only when there is one.
    void requestAsSent()
    {
        FakeHttpServer &server = *m_server;
        server.route("GET", "/api/log", Reply::json("[]"));
        settle(VekApi(server.baseUrl(), {}).get("/api/log", {{"id", "a b/c"}}));
        settle(VekApi(server.baseUrl(), "t0k en").get("/api/log"));
        const auto sent = server.requests("/api/log");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].rawQuery, QByteArray("id=a+b%2Fc"));
        QVERIFY(sent[0].header("authorization").isNull());
        QCOMPARE(sent[1].header("authorization"), QByteArray("Bearer t0k en"));
    }

    void postSendsJson()
    {
        FakeHttpServer &server = *m_server;
        server.route("POST", "/api/ask", Reply::json(R"({"ok":true})"));
        const Json body = Json::parse(R"({"text":"Привет","agentId":"a1"})");
        const Json reply = settle(VekApi(server.baseUrl(), "t").post("/api/ask", body));
        QVERIFY(reply == Json::parse(R"({"ok":true})"));
        const auto sent = server.requests("/api/ask").value(0);
        QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
        QCOMPARE(sent.body, QByteArray(R"({"text":"Привет","agentId":"a1"})"));
    }

    void decoding_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: the body is the answer
        QTest::newRow("200 object") << 200 << QByteArray(R"({"a":1})") << QString();
        QTest::newRow("200 list") << 200 << QByteArray("[1,2]") << QString();
        QTest::newRow("200 text") << 200 << QByteArray(R"("ok")") << QString();
        QTest::newRow("401 with error") << 401 << QByteArray(R"({"error":"bad token"})") << "Сервер не принял токен";
        QTest::newRow("500 with error") << 500 << QByteArray(R"({"error":"Агент занят"})") << "Агент занят";
        QTest::newRow("500 error number") << 500 << QByteArray(R"({"error":42})") << "42";
        QTest::newRow("500 error null") << 500 << QByteArray(R"({"error":null})") << "Ошибка 500";
        QTest::newRow("500 list") << 500 << QByteArray(R"([{"error":"x"}])") << "Ошибка 500";
        QTest::newRow("404 not json") << 404 << QByteArray("Not found") << "Сервер ответил непонятно (404)";
        QTest::newRow("200 empty") << 200 << QByteArray() << "Сервер ответил непонятно (200)";
        QTest::newRow("204") << 204 << QByteArray() << "Сервер ответил непонятно (204)";
        QTest::newRow("200 not utf-8") << 200 << QByteArray("\"\xFF\xFE\"") << "Сервер ответил непонятно (200)";
        QTest::newRow("200 surrogate in utf-8") << 200 << QByteArray("\"\xED\xA0\x80\"") << "Сервер ответил непонятно (200)";
        QTest::newRow("200 overlong utf-8") << 200 << QByteArray("\"\xC0\xAF\"") << "Сервер ответил непонятно (200)";
        // Replies of megabytes (an office of thousands) are decoded off the UI thread, to
        // the same results.
        QByteArray large = "{\"staff\":[";
        for (int i = 0; i < 20000; ++i)
            large += (i ? ",{\"id\":\"agent" : "{\"id\":\"agent") + QByteArray::number(i) + "\",\"name\":\"Сотрудник\"}";
        large += "]}";
        QTest::newRow("200 large object") << 200 << large << QString();
        QTest::newRow("200 large, cut short") << 200 << large.chopped(3) << "Сервер ответил непонятно (200)";
        QTest::newRow("500 large with error")
            << 500 << ("{\"error\":\"Агент занят\",\"pad\":\"" + QByteArray(600'000, 'x') + "\"}") << "Агент занят";
    }
    // Both the pure decoder and a real exchange give the same result.
    void decoding()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // The client's time limit stands still: on a loaded machine a megabyte answer may
        // take longer than the limit of real time, and time is not what this checks.
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        FakeHttpServer &server = *m_server;
        server.route("GET", "/api/x", Reply::json(body, status));
        QCoro::Task<Json> task = VekApi(server.baseUrl(), "t").get("/api/x");
        if (error.isEmpty()) {
            const Json got = settle(std::move(task));
            QVERIFY(got == Json::parse(body.toStdString()));
            QVERIFY(VekApi::decodeBody(status, body) == got);
            return;
        }
        const std::exception_ptr failure = failureOf(std::move(task));
        const auto refusal = refusalIn(failure);
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), error);
        QCOMPARE(refusal->status(), std::optional<int>(status));
        QCOMPARE(vek::failureText(failure), error);
    }

    // Time-out, refusal and lost connection are three different failures, each with its
    // own text for the owner, and none of them names the address.
    void threeFailureKinds()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        FakeHttpServer &server = *m_server;
        Reply slow = Reply::json(R"({"ok":true})");
        slow.bodyGate = std::make_shared<vektest::ReplyGate>(); // the head comes at once, the body never
        server.route("GET", "/api/slow", slow);
        server.route("GET", "/api/no", Reply::json(R"({"error":"Нельзя"})", 403));
        server.route("GET", "/api/ping", Reply::json(R"({"ok":true})"));
        const VekApi api(server.baseUrl(), "t");

        QCoro::Task<Json> slowTask = api.get("/api/slow", {}, 5'000);
        // The head has gone out; a later exchange of the same client comes back only after
        // the client has read it. The limit covers the whole exchange, not just its head.
        QVERIFY(slow.bodyGate->waitReached());
        settle(api.get("/api/ping"));
        clock.advance(4'999);
        QVERIFY(!slowTask.isReady());
        clock.advance(1);
        const std::exception_ptr timeout = failureOf(std::move(slowTask));
        QCOMPARE(vek::failureKind(timeout), FailureKind::timeout);
        QCOMPARE(vek::failureText(timeout), QString::fromUtf8(vek::kTimeoutText));

        const std::exception_ptr refused = failureOf(VekApi(refusingBase(), "secret").get("/api/state"));
        QCOMPARE(vek::failureKind(refused), FailureKind::other);
        QCOMPARE(vek::failureText(refused), QString::fromUtf8(vek::kNoLinkText));
        try {
            std::rethrow_exception(refused);
        } catch (const vek::NetError &e) {
            QVERIFY(!e.message().contains("127.0.0.1"));
            QVERIFY(!e.message().contains("secret"));
        }

        const std::exception_ptr no = failureOf(api.get("/api/no"));
        QCOMPARE(vek::failureKind(no), FailureKind::refusal);
        QCOMPARE(vek::failureText(no), QStringLiteral("Нельзя"));
    }

    void eventsFromTheStream()
    {
        FakeHttpServer &server = *m_server;
        auto stream = server.stream("GET", "/api/events");
        const VekApi api(server.baseUrl(), "t");
        QCoro::Task<std::vector<Json>> task = collect(api.events());
        QVERIFY(stream->waitOpened());
        stream->write(": hello\r\nevent: status\r\ndata: {\"type\":\"status\",");
        stream->write("\"agentId\":\"a1\"}\r");
        stream->write("\ndata:{\"type\":\"log\",\"text\":\"Прив");
        stream->write("ет\"}  \n\ndata: {broken\ndata: [1]\nid: 4\rdata: {\"type\":\"task\"}\r\n");
        stream->close();
        const std::vector<Json> events = settle(std::move(task));
        QCOMPARE(events.size(), size_t(3));
        QCOMPARE(events[0].value("agentId", ""), std::string("a1"));
        QCOMPARE(events[1].value("text", ""), std::string("Привет"));
        QCOMPARE(events[2].value("type", ""), std::string("task"));
        const auto sent = server.requests("/api/events").value(0);
        QCOMPARE(sent.header("accept"), QByteArray("text/event-stream"));
        QCOMPARE(sent.header("authorization"), QByteArray("Bearer t"));
    }

    void eventsRefused()
    {
        FakeHttpServer &server = *m_server;
        server.route("GET", "/api/events", Reply::json(R"({"error":"x"})", 503));
        const auto refusal = refusalIn(failureOf(collect(VekApi(server.baseUrl(), "t").events())));
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QStringLiteral("Нет потока событий (503)"));
        QCOMPARE(refusal->status(), std::optional<int>(503));
    }

    // The head has 10 s; an open stream then has no limit at all.
    void eventsTimeLimits()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        FakeHttpServer &server = *m_server;
        Reply late = Reply::json({});
        late.gate = std::make_shared<vektest::ReplyGate>(); // never answered
        server.route("GET", "/api/events", late);
        QCoro::Task<std::vector<Json>> waiting = collect(VekApi(server.baseUrl(), "t").events());
        QVERIFY(server.waitForRequests("/api/events", 1));
        clock.advance(VekApi::eventsHeadTimeoutMs);
        QCOMPARE(vek::failureKind(failureOf(std::move(waiting))), FailureKind::timeout);

        auto stream = server.stream("GET", "/api/events");
        QCoro::Task<std::vector<Json>> open = collect(VekApi(server.baseUrl(), "t").events());
        QVERIFY(stream->waitOpened());
        stream->write("data: {\"n\":1}\n");
        QTRY_COMPARE(clock.pending(), 0);
        clock.advance(3'600'000);
        QVERIFY(!open.isReady());
        stream->close();
        QCOMPARE(settle(std::move(open)).size(), size_t(1));
    }

    void eventsCutShortFail()
    {
        FakeHttpServer &server = *m_server;
        auto stream = server.stream("GET", "/api/events");
        QCoro::Task<std::vector<Json>> task = collect(VekApi(server.baseUrl(), "t").events());
        QVERIFY(stream->waitOpened());
        stream->write("data: {\"n\":1}\n");
        stream->drop();
        QCOMPARE(vek::failureKind(failureOf(std::move(task))), FailureKind::other);
    }

    // A listener that stops listening closes the request; nothing runs on afterwards.
    void eventsCancelled()
    {
        FakeHttpServer &server = *m_server;
        auto stream = server.stream("GET", "/api/events");
        QCoro::Task<std::vector<Json>> task = collect(VekApi(server.baseUrl(), "t").events(), 1);
        QVERIFY(stream->waitOpened());
        stream->write("data: {\"n\":1}\ndata: {\"n\":2}\n");
        QCOMPARE(settle(std::move(task)).size(), size_t(1));
        QVERIFY(stream->waitLetGo());
        QVERIFY(!stream->live());
    }

    void bytesNeverFail()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        FakeHttpServer &server = *m_server;
        server.route("GET", "/icons/a.png", Reply::text("PNG"));
        Reply slow = Reply::text("late");
        slow.gate = std::make_shared<vektest::ReplyGate>(); // never answered
        server.route("GET", "/icons/slow.png", slow);
        const VekApi api(server.baseUrl(), "t");

        QCOMPARE(settle(api.bytes(api.iconUrl("a"))), std::optional<QByteArray>("PNG"));
        QCOMPARE(settle(api.bytes(api.iconUrl("missing"))), std::nullopt);
        QCOMPARE(settle(api.bytes(VekApi(refusingBase(), {}).iconUrl("a"))), std::nullopt);
        QCOMPARE(settle(api.bytes(QStringLiteral("::not a url"))), std::nullopt);

        QCoro::Task<std::optional<QByteArray>> late = api.bytes(api.iconUrl("slow"));
        QVERIFY(server.waitForRequests("/icons/slow.png", 1));
        clock.advance(VekApi::bytesTimeoutMs);
        QCOMPARE(settle(std::move(late)), std::nullopt);
    }

    // The token goes to the engine only, never to another address given as a full URL.
    void tokenStaysWithTheEngine()
    {
        FakeHttpServer &engine = *m_server;
        FakeHttpServer other;
        other.route("GET", "/p.png", Reply::text("x"));
        QCOMPARE(settle(VekApi(engine.baseUrl(), "secret").bytes(other.baseUrl() + "/p.png")),
                 std::optional<QByteArray>("x"));
        QVERIFY(other.requests("/p.png").value(0).header("authorization").isNull());
        dropClosedClients();
    }

    void sampleRefusesWhatItCannotDo()
    {
        const VekApi api(QStringLiteral("http://localhost:4777"), "t", {}, std::make_shared<vek::DemoOffice>());
        QVERIFY(api.isDemo());
        const auto refusal = refusalIn(failureOf(api.post("/api/nothing", Json::object())));
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QString::fromUtf8(vek::kSampleText));
        QCOMPARE(refusal->status(), std::optional<int>(403));
    }

    // The sample office answers every operation without a network: its data, its
    // canned events and its avatars.
    void sampleAnswers()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        const auto office = std::make_shared<vek::DemoOffice>();
        const VekApi api(QStringLiteral("http://localhost:4777"), "t", {}, office);
        QCOMPARE(settle(api.get("/api/ping")).value("ok", false), true);

        vektest::StreamReader<Json> events(api.events());
        QCoro::Task<std::optional<Json>> first = events.next();
        settle(api.post("/api/ask", Json{{"agentId", "barista"}, {"text", "Привет"}}));
        const std::optional<Json> task = settle(std::move(first));
        QVERIFY(task);
        QCOMPARE(task->value("type", ""), std::string("task"));

        const std::optional<QByteArray> avatar = settle(api.bytes(api.uri("/avatars/alina.png").toString()));
        QVERIFY(avatar && avatar->startsWith("\x89PNG"));
        QCOMPARE(settle(api.bytes(api.uri("/avatars/../x.png").toString())), std::nullopt);
        QCOMPARE(m_server->requests().size(), 0);
    }

    void modeAndOfficeKey()
    {
        const VekApi direct(QStringLiteral("http://h:1"), "token-one");
        const VekApi otherToken(QStringLiteral("http://h:1"), "token-two");
        QCOMPARE(direct.mode(), VekApi::Mode::direct);
        QVERIFY(direct.officeKey() != otherToken.officeKey());
        QVERIFY(!direct.officeKey().contains("token-one"));
    }
};

VEK_TEST(TestApi)
#include "tst_api.moc"
