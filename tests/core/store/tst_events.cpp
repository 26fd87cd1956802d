// Events: one table drives every event type through _handle() and compares the store's
// visible state before and after; malformed events change nothing and make the event
// loop reload; the feed, flights and the text routines.

#include "store_kit.h"

#include "vek_office/core/engine/event_stream.h"

using namespace vek;
using namespace storetest;

namespace {

// A known office on a fake engine: the fixtures applied, two seated desks, a loaded chat
// of Лена with two pending lines and one of the engine's, a video, a payment, a deletion
// and a human request.
struct EventOffice {
    World world;
    FakeEngine engine;
    std::unique_ptr<VekStore> store;

    EventOffice()
    {
        store = world.storeAt(engine.base());
        store->_applyMeta(fixture(QStringLiteral("meta.json")));
        store->_applyState(fixture(QStringLiteral("state.json")));
        store->deskSeats = {{QStringLiteral("tavo"), {2, 2}}, {QStringLiteral("dev1"), {14, 4}}};
        store->agent(QStringLiteral("dev1")).provider = QStringLiteral("codex");
        store->agent(QStringLiteral("tavo")).realModel = QStringLiteral("claude-opus-4");
        const qint64 t = world.clock.nowMs();
        LogEntry engineLine;
        engineLine.kind = QStringLiteral("out");
        engineLine.text = QStringLiteral("Готово");
        store->logs.insert(QStringLiteral("dev1"), {LogEntry::ownerLine(QStringLiteral("Привет"), t - 2000), engineLine,
                                                    LogEntry::ownerLine(QStringLiteral("Привет"), t - 1000)});
        store->videos = {VideoItem::fromJson(Json{{"f", "v.mp4"}, {"at", t}})};
        store->pay = {PayRequest::fromJson(Json{{"id", "p0"}, {"status", "pending"}})};
        store->trash = {TrashRequest::fromJson(Json{{"id", "d0"}})};
        store->human = {HumanRequest::fromJson(Json{{"id", "h0"}, {"status", "draft"}})};
        const Json ask{{"rid", "r0"}, {"dir", "in"}, {"to", "dev1"}, {"text", "старое"}, {"status", "wait"}};
        store->partners = {PartnerOffice::fromJson(Json{{"id", "o1"}, {"name", "Соседи"}, {"asks", Json::array({ask})}})};
    }
};

// What a screen can see of the store, as JSON, so a table can state the difference.
Json snapshot(const VekStore &s)
{
    Json out = Json::object();
    Json agents = Json::object();
    for (const auto &[id, a] : s.agents) {
        Json next = Json::array();
        for (const QuickAction &q : a.next)
            next.push_back(toStd(q.label));
        agents[toStd(id)] = {{"status", toStd(a.status)}, {"activity", toStd(a.activity)}, {"model", toStd(a.model)},
                             {"realModel", toStd(a.realModel)}, {"provider", toStd(a.provider)},
                             {"ctx", a.ctx}, {"browserAt", a.browserAt}, {"next", next}};
    }
    out["agents"] = agents;
    Json logs = Json::object();
    for (auto it = s.logs.cbegin(); it != s.logs.cend(); ++it) {
        Json lines = Json::array();
        for (const LogEntry &l : *it)
            lines.push_back(toStd(l.text + (l.pending ? QStringLiteral("|p") : QString())));
        logs[toStd(it.key())] = lines;
    }
    out["logs"] = logs;
    const auto ids = [](const auto &list) {
        Json a = Json::array();
        for (const auto &r : list)
            a.push_back(toStd(r.id + QLatin1Char(':') + r.status));
        return a;
    };
    out["tasks"] = ids(s.tasks);
    out["pay"] = ids(s.pay);
    out["trash"] = ids(s.trash);
    out["human"] = ids(s.human);
    Json people = Json::array();
    for (const Person &p : s.people)
        people.push_back(toStd(p.id));
    out["people"] = people;
    Json hookPicks = Json::object();
    for (const auto &[k, v] : s.hookPicks)
        hookPicks[toStd(k)] = v;
    out["hookPicks"] = hookPicks;
    Json hookDone = Json::object();
    for (const auto &[k, v] : s.hookDone)
        hookDone[toStd(k)] = v;
    out["hookDone"] = hookDone;
    Json videos = Json::array();
    for (const VideoItem &v : s.videos)
        videos.push_back(toStd(v.file + QLatin1Char(':') + v.status.value_or(QStringLiteral("-"))
                               + QLatin1Char(':') + QString::number(v.reviewAt)));
    out["videos"] = videos;
    out["trendsRunning"] = s.trendsRunning;
    QStringList fired(s.fired.cbegin(), s.fired.cend());
    fired.sort();
    out["fired"] = Json::array();
    for (const QString &f : fired)
        out["fired"].push_back(toStd(f));
    Json visitors = Json::object();
    for (auto it = s.visitors.cbegin(); it != s.visitors.cend(); ++it) {
        Json v = Json::array();
        for (const Visitor &visitor : *it)
            v.push_back(toStd(visitor.id));
        visitors[toStd(it.key())] = v;
    }
    out["visitors"] = visitors;
    Json partners = Json::array();
    for (const PartnerOffice &p : s.partners)
        partners.push_back(toStd(p.id));
    out["partners"] = partners;
    out["cloud"] = s.cloud;
    Json feed = Json::array();
    for (const FeedEvent &f : s.feed)
        feed.push_back(toStd(f.text + QLatin1Char('|') + f.agentId.value_or(QStringLiteral("-"))));
    out["feed"] = feed;
    Json flights = Json::array();
    for (const Flight &f : s.flights)
        flights.push_back(toStd(f.from + QStringLiteral("→") + f.to));
    out["flights"] = flights;
    if (s.limitResets)
        out["limitResets"] = toStd(*s.limitResets);
    return out;
}

// Equal whatever the order of object keys.
bool sameJson(const Json &a, const Json &b)
{
    return nlohmann::json::parse(a.dump()) == nlohmann::json::parse(b.dump());
}

QString longText(int n)
{
    return QString(n, QLatin1Char('x'));
}

} // namespace

