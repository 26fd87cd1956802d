// Asking: repeat suppression, usage, pending lines, the outbox (order, refusals, time-outs,
// restarts, office switches, records queued during a flush) and chat logs with their cache.

#include "store_kit.h"

#include "vek_office/core/base/clock.h"

#include <QDirIterator>

using namespace vek;
using namespace storetest;

namespace {

Json bodyOf(const vektest::Recorded &request)
{
    return Json::parse(request.body.constData(), request.body.constData() + request.body.size());
}

QStringList sentTexts(const FakeEngine &engine)
{
    QStringList out;
    for (const vektest::Recorded &r : engine.http.requests("/api/ask"))
        out.append(toQString(bodyOf(r).value("text", std::string())));
    return out;
}

QStringList queuedTexts(const VekStore &store, const QString &agentId)
{
    QStringList out;
    for (const LogEntry &l : store.logs.value(agentId))
        if (l.queued)
            out.append(l.text);
    return out;
}

// The failure a task ends with, or none. (QCoro::waitFor itself does not pass one on.)
struct Failure {
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Failure> failureOf(QCoro::Task<T> task)
{
    try {
        co_await task;
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}

template <typename Error, typename T>
bool failsWith(QCoro::Task<T> task)
{
    const std::exception_ptr failure = QCoro::waitFor(failureOf(std::move(task))).error;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Error &) {
        return true;
    } catch (...) {
    }
    return false;
}

// An office online on a fake engine under a token (so it has an owner key).
struct AskOffice {
    World world;
    FakeEngine engine;
    std::unique_ptr<VekStore> store;

    explicit AskOffice(const QString &token = QStringLiteral("tok-a"))
    {
        engine.http.route("POST", "/api/ask", vektest::Reply::json(R"({"ok":true})"));
        store = world.store();
        QCoro::waitFor(store->saveServer(engine.base(), token));
        QVERIFY(store->conn == Conn::online);
    }

    std::optional<QString> ask(const QString &agentId, const QString &text,
                               std::optional<QString> label = std::nullopt, std::optional<LogEntry> pending = std::nullopt)
    {
        return QCoro::waitFor(store->ask(agentId, text, std::move(label), std::move(pending)));
    }

    void goOffline() { store->conn = Conn::offline; }
};

// A reply held back until the engine stops, so that a time-out on the manual clock comes first.
vektest::Reply unanswered(const QByteArray &body = R"({"ok":true})")
{
    vektest::Reply reply = vektest::Reply::json(body);
    reply.gate = std::make_shared<vektest::ReplyGate>();
    return reply;
}

} // namespace

class TestAsk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void repeatWithinFiveSecondsIsSentOnce()
    {
        AskOffice office;
        VekStore &store = *office.store;
        QCOMPARE(office.ask("dev1", "Привет"), std::nullopt);
        office.world.clock.advance(1);
        const LogEntry shown = store.addPending(QStringLiteral("dev1"), QStringLiteral("Привет"));
        office.world.clock.advance(4998);
        QCOMPARE(office.ask("dev1", "Привет", std::nullopt, shown), std::nullopt);
        QCOMPARE(sentTexts(office.engine), QStringList{QStringLiteral("Привет")});
        QVERIFY(!store.logs.value(QStringLiteral("dev1")).contains(shown)); // its given line went too

        office.ask("tavo", "Привет");                 // another agent
        office.ask("dev1", "Пока");                   // another text
        office.world.clock.advance(5000);
        office.ask("dev1", "Пока");                   // 5 s later
        QCOMPARE(sentTexts(office.engine), (QStringList{"Привет", "Привет", "Пока", "Пока"}));

        const LogEntry blank = store.addPending(QStringLiteral("dev1"), QStringLiteral("  "));
        office.ask("dev1", "  ", std::nullopt, blank);
        QCOMPARE(office.engine.http.count("/api/ask"), 4);
        QVERIFY(!store.logs.value(QStringLiteral("dev1")).contains(blank));
    }

