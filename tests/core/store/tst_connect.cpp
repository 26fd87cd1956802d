// Server choice, connection, the event loop, retries and the relay.

#include "store_kit.h"

#include "fake_rtdb.h"
#include "vek_office/core/engine/relay.h"

using namespace vek;
using namespace storetest;

namespace {

Json stateWithoutAgents()
{
    Json state = fixture(QStringLiteral("state.json"));
    state.erase("agents");
    return state;
}

// A known office whose address answers nothing, past its first failed connection.
struct UnreachableOffice {
    World world;
    vektest::FakeHttpServer dead;
    std::unique_ptr<VekStore> store;

    UnreachableOffice()
    {
        dead.stop();
        store = world.storeAt(dead.baseUrl());
        store->_applyMeta(fixture(QStringLiteral("meta.json")));
        QCoro::waitFor(store->connect());
    }
};

} // namespace

class TestConnect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Relay::setDatabaseUrl(QStringLiteral("http://127.0.0.1:9")); }
    void cleanupTestCase() { Relay::setDatabaseUrl(QString()); }

    // A store that closes ends the requests it still has running: nobody awaits their
    // answers, and their time limits may never ring (a manual clock that stands).
    void requestsEndWithTheStore()
    {
        World world;
        FakeEngine engine;
        vektest::Reply held = vektest::Reply::json(R"({"requests":[],"guides":[]})");
        held.gate = std::make_shared<vektest::ReplyGate>();
        engine.http.route("GET", "/api/setup", held);
        auto store = world.store();
        store->api = VekApi(engine.base(), QString());
        QCoro::Task<> loading = store->loadSetup();
        QVERIFY(held.gate->waitReached(1));
        store.reset();
        QVERIFY(waitUntil([&] { return loading.isReady(); }));
    }

    // All addresses are pinged at once; the first in order that answers wins.
    void firstServerWinsOverFasterSecond()
    {
        World world;
        FakeEngine first;
        FakeEngine second;
        first.http.route("GET", "/api/ping", [](const vektest::Recorded &) {
            vektest::Reply reply = vektest::Reply::json(R"({"ok":true})");
            reply.delayHeadMs = 300;
            return reply;
        });
        world.prefs->set(pref::server, first.base());
        world.prefs->set(pref::server2, second.base());
        auto store = world.store();
        QCoro::waitFor(store->connect());
        QCOMPARE(store->conn, Conn::online);
        QCOMPARE(store->api.base(), first.base());
        QVERIFY(!store->viaTailscale());
        QCOMPARE(second.http.count("/api/ping"), 1);
        QCOMPARE(second.http.count("/api/meta"), 0);
        QCOMPARE(VekStore::currentApi()->base(), first.base());

        first.http.stop();
        QCoro::waitFor(store->connect());
        QCOMPARE(store->conn, Conn::online);
        QCOMPARE(store->api.base(), second.base());
        QVERIFY(store->viaTailscale());
    }

    // Both addresses silent, a fresh heartbeat: online through the relay, and back to the
    // direct address at the next watch once it answers.
    void relayWhenDirectIsDownAndBackOnWatch()
    {
        World world;
        vektest::FakeRtdb db;
        db.setTime(world.clock.nowMs());
        Relay::setDatabaseUrl(db.baseUrl());
        FakeEngine engine; // reached only through the relay
        vektest::EngineBot bot(db, QStringLiteral("tok"), engine.base());
        bot.beat(world.clock.nowMs());
        FakeEngine direct;
        direct.http.route("GET", "/api/ping", vektest::Reply::json(R"({"error":"спит"})", 503));
        world.prefs->set(pref::server, direct.base());
        QCoro::waitFor(world.secrets.write(QStringLiteral("office-token"), QStringLiteral("tok")));

        auto store = world.store();
        QCoro::waitFor(store->boot());
        QCOMPARE(store->conn, Conn::online);
        QVERIFY(store->viaRelay());
        QCOMPARE(store->staff.size(), 2);
        QCOMPARE(direct.http.count("/api/meta"), 0);

        direct.http.route("GET", "/api/ping", vektest::Reply::json(R"({"ok":true})"));
        QVERIFY(passTime(world.clock, 45'000, engine, *store));
        QVERIFY(waitUntil([&] { return !store->viaRelay() && store->conn == Conn::online; }));
        QCOMPARE(store->api.base(), direct.base());
        QCOMPARE(direct.http.count("/api/meta"), 1);
        Relay::setDatabaseUrl(QStringLiteral("http://127.0.0.1:9"));
    }

    // With an office known, failures go connecting, connecting, offline, ... and wait
    // 3, 6, 9 ... seconds, at most 30.
    void retriesGrowUpToThirtySeconds()
    {
        // The clock is shared with what earlier tests left behind: only this store's alarms count.
        const quint64 mark = sharedClock().mark();
        UnreachableOffice office;
        World &world = office.world;
        const auto &store = office.store;
        for (int attempt = 1; attempt <= 12; ++attempt) {
            // The attempt's own time limits are let go with deleteLater: on a loaded machine
            // they can still be pending when the count moves, so the wait is for both.
            const qint64 pause = qMin(3 * attempt, 30) * 1000;
            QVERIFY2(waitUntil([&] { return store->retries == attempt && world.clock.nextInSince(mark) == pause; }),
                     qPrintable(QStringLiteral("attempt %1: %2 retries, next alarm in %3 ms")
                                    .arg(attempt)
                                    .arg(store->retries)
                                    .arg(world.clock.nextInSince(mark))));
            QCOMPARE(store->conn, attempt <= 2 ? Conn::connecting : Conn::offline);
            QCOMPARE(store->connError.value_or(QString()), QString::fromUtf8(kNoLinkText));
            QCOMPARE(store->staff.size(), 2); // a failed attempt clears nothing
            world.clock.advance(world.clock.nextInSince(mark));
        }
    }

    void detachDuringPendingRetry()
    {
        UnreachableOffice office;
        World &world = office.world;
        const auto &store = office.store;
        QCOMPARE(store->retries, 1);
        QCoro::waitFor(store->detach());
        QCOMPARE(store->conn, Conn::setup);
        QVERIFY(store->staff.isEmpty());
        QVERIFY(world.prefs->get(pref::detached));
        QVERIFY(!world.prefs->has(pref::server));
        const int gen = store->gen;
        world.clock.advance(3000);
        QCoreApplication::processEvents();
        QCOMPARE(store->gen, gen); // the retry saw the newer generation
        QCOMPARE(store->conn, Conn::setup);

        QCoro::waitFor(store->resume()); // nothing in setup
        QCOMPARE(store->gen, gen);
    }

    // An event that arrives after a newer connect() started belongs to the old
    // generation and is not applied.
    void staleEventIsNotApplied()
    {
        World world;
        FakeEngine engine(fixture(QStringLiteral("meta.json")), stateWithoutAgents());
        auto second = engine.http.stream("GET", "/api/events");
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        QCOMPARE(store->conn, Conn::online);
        QVERIFY(engine.events->waitOpened());

        engine.events->write(sse(statusEvent("dev1", "working")));
        QVERIFY(waitUntil([&] { return store->agent(QStringLiteral("dev1")).status == QLatin1String("working"); }));

        vektest::Reply ping = vektest::Reply::json(R"({"ok":true})");
        ping.gate = std::make_shared<vektest::ReplyGate>();
        engine.http.route("GET", "/api/ping", ping);
        auto next = store->connect();
        engine.events->write(sse(statusEvent("tavo", "working")));
        // The new connection let the old stream go at once: once the engine sees it gone,
        // nothing more can come of it.
        QVERIFY(engine.events->waitLetGo());
        QCoreApplication::processEvents();
        QCOMPARE(store->agent(QStringLiteral("tavo")).status, QStringLiteral("idle"));
        ping.gate->open();
        QCoro::waitFor(std::move(next));
        QCOMPARE(store->conn, Conn::online);
        QCOMPARE(store->agent(QStringLiteral("tavo")).status, QStringLiteral("idle"));

        QVERIFY(second->waitOpened());
        second->write(sse(statusEvent("tavo", "working")));
        QVERIFY(waitUntil([&] { return store->agent(QStringLiteral("tavo")).status == QLatin1String("working"); }));
    }

    // When the stream ends: connecting, 2 s later the state is reloaded and the store
    // listens again without choosing the server again.
    void streamEndReloadsAndListensAgain()
    {
        World world;
        FakeEngine engine;
        auto second = engine.http.stream("GET", "/api/events");
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        QVERIFY(engine.events->waitOpened());
        const int pings = engine.http.count("/api/ping");
        const int states = engine.http.count("/api/state");
        engine.events->close();
        QVERIFY(waitUntil([&] { return store->conn == Conn::connecting; }));
        world.clock.advance(2000);
        QVERIFY(waitUntil([&] { return store->conn == Conn::online; }));
        QVERIFY(second->waitOpened());
        QCOMPARE(engine.http.count("/api/state"), states + 1);
        QCOMPARE(engine.http.count("/api/ping"), pings);
        QCOMPARE(store->retries, 0);
    }

    // After a connection the account learns its office: token, name and addresses.
    void linksOfficeToAccountAfterConnecting()
    {
        World world;
        FakeEngine engine;
        const Json reply = {{"token", "office-t"}, {"urls", {"http://10.0.0.2:4777", "http://mac.ts:4777"}}};
        engine.http.route("GET", "/api/connect", vektest::Reply::json(dump(reply)));
        world.prefs->set(pref::server, engine.base());
        QStringList saved;
        VekStore::setOfficeLinkSaver([&saved](QString token, QString name, QStringList urls) -> QCoro::Task<bool> {
            saved << token << name << urls;
            co_return true;
        });
        auto store = world.store();
        QCoro::waitFor(store->connect());
        QVERIFY(waitUntil([&] { return !saved.isEmpty(); }));
        QCOMPARE(saved, (QStringList{"office-t", "Кофейня Зерно", "http://10.0.0.2:4777", "http://mac.ts:4777"}));
        VekStore::setOfficeLinkSaver([](QString, QString, QStringList) -> QCoro::Task<bool> { co_return false; });
    }

    // Coming back: online, only the state is reloaded; with the engine gone, a new attempt.
    void resumeReloadsOrReconnects()
    {
        World world;
        FakeEngine engine;
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        const int gen = store->gen;
        const int states = engine.http.count("/api/state");
        QCoro::waitFor(store->resume());
        QCOMPARE(store->gen, gen);
        QCOMPARE(engine.http.count("/api/state"), states + 1);
        QCOMPARE(store->conn, Conn::online);

        store->retries = 4;
        engine.http.stop();
        QCoro::waitFor(store->resume());
        QVERIFY(store->gen > gen);
        QVERIFY(waitUntil([&] { return store->conn != Conn::connecting || store->retries > 0; }));
        QCOMPARE(store->retries, 1); // counted afresh from the resume
    }

    // A burst of events repaints once.
    void burstOfEventsNotifiesOnce()
    {
        World world;
        FakeEngine engine;
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        QVERIFY(engine.events->waitOpened());
        store->flushChanges();
        QByteArray burst;
        for (int i = 0; i < 50; ++i)
            burst += sse(statusEvent("dev1", i % 2 ? "working" : "idle"));
        burst += sse(statusEvent("dev1", "needs"));
        const quint64 before = store->changeCount();
        engine.events->write(burst);
        QVERIFY(waitUntil([&] { return store->agent(QStringLiteral("dev1")).status == QLatin1String("needs"); }));
        QCoreApplication::processEvents();
        QVERIFY(store->changeCount() - before <= 3);
    }
};

VEK_TEST(TestConnect)
#include "tst_connect.moc"