class TestEvents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row of fixtures/events.json: an event, and the change of the visible state as a
    // JSON merge patch.
    void everyEventType_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QByteArray>("change");
        for (const Json &row : fixture(QStringLiteral("events.json")))
            QTest::newRow(row["name"].get<std::string>().c_str())
                << QByteArray::fromStdString(row["event"].dump()) << QByteArray::fromStdString(row["change"].dump());
    }

    void everyEventType()
    {
        QFETCH(QByteArray, event);
        QFETCH(QByteArray, change);
        EventOffice office;
        VekStore &store = *office.store;
        Json expected = snapshot(store);
        expected.merge_patch(Json::parse(change.constData()));
        const quint64 signalsBefore = store.changeCount();

        store._handle(Json::parse(event.constData()));
        const Json after = snapshot(store);
        if (!sameJson(after, expected))
            qWarning().noquote() << "difference" << QString::fromStdString(Json::diff(expected, after).dump());
        QVERIFY(sameJson(after, expected));
        // Exactly one notification for the event (its reloads come later, on their own).
        store.flushChanges();
        QCOMPARE(store.changeCount(), signalsBefore + 1);
    }

    // "pay", "trash", "human" and "people" write no feed line; an app runner never touches
    // the limit note.
    void appRunnerKeepsLimitNote()
    {
        EventOffice office;
        VekStore &store = *office.store;
        store.runner = QStringLiteral("app");
        store.limitResets.reset();
        store._handle(Json::parse(R"({"type":"task","task":{"id":"t9","agentId":"dev1","status":"error","result":"limit"}})"));
        QVERIFY(!store.limitResets);
    }

    void malformedEventChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::newRow("entry not a map") << QByteArray(R"({"type":"log","agentId":"dev1","entry":"Привет"})");
        QTest::newRow("status not a text") << QByteArray(R"({"type":"status","agentId":"dev1","status":5})");
        QTest::newRow("agent id not a text") << QByteArray(R"({"type":"status","agentId":5,"status":"idle"})");
        QTest::newRow("next element not a map") << QByteArray(R"({"type":"next","agentId":"dev1","next":[{"label":"a"},1]})");
        QTest::newRow("people element not a map") << QByteArray(R"({"type":"people","people":[{"id":"a"},"b"]})");
        QTest::newRow("partner list not a list") << QByteArray(R"({"type":"partner","list":5,"cloud":false})");
        QTest::newRow("hook key not a text") << QByteArray(R"({"type":"hooks","key":5})");
        QTest::newRow("hook pick not a map") << QByteArray(R"({"type":"hooks","key":"k","pick":5})");
        QTest::newRow("hookDone v not a map") << QByteArray(R"({"type":"hookDone","key":"k","v":[]})");
        QTest::newRow("item not a map") << QByteArray(R"({"type":"pay","item":"p1"})");
        QTest::newRow("task not a map") << QByteArray(R"({"type":"task","task":[1]})");
        QTest::newRow("task with a bad field") << QByteArray(R"({"type":"task","task":{"id":"t7","agentId":3}})");
        QTest::newRow("not an object") << QByteArray(R"(["status"])");
    }

    void malformedEventChangesNothing()
    {
        QFETCH(QByteArray, event);
        EventOffice office;
        VekStore &store = *office.store;
        const Json before = snapshot(store);
        QVERIFY_THROWS_EXCEPTION(RecordError, store._handle(Json::parse(event.constData())));
        QVERIFY(sameJson(snapshot(store), before));
    }

    // The event loop takes a malformed event like the end of the stream: connecting, a
    // reload after 2 s, online again on a new stream, which then applies events.
    void malformedEventMakesTheLoopReload()
    {
        World world;
        FakeEngine engine;
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        QCOMPARE(store->conn, Conn::online);
        QVERIFY(engine.events->waitOpened());
        const auto second = engine.http.stream("GET", "/api/events");
        QCOMPARE(engine.http.count("/api/state"), 1);

        engine.events->write(sse(Json{{"type", "status"}, {"agentId", "dev1"}, {"status", "working"}}));
        engine.events->write(sse(Json{{"type", "log"}, {"agentId", "dev1"}, {"entry", "сломано"}}));
        QVERIFY(waitUntil([&] { return store->conn == Conn::connecting; }));
        QCOMPARE(store->agents.find(QStringLiteral("dev1"))->status, QStringLiteral("working"));
        QCOMPARE(store->staff.size(), 2);

        world.clock.advance(2000);
        QVERIFY(waitUntil([&] { return store->conn == Conn::online && engine.http.count("/api/state") == 2; }));
        QVERIFY(second->waitOpened());
        second->write(sse(Json{{"type", "feed"}, {"text", "снова на связи"}}));
        QVERIFY(waitUntil([&] { return !store->feed.isEmpty(); }));
        QCOMPARE(store->feed.first().text, QStringLiteral("снова на связи"));
    }

    // A deeply nested event line is passed over and the stream goes on; a line without
    // end is cut off at the limit and the stream taken as broken: reload, listen again.
    // The office stays either way.
    void hostileStreamKeepsTheOffice_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("broken");
        QTest::newRow("20000 nested arrays")
            << "data: {\"type\":\"status\",\"x\":" + QByteArray(20'000, '[') + QByteArray(20'000, ']') + "}\n\n"
            << false;
        QTest::newRow("endless line") << QByteArray(vek::kEventLineLimit + 1, 'x') << true;
    }
    void hostileStreamKeepsTheOffice()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, broken);
        World world;
        FakeEngine engine;
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        QVERIFY(engine.events->waitOpened());
        const auto second = engine.http.stream("GET", "/api/events");

        engine.events->write(line);
        engine.events->write(sse(Json{{"type", "feed"}, {"text", "после"}}));
        if (broken) {
            QVERIFY(waitUntil([&] { return store->conn == Conn::connecting; }));
            world.clock.advance(2000);
            QVERIFY(waitUntil([&] { return store->conn == Conn::online && engine.http.count("/api/state") == 2; }));
            QVERIFY(store->feed.isEmpty() || store->feed.first().text != QStringLiteral("после"));
        } else {
            QVERIFY(waitUntil([&] { return !store->feed.isEmpty(); }));
            QCOMPARE(store->feed.first().text, QStringLiteral("после"));
            QCOMPARE(store->conn, Conn::online);
        }
        QCOMPARE(store->staff.size(), 2);
        QCOMPARE(store->tasks.size(), 2);
    }

    void feedKeepsFortyNewestFirst()
    {
        EventOffice office;
        VekStore &store = *office.store;
        for (int i = 1; i <= 41; ++i)
            store._handle(Json{{"type", "feed"}, {"text", toStd(QString::number(i))}});
        QCOMPARE(store.feed.size(), 40);
        QCOMPARE(store.feed.first().text, QStringLiteral("41"));
        QCOMPARE(store.feed.last().text, QStringLiteral("2"));
        QCOMPARE(store.feed.first().at, office.world.clock.nowMs());
    }

    // Flights older than 3 s go when a new one is added; the store clock follows the test's.
    void flightsArePrunedAfterThreeSeconds()
    {
        EventOffice office;
        VekStore &store = *office.store;
        store._fly(QStringLiteral("tavo"), QStringLiteral("dev1"));
        office.world.clock.advance(3001);
        store._fly(QStringLiteral("dev1"), QStringLiteral("tavo"));
        QCOMPARE(store.flights.size(), 1);
        QCOMPARE(store.flights.first().from, QStringLiteral("dev1"));
        QCOMPARE(store.flights.first().start, store.now());
    }

    void partnerAskIsCutAtEighty_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shown");
        QTest::newRow("80 whole") << 80 << longText(80);
        QTest::newRow("81 cut") << 81 << longText(80) + QStringLiteral("…");
    }

    void partnerAskIsCutAtEighty()
    {
        QFETCH(int, length);
        QFETCH(QString, shown);
        EventOffice office;
        Json ask{{"rid", "r9"}, {"to", "tavo"}, {"text", toStd(longText(length))}};
        office.store->_handle(Json{{"type", "partner"}, {"list", Json::array({Json{{"id", "o2"}, {"name", "Б"}, {"asks", Json::array({ask})}}})}});
        QCOMPARE(office.store->feed.first().text, QStringLiteral("Партнёр «Б» просит Таво: ") + shown);
    }

    void cutAndOneLine_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("cut long") << "cut90" << longText(100) << longText(89) + QStringLiteral("…");
        QTest::newRow("cut exact") << "cut90" << longText(90) << longText(90);
        QTest::newRow("cut line feed") << "cut90" << QStringLiteral(" a\nb ") << QStringLiteral("a b");
        QTest::newRow("first meaningful") << "oneLine" << QStringLiteral("**OK**\n- ✅ Report ready") << QStringLiteral("Report ready");
        QTest::newRow("none meaningful") << "oneLine" << QStringLiteral("ok\n# a\n> |b|") << QString();
        QTest::newRow("long line") << "oneLine" << longText(141) << longText(138) + QStringLiteral("…");
        QTest::newRow("hourglass") << "oneLine" << QStringLiteral("⏳  `Ждёт` ответа") << QStringLiteral("Ждёт ответа");
    }

    void cutAndOneLine()
    {
        QFETCH(QString, routine);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(routine == QLatin1String("cut90") ? VekStore::_cut(input, 90) : VekStore::oneLine(input), output);
    }

    void namesOfSenders()
    {
        EventOffice office;
        const VekStore &store = *office.store;
        QCOMPARE(store.nameOf(QStringLiteral("you")), QStringLiteral("Ты"));
        QCOMPARE(store.nameOf(QStringLiteral("schedule")), QStringLiteral("Расписание"));
        QCOMPARE(store.nameOf(QStringLiteral("claude")), QStringLiteral("чат Claude"));
        QCOMPARE(store.nameOf(QStringLiteral("chat")), QStringLiteral("Чат"));
        QCOMPARE(store.nameOf(QStringLiteral("dev1")), QStringLiteral("Лена"));
        QCOMPARE(store.nameOf(QStringLiteral("x9")), QStringLiteral("x9"));
    }
};

VEK_TEST(TestEvents)
#include "tst_events.moc"