    void usageAndRecentActions()
    {
        AskOffice office;
        VekStore &store = *office.store;
        const QString long61 = QString(61, QLatin1Char('a'));
        office.ask("dev1", long61);
        QCOMPARE(store.agent(QStringLiteral("dev1")).usage.value(long61.left(60)), 1);
        for (int i = 0; i < 7; ++i)
            office.ask("dev1", QStringLiteral("Задача %1").arg(i));
        office.ask("dev1", "Задача 3");
        const QList<QuickAction> recent = store.agent(QStringLiteral("dev1")).recent;
        QCOMPARE(recent.size(), 6);
        QCOMPARE(recent.first().prompt, QStringLiteral("Задача 3"));
        QCOMPARE(recent.first().kind, QStringLiteral("recent"));
        QCOMPARE(std::count_if(recent.cbegin(), recent.cend(), [](const QuickAction &a) { return a.prompt == "Задача 3"; }), 1);

        store.agent(QStringLiteral("dev1")).next = {QuickAction("Дальше", "Дальше", "next")};
        office.ask("dev1", "Сделай отчёт", QStringLiteral("Отчёт"));
        QCOMPARE(store.agent(QStringLiteral("dev1")).usage.value(QStringLiteral("Отчёт")), 1);
        QCOMPARE(store.agent(QStringLiteral("dev1")).recent, recent); // a labelled ask keeps them
        QVERIFY(store.agent(QStringLiteral("dev1")).next.isEmpty());
        QCOMPARE(bodyOf(office.engine.http.requests("/api/ask").last()).value("label", std::string()), "Отчёт");
    }

    void repliesOnline()
    {
        AskOffice office;
        VekStore &store = *office.store;
        office.ask("dev1", "Жду эхо");
        QCOMPARE(store.logs.value(QStringLiteral("dev1")).last().text, QStringLiteral("Жду эхо"));
        QVERIFY(store.logs.value(QStringLiteral("dev1")).last().pending);

        office.engine.http.route("POST", "/api/ask", vektest::Reply::json(R"({"duplicate":true})"));
        office.ask("dev1", "Уже было");
        QCOMPARE(store.logs.value(QStringLiteral("dev1")).size(), 1);

        office.engine.http.route("POST", "/api/ask", vektest::Reply::json(R"({"error":"Нет такого агента"})", 400));
        QCOMPARE(office.ask("nobody", "Эй"), QStringLiteral("Нет такого агента"));
        QVERIFY(store.logs.value(QStringLiteral("nobody")).isEmpty());
        QCOMPARE(store.outboxCount(), 0);
    }

    // Offline the message shows at once as a queued line; when the office is back, the
    // outbox goes out oldest first, each record with its id as "qid".
    void offlineAsksAreSentInOrderLater()
    {
        AskOffice office;
        VekStore &store = *office.store;
        office.goOffline();
        for (const char *text : {"раз", "два", "три"})
            QCOMPARE(office.ask("dev1", text), std::nullopt);
        QCOMPARE(office.engine.http.count("/api/ask"), 0);
        QCOMPARE(store.outboxCount(), 3);
        QCOMPARE(queuedTexts(store, QStringLiteral("dev1")), (QStringList{"раз", "два", "три"}));
        const QList<Json> records = store.outbox();

        store.conn = Conn::online;
        QCoro::waitFor(store._flushOutbox());
        QCOMPARE(sentTexts(office.engine), (QStringList{"раз", "два", "три"}));
        const QList<vektest::Recorded> sent = office.engine.http.requests("/api/ask");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(bodyOf(sent.at(i)).value("qid", std::string()), records.at(i).value("q", std::string("?")));
        QCOMPARE(store.outboxCount(), 0);
        QVERIFY(queuedTexts(store, QStringLiteral("dev1")).isEmpty());
        QCOMPARE(store.feed.first().text, QStringLiteral("Офис на связи: отправил задачи из очереди — 3"));
    }

    void refusedRecordIsDroppedWithOneFeedLine()
    {
        AskOffice office;
        VekStore &store = *office.store;
        office.goOffline();
        for (const char *text : {"раз", "плохо", "три"})
            office.ask("dev1", text);
        office.engine.http.route("POST", "/api/ask", [](const vektest::Recorded &r) {
            return r.body.contains("плохо") ? vektest::Reply::json(R"({"error":"Агент занят"})", 409)
                                           : vektest::Reply::json(R"({"ok":true})");
        });
        store.conn = Conn::online;
        QCoro::waitFor(store._flushOutbox());
        QCOMPARE(store.outboxCount(), 0);
        QStringList feed;
        for (const FeedEvent &f : store.feed)
            feed.append(f.text);
        QCOMPARE(feed, (QStringList{"Офис на связи: отправил задачи из очереди — 2",
                                    "Не отправилось из очереди (Лена): Агент занят"}));
    }

