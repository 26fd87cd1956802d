// A sound connection: events that come while the state loads, one stream per office, an
// engine that freezes, and a message whose send timed out while the stream stayed open.

#include "store_kit.h"

#include <QScopeGuard>

#include <atomic>
#include <mutex>
#include <set>

using namespace vek;
using namespace storetest;

namespace {

QString statusOf(VekStore &store, const char *agent)
{
    return store.agent(QString::fromLatin1(agent)).status;
}

// An engine whose state answers wait at a gate while it is held (as a busy engine).
struct HeldStateEngine : FakeEngine {
    std::mutex mutex;
    std::shared_ptr<vektest::ReplyGate> gate;

    HeldStateEngine()
    {
        const QByteArray state = dump(fixture(QStringLiteral("state.json")));
        http.route("GET", "/api/state", [this, state](const vektest::Recorded &) {
            vektest::Reply reply = vektest::Reply::json(state);
            std::lock_guard lock(mutex);
            reply.gate = gate;
            return reply;
        });
    }
    // State requests from now on wait until release().
    void hold()
    {
        std::lock_guard lock(mutex);
        gate = std::make_shared<vektest::ReplyGate>();
    }
    void release()
    {
        std::lock_guard lock(mutex);
        if (gate)
            gate->open();
        gate.reset();
    }
};

// The engine stops answering its ping: each one stays unanswered past the check's time limit.
void freezePing(FakeEngine &engine)
{
    vektest::Reply reply = vektest::Reply::json(R"({"ok":true})");
    reply.gate = std::make_shared<vektest::ReplyGate>(); // opened by nothing: held until the engine stops
    engine.http.route("GET", "/api/ping", reply);
}

} // namespace

class TestStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The stream opens first; a status sent while the state request is held is applied
    // after the state, on the first connection and on a reconnection alike.
    void eventsWhileStateLoadsAreAppliedAfterIt()
    {
        World world;
        HeldStateEngine engine;
        auto second = engine.http.stream("GET", "/api/events");
        auto store = world.storeAt(engine.base());

        engine.hold();
        QCoro::Task<> connecting = store->connect();
        QVERIFY(engine.events->waitOpened());
        QVERIFY(engine.http.waitForRequests("/api/state", 1));
        engine.events->write(sse(statusEvent("dev1", "error")));
        QVERIFY(waitUntil([&] { return store->heldEvents() == 1; })); // it came while the state is on its way
        QVERIFY(statusOf(*store, "dev1") != QLatin1String("error"));
        engine.release();
        QCoro::waitFor(std::move(connecting));
        QCOMPARE(store->conn, Conn::online);
        QCOMPARE(statusOf(*store, "dev1"), QStringLiteral("error"));

        engine.hold();
        engine.events->close();
        QVERIFY(waitUntil([&] { return store->conn == Conn::connecting; }));
        world.clock.advance(2000);
        QVERIFY(second->waitOpened());
        QVERIFY(engine.http.waitForRequests("/api/state", 2));
        second->write(sse(statusEvent("dev1", "needs")));
        QVERIFY(waitUntil([&] { return store->heldEvents() == 1; }));
        QCOMPARE(statusOf(*store, "dev1"), QStringLiteral("error"));
        engine.release();
        QVERIFY(waitUntil([&] { return store->conn == Conn::online; }));
        QCOMPARE(statusOf(*store, "dev1"), QStringLiteral("needs"));
        second->write(sse(statusEvent("dev1", "working"))); // and later ones as they come
        QVERIFY(waitUntil([&] { return statusOf(*store, "dev1") == QLatin1String("working"); }));
    }

    // A new connection ends the old stream at once: the engine sees one stream per office.
    void oneStreamPerOfficeAfterReconnecting()
    {
        World world;
        FakeEngine engine;
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        QVERIFY(engine.events->waitOpened());

        QCoro::waitFor(store->resume()); // a reload alone keeps the stream
        QVERIFY(engine.events->live());

        QCoro::waitFor(store->connect());
        QCOMPARE(store->conn, Conn::online);
        QVERIFY(engine.events->waitLetGo());
        QCOMPARE(engine.http.liveStreams(), 1);
        QCOMPARE(engine.http.count("/api/events"), 2);
    }

    // Silence alone proves nothing: a quiet engine that answers its ping keeps its stream.
    void quietHealthyEngineKeepsItsStream()
    {
        World world;
        FakeEngine engine;
        auto store = world.storeAt(engine.base());
        store->limits.quietMs = 20'000;
        // Only this store's alarms count: the clock is shared with requests of other tests.
        const quint64 mark = world.clock.mark();
        QCoro::waitFor(store->connect());
        QVERIFY(engine.events->waitOpened());
        const int pings = engine.http.count("/api/ping");
        const int states = engine.http.count("/api/state");
        // What the connection asked for has come back: the quiet spell is what waits next.
        QVERIFY(waitUntil([&] { return world.clock.nextInSince(mark) == 20'000; }));

        for (int round = 1; round <= 3; ++round) {
            world.clock.advance(19'000);
            // No ping yet: the quiet spell still has a second to run.
            QCOMPARE(world.clock.nextInSince(mark), 1'000);
            QCOMPARE(engine.http.count("/api/ping"), pings + round - 1);
            world.clock.advance(1'000);
            QVERIFY(engine.http.waitForRequests("/api/ping", pings + round));
            // The answer has come back once the next quiet spell is timed.
            QVERIFY2(waitUntil([&] { return world.clock.nextInSince(mark) == 20'000; }),
                     qPrintable(QStringLiteral("round %1: next alarm in %2 ms of %3 pending; %4 pings; connection %5")
                                    .arg(round)
                                    .arg(world.clock.nextInSince(mark))
                                    .arg(world.clock.pendingSince(mark))
                                    .arg(engine.http.count("/api/ping"))
                                    .arg(int(store->conn))));
        }
        // Bytes on the stream count as life: no ping while they come. Each comment line is
        // followed by an event whose effect shows that both were read.
        for (int i = 0; i < 4; ++i) {
            world.clock.advance(10'000);
            const char *status = i % 2 ? "idle" : "working";
            engine.events->write(": still here\n" + sse(statusEvent("dev1", status)));
            QVERIFY(waitUntil([&] { return statusOf(*store, "dev1") == QLatin1String(status); }));
        }
        QCOMPARE(engine.http.count("/api/ping"), pings + 3);
        QCOMPARE(store->conn, Conn::online);
        QCOMPARE(engine.http.count("/api/state"), states);
        QCOMPARE(engine.http.count("/api/events"), 1);
        QVERIFY(engine.events->live());
    }

    // An engine that freezes (stream and ping silent) is treated as lost: the store
    // reconnects and reloads once it answers again, on one new stream.
    void frozenEngineIsReconnected()
    {
        World world;
        FakeEngine engine;
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        QVERIFY(engine.events->waitOpened());
        const int states = engine.http.count("/api/state");

        freezePing(engine);
        QVERIFY(passTime(world.clock, 30'000, engine, *store));
        QCOMPARE(store->conn, Conn::online); // the ping is out, within its limit
        QVERIFY(passTime(world.clock, 3'000, engine, *store));
        QVERIFY(waitUntil([&] { return store->conn == Conn::connecting; }));
        QVERIFY(engine.events->waitLetGo());

        engine.http.route("GET", "/api/ping", vektest::Reply::json(R"({"ok":true})"));
        QVERIFY(passTime(world.clock, 2'000, engine, *store));
        QVERIFY(waitUntil([&] { return store->conn == Conn::online; }));
        QCOMPARE(engine.http.count("/api/state"), states + 1);
        QCOMPARE(engine.http.count("/api/events"), 2);
        QCOMPARE(engine.http.liveStreams(), 1);
    }

    // A send answered past its time limit while the stream stays open is sent again within
    // the back-off, under the same qid: the engine takes the message once.
    void lateSendIsDeliveredOnceWithinTheBackOff()
    {
        World world;
        FakeEngine engine;
        std::mutex mutex;
        std::set<std::string> qids;
        std::atomic<int> posts{0};
        const auto late = std::make_shared<vektest::ReplyGate>();
        engine.http.route("POST", "/api/ask", [&, late](const vektest::Recorded &request) {
            const Json body = Json::parse(request.body.toStdString());
            const bool first = ++posts == 1;
            bool fresh = false;
            {
                std::lock_guard lock(mutex);
                fresh = qids.insert(body.value("qid", std::string())).second;
            }
            vektest::Reply reply = vektest::Reply::json(fresh ? R"({"ok":true})" : R"({"duplicate":true})");
            if (first)
                reply.gate = late; // taken at once, answered once the send has timed out
            return reply;
        });
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        QVERIFY(engine.events->waitOpened());
        const int pings = engine.http.count("/api/ping");

        QCoro::Task<std::optional<QString>> asking = store->ask(QStringLiteral("dev1"), QStringLiteral("Собери отчёт"));
        QVERIFY(engine.http.waitForRequests("/api/ask", 1));
        world.clock.advance(VekApi::postTimeoutMs);
        QCOMPARE(QCoro::waitFor(std::move(asking)), std::nullopt);
        late->open();
        QCOMPARE(store->outboxCount(), 1);
        QCOMPARE(store->conn, Conn::online);
        QVERIFY(engine.http.waitForRequests("/api/ping", pings + 1)); // checked at once

        QVERIFY(passTime(world.clock, 2'900, engine, *store));
        QCOMPARE(posts.load(), 1); // the back-off's first wait still runs
        world.clock.advance(100);
        QVERIFY(waitUntil([&] { return store->outboxCount() == 0; }));
        QCOMPARE(posts.load(), 2);
        QCOMPARE(engine.http.requests("/api/ask").first().body, engine.http.requests("/api/ask").last().body);
        {
            std::lock_guard lock(mutex);
            QCOMPARE(qids.size(), size_t(1));
        }
        const QList<LogEntry> chat = store->logs.value(QStringLiteral("dev1"));
        QVERIFY(std::none_of(chat.cbegin(), chat.cend(), [](const LogEntry &l) { return l.pending || l.queued; }));

        QVERIFY(passTime(world.clock, 60'000, engine, *store)); // the back-off has stopped: nothing more is sent
        QCOMPARE(posts.load(), 2);
    }

    // The back-off stops when the connection drops; the reconnection sends the message.
    void backOffStopsWhenTheConnectionDrops()
    {
        World world;
        FakeEngine engine;
        auto second = engine.http.stream("GET", "/api/events");
        std::atomic<int> posts{0};
        const auto late = std::make_shared<vektest::ReplyGate>();
        engine.http.route("POST", "/api/ask", [&, late](const vektest::Recorded &) {
            vektest::Reply reply = vektest::Reply::json(R"({"ok":true})");
            if (++posts == 1)
                reply.gate = late;
            return reply;
        });
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        QVERIFY(engine.events->waitOpened());

        QCoro::Task<std::optional<QString>> asking = store->ask(QStringLiteral("dev1"), QStringLiteral("Проверь почту"));
        QVERIFY(engine.http.waitForRequests("/api/ask", 1));
        world.clock.advance(VekApi::postTimeoutMs);
        QCoro::waitFor(std::move(asking));
        late->open();
        engine.events->close();
        QVERIFY(waitUntil([&] { return store->conn == Conn::connecting; }));
        QVERIFY(passTime(world.clock, 2'000, engine, *store)); // the stream's pause ends before the back-off's first wait
        QVERIFY(waitUntil([&] { return store->conn == Conn::online && store->outboxCount() == 0; }));
        QVERIFY(passTime(world.clock, 10'000, engine, *store));
        QCOMPARE(posts.load(), 2);
    }
};

VEK_TEST(TestStream)
#include "tst_stream.moc"
