#include "test_registry.h"

#include "api_kit.h"
#include "fake_http.h"
#include "fake_rtdb.h"
#include "manual_clock.h"
#include "temp_env.h"
#include "vek_office/core/engine/api.h"
#include "vek_office/core/engine/relay.h"

#include <QFile>
#include <QTest>

using namespace apitest;
using vek::FailureKind;
using vek::Json;
using vek::Relay;
using vek::VekApi;
using vektest::EngineBot;
using vektest::FakeHttpServer;
using vektest::FakeRtdb;
using vektest::Recorded;
using vektest::Reply;
using vektest::settle;

namespace {

const QString kToken = QStringLiteral("tok-relay");

} // namespace

// The same engine routes, reached through the cloud relay: the engine bot carries each
// request record to the fake engine and writes its answer back.
class TestApiRelay : public QObject {
    Q_OBJECT

    std::unique_ptr<vektest::TempEnv> m_env;
    std::unique_ptr<FakeRtdb> m_db;
    std::unique_ptr<FakeHttpServer> m_engine;
    std::unique_ptr<EngineBot> m_bot;
    std::shared_ptr<Relay> m_relay;

    VekApi api() const { return VekApi(VekApi::relayBase(), kToken, m_relay); }

    // The id of the first request record written.
    QString firstRequestId() const
    {
        const QList<Recorded> puts = m_db->requests("PUT", m_bot->path(QStringLiteral("req/")));
        return puts.isEmpty() ? QString() : QString::fromUtf8(puts[0].path).section(QLatin1Char('/'), -1).chopped(5);
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<vektest::TempEnv>();
        m_db = std::make_unique<FakeRtdb>();
        m_engine = std::make_unique<FakeHttpServer>();
        m_bot = std::make_unique<EngineBot>(*m_db, kToken, m_engine->baseUrl());
        Relay::setDatabaseUrl(m_db->baseUrl());
        m_relay = std::make_shared<Relay>(kToken);
    }
    void cleanup()
    {
        m_relay->close();
        m_relay.reset();
        dropClosedClients();
        Relay::setDatabaseUrl({});
        m_bot.reset();
        m_engine.reset();
        m_db.reset();
        m_env.reset();
    }

