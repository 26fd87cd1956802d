// Furnishing and desks: what shows at once, what is posted to the engine, and what comes
// back when the engine refuses or cannot be reached.

#include "store_kit.h"

#include "vek_office/core/engine/demo.h"
#include "vek_office/core/store/seat_layout.h"

#include <malloc.h>

#include <atomic>
#include <limits>

using namespace vek;
using namespace storetest;

namespace {

const char *kMeta = R"({
  "style": {"render": "art", "art": [{"id": "sun", "w": "b", "at": 3}, "moon"]},
  "levels": {"dev": {"done": 4, "level": 3}, "ops": {"level": 2}},
  "depts": {
    "dir": {"name": "Директор", "zone": [0, 0, 12, 10]},
    "dev": {"name": "Разработка", "zone": [12, 0, 12, 10],
            "style": {"floor": "oak", "items": [{"k": "plant", "x": 1.5, "z": 2},
                                                {"k": "rug_red", "x": 4, "z": 4, "f": true},
                                                {"k": "lamp", "x": 8, "z": 8}]}},
    "ops": {"name": "Склад", "zone": [0, 10, 12, 10]}
  },
  "staff": [
    {"id": "tavo", "name": "Таво", "dept": "dir"},
    {"id": "a", "name": "Аня", "dept": "dev"},
    {"id": "b", "name": "Боря", "dept": "dev", "furniture": {"desk": "plain"}},
    {"id": "c", "name": "Вика", "dept": "dev"}
  ],
  "actions": {}, "defaultActions": [], "director": "tavo"
})";

// A command's result as text: the error, or "-" for none.
QString shown(const std::optional<QString> &result)
{
    return result.value_or(QStringLiteral("-"));
}

// A store with the test office, talking to the fake engine.
struct Office {
    World world;
    vektest::FakeHttpServer engine;
    std::unique_ptr<VekStore> store = world.store();

    Office()
    {
        store->_applyMeta(Json::parse(kMeta));
        store->api = VekApi(engine.baseUrl(), QString());
    }
    ~Office()
    {
        // The client's connection manager goes with a deferred delete; letting it go
        // before the engine stops closes the kept-alive connection at once.
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void refuse(const QByteArray &text)
    {
        engine.route("POST", "/api/furnish", vektest::Reply::json(R"({"error":")" + text + R"("})", 409));
    }
    void accept() { engine.route("POST", "/api/furnish", vektest::Reply::json(R"({"ok":true})")); }
    void unreachable() { store->api = VekApi(QStringLiteral("http://127.0.0.1:1"), QString()); }
    void sample() { store->api = VekApi(QString(), QString(), {}, std::make_shared<DemoOffice>()); }
    QList<vektest::Recorded> posts() const { return engine.requests("/api/furnish"); }
    QString item(int n, const char *key) const
    {
        return textFormOf((*store->deptItems(QStringLiteral("dev")).at(n))[key]);
    }
};

} // namespace

class FurnishTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusedFurnishingRollsBack()
    {
        Office o;
        vektest::Reply slow = vektest::Reply::json(R"({"error":"Стиль занят"})", 409);
        slow.gate = std::make_shared<vektest::ReplyGate>();
        o.engine.route("POST", "/api/furnish", slow);
        auto task = o.store->furnishDept(QStringLiteral("dev"), Json{{"floor", "tile"}});
        QVERIFY(o.engine.waitForRequests("/api/furnish", 1));
        // Shown before the engine answers.
        QCOMPARE(o.store->depts.find("dev")->style.dump().c_str(), R"({"floor":"tile"})");
        slow.gate->open();
        QCOMPARE(shown(QCoro::waitFor(std::move(task))), QString("Стиль занят"));
        QVERIFY(o.store->depts.find("dev")->style["floor"] == "oak");
        QCOMPARE(o.posts().first().body, R"({"dept":"dev","style":{"floor":"tile"}})");
    }

    void unreachableEngineGivesTheNoLinkText()
    {
        Office o;
        o.unreachable();
        QCOMPARE(shown(QCoro::waitFor(o.store->furnishStaff(QStringLiteral("a"), Json{{"desk", "boss"}}))), kNoLink);
        QVERIFY(o.store->staffById("a")->furniture.empty());
        QCOMPARE(shown(QCoro::waitFor(o.store->styleOffice(Json{{"render", "blocks"}}))), QString(kNoLink));
        QVERIFY(o.store->artStyle());
    }

    void acceptedFurnishingStays()
    {
        Office o;
        o.accept();
        QCOMPARE(shown(QCoro::waitFor(o.store->styleOffice(Json{{"render", "blocks"}}))), QStringLiteral("-"));
        QVERIFY(!o.store->artStyle());
        QCOMPARE(o.posts().first().body, R"({"office":{"render":"blocks"}})");
    }

    void sampleOfficeSendsNothing()
    {
        Office o;
        o.sample();
        QCOMPARE(shown(QCoro::waitFor(o.store->furnishDept(QStringLiteral("dev"), Json{{"floor", "tile"}}))), QStringLiteral("-"));
        QVERIFY(o.store->depts.find("dev")->style["floor"] == "tile");
        o.store->dragItemStart();
        o.store->dragDeskTo(QStringLiteral("a"), 5, 5);
        QCOMPARE(shown(QCoro::waitFor(o.store->deskEnd(QStringLiteral("a")))), QStringLiteral("-"));
        QCOMPARE(o.store->deskSeats.value("a"), QPointF(17, 5));
        QVERIFY(o.posts().isEmpty());
    }

    void itemDragPostsOnceOnRelease()
    {
        Office o;
        o.accept();
        o.store->setArrange(QStringLiteral("dev"), 0);
        o.store->dragItemStart();
        o.store->dragItemTo(QStringLiteral("dev"), 0, 2.5, 3);
        o.store->dragItemTo(QStringLiteral("dev"), 0, 3.456, 1.004);
        o.store->dragItemTo(QStringLiteral("dev"), 9, 1, 1); // no such item
        QVERIFY(o.posts().isEmpty());
        QCOMPARE(o.item(0, "x"), QStringLiteral("3.46"));
        QCOMPARE(shown(QCoro::waitFor(o.store->dragItemEnd(QStringLiteral("dev")))), QStringLiteral("-"));
        QCOMPARE(o.posts().size(), 1);
        // The engine's own key order, the new position in place.
        QCOMPARE(o.posts().first().body,
                 R"({"dept":"dev","style":{"floor":"oak","items":[{"k":"plant","x":3.46,"z":1.0},)"
                 R"({"k":"rug_red","x":4,"z":4,"f":true},{"k":"lamp","x":8,"z":8}]}})");
        QVERIFY(!o.store->metaSnapshot);
    }

    void refusedItemDragReturnsToTheSnapshot()
    {
        Office o;
        o.refuse("нет");
        o.store->dragItemStart();
        o.store->dragItemTo(QStringLiteral("dev"), 2, 1, 1);
        QCOMPARE(shown(QCoro::waitFor(o.store->dragItemEnd(QStringLiteral("dev")))), QString("нет"));
        QCOMPARE(o.item(2, "x"), QStringLiteral("8"));
    }

    void rotateAndRemoveItems()
    {
        Office o;
        o.accept();
        QCoro::waitFor(o.store->rotateItem(QStringLiteral("dev"), 0));
        QCOMPARE(o.item(0, "f"), QStringLiteral("true"));
        QCoro::waitFor(o.store->rotateItem(QStringLiteral("dev"), 0));
        QVERIFY(!o.store->deptItems(QStringLiteral("dev")).at(0)->contains("f"));
        QCOMPARE(shown(QCoro::waitFor(o.store->rotateItem(QStringLiteral("dev"), 7))), QStringLiteral("-"));
        QCOMPARE(o.posts().size(), 2);

        // The selection moves with its item when one below it goes.
        o.store->setArrange(QStringLiteral("dev"), 2);
        QCoro::waitFor(o.store->removeItem(QStringLiteral("dev"), 0));
        QCOMPARE(o.store->arrangeItem, 1);
        QCOMPARE(o.item(*o.store->arrangeItem, "k"), QStringLiteral("lamp"));
        // Removing the selected item clears the selection; the department stays in
        // arranging, so the office tab shows its hint.
        QCoro::waitFor(o.store->removeItem(QStringLiteral("dev"), 1));
        QCOMPARE(o.store->arrangeDept, std::optional<QString>("dev"));
        QVERIFY(!o.store->arrangeItem);
        QCOMPARE(o.store->deptItems(QStringLiteral("dev")).size(), 1);
        QCOMPARE(shown(QCoro::waitFor(o.store->removeItem(QStringLiteral("dev"), 5))), QStringLiteral("-"));
        QCOMPARE(o.posts().size(), 4);
    }

    // Items are numbered among the list's maps only; entries that are not maps stay put.
    void removeItemCountsMapsOnly_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<int>("item");
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("text first") << QByteArray("[\"old\",{\"k\":\"plant\"},{\"k\":\"lamp\"}]") << 1
                                    << QByteArray("[\"old\",{\"k\":\"plant\"}]");
        QTest::newRow("number between") << QByteArray("[{\"k\":\"plant\"},7,{\"k\":\"lamp\"}]") << 1
                                        << QByteArray("[{\"k\":\"plant\"},7]");
        QTest::newRow("first map after null") << QByteArray("[null,{\"k\":\"plant\"},{\"k\":\"lamp\"}]") << 0
                                              << QByteArray("[null,{\"k\":\"lamp\"}]");
        QTest::newRow("past the maps") << QByteArray("[\"old\",{\"k\":\"plant\"}]") << 1
                                       << QByteArray("[\"old\",{\"k\":\"plant\"}]");
    }
    void removeItemCountsMapsOnly()
    {
        QFETCH(QByteArray, items);
        QFETCH(int, item);
        QFETCH(QByteArray, left);
        Office o;
        o.accept();
        Json meta = Json::parse(kMeta);
        meta["depts"]["dev"]["style"]["items"] = Json::parse(items.toStdString());
        o.store->_applyMeta(meta);
        QCOMPARE(shown(QCoro::waitFor(o.store->removeItem(QStringLiteral("dev"), item))), QStringLiteral("-"));
        QCOMPARE(QByteArray::fromStdString(o.store->meta().at("depts").at("dev").at("style").at("items").dump()), left);
    }

    void deskDragClampsAndPostsTheSeat()
    {
        Office o;
        o.accept();
        const QPointF before = o.store->deskSeats.value("a");
        o.store->setArrange(QStringLiteral("dev"), VekStore::kDeskHandle);
        QCOMPARE(o.store->deskAt(QStringLiteral("dev"), VekStore::kDeskHandle), QStringLiteral("a"));
        QVERIFY(!o.store->deskAt(QStringLiteral("dev"), VekStore::kDeskHandle + 3));
        o.store->dragItemStart();
        o.store->dragDeskTo(QStringLiteral("b"), 99, -5);
        // b's desk is unturned: held at the right edge and the top, 0.1 inside.
        QCOMPARE(o.store->deskSeats.value("b"), QPointF(12 + 10.65, 1.0));
        QCOMPARE(o.store->deskSeats.value("a"), before);
        QCOMPARE(shown(QCoro::waitFor(o.store->deskEnd(QStringLiteral("b")))), QStringLiteral("-"));
        QCOMPARE(o.posts().first().body, R"({"staff":"b","furniture":{"desk":"plain","seat":{"x":10.65,"z":1.0}}})");
        QCOMPARE(o.store->deskSeats.value("b"), QPointF(22.65, 1.0));
    }

    void refusedDeskChangeRollsBack()
    {
        Office o;
        o.refuse("занято");
        const QPointF before = o.store->deskSeats.value("b");
        o.store->dragItemStart();
        o.store->dragDeskTo(QStringLiteral("b"), 6, 6);
        QCOMPARE(shown(QCoro::waitFor(o.store->deskEnd(QStringLiteral("b")))), QString("занято"));
        QCOMPARE(o.store->deskSeats.value("b"), before);
        QVERIFY(!o.store->staffById("b")->furniture.contains("seat"));
    }

    void turnAndResetDesks()
    {
        Office o;
        o.accept();
        // a holds the head desk, turned; turning makes it a plain desk held inside the zone.
        QVERIFY(o.store->turned.contains("a"));
        QCOMPARE(shown(QCoro::waitFor(o.store->rotateDesk(QStringLiteral("a")))), QStringLiteral("-"));
        QVERIFY(!o.store->turned.contains("a"));
        QCOMPARE(o.store->deskSeats.value("a"), QPointF(12 + 1.35, 2.0));
        QCOMPARE(o.posts().size(), 1);
        QCOMPARE(shown(QCoro::waitFor(o.store->resetDesk(QStringLiteral("a")))), QStringLiteral("-"));
        QVERIFY(o.store->turned.contains("a"));
        QCOMPARE(o.posts().size(), 2);
        // Nothing to reset: nothing is sent.
        QCOMPARE(shown(QCoro::waitFor(o.store->resetDesk(QStringLiteral("c")))), QStringLiteral("-"));
        QCOMPARE(shown(QCoro::waitFor(o.store->rotateDesk(QStringLiteral("ghost")))), QStringLiteral("-"));
        QCOMPARE(o.posts().size(), 2);
    }

    void deskLookups()
    {
        Office o;
        QCOMPARE(o.store->deskIds(QStringLiteral("dev")), (QStringList{"a", "b", "c"}));
        QCOMPARE(o.store->deskHw(QStringLiteral("tavo")), kBossDeskHw);
        QCOMPARE(o.store->deskHw(QStringLiteral("nobody")), kDeskHw);
        QCOMPARE(*o.store->deskRect(QStringLiteral("a")), QRectF(QPointF(12.8 - 0.9, 2.0 - 1.25), QPointF(12.8 + 1.25, 2.0 + 1.25)));
        QVERIFY(!o.store->deskRect(QStringLiteral("nobody")));
        o.store->setArrange(std::nullopt, 3);
        QVERIFY(!o.store->arrangeItem);

        Sticker sticker;
        sticker.desk = true;
        sticker.v = 3;
        o.store->stickers.insert(QStringLiteral("a"), sticker);
        QCOMPARE(o.store->deskUrl(QStringLiteral("a")).value_or(QString()), o.engine.baseUrl() + "/avatars/a-desk.png?v=3");
        QVERIFY(!o.store->faceUrl(QStringLiteral("a")));
        QVERIFY(!o.store->deskUrl(QStringLiteral("b")));
        o.store->stickers.find(QStringLiteral("a"))->face = true;
        QCOMPARE(o.store->faceUrl(QStringLiteral("a")).value_or(QString()), o.engine.baseUrl() + "/avatars/a-face.png?v=3");
    }

    void wallArt()
    {
        Office o;
        o.accept();
        o.store->artDragStart();
        QCOMPARE(shown(QCoro::waitFor(o.store->dragArtEnd())), QStringLiteral("-"));
        QVERIFY(o.posts().isEmpty());

        o.store->artDragStart();
        o.store->dragArtTo(1, false, 2.345);
        o.store->dragArtTo(5, true, 1); // no such pin
        QCOMPARE((*o.store->style())["art"].dump().c_str(), R"([{"id":"sun","w":"b","at":3.0},{"id":"moon","w":"l","at":2.35}])");
        QCOMPARE(shown(QCoro::waitFor(o.store->dragArtEnd())), QStringLiteral("-"));
        QCOMPARE(o.posts().size(), 1);
        QCOMPARE(o.posts().first().body,
                 R"({"office":{"render":"art","art":[{"id":"sun","w":"b","at":3.0},{"id":"moon","w":"l","at":2.35}]}})");

        // A refused art drag returns to the meta's style.
        o.refuse("нет");
        o.store->artDragStart();
        o.store->dragArtTo(0, false, 9);
        QCOMPARE(shown(QCoro::waitFor(o.store->dragArtEnd())), QString("нет"));
        QVERIFY((*o.store->style())["art"][0]["w"] == "b");
    }

    void levelsAndSheet()
    {
        Office o;
        QCOMPARE(o.store->officeLevel(), 3);
        QCOMPARE(o.store->levelOf(QStringLiteral("ops")), 2);
        QCOMPARE(o.store->levelOf(QStringLiteral("dir")), 1);    // staffed, no entry
        QCOMPARE(o.store->levelOf(QStringLiteral("empty")), 3);  // neither: the office level
        o.store->levels.clear();
        QCOMPARE(o.store->officeLevel(), 1);

        o.store->setSheetInset(300);
        o.store->setSheetInset(310);
        QCOMPARE(o.store->sheetInset, 300.0);
        o.store->setSheetInset(0);
        QCOMPARE(o.store->sheetInset, 0.0);
        o.store->flushChanges();
        const quint64 changes = o.store->changeCount();
        o.store->setSheetInset(0);
        o.store->setFurnishHidden(false);
        o.store->flushChanges();
        QCOMPARE(o.store->changeCount(), changes);
        o.store->setFurnishHidden(true);
        QVERIFY(o.store->furnishHidden);
    }

    // One write per map at a time: changes made meanwhile show at once and only the newest
    // is sent after it; every caller hears how its change ended.
    void savingSendsOneWritePerMap()
    {
        Office o;
        vektest::Reply slow = vektest::Reply::json(R"({"ok":true})");
        slow.gate = std::make_shared<vektest::ReplyGate>();
        o.engine.route("POST", "/api/furnish", slow);
        QStringList events;
        QObject::connect(&o.store->furnishSaving(), &FurnishSaving::started, [&](const QString &key) { events << "start " + key; });
        QObject::connect(&o.store->furnishSaving(), &FurnishSaving::ended,
                         [&](const QString &key, quint64, const QString &error) { events << "end " + key + error; });
        const FurnishMap dev = FurnishMap::dept(QStringLiteral("dev"));
        const quint64 mark = o.world.clock.mark();
        auto first = o.store->furnishDept(QStringLiteral("dev"), Json{{"floor", "tile"}});
        auto second = o.store->furnishDept(QStringLiteral("dev"), Json{{"floor", "stone"}});
        auto third = o.store->furnishDept(QStringLiteral("dev"), Json{{"floor", "slate"}});
        // Another map saves beside it.
        auto office = o.store->styleOffice(Json{{"render", "blocks"}});
        QVERIFY(o.store->depts.find("dev")->style["floor"] == "slate");
        const FurnishSave *save = o.store->furnishSaving().find(dev);
        QVERIFY(save && save->pendingKey("floor") && !save->pendingKey("desk"));
        QVERIFY(save->confirmed && (*save->confirmed)["floor"] == "oak");
        QVERIFY(o.engine.waitForRequests("/api/furnish", 2));
        // Each write holds its time limit from the moment it is sent: two are out.
        QCOMPARE(o.world.clock.pendingSince(mark), 2);
        QCOMPARE(o.posts().size(), 2); // dev's first write and the office's
        slow.gate->open();
        QCOMPARE(shown(QCoro::waitFor(std::move(first))), QStringLiteral("-"));
        QCOMPARE(shown(QCoro::waitFor(std::move(second))), QStringLiteral("-"));
        QCOMPARE(shown(QCoro::waitFor(std::move(third))), QStringLiteral("-"));
        QCOMPARE(shown(QCoro::waitFor(std::move(office))), QStringLiteral("-"));
        QList<QByteArray> bodies;
        for (const vektest::Recorded &r : o.posts())
            bodies << r.body;
        QVERIFY(bodies.contains(R"({"dept":"dev","style":{"floor":"tile"}})"));
        QVERIFY(bodies.contains(R"({"dept":"dev","style":{"floor":"slate"}})"));
        QCOMPARE(bodies.size(), 3);
        QVERIFY(!o.store->furnishSaving().busy(dev));
        QVERIFY(o.store->depts.find("dev")->style["floor"] == "slate");
        QCOMPARE(events.count("start dept:dev"), 1);
        QCOMPARE(events.count("end dept:dev"), 2);
        QCOMPARE(events.count("start office"), 1);
    }

    // Two quick changes, the first refused: the map returns to what the engine holds and the
    // queued change goes with it, so app and engine agree; other maps keep their changes.
    void refusedWriteRollsBackItsMapOnly()
    {
        Office o;
        std::atomic<int> calls = 0;
        const auto refusal = std::make_shared<vektest::ReplyGate>();
        o.engine.route("POST", "/api/furnish", [&calls, refusal](const vektest::Recorded &r) {
            vektest::Reply reply = vektest::Reply::json(R"({"ok":true})");
            if (r.body.startsWith(R"({"dept")") && calls++ == 0) {
                reply = vektest::Reply::json(R"({"error":"Стиль занят"})", 400);
                reply.gate = refusal;
            }
            return reply;
        });
        auto first = o.store->furnishDept(QStringLiteral("dev"), Json{{"floor", "tile"}});
        auto staff = o.store->furnishStaff(QStringLiteral("a"), Json{{"rug", "round"}});
        auto second = o.store->furnishDept(QStringLiteral("dev"), Json{{"floor", "stone"}});
        refusal->open();
        QCOMPARE(shown(QCoro::waitFor(std::move(first))), QString("Стиль занят"));
        QCOMPARE(shown(QCoro::waitFor(std::move(second))), QString("Стиль занят"));
        QCOMPARE(shown(QCoro::waitFor(std::move(staff))), QStringLiteral("-"));
        QVERIFY(o.store->depts.find("dev")->style["floor"] == "oak");
        QVERIFY(o.store->staffById("a")->furniture["rug"] == "round");
        QCOMPARE(o.engine.requests("/api/furnish").size(), 2); // the queued change was never sent
        QVERIFY(!o.store->furnishSaving().busy(FurnishMap::dept(QStringLiteral("dev"))));
    }

    // Ends told back to back, the first of which finishes a change's wait (as when two
    // answers come in together): the later one must not reach that finished wait. Freed
    // memory is scribbled over meanwhile, so that such a reach crashes here and now.
    void endsToldTogetherLeaveAFinishedWaitAlone()
    {
        mallopt(M_PERTURB, 0xa5);
        Office o;
        vektest::Reply held = vektest::Reply::json(R"({"ok":true})");
        held.gate = std::make_shared<vektest::ReplyGate>();
        o.engine.route("POST", "/api/furnish", held);
        auto task = o.store->furnishDept(QStringLiteral("dev"), Json{{"floor", "tile"}});
        QVERIFY(o.engine.waitForRequests("/api/furnish", 1));
        FurnishSaving &saving = o.store->furnishSaving();
        Q_EMIT saving.ended(QStringLiteral("dept:dev"), std::numeric_limits<quint64>::max(), QString());
        Q_EMIT saving.ended(QStringLiteral("office"), 0, QString());
        QCOMPARE(shown(QCoro::waitFor(std::move(task))), QStringLiteral("-"));
        QCoreApplication::processEvents();
        held.gate->open();
        QVERIFY(waitUntil([&] { return !saving.busy(FurnishMap::dept(QStringLiteral("dev"))); }));
        mallopt(M_PERTURB, 0);
    }

    // A meta from the engine during a write keeps the change on screen and becomes the
    // value a refusal returns to.
    void metaDuringAWriteKeepsThePendingMap()
    {
        Office o;
        vektest::Reply slow = vektest::Reply::json(R"({"error":"нет"})", 400);
        slow.gate = std::make_shared<vektest::ReplyGate>();
        o.engine.route("POST", "/api/furnish", slow);
        Json engineMeta = Json::parse(kMeta);
        engineMeta["depts"]["dev"]["style"]["desk"] = "glass";
        engineMeta["depts"]["ops"]["name"] = "Склад 2";
        o.engine.route("GET", "/api/meta", vektest::Reply::json(dump(engineMeta)));
        o.engine.route("GET", "/api/state", vektest::Reply::json(dump(fixture(QStringLiteral("state.json")))));
        auto write = o.store->furnishDept(QStringLiteral("dev"), Json{{"floor", "tile"}});
        QVERIFY(o.engine.waitForRequests("/api/furnish", 1));
        QCoro::waitFor(o.store->_reloadMeta());
        QCOMPARE(o.store->depts.find("ops")->name, QStringLiteral("Склад 2"));
        QCOMPARE(o.store->depts.find("dev")->style.dump().c_str(), R"({"floor":"tile"})");
        slow.gate->open();
        QCOMPARE(shown(QCoro::waitFor(std::move(write))), QString("нет"));
        QVERIFY(o.store->depts.find("dev")->style["desk"] == "glass");
        QVERIFY(o.store->depts.find("dev")->style["floor"] == "oak");
        QCOMPARE(o.store->depts.find("ops")->name, QStringLiteral("Склад 2"));
    }
};

VEK_TEST(FurnishTest)
#include "tst_furnish.moc"
