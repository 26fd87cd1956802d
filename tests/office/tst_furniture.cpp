#include "test_registry.h"

#include "near.h"
#include "scene_kit.h"

#include "vek_office/office/furniture.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace vek;
using vektest::RecordingDevice;
using vektest::SceneFake;
using vektest::Stroke;

using vektest::near;

namespace {

using Points = QList<QPointF>;

constexpr quint32 kMark = 0xFFFFD54Au;

// A painter over an office on a recording device, looking straight along z (yaw 0).
struct Scene {
    SceneFake office;
    Cam cam;
    RecordingDevice device{QSize(900, 600)};
    std::unique_ptr<QPainter> canvas;
    std::unique_ptr<OfficePainter> p;

    explicit Scene(double yaw = 0)
    {
        cam.yaw = yaw;
        cam.zoom = 20;
        cam.focus = QPointF(6, 5);
        cam.viewport = QSizeF(900, 600);
        cam.prep();
    }
    OfficePainter &painter()
    {
        if (!p) {
            canvas = std::make_unique<QPainter>(&device);
            p = std::make_unique<OfficePainter>(cam, VekColors::light(), std::nullopt, office);
            p->c = canvas.get();
        }
        return *p;
    }
    void drawAll(const OfficePainter::Items &items)
    {
        for (const auto &item : items)
            item.draw();
    }
    QPointF at(double x, double z, double y = 0) const { return cam.p(x, y, z); }
    // Fills in the marking colour, as (alpha, bounds).
    QList<std::pair<double, QRectF>> marks() const
    {
        QList<std::pair<double, QRectF>> out;
        for (const Stroke &s : device.strokes)
            if (s.filled() && s.fill.rgb() == QColor::fromRgba(kMark).rgb())
                out.append({s.fill.alphaF(), s.bounds});
        return out;
    }
    int gridLines() const
    {
        int n = 0;
        for (const Stroke &s : device.strokes)
            n += s.kind == Stroke::line && s.pen.rgb() == QColor::fromRgba(kMark).rgb();
        return n;
    }
};

// The floor rectangle's bounds on the screen at height y.
QRectF floorBounds(const Scene &s, double x0, double z0, double x1, double z1, double y)
{
    return QPolygonF({s.at(x0, z0, y), s.at(x1, z0, y), s.at(x1, z1, y), s.at(x0, z1, y)}).boundingRect();
}

bool sameRect(const QRectF &a, const QRectF &b)
{
    return near(a.left(), b.left(), 0.01) && near(a.top(), b.top(), 0.01) && near(a.right(), b.right(), 0.01)
           && near(a.bottom(), b.bottom(), 0.01);
}

double pulseAt(double t)
{
    return (std::sin(6 * t) * 0.5 + 0.5) * 0.55 + 0.2;
}

} // namespace

class FurnitureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        resetScene();
        Furn::setAssetRoot(m_empty.path()); // vector shapes only
    }
    void cleanupTestCase()
    {
        Furn::setAssetRoot(QStringLiteral(":/scene"));
        resetScene();
    }

    void corridorPlants_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QRectF>("a");
        QTest::addColumn<QRectF>("b");
        QTest::addColumn<Points>("plants"); // besides the corner plant
        QTest::addColumn<QList<double>>("sizes");
        QTest::newRow("gap 1, back row") << "dev" << QRectF(0, 0, 5, 4) << QRectF(6, 0, 5, 4)
                                         << Points{{5.5, 0.6}} << QList<double>{0.8};
        QTest::newRow("gap 1, front row") << "dev" << QRectF(0, 5, 5, 4) << QRectF(6, 5, 5, 4)
                                          << Points{{5.78, 5.6}} << QList<double>{0.6};
        QTest::newRow("gap 0.9") << "dev" << QRectF(0, 0, 5, 4) << QRectF(5.9, 0, 5, 4) << Points{}
                                 << QList<double>{};
        QTest::newRow("gap 1.1") << "dev" << QRectF(0, 0, 5, 4) << QRectF(6.1, 0, 5, 4) << Points{}
                                 << QList<double>{};
        QTest::newRow("right of prod") << "prod" << QRectF(0, 0, 5, 4) << QRectF(6, 0, 5, 4) << Points{}
                                       << QList<double>{};
        QTest::newRow("other rows") << "dev" << QRectF(0, 0, 5, 4) << QRectF(6, 0.5, 5, 4) << Points{}
                                    << QList<double>{};
    }
    void corridorPlants()
    {
        QFETCH(QString, left);
        QFETCH(QRectF, a);
        QFETCH(QRectF, b);
        QFETCH(Points, plants);
        QFETCH(QList<double>, sizes);
        Scene s(0.4);
        s.office.addDept(left, 0xFF9CC5A1u, a.x(), a.y(), a.width(), a.height());
        s.office.addDept(QStringLiteral("ops"), 0xFFD9A066u, b.x(), b.y(), b.width(), b.height());
        OfficePainter::Items items;
        s.painter()._decor(items, 1);
        QCOMPARE(items.size(), plants.size() + 1);
        QCOMPARE(items.first().tag, QStringLiteral("decor:plant"));
        QVERIFY(near(items.first().depth, s.cam.depth(0.8, 0.8)));
        for (qsizetype i = 0; i < plants.size(); ++i) {
            QCOMPARE(items.at(i + 1).tag, QStringLiteral("decor:plant"));
            QVERIFY(near(items.at(i + 1).depth, s.cam.depth(plants.at(i).x(), plants.at(i).y())));
            // The pot is 0.44 of the plant's size, its top at half the size.
            s.device.clear();
            items.at(i + 1).draw();
            const QList<Stroke> pots = s.device.filledWith(QColor::fromRgba(0xFFC8693Fu));
            QCOMPARE(pots.size(), 1);
            const double size = sizes.at(i);
            const QPointF c = plants.at(i);
            QVERIFY(sameRect(pots.first().bounds, floorBounds(s, c.x() - 0.22 * size, c.y() - 0.22 * size,
                                                               c.x() + 0.22 * size, c.y() + 0.22 * size, 0.5 * size)));
        }
    }

    void directorsGlassAndRooms_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<int>("lod");
        QTest::addColumn<int>("panes");
        QTest::addColumn<int>("notes");
        QTest::newRow("rooms") << false << 0.6 << 1 << 2 << 9;
        QTest::newRow("open plan: no glass") << true << 0.6 << 1 << 0 << 9;
        QTest::newRow("far: no notes") << false << 0.6 << 0 << 2 << 0;
        QTest::newRow("plan view: rails only") << false << M_PI / 2 << 1 << 0 << 0;
    }
    void directorsGlassAndRooms()
    {
        QFETCH(bool, open);
        QFETCH(double, pitch);
        QFETCH(int, lod);
        QFETCH(int, panes);
        QFETCH(int, notes);
        Scene s(0.6);
        s.cam.pitch = pitch;
        s.cam.prep();
        s.office.addDept(QStringLiteral("dir"), 0xFFC8B6A6u, 0, 0, 8, 6);
        s.office.addDept(QStringLiteral("tumo"), 0xFF9CC5A1u, 10, 0, 8, 8);
        s.office.addDept(QStringLiteral("crea"), 0xFFD9A066u, 20, 0, 8, 8);
        s.office.styleMap["open"] = open;
        OfficePainter::Items items;
        s.painter()._decor(items, lod);
        QStringList tags;
        for (const auto &item : items)
            tags.append(item.tag);
        QCOMPARE(tags.count(QStringLiteral("decor:glass")), open ? 0 : 2);
        QCOMPARE(tags.count(QStringLiteral("decor:screen")), 1);
        QCOMPARE(tags.count(QStringLiteral("decor:whiteboard")), 1);
        s.drawAll(items);
        QColor glass = QColor::fromRgba(0xFFBFE6FFu);
        glass.setAlphaF(0.22);
        QCOMPARE(int(s.device.filledWith(glass).size()), panes);
        int rails = 0;
        for (const Stroke &st : s.device.strokes)
            rails += st.kind == Stroke::line && st.pen == QColor::fromRgba(0xFFA89A86u);
        QCOMPARE(rails, open ? 0 : 3);
        int stickies = 0;
        for (const quint32 c : {0xFFFF8A80u, 0xFF80D8FFu, 0xFFB9F6CAu, 0xFFEA80FCu, 0xFFFFD54Fu})
            stickies += int(s.device.filledWith(QColor::fromRgba(c)).size());
        QCOMPARE(stickies, notes);
    }

    void arrangeMarks_data()
    {
        QTest::addColumn<bool>("arranged");
        QTest::addColumn<int>("picked");   // -1 none
        QTest::addColumn<int>("dragged");  // -1 none
        QTest::addColumn<QList<double>>("desks");
        QTest::addColumn<QList<double>>("items"); // alphas of the item marks, in list order
        QTest::addColumn<int>("grid");
        const double pulse = pulseAt(12.5);
        QTest::newRow("nothing arranged") << false << -1 << -1 << QList<double>{} << QList<double>{} << 0;
        QTest::newRow("arranged, nothing picked")
            << true << -1 << -1 << QList<double>{0.22, 0.22} << QList<double>{0.25, 0.25, 0.25} << 0;
        QTest::newRow("nothing picked, item 2 dragged")
            << true << -1 << 2 << QList<double>{0.22, 0.22} << QList<double>{0.25, 0.55, 0.25} << 0;
        QTest::newRow("item 2 picked") << true << 2 << -1 << QList<double>{0.1, 0.1} << QList<double>{pulse} << 34;
        QTest::newRow("item 2 dragged") << true << 2 << 2 << QList<double>{0.1, 0.1} << QList<double>{0.7} << 34;
        QTest::newRow("desk 1001 picked") << true << 1001 << -1 << QList<double>{0.1, pulse} << QList<double>{} << 34;
        QTest::newRow("desk 1001 dragged") << true << 1001 << 1001 << QList<double>{0.1, 0.7} << QList<double>{}
                                           << 34;
    }
    void arrangeMarks()
    {
        QFETCH(bool, arranged);
        QFETCH(int, picked);
        QFETCH(int, dragged);
        QFETCH(QList<double>, desks);
        QFETCH(QList<double>, items);
        QFETCH(int, grid);
        Scene s(0.5);
        s.office.addDept(QStringLiteral("bar"), 0xFFD9A066u, 2, 2, 10, 8);
        // A non-map entry and an unknown id come before item 2: its number stays 2.
        s.office.deptMap.find(QStringLiteral("bar"))->style = Json::parse(
            R"({"items":[{"k":"coffee","x":2,"z":1},"junk",{"k":"nope","x":3,"z":3},)"
            R"({"k":"sofa","x":6,"z":2,"f":true},{"k":"rug_round","x":5,"z":6}]})");
        s.office.addStaff(QStringLiteral("s1"), QStringLiteral("bar"), 4, 5);
        s.office.addStaff(QStringLiteral("s2"), QStringLiteral("bar"), 9, 5);
        s.office.turnedSet.insert(QStringLiteral("s2"));
        if (arranged)
            s.office.arranged = QStringLiteral("bar");
        if (picked >= 0)
            s.office.arrangedItem = picked;
        if (dragged >= 0)
            s.office.draggedItem = dragged;
        const Json before = s.office.deptMap.value(QStringLiteral("bar")).style;
        OfficePainter::Items list;
        s.painter()._deptItems(list, 1);
        s.painter().drawGround();
        QVERIFY(s.office.deptMap.value(QStringLiteral("bar")).style == before); // nothing written back

        // Desks first, then the items' marks in list order.
        const auto marks = s.marks();
        QCOMPARE(marks.size(), desks.size() + items.size());
        const QRectF deskRects[2] = {floorBounds(s, 4 - 1.25, 5 - 0.9, 4 + 1.25, 5 + 1.25, 0.055),
                                     floorBounds(s, 9 - 0.9, 5 - 1.25, 9 + 1.25, 5 + 1.25, 0.055)};
        for (qsizetype i = 0; i < desks.size(); ++i) {
            QVERIFY2(near(marks.at(i).first, desks.at(i), 0.01), qPrintable(QString::number(marks.at(i).first)));
            QVERIFY(sameRect(marks.at(i).second, deskRects[i]));
        }
        for (qsizetype i = 0; i < items.size(); ++i)
            QVERIFY2(near(marks.at(desks.size() + i).first, items.at(i), 0.01),
                     qPrintable(QString::number(marks.at(desks.size() + i).first)));
        if (picked == 2) {
            // The turned sofa: 1.0 wide by 2.4 deep, grown by 0.1.
            QVERIFY(sameRect(marks.last().second, floorBounds(s, 8 - 0.6, 4 - 1.3, 8 + 0.6, 4 + 1.3, 0.06)));
        }
        QCOMPARE(s.gridLines(), grid);
        // The coffee machine and the sofa stand in the pass; the rug lies on the floor.
        QStringList tags;
        for (const auto &item : list)
            tags.append(item.tag);
        QCOMPARE(tags, (QStringList{QStringLiteral("furn:coffee"), QStringLiteral("furn:sofa")}));
        QVERIFY(near(list.at(1).depth, s.cam.depth(8, 4)));
    }

    void receptionPlate_data()
    {
        QTest::addColumn<QPointF>("seat");
        QTest::addColumn<int>("lod");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<bool>("fired");
        QTest::addColumn<bool>("plate");
        QTest::newRow("someone behind the counter") << QPointF(5.5, 4) << 1 << false << false << true;
        QTest::newRow("no one behind it") << QPointF(5, 8) << 1 << false << false << false;
        QTest::newRow("too far to the side") << QPointF(7, 4) << 1 << false << false << false;
        QTest::newRow("fired") << QPointF(5, 4) << 1 << false << true << false;
        QTest::newRow("far away") << QPointF(5, 4) << 0 << false << false << false;
        QTest::newRow("turned") << QPointF(5, 4) << 1 << true << false << false;
    }
    void receptionPlate()
    {
        QFETCH(QPointF, seat);
        QFETCH(int, lod);
        QFETCH(bool, turned);
        QFETCH(bool, fired);
        QFETCH(bool, plate);
        Scene s(0.5);
        s.office.addDept(QStringLiteral("bar"), 0xFFD9A066u, 0, 0, 10, 10);
        Json item = {{"k", "reception"}, {"x", 5}, {"z", 6}};
        if (turned)
            item["f"] = true;
        s.office.deptMap.find(QStringLiteral("bar"))->style = Json{{"items", Json::array({item})}};
        s.office.addStaff(QStringLiteral("other"), QStringLiteral("ops"), 5, 4);
        s.office.addStaff(QStringLiteral("anna"), QStringLiteral("bar"), seat.x(), seat.y());
        s.office.staffList.last().name = QStringLiteral("Анна");
        if (fired)
            s.office.firedSet.insert(QStringLiteral("anna"));
        OfficePainter::Items list;
        s.painter()._deptItems(list, lod);
        QCOMPARE(list.size(), 1);
        s.drawAll(list);
        const QList<Stroke> texts = s.device.ofKind(Stroke::glyphs);
        QCOMPARE(texts.size(), int(plate));
        if (plate)
            QCOMPARE(texts.first().text, QStringLiteral("Анна"));
    }

    void everyDecorationDraws_data()
    {
        QTest::addColumn<QString>("id");
        for (const Furn::FurnItem &item : Furn::decor())
            QTest::newRow(qPrintable(item.id)) << item.id;
    }
    void everyDecorationDraws()
    {
        QFETCH(QString, id);
        for (const bool turned : {false, true}) {
            Scene s(0.6);
            s.painter()._furn(*Furn::decorItem(id), 5, 5, turned);
            QVERIFY(s.device.strokes.size() >= 2);
        }
        // From straight above no panel shows; boxes keep their tops.
        Scene above(0.6);
        above.cam.pitch = M_PI / 2;
        above.cam.prep();
        above.painter()._furn(*Furn::decorItem(id), 5, 5, false);
        QVERIFY(!above.device.strokes.isEmpty());
    }

    void unknownDecorationDrawsNothing()
    {
        Scene s(0.6);
        Furn::FurnItem odd;
        odd.id = QStringLiteral("nope");
        s.painter()._furn(odd, 5, 5, false);
        QVERIFY(s.device.strokes.isEmpty());
    }

    void panelsFaceTheCamera()
    {
        // A bookcase shows its books only while sin yaw > 0.1; a turned poster its print
        // only while sin yaw > 0.02.
        auto books = [](double yaw, const char *id, bool turned, quint32 colour) {
            Scene s(yaw);
            s.painter()._furn(*Furn::decorItem(QString::fromLatin1(id)), 5, 5, turned);
            return s.device.filledWith(QColor::fromRgba(colour)).size();
        };
        QCOMPARE(books(0, "bookcase", false, 0xFFC0392Bu), 0);
        QVERIFY(books(0.6, "bookcase", false, 0xFFC0392Bu) > 0);
        QCOMPARE(books(0, "poster", true, 0xFFFFB347u), 0);
        QCOMPARE(books(0, "poster", false, 0xFFFFB347u), 1);
        QCOMPARE(books(0.6, "poster", true, 0xFFFFB347u), 1);
    }

    void turnedSofa()
    {
        // The back runs along world z on the side of smaller x; the seat faces +x.
        Scene s(0.6);
        s.painter()._furn(*Furn::decorItem(QStringLiteral("sofa")), 5, 5, true);
        const QList<Stroke> parts = s.device.filledWith(QColor::fromRgba(0xFF2F8A86u));
        QCOMPARE(parts.size(), 2); // the tops of back and seat
        QVERIFY(sameRect(parts.at(0).bounds, floorBounds(s, 5 - 0.35 - 0.125, 5 - 1.2, 5 - 0.35 + 0.125, 5 + 1.2, 1.0)));
        QVERIFY(sameRect(parts.at(1).bounds, floorBounds(s, 5 - 0.5, 5 - 1.2, 5 + 0.5, 5 + 1.2, 0.5)));
    }

    void rugs_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<quint32>>("colours"); // fills other than the rug's own colour
        QTest::newRow("boss") << "boss" << QList<quint32>{0xFFC94F3Du};
        QTest::newRow("round") << "round" << QList<quint32>{0xFFD9824Au};
        QTest::newRow("stripe") << "stripe" << QList<quint32>{0xFFF2EBDDu, 0xFFE2B34Au};
        QTest::newRow("persian") << "persian" << QList<quint32>{0xFFD9B25Au, 0xFF1F3B5Cu};
        QTest::newRow("unknown: persian pattern") << "odd" << QList<quint32>{0xFFD9B25Au, 0xFF1F3B5Cu};
    }
    void rugs()
    {
        QFETCH(QString, id);
        QFETCH(QList<quint32>, colours);
        Scene s(0.6);
        s.painter()._rug(id, 5, 5, 3, 2.2, QColor::fromRgba(0xFF000000u));
        for (const quint32 c : colours)
            QVERIFY2(!s.device.filledWith(QColor::fromRgba(c)).isEmpty(), qPrintable(QString::number(c, 16)));
    }

    void shagTufts()
    {
        Scene s(0);
        s.painter()._rug(QStringLiteral("shag"), 5, 5, 3, 2.2, QColor::fromRgba(0xFF9CC5A1u));
        const QList<Stroke> tufts = s.device.filledWith(QColor::fromRgba(0xFFE5D5B8u));
        QCOMPARE(tufts.size(), 18);
        const std::pair<int, QPointF> expected[] = {
            {0, {5 - 1.35, 5 - 0.95}}, {1, {5 - 0.84375, 5 + 0.79167}}, {10, {5 + 0.84375, 5}}, {17, {5 - 1.35, 5 - 0.15833}}};
        for (const auto &[i, c] : expected)
            QVERIFY2(near(tufts.at(i).bounds.center(), s.at(c.x(), c.y(), 0.045), 0.02), qPrintable(QString::number(i)));
    }

    void personal_data()
    {
        QTest::addColumn<QString>("furniture");
        QTest::addColumn<bool>("director");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<Points>("points");
        QTest::newRow("plant and shelf")
            << R"({"left":"plant","right":"shelf"})" << false
            << QStringList{QStringLiteral("personal:plant"), QStringLiteral("personal:shelf")}
            << Points{{10 - 1.47, 10.15}, {10 + 1.47, 10.15}};
        QTest::newRow("the director's wider desk") << R"({"left":"plant"})" << true
                                                   << QStringList{QStringLiteral("personal:plant")}
                                                   << Points{{10 - 1.77, 10.15}};
        QTest::newRow("unknown and odd values") << R"({"left":"nope","right":7,"rug":5})" << false << QStringList{}
                                                << Points{};
    }
    void personal()
    {
        QFETCH(QString, furniture);
        QFETCH(bool, director);
        QFETCH(QStringList, tags);
        QFETCH(Points, points);
        Scene s(0.6);
        s.office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, 0, 0, 20, 20);
        Staff staff;
        staff.id = director ? QStringLiteral("tavo") : QStringLiteral("dana");
        staff.dept = QStringLiteral("dev");
        staff.furniture = Json::parse(toStd(furniture));
        OfficePainter::Items items;
        s.painter()._personal(staff, QPointF(10, 10), items);
        s.painter().drawGround();
        QStringList got;
        for (const auto &item : items)
            got.append(item.tag);
        QCOMPARE(got, tags);
        for (qsizetype i = 0; i < points.size(); ++i)
            QVERIFY(near(items.at(i).depth, s.cam.depth(points.at(i).x(), points.at(i).y())));
        QVERIFY(s.device.strokes.isEmpty()); // no rug
    }

    void personalShelfIsTurned()
    {
        // A wide item stands turned beside an ordinary desk: 0.5 along x, 1.1 along z.
        Scene s(0);
        Staff staff;
        staff.id = QStringLiteral("dana");
        staff.furniture = Json{{"right", "shelf"}};
        OfficePainter::Items items;
        s.painter()._personal(staff, QPointF(10, 10), items);
        QCOMPARE(items.size(), 1);
        items.first().draw();
        const QList<Stroke> tops = s.device.filledWith(QColor::fromRgba(0xFF9A6B45u));
        QCOMPARE(tops.size(), 1);
        QVERIFY(sameRect(tops.first().bounds, floorBounds(s, 11.47 - 0.25, 10.15 - 0.55, 11.47 + 0.25, 10.15 + 0.55, 1.7)));
    }

    void personalRug()
    {
        // A round rug under an ordinary desk: 2.6 across, 0.35 in front of the seat.
        Scene s(0);
        Staff staff;
        staff.id = QStringLiteral("dana");
        staff.dept = QStringLiteral("gone"); // an unknown department: grey
        staff.furniture = Json{{"rug", "round"}};
        OfficePainter::Items items;
        s.painter()._personal(staff, QPointF(10, 10), items);
        QVERIFY(items.isEmpty());
        s.painter().drawGround();
        const QColor grey = lerp(QColor::fromRgba(0xFFE7A65Au), QColor::fromRgba(0xFF9E9E9Eu), 0.15);
        const QList<Stroke> discs = s.device.filledWith(grey);
        QCOMPARE(discs.size(), 1);
        QVERIFY(near(discs.first().bounds.width(), 2.6 * s.cam.zoom, 0.05));
        QVERIFY(near(discs.first().bounds.center(), s.at(10, 10.35, 0.045), 0.05));
    }

    void badInputDrawsFallbacks()
    {
        // Odd styles: nothing crashes, nothing is written back, each part draws its fallback.
        SceneFake office;
        vektest::smallOffice(office);
        office.addDept(QStringLiteral("zero"), 0xFF123456u, 30, 20, 0, 0);
        office.deptMap.find(QStringLiteral("dev"))->style = Json::parse(
            R"({"floor":7,"items":[5,{"k":7,"x":"a","z":null,"f":"yes"},{"k":"plant"},)"
            R"({"k":"lamp","x":true,"z":"2"},{"k":"rug_nope"},null,[1,2]]})");
        office.deptMap.find(QStringLiteral("dir"))->style = Json::parse(R"({"items":"many"})");
        office.styleMap = Json::parse(
            R"({"art":{"id":"kiss"},"open":"yes","wall":5,"windows":3,"outside":[1],"floor":"nope"})");
        const Json style = office.styleMap;
        const Json devStyle = office.deptMap.value(QStringLiteral("dev")).style;
        OfficePainter::useCaches = false;
        Cam cam = vektest::fittedCam(office, QSizeF(640, 400));
        RecordingDevice device(QSize(640, 400));
        {
            QPainter canvas(&device);
            OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
            painter.paint(canvas, QSizeF(640, 400));
            QStringList tags;
            for (const auto &[tag, depth] : painter.tags())
                tags.append(tag);
            // The plant without a place stands at the room's corner plus one unit.
            QCOMPARE(tags.count(QStringLiteral("furn:plant")), 1);
            QCOMPARE(tags.count(QStringLiteral("furn:lamp")), 1);
        }
        OfficePainter::useCaches = true;
        QVERIFY(office.styleMap == style);
        QVERIFY(office.deptMap.value(QStringLiteral("dev")).style == devStyle);
        // "open" is no flag: the rooms are drawn; 3 windows draw the classic kind.
        QVERIFY(!device.filledWith(QColor::fromRgba(0xFF9CC5A1u)).isEmpty());
    }

private:
    QTemporaryDir m_empty;
};

VEK_TEST(FurnitureTest)
#include "tst_furniture.moc"