    void getAndPost()
    {
        m_engine->route("GET", "/api/log", Reply::json(R"([{"kind":"in"}])"));
        m_engine->route("POST", "/api/ask", Reply::json(R"({"error":"Агент занят"})", 409));
        QVERIFY(api().mode() == VekApi::Mode::relay);
        const Json log = settle(api().get("/api/log", {{"id", "a b/c"}}));
        QVERIFY(log == Json::parse(R"([{"kind":"in"}])"));
        // The record carries path and query exactly as encoded.
        const QByteArray record = m_db->requests("PUT", m_bot->path(QStringLiteral("req/"))).value(0).body;
        QCOMPARE(Json::parse(record.toStdString()).value("p", ""), std::string("/api/log?id=a+b%2Fc"));

        const auto refusal = refusalIn(failureOf(api().post("/api/ask", Json{{"text", "Привет"}})));
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QStringLiteral("Агент занят"));
        QCOMPARE(refusal->status(), std::optional<int>(409));
        QCOMPARE(m_engine->requests("/api/ask").value(0).body, QByteArray(R"({"text":"Привет"})"));
    }

    // A response record without a status reads as 500; the wait is the time-out plus 8 s.
    void responseRecords()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        m_relay = std::make_shared<Relay>(kToken); // made under the manual clock
        m_bot->hold(true);
        // The request record is written and the relay waits for its answer.
        const auto waitingForAnswer = [&] { return !firstRequestId().isEmpty() && clock.nextIn() == 9'000; };
        QCoro::Task<Json> task = api().get("/api/state", {}, 1'000);
        QVERIFY(FakeRtdb::waitUntil(waitingForAnswer));
        clock.advance(1'000 + 8'000 - 1);
        QVERIFY(!task.isReady());
        m_db->put(m_bot->path(QStringLiteral("res/%1/%2").arg(m_relay->device(), firstRequestId())),
                  Json{{"b", R"({"a":1})"}});
        const auto refusal = refusalIn(failureOf(std::move(task)));
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QStringLiteral("Ошибка 500"));

        m_db->clearLog();
        QCoro::Task<Json> late = api().get("/api/state", {}, 1'000);
        QVERIFY(FakeRtdb::waitUntil(waitingForAnswer));
        clock.advance(1'000 + 8'000);
        QCOMPARE(vek::failureKind(failureOf(std::move(late))), FailureKind::timeout);
        m_bot->hold(false);
    }

    void events()
    {
        QCoro::Task<std::vector<Json>> task = collect(api().events(), 2);
        QVERIFY(m_db->waitListeners(m_bot->path(QStringLiteral("ev")), 1));
        m_bot->event(QStringLiteral("k1"), Json::parse(R"([{"type":"status"},"text",{"type":"log"}])"));
        const std::vector<Json> events = settle(std::move(task));
        QCOMPARE(events.size(), size_t(2));
        QCOMPARE(events[1].value("type", ""), std::string("log"));
    }

    void bytesAndPictures()
    {
        m_engine->route("GET", "/icons/a.png", Reply::text("PNG"));
        QCOMPARE(settle(api().bytes(api().iconUrl("a"))), std::optional<QByteArray>("PNG"));
        QCOMPARE(settle(api().bytes(api().iconUrl("missing"))), std::nullopt);
        QCOMPARE(settle(api().picture(api().iconUrl("a"))), QByteArray("PNG"));
        QCOMPARE(m_engine->requests("/icons/a.png").value(0).header("authorization"), QByteArray("Bearer tok-relay"));
    }

    // A file goes through the relay as base64 with its content type. One of exactly 6 MiB
    // still leaves for the cloud whole (which refuses it here: the round trip needs no
    // more than a small file to show).
    void uploadsThroughTheRelay()
    {
        m_engine->route("POST", "/api/upload", Reply::json(R"({"path":"/up/f.bin"})"));
        QByteArray content(64 * 1024, '\0');
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char(i % 251);
        const QString path = m_env->tempDir() + QStringLiteral("/f.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        QList<double> progress;
        const Json reply = settle(api().uploadFile(path, QStringLiteral("f.bin"), content.size(),
                                                   [&](double f) { progress.append(f); }));
        QCOMPARE(reply.value("path", ""), std::string("/up/f.bin"));
        QVERIFY(progress.isEmpty());
        const Recorded sent = m_engine->requests("/api/upload").value(0);
        QCOMPARE(sent.body, content);
        QCOMPARE(sent.rawQuery, QByteArray("name=f.bin"));
        QCOMPARE(sent.header("content-type"), QByteArray("application/octet-stream"));

        m_db->clearLog();
        m_db->failRequests("PUT", m_bot->path(QStringLiteral("req")), 507);
        const QString big = m_env->tempDir() + QStringLiteral("/big.bin");
        QFile bigFile(big);
        QVERIFY(bigFile.open(QIODevice::WriteOnly) && bigFile.resize(VekApi::relayUploadLimit));
        bigFile.close();
        const std::exception_ptr failure = failureOf(api().uploadFile(big, QStringLiteral("big.bin"), VekApi::relayUploadLimit, {}));
        QVERIFY(failure);
        QVERIFY(!refusalIn(failure)); // the cloud's failure, not a refusal of the size
        const QByteArray record = m_db->requests("PUT", m_bot->path(QStringLiteral("req/"))).value(0).body;
        QVERIFY(record.size() > VekApi::relayUploadLimit / 3 * 4);
        QVERIFY(record.contains(R"("b64":true)"));
        QVERIFY(record.contains(R"("ct":"application/octet-stream")"));
    }

    void downloadAndFrame()
    {
        m_engine->route("GET", "/api/file", Reply::text("file body"));
        const QString local = settle(api().download("/a", "../a.txt"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("file body"));
        QVERIFY(local.endsWith("/a.txt"));

        Reply frame = Reply::text("JPEG");
        frame.headers = {{"x-seq", "9"}};
        m_engine->route("GET", "/api/browser/frame", frame);
        const auto got = settle(api().browserFrame("t1", 5));
        QVERIFY(got);
        QCOMPARE(got->seq, 0);
        QCOMPARE(m_engine->requests("/api/browser/frame").value(0).rawQuery, QByteArray("tab=t1&after=0&wait=0"));
    }
};

VEK_TEST(TestApiRelay)
#include "tst_api_relay.moc"