    void timeoutInAFlushKeepsTheOutbox()
    {
        AskOffice office;
        VekStore &store = *office.store;
        office.goOffline();
        office.ask("dev1", "раз");
        const QString before = office.world.prefs->get(pref::outbox);
        office.engine.http.route("POST", "/api/ask", unanswered());
        store.conn = Conn::online;
        auto flush = store._flushOutbox();
        QVERIFY(office.engine.http.waitForRequests("/api/ask", 1));
        office.world.clock.advance(VekApi::postTimeoutMs);
        QCoro::waitFor(flush);
        QCOMPARE(office.world.prefs->get(pref::outbox), before);
        QVERIFY(store.feed.isEmpty());
        QVERIFY(!store.flushing);
    }

    // A send that times out while online is queued under the id it was sent with, so the
    // engine can tell the flush's copy from a new message.
    void timeoutWhileOnlineQueuesWithItsQid()
    {
        AskOffice office;
        VekStore &store = *office.store;
        office.engine.http.route("POST", "/api/ask", unanswered());
        auto asking = store.ask(QStringLiteral("dev1"), QStringLiteral("Срочно"));
        QVERIFY(office.engine.http.waitForRequests("/api/ask", 1));
        office.world.clock.advance(VekApi::postTimeoutMs);
        QCOMPARE(QCoro::waitFor(asking), std::nullopt);
        const std::string qid = bodyOf(office.engine.http.requests("/api/ask").first()).value("qid", std::string());
        QVERIFY(!qid.empty());
        QCOMPARE(store.outboxCount(), 1);
        QCOMPARE(store.outbox().first().value("q", std::string()), qid);
        QCOMPARE(queuedTexts(store, QStringLiteral("dev1")), QStringList{QStringLiteral("Срочно")});

        office.engine.http.route("POST", "/api/ask", vektest::Reply::json(R"({"duplicate":true})"));
        store.conn = Conn::online;
        QCoro::waitFor(store._flushOutbox());
        QVERIFY(waitUntil([&] { return store.outboxCount() == 0 && office.engine.http.count("/api/ask") == 2; }));
        QCOMPARE(bodyOf(office.engine.http.requests("/api/ask").last()).value("qid", std::string()), qid);
        QCOMPARE(store.outboxCount(), 0);
    }

