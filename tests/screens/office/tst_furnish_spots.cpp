// Where a new department item goes: the half-unit search with its margins, strict overlap,
// what blocks (desks, items grown by 0.3, rugs only at their centre, the director's strip,
// the corner of "tumo" and "crea"), the 40 limit and a full room; the new list keeps
// every entry as it was and the new item is numbered among the map entries.

#include "tab_kit.h"
#include "test_registry.h"

#include "vek_office/screens/office/furnish_spots.h"

using namespace vek;
using namespace tabkit;

Q_DECLARE_METATYPE(std::optional<QPointF>)

using Seats = QList<std::pair<QString, QPointF>>;

namespace {

// An office of one department "room" (or the given id) with its zone at (10, 20), a stage
// and items, and the given staff seated at zone-relative points ("!" before an id: fired).
struct Room {
    Office office;
    Dept dept;

    Room(const QString &id, QSizeF zone, double stage, const Json &items, const Seats &seats = {})
    {
        Json meta = inboxkit::officeMeta();
        Json dept{{"name", "Комната"}, {"zone", {10, 20, zone.width(), zone.height()}}, {"stage", stage}};
        if (!items.is_null())
            dept["style"] = Json{{"items", items}};
        meta["depts"][toStd(id)] = dept;
        for (const auto &[who, at] : seats) {
            const QString staffId = who.startsWith('!') ? who.mid(1) : who;
            meta["staff"].push_back({{"id", toStd(staffId)}, {"dept", toStd(id)}, {"name", "Кто-то"}});
        }
        office.store->_applyMeta(meta);
        office.store->deskSeats.clear();
        for (const auto &[who, at] : seats) {
            const QString staffId = who.startsWith('!') ? who.mid(1) : who;
            office.store->deskSeats.insert(staffId, at + QPointF(10, 20));
            if (who.startsWith('!'))
                office.store->fired.insert(staffId);
        }
        this->dept = *office.store->depts.find(id);
    }
    std::optional<QPointF> spot(double w, double d)
    {
        return furnish::freeSpot(*office.store, dept, furnish::itemEntries(dept.style), w, d);
    }
};

Json plantAt(double x, double z)
{
    return Json{{"k", "plant"}, {"x", x}, {"z", z}};
}

bool near(const std::optional<QPointF> &a, const std::optional<QPointF> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return std::abs(a->x() - b->x()) < 1e-9 && std::abs(a->y() - b->y()) < 1e-9;
}

} // namespace

