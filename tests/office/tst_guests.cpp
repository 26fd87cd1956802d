#include "test_registry.h"

#include "async_wait.h"
#include "near.h"
#include "scene_kit.h"

#include "vek_office/office/furniture.h"
#include "vek_office/office/guest_places.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace vek;
using vektest::RecordingDevice;
using vektest::SceneFake;
using vektest::Stroke;

using vektest::near;

namespace {

// A department at (0.1, 0.3), 12 by 10, so that its standing grid lies on x = 1.0 + 0.5i and
// z = 1.5 + 0.5j exactly; one staff member "s" seated at seat, and the items given.
SceneFake roomWith(QPointF seat, const char *items, const QString &dept = QStringLiteral("dev"))
{
    SceneFake office;
    office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, 0.1, 0.3, 12, 10);
    office.deptMap.find(QStringLiteral("dev"))->style["items"] = Json::parse(items);
    office.addStaff(QStringLiteral("s"), dept, seat.x(), seat.y());
    return office;
}

QList<GuestSpot> spotsOf(const SceneFake &office, int count)
{
    const Staff &s = office.staffList.first();
    return guestSpots(office, s, office.seats.value(s.id), count, std::sin(0.7), std::cos(0.7)).spots;
}

Visitor visitor(const QString &name, qint64 at, const QString &channel = QStringLiteral("WhatsApp"))
{
    Visitor v;
    v.name = name;
    v.ch = channel;
    v.agent = QStringLiteral("s");
    v.at = at;
    return v;
}

// Spots given by hand: (x, z, seated), with the seats' foot points.
GuestSpots handSpots(const QList<GuestSpot> &spots, const QHash<int, QPointF> &foot = {})
{
    GuestSpots out;
    out.spots = spots;
    out.foot = foot;
    return out;
}

template<typename Draw>
QList<Stroke> record(SceneFake &office, Cam &cam, Draw draw, bool dark = false)
{
    RecordingDevice device(QSize(800, 600));
    {
        QPainter canvas(&device);
        cam.viewport = QSizeF(800, 600);
        cam.prep();
        OfficePainter painter(cam, VekColors::of(dark), std::nullopt, office);
        painter.c = &canvas;
        draw(painter);
    }
    return device.strokes;
}

Cam closeCam()
{
    Cam cam;
    cam.zoom = 60;
    cam.focus = QPointF(5, 5);
    return cam;
}

} // namespace

class GuestsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetScene(); }

    void hashes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("look");
        QTest::addColumn<int>("route");
        QTest::newRow("empty") << QString() << 7 << 11;
        QTest::newRow("cyrillic") << QStringLiteral("Иван") << 38752046 << 75211170;
        QTest::newRow("31 bits") << QStringLiteral("Борис") << 1195222581 << 622841159;
        QTest::newRow("latin") << QStringLiteral("a") << 7 * 31 + 97 << 11 * 37 + 97;
    }
    void hashes()
    {
        QFETCH(QString, name);
        QFETCH(int, look);
        QFETCH(int, route);
        QCOMPARE(lookHash(name), look);
        QCOMPARE(routeHash(name), route);
    }

    void longAndOddNamesHashWithinThirtyOneBits()
    {
        const QString names[] = {QString(5000, QChar(u'я')), QStringLiteral("🙂🙂 Ann-Мария 42"),
                                 QString(300, QChar(0xFFFF))};
        for (const QString &name : names) {
            QVERIFY(lookHash(name) >= 0);
            QVERIFY(routeHash(name) >= 0);
            Visitor v = visitor(name, 0);
            v.female(); // never fails
        }
    }

    void channelColours_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("whatsapp") << QStringLiteral("WhatsApp") << 0xFF25D366u;
        QTest::newRow("telegram") << QStringLiteral("Telegram") << 0xFF2AABEEu;
        QTest::newRow("partner") << QStringLiteral("Партнёр") << 0xFFFF6A2Bu;
        QTest::newRow("unknown") << QStringLiteral("Почта") << 0xFF25D366u;
        QTest::newRow("none") << QString() << 0xFF25D366u;
    }
    void channelColours()
    {
        QFETCH(QString, channel);
        QFETCH(quint32, colour);
        QCOMPARE(channelColour(channel).rgba(), colour);
    }

    void missingDepartmentGivesARowInFront()
    {
        SceneFake office = roomWith(QPointF(10, 10), "[]", QStringLiteral("gone"));
        const QList<GuestSpot> spots = spotsOf(office, 4);
        QCOMPARE(spots.size(), 4);
        const double xs[] = {8.2, 9.4, 10.6, 11.8};
        for (int k = 0; k < 4; ++k) {
            QVERIFY(near(spots.at(k).x, xs[k]));
            QVERIFY(near(spots.at(k).z, 12.4));
            QVERIFY(!spots.at(k).seated);
        }
    }

    void withoutSeatsStandingPlacesThenFillers()
    {
        // A small room: a few standing places, the rest fillers left and right in turn.
        SceneFake office;
        office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, 0, 0, 5, 6);
        office.addStaff(QStringLiteral("s"), QStringLiteral("dev"), 2.5, 1);
        const Staff &s = office.staffList.first();
        const GuestSpots all = guestSpots(office, s, QPointF(2.5, 1), 10, 0.7, 0.7);
        QCOMPARE(all.spots.size(), 10);
        QCOMPARE(all.seated(), 0);
        int standing = 0;
        while (standing < 10 && !(near(all.spots.at(standing).z, 3) && std::abs(all.spots.at(standing).x - 2.5) > 1.8))
            ++standing;
        QVERIFY(standing >= 1);
        QVERIFY(standing < 10);
        // Standing places are cheapest first and apart from each other.
        const auto cost = [](const GuestSpot &p) {
            return std::hypot(p.x - 2.5, p.z - 3.4) + (p.z < 3.2 ? 3 : 0) + (std::abs(p.x - 2.5) < 1.6 ? 1.5 : 0)
                   + (p.x < 2.5 ? 0.8 : 0);
        };
        for (int k = 1; k < standing; ++k)
            QVERIFY(cost(all.spots.at(k - 1)) <= cost(all.spots.at(k)) + 1e-9);
        for (int a = 0; a < standing; ++a)
            for (int b = a + 1; b < standing; ++b)
                QVERIFY(std::hypot(all.spots.at(a).x - all.spots.at(b).x, all.spots.at(a).z - all.spots.at(b).z) > 1.05);
        for (int k = standing; k < 10; ++k) {
            const double side = k % 2 ? -1 : 1;
            QVERIFY(near(all.spots.at(k).x, 2.5 + side * (0.6 * k + 1.9)));
            QVERIFY(near(all.spots.at(k).z, 3));
        }
    }

    void seatsOnSofasAndArmchairs()
    {
        // A sofa (2.4 wide) seats two, an armchair one; a second armchair too near is skipped.
        SceneFake office = roomWith(QPointF(6.1, 2.3), R"([{"k":"sofa","x":2.9,"z":6.7},)"
                                                       R"({"k":"armchair","x":9.4,"z":6.7},)"
                                                       R"({"k":"armchair","x":10.2,"z":6.7},)"
                                                       R"({"k":"armchair","x":1.9,"z":2.7,"f":true},)"
                                                       R"({"k":"rug_boss","x":5,"z":5}])");
        const double sy = std::sin(0.7), cy = std::cos(0.7);
        const GuestSpots all = guestSpots(office, office.staffList.first(), QPointF(6.1, 2.3), 10, sy, cy);
        QCOMPARE(all.spots.size(), 10);
        QCOMPARE(all.seated(), 4);
        // Nearest the front point (6.1, 4.7) first: the sofa, the armchair, the turned one.
        struct Expect {
            double x, z, footX, footZ, seatX, seatZ;
        };
        const Expect expect[] = {{3.0 - 0.72, 7.34, 3.0 - 0.72, 7.95, 3.0, 7.0},
                                 {3.0 + 0.72, 7.34, 3.0 + 0.72, 7.95, 3.0, 7.0},
                                 {9.5, 7.34, 9.5, 7.95, 9.5, 7.0},
                                 {2.34, 3.0, 2.95, 3.0, 2.0, 3.0}};
        for (int k = 0; k < 4; ++k) {
            const Expect &e = expect[k];
            QVERIFY2(all.spots.at(k).seated, qPrintable(QString::number(k)));
            QVERIFY2(near(all.spots.at(k).x, e.x) && near(all.spots.at(k).z, e.z), qPrintable(QString::number(k)));
            QVERIFY(near(all.foot.value(k).x(), e.footX));
            QVERIFY(near(all.foot.value(k).y(), e.footZ));
            QVERIFY(near(all.depth.value(k), std::max(e.seatX * sy + e.seatZ * cy + 0.001, e.x * sy + e.z * cy)));
        }
        QVERIFY(!all.spots.at(4).seated);
    }

    void blockedEdges_data()
    {
        QTest::addColumn<QPointF>("seat");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QPointF>("edge");
        QTest::addColumn<bool>("blocked");
        // A plant is 0.5 square, grown by 0.35 on every side.
        QTest::newRow("left edge in") << QPointF(1.8, 3.1) << R"([{"k":"plant","x":2.5,"z":5.2}])"
                                      << QPointF(2.0, 5.5) << true;
        QTest::newRow("right edge out") << QPointF(1.8, 3.1) << R"([{"k":"plant","x":1.3,"z":5.2}])"
                                        << QPointF(2.0, 5.5) << false;
        QTest::newRow("top edge in") << QPointF(1.8, 2.1) << R"([{"k":"plant","x":1.9,"z":4.8}])"
                                     << QPointF(2.0, 4.5) << true;
        QTest::newRow("bottom edge out") << QPointF(1.8, 2.1) << R"([{"k":"plant","x":1.9,"z":3.6}])"
                                         << QPointF(2.0, 4.5) << false;
        QTest::newRow("unknown item") << QPointF(1.8, 3.1) << R"([{"k":"spaceship","x":2.5,"z":5.2},7,"x"])"
                                      << QPointF(2.0, 5.5) << false;
        QTest::newRow("item without numbers") << QPointF(0.3, -1.1) << R"([{"k":"plant","x":"a"}])"
                                              << QPointF(1.0, 1.5) << true;
    }
    void blockedEdges()
    {
        // The cheapest place is the grid point next to the front point, unless it is blocked.
        QFETCH(QPointF, seat);
        QFETCH(QString, items);
        QFETCH(QPointF, edge);
        QFETCH(bool, blocked);
        SceneFake office = roomWith(seat, items.toUtf8().constData());
        const GuestSpot first = spotsOf(office, 1).first();
        QCOMPARE(first.x == edge.x() && first.z == edge.y(), !blocked);
    }

    void looks_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("keys");
        // Иван, Олег, Денис and Фёдор all hash to variant 2; Вера too.
        QTest::newRow("one") << QStringList{"Иван"} << QList<int>{4};
        QTest::newRow("same variant moves on") << QStringList{"Иван", "Олег"} << QList<int>{4, 6};
        QTest::newRow("a woman does not collide") << QStringList{"Иван", "Вера"} << QList<int>{4, 5};
        QTest::newRow("fifth repeats its variant")
            << QStringList{"Иван", "Олег", "Денис", "Фёдор", "Иван"} << QList<int>{4, 6, 0, 2, 4};
        QTest::newRow("empty name") << QStringList{""} << QList<int>{6};
    }
    void looks()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, keys);
        QList<Visitor> visitors;
        for (const QString &name : names)
            visitors.append(visitor(name, 0));
        QCOMPARE(guestLooks(visitors), keys);
    }

    void routes_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("seated");
        QTest::addColumn<QList<int>>("route");
        QTest::newRow("seat, then two places") << 0 << 2 << 3 << QList<int>{0, 3, 5};
        QTest::newRow("no seat for this one") << 2 << 3 << 2 << QList<int>{4, 7};
        QTest::newRow("no seats at all") << 1 << 2 << 0 << QList<int>{1, 3};
        QTest::newRow("every place a seat") << 1 << 2 << 12 << QList<int>{1};
    }
    void routes()
    {
        QFETCH(int, i);
        QFETCH(int, n);
        QFETCH(int, seated);
        QFETCH(QList<int>, route);
        QCOMPARE(guestRoute(i, n, seated, std::max(2 * n + 8, seated)), route);
    }

    void timeline_data()
    {
        // The empty name: route hash 11, so 12 s on a seat, 5 s standing, 2 s ahead.
        // Seat (0, 0) with its foot (0, 0.95); places A (3, 0.95) and B (3, 4.95).
        // Walks: 4 s, 5.33 s, 6.67 s; the cycle is 38 s.
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("spot");
        QTest::addColumn<bool>("seated");
        QTest::addColumn<QPointF>("at");      // NaN: not checked
        QTest::addColumn<QPointF>("heading"); // (0, 0): none
        const double nan = std::nan("");
        QTest::newRow("sits") << 0.0 << 0 << true << QPointF(0, 0) << QPointF();
        QTest::newRow("stands up at the foot") << 10.0 << 0 << false << QPointF(0, 0.95) << QPointF(3, 0);
        QTest::newRow("halfway with the ease") << 12.0 << 0 << false << QPointF(1.5, 0.95) << QPointF(3, 0);
        QTest::newRow("waits at the first place") << 15.0 << 1 << false << QPointF(3, 0.95) << QPointF();
        QTest::newRow("walks on") << 21.5 << 1 << false << QPointF(3, nan) << QPointF(0, 4);
        QTest::newRow("waits at the second") << 25.0 << 2 << false << QPointF(3, 4.95) << QPointF();
        QTest::newRow("walks back") << 31.0 << 2 << false << QPointF(nan, nan) << QPointF(-3, -4);
        QTest::newRow("seated again") << 36.5 << 0 << true << QPointF(0, 0) << QPointF();
        QTest::newRow("before the start") << -1.0 << 0 << true << QPointF(0, 0) << QPointF();
        QTest::newRow("end of a cycle back") << -2.5 << 2 << false << QPointF(nan, nan) << QPointF(-3, -4);
    }
    void timeline()
    {
        QFETCH(double, t);
        QFETCH(int, spot);
        QFETCH(bool, seated);
        QFETCH(QPointF, at);
        QFETCH(QPointF, heading);
        const GuestSpots spots = handSpots({{0, 0, true}, {3, 0.95, false}, {3, 4.95, false}}, {{0, QPointF(0, 0.95)}});
        const GuestPlace place = guestAt(spots, {0, 1, 2}, 0, QString(), t);
        QCOMPARE(place.spot, spot);
        QCOMPARE(place.seated, seated);
        if (!std::isnan(at.x()))
            QVERIFY2(near(place.x, at.x()), qPrintable(QString::number(place.x)));
        if (!std::isnan(at.y()))
            QVERIFY2(near(place.z, at.y()), qPrintable(QString::number(place.z)));
        QCOMPARE(place.heading.has_value(), !heading.isNull());
        if (place.heading)
            QCOMPARE(*place.heading, heading);
    }

    void dwellFromTheRouteHash()
    {
        // Иван: route hash 75211170, so 11 + 0 s seated, 5 + 2 s standing, 6 s ahead.
        QCOMPARE(routeHash(QStringLiteral("Иван")) % 5, 0);
        QCOMPARE((routeHash(QStringLiteral("Иван")) >> 4) & 3, 2);
        QCOMPARE(routeHash(QStringLiteral("Иван")) % 9, 6);
        const GuestSpots spots = handSpots({{0, 0, true}, {6, 0, false}});
        const QString name = QStringLiteral("Иван");
        // 11 s seated, a walk of 8 s, then 7 s standing.
        QVERIFY(guestAt(spots, {0, 1}, 0, name, 4.99).seated);
        QVERIFY(guestAt(spots, {0, 1}, 0, name, 5.01).heading);
        QVERIFY(!guestAt(spots, {0, 1}, 0, name, 13.01).heading);
        QCOMPARE(guestAt(spots, {0, 1}, 0, name, 19.99).spot, 1);
        QVERIFY(guestAt(spots, {0, 1}, 0, name, 20.01).heading);
        // The next visitor runs 6.3 s ahead.
        QVERIFY(guestAt(spots, {0, 1}, 1, name, 5.01 - 6.3).heading);
        QVERIFY(guestAt(spots, {0, 1}, 1, name, 4.99 - 6.3).seated);
    }

    void shortWalksTakeAtLeastASecondAndAHalf()
    {
        // Half a unit would take 0.67 s at 0.75 units a second; it takes 1.2 s.
        const GuestSpots spots = handSpots({{0, 0, false}, {0.5, 0, false}});
        const GuestPlace place = guestAt(spots, {0, 1}, 0, QString(), 5 + 1.1 - 2);
        QVERIFY(place.heading);
        QCOMPARE(place.spot, 0);
        QCOMPARE(guestAt(spots, {0, 1}, 0, QString(), 5 + 1.25 - 2).spot, 1);
    }

    void aSingleSpotRouteStaysSeated()
    {
        const GuestSpots spots = handSpots({{4, 2, true}, {6, 0, false}});
        for (const double t : {0.0, 7.5, 31.0, 1e6}) {
            const GuestPlace place = guestAt(spots, {0}, 3, QStringLiteral("Анна"), t);
            QVERIFY(place.seated);
            QVERIFY(!place.heading);
            QCOMPARE(QPointF(place.x, place.z), QPointF(4, 2));
        }
    }

    void sixOldestDrawnNewestTaggedInFull()
    {
        SceneFake office = roomWith(QPointF(6, 3), R"([{"k":"sofa","x":3,"z":7}])");
        for (int k = 0; k < 7; ++k)
            office.visitorList.append(visitor(QStringLiteral("Гость %1").arg(k), office.ms - (7 - k) * 1000));
        office.visitorList.append(visitor(QStringLiteral("Ушёл"), office.ms - 40 * 60000));
        office.visitorList.append(visitor(QStringLiteral("Без времени"), 0));
        Cam cam = closeCam();
        QList<OfficePainter::GuestTag> tags;
        QStringList drawn;
        record(office, cam, [&](OfficePainter &p) {
            OfficePainter::Items items;
            p._guests(office.staffList.first(), QPointF(6, 3), items, tags, office.t);
            QCOMPARE(items.size(), 6);
            OfficePainter::sortByDepth(items);
            for (const OfficePainter::Item &item : std::as_const(items)) {
                QCOMPARE(item.tag, QStringLiteral("guest:s"));
                item.draw();
            }
        });
        QCOMPARE(tags.size(), 6);
        QStringList names, last;
        for (const OfficePainter::GuestTag &tag : std::as_const(tags)) {
            names.append(tag.visitor.name);
            if (tag.last)
                last.append(tag.visitor.name);
        }
        names.sort();
        QCOMPARE(names, (QStringList{"Гость 0", "Гость 1", "Гость 2", "Гость 3", "Гость 4", "Гость 5"}));
        QCOMPARE(last, QStringList{"Гость 5"});
    }

    void visitorsOfSeatlessOrFiredStaffAreNotDrawn()
    {
        SceneFake office = roomWith(QPointF(6, 3), "[]");
        office.addStaff(QStringLiteral("free"), QStringLiteral("dev"), 0, 0, false);
        office.addStaff(QStringLiteral("fired"), QStringLiteral("dev"), 9, 3);
        office.firedSet.insert(QStringLiteral("fired"));
        for (const char *agent : {"s", "free", "fired", "nobody"}) {
            Visitor v = visitor(QStringLiteral("Гость"), office.ms - 1000);
            v.agent = QLatin1String(agent);
            office.visitorList.append(v);
        }
        Cam cam = vektest::fittedCam(office, QSizeF(800, 600));
        cam.zoom = 40;
        cam.focus = QPointF(6, 3);
        RecordingDevice device(QSize(800, 600));
        QPainter canvas(&device);
        OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
        painter.paint(canvas, QSizeF(800, 600));
        int guests = 0;
        for (const auto &[tag, depth] : painter.tags())
            guests += tag.startsWith(QLatin1String("guest:")) ? 1 : 0;
        QCOMPARE(guests, 1);
    }

    void placesAreKeptUntilTheRoomChanges()
    {
        SceneFake office = roomWith(QPointF(6, 3), R"([{"k":"sofa","x":3,"z":7}])");
        Cam cam = closeCam();
        record(office, cam, [&](OfficePainter &p) {
            const Staff &s = office.staffList.first();
            const auto a = p._guestSpots(s, QPointF(6, 3), 10);
            QCOMPARE(p._guestSpots(s, QPointF(6, 3), 10).get(), a.get());
            QVERIFY(p._guestSpots(s, QPointF(6, 3), 12).get() != a.get());
            office.deptMap.find(QStringLiteral("dev"))->style["items"][0]["x"] = 4;
            const auto moved = p._guestSpots(s, QPointF(6, 3), 10);
            QVERIFY(moved.get() != a.get());
            QVERIFY(moved->spots.first().x != a->spots.first().x);
            office.seats.insert(QStringLiteral("other"), QPointF(3, 3));
            office.addStaff(QStringLiteral("other"), QStringLiteral("dev"), 3, 3);
            QVERIFY(p._guestSpots(s, QPointF(6, 3), 10).get() != moved.get());
        });
    }

    void vectorFigure()
    {
        // Fourteen steps: shadow, ring, two legs, body, shoulders, two arms, the hand, the
        // phone's glow, the phone and its screen, the head and the hair.
        SceneFake office;
        Cam cam = closeCam();
        const Visitor v = visitor(QStringLiteral("Анна"), 0, QStringLiteral("Почта"));
        const QList<Stroke> strokes =
            record(office, cam, [&](OfficePainter &p) { p._guest(v, 5, 5, QPointF(1, 0), 0, 1.0, 7, false, false); });
        QCOMPARE(strokes.size(), 14);
        QCOMPARE(strokes.at(0).fill, QColor::fromRgba(0x26000000u));
        QCOMPARE(strokes.at(1).pen.rgb(), QColor::fromRgba(0xFF25D366u).rgb()); // unknown channel: green
        QVERIFY(std::abs(strokes.at(1).pen.alphaF() - (0.5 + 0.3 * std::sin(3.0))) < 0.01);
        for (int k = 2; k <= 3; ++k)
            QCOMPARE(strokes.at(k).pen, QColor::fromRgba(0xFF2F3440u));
        const int a = lookHash(v.name);
        const quint32 clothes[] = {0xFFE07A5Fu, 0xFF3D5A80u, 0xFF81B29Au, 0xFFF2CC8Fu, 0xFF9B5DE5u, 0xFF6D6875u};
        const quint32 hair[] = {0xFF2A1A12u, 0xFF5B3A1Eu, 0xFFB07D48u, 0xFF1D1B18u, 0xFF8C5A3Cu};
        const quint32 skin[] = {0xFFF1C9A5u, 0xFFE0AC85u, 0xFFC68B63u, 0xFFF5D6BAu};
        for (int k = 4; k <= 7; ++k)
            QCOMPARE(strokes.at(k).pen, QColor::fromRgba(clothes[a % 6]));
        QCOMPARE(strokes.at(8).fill, QColor::fromRgba(skin[(a >> 6) % 4]));
        QCOMPARE(strokes.at(9).brush, Qt::RadialGradientPattern);
        QCOMPARE(strokes.at(10).fill, QColor::fromRgba(0xFF1D1B18u));
        QCOMPARE(strokes.at(11).fill, QColor::fromRgba(0xFF25D366u));
        QCOMPARE(strokes.at(12).fill, QColor::fromRgba(skin[(a >> 6) % 4]));
        QCOMPARE(strokes.at(13).fill, QColor::fromRgba(hair[(a >> 3) % 5]));
        // The head sits above the body, the hair over it.
        QVERIFY(strokes.at(12).bounds.top() < strokes.at(4).bounds.top());
        QVERIFY(strokes.at(13).bounds.top() < strokes.at(12).bounds.top());
    }

    void sameNameSameColoursWhateverItsVariant()
    {
        SceneFake office;
        Cam cam = closeCam();
        const Visitor v = visitor(QStringLiteral("Дарья"), 0);
        const auto figure = [&](int i, int look, bool dark) {
            // Alpha left out: the ring and the glow pulse by the visitor's index.
            return vektest::coloursOf(
                record(
                    office, cam,
                    [&](OfficePainter &p) { p._guest(v, 5, 5, QPointF(0, 1), i, 3.0, look, false, false); }, dark),
                false);
        };
        QCOMPARE(figure(0, 1, false), figure(4, 7, false));
        QCOMPARE(figure(0, 1, true), figure(2, 3, true));
        QVERIFY(figure(0, 1, false) != figure(0, 1, true)); // the dark theme darkens the figure
    }

    // A picture whose header reads but whose pixels do not: the figure stands in, where the
    // frame did not foresee it, so the frame is not followed by parts; from then on the
    // picture is missing and the figure is foreseen.
    void aPictureThatDoesNotReadGivesTheFigure()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("clients")));
        QImage picture(320, 400, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(200, 100, 50));
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(picture.save(&buffer, "PNG"));
        }
        QFile file(dir.filePath(QStringLiteral("clients/c4.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const qsizetype pixels = bytes.indexOf("IDAT");
        QVERIFY(pixels > 0);
        file.write(bytes.left(pixels + 12)); // everything up to the first bytes of the pixels
        file.close();
        const QString root = Furn::assetRoot();
        Furn::setAssetRoot(dir.path());
        const auto restore = qScopeGuard([root] {
            Furn::resetForTests();
            Furn::setAssetRoot(root);
        });
        auto loading = Furn::load();
        QVERIFY(vektest::pumpUntil([&] { return Furn::ready().value() > 0 && loading.isReady(); }));
        QVERIFY(Furn::available().contains(QStringLiteral("client_c4")));

        SceneFake office;
        Cam cam = closeCam();
        const Visitor v = visitor(QStringLiteral("Олег"), 0, QStringLiteral("Telegram"));
        const auto draw = [&](bool *bounded) {
            return record(office, cam, [&](OfficePainter &p) {
                p._guest(v, 5, 5, QPointF(1, 0), 1, 1.0, 4, false, false);
                *bounded = p.motion.bounded;
            });
        };
        bool bounded = true;
        QCOMPARE(draw(&bounded).size(), 14);
        QVERIFY(!bounded);
        QVERIFY(!Furn::available().contains(QStringLiteral("client_c4")));
        QCOMPARE(draw(&bounded).size(), 14);
        QVERIFY(bounded);
    }

    void pictureForm()
    {
        // Pictures of the eight looks in a folder of their own, 320 by 400.
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("clients")));
        QImage picture(320, 400, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(200, 100, 50));
        for (int k = 0; k < 8; ++k)
            QVERIFY(picture.save(dir.filePath(QStringLiteral("clients/c%1.png").arg(k))));
        const QString root = Furn::assetRoot();
        Furn::setAssetRoot(dir.path());
        const auto restore = qScopeGuard([root] {
            Furn::resetForTests();
            Furn::setAssetRoot(root);
        });

        SceneFake office;
        Cam cam = closeCam();
        const Visitor v = visitor(QStringLiteral("Олег"), 0, QStringLiteral("Telegram"));
        const auto draw = [&](QPointF facing, bool seated, bool walking, double t) {
            sceneState().guestHits.clear();
            return record(office, cam,
                          [&](OfficePainter &p) { p._guest(v, 5, 5, facing, 1, t, 4, seated, walking); });
        };
        // The vector form until the pictures are loaded.
        QVERIFY(draw(QPointF(1, 0), false, false, 1).size() == 14);
        // Until the pass has finished, so that no event of it is left for a later test.
        auto loading = Furn::load();
        QVERIFY(vektest::pumpUntil([&] { return Furn::ready().value() > 0 && loading.isReady(); }));
        QVERIFY(Furn::available().contains(QStringLiteral("client_c4")));

        // Standing: shadow, ring, the picture, its glow in the plus mode.
        const QList<Stroke> right = draw(QPointF(1, 0), false, true, 0.3);
        QCOMPARE(right.size(), 4);
        QCOMPARE(right.at(1).pen.rgb(), QColor::fromRgba(0xFF2AABEEu).rgb());
        QCOMPARE(right.at(2).kind, Stroke::image);
        QCOMPARE(right.at(3).mode, QPainter::CompositionMode_Plus);
        const QRectF hit = sceneState().guestHits.value(0).rect;
        const double q = cam.zoom * 1.2 * 0.8 / 142.22;
        const double lift = cam.zoom * 0.06 * std::abs(std::sin(9 * 0.3 + 1));
        const QPointF A = cam.p(5, 0, 5);
        QVERIFY(std::abs(hit.left() - (A.x() - 160 * q)) < 1e-6);
        QVERIFY(std::abs(hit.top() - (A.y() - lift - 387.4 * q)) < 1e-6);
        QVERIFY(std::abs(hit.width() - 320 * q) < 1e-6);
        QVERIFY(std::abs(hit.height() - 400 * q) < 1e-6);
        // Facing the other way mirrors the picture but not its tap rectangle.
        const QList<Stroke> left = draw(QPointF(-1, 0), false, true, 0.3);
        QCOMPARE(sceneState().guestHits.value(0).rect, hit);
        QVERIFY((right.at(2).transform.m11() < 0) != (left.at(2).transform.m11() < 0));
        QVERIFY(right.at(2).transform.m12() != 0); // walking rocks the picture

        // Seated: no shadow or ring, no sway, 0.2 units higher.
        const QList<Stroke> seated = draw(QPointF(1, 0), true, false, 0.3);
        QCOMPARE(seated.size(), 2);
        QCOMPARE(seated.at(0).kind, Stroke::image);
        QCOMPARE(seated.at(0).transform.m12(), 0.0);
        const QRectF sat = sceneState().guestHits.value(0).rect;
        QVERIFY(std::abs(sat.bottom() - (cam.p(5, 0.2, 5).y() + 12.6 * q)) < 1e-6);
    }
};

VEK_TEST(GuestsTest)
#include "tst_guests.moc"