    // A message queued while the flush waits for the engine survives the flush's write.
    void recordQueuedDuringAFlushIsKept()
    {
        AskOffice office;
        VekStore &store = *office.store;
        office.goOffline();
        office.ask("dev1", "первое");
        const auto gate = std::make_shared<vektest::ReplyGate>();
        office.engine.http.route("POST", "/api/ask", [gate](const vektest::Recorded &r) {
            vektest::Reply reply = vektest::Reply::json(R"({"ok":true})");
            if (r.body.contains("первое"))
                reply.gate = gate;
            else
                reply.dropAfterHead = true; // the office drops the line: the message waits
            return reply;
        });
        store.conn = Conn::online;
        auto flush = store._flushOutbox();
        QVERIFY(office.engine.http.waitForRequests("/api/ask", 1));
        QCOMPARE(office.ask("tavo", "новое"), std::nullopt); // fails and is queued meanwhile
        gate->open();
        QCoro::waitFor(flush);
        const QList<Json> left = store.outbox();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().value("text", std::string()), "новое");
    }

    // The outbox survives a restart and goes out once the new run is online.
    void restartSendsTheOutboxAfterConnecting()
    {
        AskOffice office;
        office.goOffline();
        office.ask("dev1", "после перезапуска");
        office.store.reset();

        auto again = office.world.store();
        QCoro::waitFor(again->boot());
        QCOMPARE(again->conn, Conn::online);
        QVERIFY(waitUntil([&] { return again->outboxCount() == 0 && !again->flushing; }));
        QCOMPARE(sentTexts(office.engine), QStringList{QStringLiteral("после перезапуска")});
    }

    // A record belongs to the office it was written for: another office neither shows
    // nor sends it, and it goes out when its own office is back.
    void switchingOfficesKeepsMessagesWithTheirOffice()
    {
        AskOffice office(QStringLiteral("tok-a"));
        VekStore &store = *office.store;
        office.goOffline();
        office.ask("dev1", "для офиса А");
        store.logs.clear();

        FakeEngine other;
        other.http.route("POST", "/api/ask", vektest::Reply::json(R"({"ok":true})"));
        QCoro::waitFor(store.saveServer(other.base(), QStringLiteral("tok-b")));
        QCOMPARE(store.conn, Conn::online);
        // The connection flushed the outbox as it came online; what that sent has come back.
        QVERIFY(answered(other, store));
        QCOMPARE(other.http.count("/api/ask"), 0);
        QCOMPARE(store.outboxCount(), 0);
        QVERIFY(queuedTexts(store, QStringLiteral("dev1")).isEmpty());
        QCOMPARE(QCoro::waitFor(store.ask(QStringLiteral("dev1"), QStringLiteral("для офиса Б"))), std::nullopt);
        QCOMPARE(sentTexts(other), QStringList{QStringLiteral("для офиса Б")});

        QCoro::waitFor(store.saveServer(office.engine.base(), QStringLiteral("tok-a")));
        QVERIFY(waitUntil([&] { return office.engine.http.count("/api/ask") == 1; }));
        QCOMPARE(sentTexts(office.engine), QStringList{QStringLiteral("для офиса А")});
        QCOMPARE(sentTexts(other), QStringList{QStringLiteral("для офиса Б")});
    }

    void brokenOutboxReadsEmpty()
    {
        AskOffice office;
        office.world.prefs->set(pref::outbox, QStringLiteral("{не json"));
        QCOMPARE(office.store->outboxCount(), 0);
        office.goOffline();
        office.ask("dev1", "заново");
        QCOMPARE(office.store->outboxCount(), 1);
    }

    // The reload keeps lines not echoed yet (up to 60 s) and queued lines, caches the last
    // 150 lines, and offline falls back to that copy followed by the lines not sent.
    void chatLogMergeAndCache()
    {
        AskOffice office;
        VekStore &store = *office.store;
        const qint64 t = office.world.clock.nowMs();
        Json log = Json::array();
        for (int i = 0; i < 199; ++i)
            log.push_back(Json{{"kind", "out"}, {"text", toStd(QString::number(i))}, {"at", t - 100000 + i}});
        log.push_back(Json{{"kind", "in"}, {"from", "you"}, {"text", "эхо пришло"}, {"at", t}});
        office.engine.http.route("GET", "/api/log", vektest::Reply::json(dump(log)));

        store.addPending(QStringLiteral("dev1"), QStringLiteral("эхо пришло"));
        store.addPending(QStringLiteral("dev1"), QStringLiteral("ещё в пути"));
        office.world.clock.advance(1000);
        const QList<LogEntry> lines = QCoro::waitFor(store.loadLog(QStringLiteral("dev1")));
        QCOMPARE(lines.size(), 201);
        QCOMPARE(lines.last().text, QStringLiteral("ещё в пути"));
        QVERIFY(lines.last().pending);
        QCOMPARE(office.engine.http.requests("/api/log").first().rawQuery, QByteArray("id=dev1"));

        office.world.clock.advance(60000); // the line never echoed goes after 60 s
        QCOMPARE(QCoro::waitFor(store.loadLog(QStringLiteral("dev1"))).size(), 200);

        // Offline with no chat held: the cached 150 lines, then the line not sent yet.
        office.engine.http.route("GET", "/api/log", vektest::Reply::json(R"({"error":"нет"})", 500));
        store.logs.clear();
        office.goOffline();
        office.ask("dev1", "в очереди");
        const QList<LogEntry> cached = QCoro::waitFor(store.loadLog(QStringLiteral("dev1")));
        QCOMPARE(cached.size(), 151);
        QCOMPARE(cached.first().text, QStringLiteral("50"));
        QCOMPARE(cached.at(149).text, QStringLiteral("эхо пришло"));
        QVERIFY(cached.last().queued);

        // Online, the failure goes to the chat view.
        store.conn = Conn::online;
        QVERIFY(failsWith<VekApiError>(store.loadLog(QStringLiteral("dev1"))));
    }

    void sampleOfficeNeverCachesLogsNorQueues()
    {
        World world;
        auto store = world.store();
        QCoro::waitFor(store->enterDemo());
        QVERIFY(store->isDemo());
        const QString agentId = QStringLiteral("dev1");
        QCoro::waitFor(failureOf(store->loadLog(agentId))); // only the cache matters here
        store->conn = Conn::offline; // the sample office is always asked directly
        QCoro::waitFor(store->ask(agentId, QStringLiteral("Сделай латте")));
        QCOMPARE(store->outboxCount(), 0);
        QDirIterator files(world.env.root(), {QStringLiteral("log-*")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(!files.hasNext());
        QCoro::waitFor(store->leaveDemo());
    }
};

VEK_TEST(TestAsk)
#include "tst_ask.moc"