class TestFurnishSpots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The search in a bare zone with given blocked rectangles.
    void search_data()
    {
        QTest::addColumn<QSizeF>("zone");
        QTest::addColumn<double>("stage");
        QTest::addColumn<QList<QRectF>>("blocked");
        QTest::addColumn<QSizeF>("item");
        QTest::addColumn<std::optional<QPointF>>("spot");
        const QSizeF plant(0.5, 0.5), sofa(2.4, 1.0);
        QTest::newRow("empty zone: first corner") << QSizeF(5, 8) << 0.0 << QList<QRectF>{} << plant
                                                  << std::optional(QPointF(0.65, 0.65));
        // A sofa's row runs x = 1.6, 2.1, 2.6, 3.1 (the limit is 3.4): the last one only
        // touches a block that ends at 1.9, and touching is free.
        QTest::newRow("sofa: last candidate of the row, touching")
            << QSizeF(5, 3.4) << 0.0 << QList<QRectF>{QRectF(QPointF(0, 0), QPointF(1.9, 10))} << sofa
            << std::optional(QPointF(3.1, 0.9));
        QTest::newRow("sofa: no fifth candidate")
            << QSizeF(5, 3.4) << 0.0 << QList<QRectF>{QRectF(QPointF(0, 0), QPointF(1.91, 10))} << sofa
            << std::optional<QPointF>();
        QTest::newRow("sofa: the next row, touching")
            << QSizeF(5, 3.4) << 0.0 << QList<QRectF>{QRectF(QPointF(0, 0), QPointF(5, 0.9))} << sofa
            << std::optional(QPointF(1.6, 1.4));
        // Rows stop 1.4 before the front edge: z = 1.9 needs a zone 3.8 deep.
        QTest::newRow("no row inside the front margin")
            << QSizeF(5, 3.79) << 0.0 << QList<QRectF>{QRectF(QPointF(0, 0), QPointF(5, 1.4))} << sofa
            << std::optional<QPointF>();
        QTest::newRow("the row on the front margin")
            << QSizeF(5, 3.8) << 0.0 << QList<QRectF>{QRectF(QPointF(0, 0), QPointF(5, 1.4))} << sofa
            << std::optional(QPointF(1.6, 1.9));
        // Stage 3 in a zone 8 wide: a plant's centre stops at 4.75, so its right edge
        // keeps 3 from the zone's right edge.
        QTest::newRow("stage keeps the right strip")
            << QSizeF(8, 3) << 3.0 << QList<QRectF>{QRectF(QPointF(0, 0), QPointF(4.4, 10))} << plant
            << std::optional(QPointF(4.65, 0.65));
        QTest::newRow("stage: nothing right of it")
            << QSizeF(8, 3) << 3.0 << QList<QRectF>{QRectF(QPointF(0, 0), QPointF(4.41, 10))} << plant
            << std::optional<QPointF>();
        QTest::newRow("a zone smaller than the item") << QSizeF(1, 1) << 0.0 << QList<QRectF>{} << plant
                                                      << std::optional<QPointF>();
    }
    void search()
    {
        QFETCH(QSizeF, zone);
        QFETCH(double, stage);
        QFETCH(QList<QRectF>, blocked);
        QFETCH(QSizeF, item);
        QFETCH(std::optional<QPointF>, spot);
        const std::optional<QPointF> got =
            furnish::freeSpotIn(zone.width(), zone.height(), stage, blocked, item.width(), item.height());
        QVERIFY2(near(got, spot), got ? qPrintable(QStringLiteral("got %1, %2").arg(got->x()).arg(got->y())) : "got none");
    }

    // What blocks, from the department as the store shows it.
    void blocks_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<Json>("items");
        QTest::addColumn<Seats>("seats");
        QTest::addColumn<QList<QRectF>>("blocked");
        QTest::newRow("a plant grown by 0.3") << "room" << Json::array({plantAt(0.65, 0.65)}) << Seats{}
                                              << QList<QRectF>{QRectF(QPointF(0.25, 0.25), QPointF(1.05, 1.05))};
        QTest::newRow("a turned shelf swaps its sides")
            << "room" << Json::array({{{"k", "shelf"}, {"x", 2}, {"z", 3}, {"f", true}}}) << Seats{}
            << QList<QRectF>{QRectF(QPointF(1.6, 2.3), QPointF(2.4, 3.7))};
        QTest::newRow("\"f\" not true: not turned")
            << "room" << Json::array({{{"k", "shelf"}, {"x", 2}, {"z", 3}, {"f", "yes"}}}) << Seats{}
            << QList<QRectF>{QRectF(QPointF(1.3, 2.6), QPointF(2.7, 3.4))};
        QTest::newRow("a rug blocks its centre only")
            << "room" << Json::array({{{"k", "rug_boss"}, {"x", 2}, {"z", 2}}}) << Seats{}
            << QList<QRectF>{QRectF(QPointF(1.85, 1.85), QPointF(2.15, 2.15))};
        QTest::newRow("unknown kind, a number \"k\", a text \"x\"")
            << "room"
            << Json::array({{{"k", 5}, {"x", "far"}, {"z", 3}}, "junk", 7, {{"k", "yacht"}, {"x", 4}, {"z", 4}}})
            << Seats{}
            << QList<QRectF>{QRectF(QPointF(0.35, 2.35), QPointF(1.65, 3.65)),
                             QRectF(QPointF(3.35, 3.35), QPointF(4.65, 4.65))};
        QTest::newRow("seated staff, fired ones not")
            << "room" << Json() << Seats{{"kim", QPointF(3, 3)}, {"!old", QPointF(6, 6)}}
            << QList<QRectF>{QRectF(QPointF(1, 2), QPointF(5, 4.8))};
        QTest::newRow("the director's right strip") << "dir" << Json() << Seats{}
                                                    << QList<QRectF>{QRectF(QPointF(5.5, 0), QPointF(6, 8))};
        QTest::newRow("tumo's corner") << "tumo" << Json() << Seats{} << QList<QRectF>{QRectF(QPointF(0, 3), QPointF(1.2, 6))};
        QTest::newRow("crea's corner") << "crea" << Json() << Seats{} << QList<QRectF>{QRectF(QPointF(0, 3), QPointF(1.2, 6))};
    }
    void blocks()
    {
        QFETCH(QString, dept);
        QFETCH(Json, items);
        QFETCH(Seats, seats);
        QFETCH(QList<QRectF>, blocked);
        Room room(dept, QSizeF(6, 8), 0, items, seats);
        const QList<QRectF> got = furnish::blockedRects(*room.office.store, room.dept, furnish::itemEntries(room.dept.style));
        QCOMPARE(got.size(), blocked.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            for (const auto &[a, b] : {std::pair(got[i].topLeft(), blocked[i].topLeft()),
                                       std::pair(got[i].bottomRight(), blocked[i].bottomRight())})
                QVERIFY2(std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9,
                         qPrintable(QStringLiteral("rect %1: %2,%3 != %4,%5").arg(i).arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y())));
    }

    // The Part's own walk-throughs, through the store.
    void departments_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QSizeF>("zone");
        QTest::addColumn<Json>("items");
        QTest::addColumn<QSizeF>("item");
        QTest::addColumn<std::optional<QPointF>>("spot");
        const QSizeF plant(0.5, 0.5);
        QTest::newRow("an empty room") << "room" << QSizeF(6, 8) << Json() << plant << std::optional(QPointF(0.65, 0.65));
        QTest::newRow("next to the first plant")
            << "room" << QSizeF(6, 8) << Json::array({plantAt(0.65, 0.65)}) << plant << std::optional(QPointF(1.65, 0.65));
        QTest::newRow("a plant may stand on a rug")
            << "room" << QSizeF(6, 8) << Json::array({{{"k", "rug_round"}, {"x", 1.5}, {"z", 1.5}}}) << plant
            << std::optional(QPointF(0.65, 0.65));
        // 5.2 wide in a zone 6 wide: its only column reaches 5.6, into the director's
        // 0.5 strip, and anywhere else it fits.
        QTest::newRow("dir keeps its last 0.5") << "dir" << QSizeF(6, 8) << Json() << QSizeF(5.2, 0.5)
                                                << std::optional<QPointF>();
        QTest::newRow("the same in another room")
            << "room" << QSizeF(6, 8) << Json() << QSizeF(5.2, 0.5) << std::optional(QPointF(3.0, 0.65));
        Json crowd = Json::array();
        for (double z = 0.5; z < 8; z += 1)
            for (double x = 0.5; x < 6; x += 1)
                crowd.push_back({{"k", "arcade"}, {"x", x}, {"z", z}});
        QTest::newRow("a full room") << "room" << QSizeF(6, 8) << crowd << plant << std::optional<QPointF>();
    }
    void departments()
    {
        QFETCH(QString, dept);
        QFETCH(QSizeF, zone);
        QFETCH(Json, items);
        QFETCH(QSizeF, item);
        QFETCH(std::optional<QPointF>, spot);
        Room room(dept, zone, 0, items);
        const std::optional<QPointF> got = room.spot(item.width(), item.height());
        QVERIFY2(near(got, spot), got ? qPrintable(QStringLiteral("got %1, %2").arg(got->x()).arg(got->y())) : "got none");
    }

    // Adding: the limit, a full room, and the new list beside other entries.
    void plans()
    {
        Json forty = Json::array();
        for (int i = 0; i < furnish::itemLimit; ++i)
            forty.push_back(plantAt(0.65, 0.65));
        Room full(QStringLiteral("room"), QSizeF(30, 30), 0, forty);
        const furnish::AddPlan limited = furnish::planAdd(*full.office.store, full.dept, {QStringLiteral("plant"), 0.5, 0.5});
        QCOMPARE(limited.error, std::optional(QStringLiteral("В отделе уже 40 вещей — убери что-нибудь")));
        QVERIFY(!limited.items);

        Room tiny(QStringLiteral("room"), QSizeF(1, 1), 0, Json());
        const furnish::AddPlan cramped = furnish::planAdd(*tiny.office.store, tiny.dept, {QStringLiteral("plant"), 0.5, 0.5});
        QCOMPARE(cramped.error, std::optional(QStringLiteral("В комнате нет свободного места для этой вещи")));

        // Non-map entries stay where they were and are not counted: the new plant is the
        // second item, as the office numbers it.
        Room mixed(QStringLiteral("room"), QSizeF(6, 8), 0,
                   Json::array({"junk", {{"k", "lamp"}, {"x", 4}, {"z", 4}, {"note", "mine"}}, 7}));
        const furnish::AddPlan plan = furnish::planAdd(*mixed.office.store, mixed.dept, {QStringLiteral("rug_round"), 3, 2.2});
        QVERIFY(!plan.error);
        QCOMPARE(plan.number, 1);
        QCOMPARE(QByteArray::fromStdString(plan.items->dump()),
                 QByteArray(R"(["junk",{"k":"lamp","x":4,"z":4,"note":"mine"},7,{"k":"rug_round","x":1.9,"z":1.5}])"));

        // Counts by kind, maps only.
        const QHash<QString, int> counts = furnish::kindCounts(furnish::itemEntries(Json{{"items", forty}}));
        QCOMPARE(counts.value(QStringLiteral("plant")), 40);
    }
};

VEK_TEST(TestFurnishSpots)
#include "tst_furnish_spots.moc"
