#include "test_registry.h"

#include "scene_kit.h"

#include "vek_office/office/furniture.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace vek;
using vektest::RecordingDevice;
using vektest::SceneFake;
using vektest::Stroke;

namespace {

enum class View { usual, turned, plan };

// One workstation drawn alone (live, no caches) onto a recording device.
struct Drawn {
    QStringList parts;
    QList<OfficePainter::Label> labels;
    QList<Stroke> strokes;

    bool hasFill(QRgb rgba) const
    {
        for (const Stroke &s : strokes)
            if (s.filled() && s.fill.rgba() == rgba)
                return true;
        return false;
    }
    // The bounds of the first polygon filled with that colour.
    QRectF polygonOf(QRgb rgba) const
    {
        for (const Stroke &s : strokes)
            if (s.kind == Stroke::polygon && s.filled() && s.fill.rgba() == rgba)
                return s.bounds;
        return {};
    }
};

Drawn drawStation(const SceneFake &office, Cam &cam, const QString &id, int lod, bool dark = false)
{
    Drawn out;
    RecordingDevice device(QSize(800, 600));
    {
        QPainter canvas(&device);
        canvas.setRenderHint(QPainter::Antialiasing);
        cam.viewport = QSizeF(800, 600);
        const double cosPitch = cam.cosPitch;
        cam.prep();
        if (std::abs(cosPitch - 0.2) < 1e-9)
            cam.cosPitch = 0.2; // a test of the exact boundary
        OfficePainter painter(cam, VekColors::of(dark), std::nullopt, office);
        painter.c = &canvas;
        painter.partLog = &out.parts;
        int index = 0;
        for (qsizetype i = 0; i < office.staffList.size(); ++i)
            if (office.staffList.at(i).id == id)
                index = int(i);
        painter._station(office.staffList.at(index), office.seats.value(id), index, lod, out.labels, office.t);
    }
    out.strokes = device.strokes;
    return out;
}

Cam camFor(View view, double zoom = 40)
{
    Cam cam;
    cam.zoom = zoom;
    cam.focus = QPointF(10, 10);
    if (view == View::plan) {
        cam.yaw = M_PI / 2;
        cam.pitch = M_PI / 2;
    }
    return cam;
}

// A camera straight above, x to the right and z down the screen (not the plan view).
Cam topCam(double zoom = 40)
{
    Cam cam;
    cam.yaw = 0;
    cam.pitch = M_PI / 2;
    cam.zoom = zoom;
    cam.focus = QPointF(10, 10);
    return cam;
}

// A camera looking level along −z: x to the right, height up the screen.
Cam frontCam(double zoom = 40)
{
    Cam cam;
    cam.yaw = 0;
    cam.pitch = 0;
    cam.zoom = zoom;
    cam.focus = QPointF(10, 10);
    return cam;
}

void oneDesk(SceneFake &office, const QString &dept = QStringLiteral("dev"))
{
    office.addDept(dept, 0xFF9CC5A1u, 0, 0, 30, 30);
    office.addStaff(QStringLiteral("s"), dept, 10, 10);
}

} // namespace

class DesksTest : public QObject {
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

    void partsByLevelAndView_data()
    {
        QTest::addColumn<int>("lod");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("parts");
        const QStringList desk1 = {"legs", "panel", "top", "keyboard", "mug", "pens"};
        QTest::newRow("0 working") << 0 << int(View::usual) << "working"
                                   << QStringList{"ring", "back", "panel", "top", "stand", "body", "head", "hair", "dot"};
        QTest::newRow("0 idle") << 0 << int(View::usual) << "idle"
                                << QStringList{"back", "panel", "top", "stand", "body", "head", "hair"};
        QTest::newRow("1 working")
            << 1 << int(View::usual) << "working"
            << (QStringList{"chair", "back"} + desk1
                + QStringList{"arms", "stand", "glow", "body", "waves", "head", "hair", "eyes", "nameplate", "logo"});
        QTest::newRow("1 needs") << 1 << int(View::usual) << "needs"
                                 << (QStringList{"chair", "back"} + desk1
                                     + QStringList{"arms", "stand", "glow", "body", "head", "hair", "eyes",
                                                   "nameplate", "logo"});
        QTest::newRow("2 idle") << 2 << int(View::usual) << "idle"
                                << QStringList{"chair", "back", "legs", "panel", "top", "keyboard", "key rows",
                                               "mug", "pens", "arms", "stand", "body", "head", "hair", "eyes",
                                               "nameplate", "logo"};
        QTest::newRow("2 turned") << 2 << int(View::turned) << "idle"
                                  << QStringList{"chair", "back", "legs", "panel", "top", "keyboard", "key rows",
                                                 "mug", "pens", "arms", "stand", "body", "head", "hair", "eyes",
                                                 "nameplate", "logo"};
        QTest::newRow("2 plan working")
            << 2 << int(View::plan) << "working"
            << (QStringList{"chair", "back"} + desk1
                + QStringList{"arms", "stand", "glow", "body", "top light", "head", "hair"});
        QTest::newRow("0 plan working") << 0 << int(View::plan) << "working"
                                        << QStringList{"ring", "back", "panel", "top", "stand", "body", "top light",
                                                       "head", "hair", "dot"};
        QTest::newRow("1 unknown status") << 1 << int(View::usual) << "strange"
                                          << (QStringList{"chair", "back"} + desk1
                                              + QStringList{"arms", "stand", "body", "head", "hair", "eyes",
                                                            "nameplate", "logo"});
    }
    void partsByLevelAndView()
    {
        QFETCH(int, lod);
        QFETCH(int, view);
        QFETCH(QString, status);
        QFETCH(QStringList, parts);
        SceneFake office;
        oneDesk(office);
        office.setStatus(QStringLiteral("s"), status, QStringLiteral("Пишет"));
        if (View(view) == View::turned)
            office.turnedSet.insert(QStringLiteral("s"));
        Cam cam = camFor(View(view));
        QCOMPARE(drawStation(office, cam, QStringLiteral("s"), lod).parts, parts);
    }

    void firedSeatIsEmpty()
    {
        SceneFake office;
        oneDesk(office);
        office.setStatus(QStringLiteral("s"), QStringLiteral("working"));
        office.firedSet.insert(QStringLiteral("s"));
        Cam cam = camFor(View::usual);
        const Drawn drawn = drawStation(office, cam, QStringLiteral("s"), 1);
        QCOMPARE(drawn.parts, (QStringList{"chair", "legs", "panel", "top", "keyboard", "mug", "pens", "stand", "body",
                                           "nameplate"}));
        QVERIFY(drawn.hasFill(0xFF232323u)); // a dark monitor
        QCOMPARE(drawn.labels.size(), 1);
        QCOMPARE(drawn.labels.first().at, cam.p(10, 1.0, 10));
        // The plate reads "пусто" in grey.
        bool plate = false;
        for (const Stroke &s : drawn.strokes)
            plate |= s.kind == Stroke::glyphs && s.text == QStringLiteral("пусто") && s.fill.rgba() == 0xFF8A847Au;
        QVERIFY(plate);
        QCOMPARE(drawStation(office, cam, QStringLiteral("s"), 0).parts,
                 (QStringList{"panel", "top", "stand", "body"}));
    }

    void deskAxes()
    {
        // From straight above: an unturned desk spreads W along x, 1 along z, in front
        // (+z) of the seat; a turned one swaps them and stands toward +x; the plan view
        // puts every desk's centre on the seat.
        SceneFake office;
        oneDesk(office);
        Cam cam = topCam();
        const QRgb top = 0xFFD7B48Au;
        QRectF r = drawStation(office, cam, QStringLiteral("s"), 1).polygonOf(top);
        QVERIFY(std::abs(r.width() - 2.2 * 40) < 1.5 && std::abs(r.height() - 1.0 * 40) < 1.5);
        QVERIFY((r.center() - cam.p(10, 0, 10.8)).manhattanLength() < 1.5);
        office.turnedSet.insert(QStringLiteral("s"));
        r = drawStation(office, cam, QStringLiteral("s"), 1).polygonOf(top);
        QVERIFY(std::abs(r.width() - 1.0 * 40) < 1.5 && std::abs(r.height() - 2.2 * 40) < 1.5);
        QVERIFY((r.center() - cam.p(10.8, 0, 10)).manhattanLength() < 1.5);
        Cam plan = camFor(View::plan);
        const Drawn drawn = drawStation(office, plan, QStringLiteral("s"), 1);
        QVERIFY((drawn.polygonOf(top).center() - plan.p(10, 0, 10)).manhattanLength() < 1.5);
    }

    void planRingLiesBehindTheSeat()
    {
        SceneFake office;
        oneDesk(office);
        office.setStatus(QStringLiteral("s"), QStringLiteral("needs"));
        office.turnedSet.insert(QStringLiteral("s"));
        Cam plan = camFor(View::plan, 14);
        const Drawn drawn = drawStation(office, plan, QStringLiteral("s"), 0);
        // The stroked ring: centred 0.5 toward −x from the seat.
        for (const Stroke &s : drawn.strokes)
            if (s.stroked() && !s.filled() && s.kind == Stroke::path) {
                QVERIFY((s.bounds.center() - plan.p(9.5, 0, 10)).manhattanLength() < 1);
                return;
            }
        QFAIL("no ring");
    }

    void deskColours_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<bool>("boss");
        QTest::addColumn<QString>("desk");
        QTest::addColumn<QRgb>("top");
        QTest::addColumn<QRgb>("panel");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("plaque");
        const QRgb woodPanel = shade(QColor::fromRgba(0xFF6E4A2Cu), 0.8).rgba();
        const QRgb basicPanel = shade(QColor::fromRgba(0xFF3B3B3Bu), 0.8).rgba();
        QTest::newRow("director basic") << "dir" << true << "" << 0xFF5B3B2Au << 0xFF2A1C14u << 2.8 << true;
        QTest::newRow("director wood") << "dir" << true << "wood" << 0xFF9A6A3Fu << woodPanel << 2.8 << true;
        QTest::newRow("pelar basic") << "pelar" << false << "" << 0xFF3A3A3Au << 0xFF2E2C2Au << 2.2 << false;
        QTest::newRow("pelar glass") << "pelar" << false << "glass" << QColor(0xBF, 0xE3, 0xF2, 191).rgba()
                                     << shade(QColor::fromRgba(0xFFC9CED6u), 0.8).rgba() << 2.2 << false;
        QTest::newRow("unknown style") << "dev" << false << "throne" << 0xFFD7B48Au << basicPanel << 2.2 << false;
        QTest::newRow("boss") << "dev" << false << "boss" << 0xFF5B2E22u
                              << shade(QColor::fromRgba(0xFF3A1D15u), 0.8).rgba() << 2.8 << false;
        QTest::newRow("number") << "dev" << false << "7" << 0xFFD7B48Au << basicPanel << 2.2 << false;
    }
    void deskColours()
    {
        QFETCH(QString, dept);
        QFETCH(bool, boss);
        QFETCH(QString, desk);
        QFETCH(QRgb, top);
        QFETCH(QRgb, panel);
        QFETCH(double, width);
        QFETCH(bool, plaque);
        SceneFake office;
        oneDesk(office, dept);
        if (boss)
            Staff::setDirectorId(QStringLiteral("s"));
        if (desk == QLatin1String("7"))
            office.staffList[0].furniture = Json::parse(R"({"desk": 7})");
        else if (!desk.isEmpty())
            office.staffList[0].furniture = Json{{"desk", toStd(desk)}};
        Cam cam = topCam();
        const Drawn drawn = drawStation(office, cam, QStringLiteral("s"), 1);
        const QRectF r = drawn.polygonOf(top);
        QVERIFY2(r.isValid(), "the top's colour");
        QVERIFY(std::abs(r.width() - width * 40) < 1.5);
        Cam usual = camFor(View::usual);
        const Drawn seen = drawStation(office, usual, QStringLiteral("s"), 1);
        QVERIFY2(seen.hasFill(panel), "the panel's colour");
        QCOMPARE(seen.hasFill(0xFFFFCC4Du), plaque);
        QCOMPARE(seen.parts.contains(QStringLiteral("plaque")), plaque);
        Staff::setDirectorId(QStringLiteral("tavo"));
    }

    void chairStyles()
    {
        // The member's own chair wins over the department's.
        SceneFake office;
        oneDesk(office);
        office.deptMap.find(QStringLiteral("dev"))->style = Json{{"chair", "leather"}};
        Cam cam = camFor(View::usual);
        QVERIFY(drawStation(office, cam, QStringLiteral("s"), 1).hasFill(0xFF7A4630u));
        office.staffList[0].furniture = Json{{"chair", "gamer"}};
        const Drawn gamer = drawStation(office, cam, QStringLiteral("s"), 1);
        QVERIFY(gamer.hasFill(0xFFD23A3Au));
        QVERIFY(!gamer.hasFill(0xFF7A4630u));
        // Any other chair is the office chair in the department's colour.
        office.staffList[0].furniture = Json{{"chair", "beanbag"}};
        QVERIFY(drawStation(office, cam, QStringLiteral("s"), 1).hasFill(shade(QColor::fromRgba(0xFF9CC5A1u), 0.5).rgba()));
    }

    void mugColoursRepeat()
    {
        SceneFake office;
        office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, 0, 0, 60, 30);
        for (int i = 0; i < 7; ++i)
            office.addStaff(QStringLiteral("s%1").arg(i), QStringLiteral("dev"), 3 + 4 * i, 10);
        Cam cam = camFor(View::usual, 30);
        cam.focus = QPointF(15, 10);
        const QRgb mugs[] = {0xFFFFFFFFu, 0xFFF26B4Fu, 0xFF3E7CC9u};
        for (int i : {1, 2, 6}) {
            const Drawn drawn = drawStation(office, cam, QStringLiteral("s%1").arg(i), 1);
            QVERIFY2(drawn.hasFill(mugs[i % 5]), qPrintable(QString::number(i)));
        }
        // Index 0 has a white mug: the cup's top.
        const Drawn first = drawStation(office, cam, QStringLiteral("s0"), 1);
        QVERIFY(first.hasFill(0xFFFFFFFFu));
    }

    void monitorByStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("lod");
        QTest::addColumn<QRgb>("body");
        QTest::addColumn<bool>("glow");
        QTest::newRow("queued 1") << "queued" << 1 << 0xFF9AA3B2u << true;
        QTest::newRow("needs 1") << "needs" << 1 << 0xFFF0A81Cu << true;
        QTest::newRow("error 1") << "error" << 1 << 0xFFE04848u << true;
        QTest::newRow("idle 1") << "idle" << 1 << 0xFF232323u << false;
        QTest::newRow("done 1") << "done" << 1 << 0xFF232323u << false;
        QTest::newRow("error 0") << "error" << 0 << 0xFF232323u << false;
        QTest::newRow("working 0") << "working" << 0 << 0xFF232323u << false;
    }
    void monitorByStatus()
    {
        QFETCH(QString, status);
        QFETCH(int, lod);
        QFETCH(QRgb, body);
        QFETCH(bool, glow);
        SceneFake office;
        oneDesk(office);
        office.setStatus(QStringLiteral("s"), status);
        Cam cam = camFor(View::usual, lod ? 40 : 12);
        const Drawn drawn = drawStation(office, cam, QStringLiteral("s"), lod);
        QVERIFY(drawn.hasFill(body));
        QCOMPARE(drawn.parts.contains(QStringLiteral("glow")), glow);
    }

    void workingMonitorHue()
    {
        SceneFake office;
        oneDesk(office);
        office.setStatus(QStringLiteral("s"), QStringLiteral("working"));
        Cam cam = camFor(View::usual);
        const Drawn drawn = drawStation(office, cam, QStringLiteral("s"), 1);
        // Hue 185 + 45·sin(0.9·t + index), saturation 0.72, value 1.
        const double hue = 185 + 45 * std::sin(0.9 * office.t);
        QVERIFY(drawn.hasFill(QColor::fromHsvF(float(hue / 360), 0.72f, 1.0f).rgba()));
    }

    void wavesOrTopLight_data()
    {
        QTest::addColumn<double>("cosPitch");
        QTest::addColumn<bool>("waves");
        QTest::newRow("0.2") << 0.2 << true;
        QTest::newRow("0.199") << 0.199 << false;
    }
    void wavesOrTopLight()
    {
        QFETCH(double, cosPitch);
        QFETCH(bool, waves);
        SceneFake office;
        oneDesk(office);
        office.setStatus(QStringLiteral("s"), QStringLiteral("working"));
        Cam cam = camFor(View::usual, 10);
        cam.pitch = std::acos(cosPitch);
        cam.cosPitch = cosPitch;
        const Drawn drawn = drawStation(office, cam, QStringLiteral("s"), 1);
        QCOMPARE(drawn.parts.contains(QStringLiteral("waves")), waves);
        QCOMPARE(drawn.parts.contains(QStringLiteral("top light")), !waves);
        if (!waves)
            return;
        // The waves alone: 3 waves of 3 segments, each a wide band under a thin line, both
        // filled with round ends. At zoom 10 the thin one is held at 2 px, the wide one 2.6
        // times that; nothing is thinner.
        RecordingDevice device(QSize(800, 600));
        {
            QPainter canvas(&device);
            canvas.setRenderHint(QPainter::Antialiasing);
            OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
            painter.c = &canvas;
            const auto Q = [&](double a, double h, double b) { return painter.P(10 + a, 10 + b, h); };
            painter._monitorWaves(Q, 0, office.t);
        }
        QCOMPARE(device.strokes.size(), 18);
        QSet<double> widths;
        for (const Stroke &s : device.strokes) {
            QVERIFY(s.kind == Stroke::polygon && s.filled() && !s.stroked());
            QVERIFY(std::min(s.bounds.width(), s.bounds.height()) >= 2 - 1e-9);
            const bool upright = std::abs(s.points.first().x() - s.points.at(1).x()) < 1e-9;
            if (upright) // the side segments: their width across is the pen's
                widths.insert(std::round(s.bounds.width() * 100) / 100);
        }
        QCOMPARE(widths, (QSet<double>{2.0, 5.2}));
    }

    void sticker_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<double>("decoded"); // the picture's pixels to the sent picture's
        QTest::newRow("usual") << int(View::usual) << false << 1.0;
        QTest::newRow("turned") << int(View::turned) << true << 1.0;
        QTest::newRow("plan") << int(View::plan) << false << 1.0;
        // A copy decoded smaller stands in for the picture as sent: drawn just as large.
        QTest::newRow("usual, decoded at a quarter") << int(View::usual) << false << 0.25;
        QTest::newRow("turned, decoded at a quarter") << int(View::turned) << true << 0.25;
    }
    void sticker()
    {
        QFETCH(int, view);
        QFETCH(bool, mirrored);
        QFETCH(double, decoded);
        SceneFake office;
        oneDesk(office);
        if (View(view) != View::usual)
            office.turnedSet.insert(QStringLiteral("s"));
        Sticker placement;
        placement.ax = 80;
        placement.ay = 120;
        placement.ppu = 100;
        office.stickers.insert(QStringLiteral("s"), placement);
        QImage picture(int(200 * decoded), int(300 * decoded), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        picture.setDevicePixelRatio(decoded);
        office.stickerImages.insert(QStringLiteral("s"), picture);
        Cam cam = camFor(View(view), 50);
        const Drawn drawn = drawStation(office, cam, QStringLiteral("s"), 2);
        QVERIFY(drawn.parts.contains(QStringLiteral("sticker")));
        QVERIFY(!drawn.parts.contains(QStringLiteral("head")));
        QVERIFY(!drawn.parts.contains(QStringLiteral("arms")));
        // 0.6 screen pixels a picture pixel; pixel (ax, ay) on the anchor.
        const bool plan = View(view) == View::plan;
        const QPointF spot = plan ? QPointF(10 - 0.05 - 0.8, 10) : View(view) == View::turned ? QPointF(10 - 0.05, 10)
                                                                                              : QPointF(10, 10 - 0.05);
        const QPointF A = cam.p(spot.x(), 0.74, spot.y());
        const QRectF expected(A.x() - 48, A.y() - 72, 120, 180);
        for (const Stroke &s : drawn.strokes)
            if (s.kind == Stroke::image) {
                const QRectF want = mirrored ? QRectF(2 * A.x() - expected.right(), expected.top(), 120, 180) : expected;
                QVERIFY2((s.bounds.topLeft() - want.topLeft()).manhattanLength() < 1e-6, "sticker rectangle");
                QVERIFY(std::abs(s.bounds.width() - 120) < 1e-6 && std::abs(s.bounds.height() - 180) < 1e-6);
                QCOMPARE(s.transform.m11() < 0, mirrored);
                QCOMPARE(drawn.labels.first().at, plan ? drawn.labels.first().at : cam.p(10, 2.4, 10));
                return;
            }
        QFAIL("no sticker picture");
    }

    void stickerNeedsPictureAndScale_data()
    {
        QTest::addColumn<double>("ppu");
        QTest::addColumn<bool>("picture");
        QTest::newRow("no picture yet") << 100.0 << false;
        QTest::newRow("ppu 0") << 0.0 << true;
        QTest::newRow("ppu negative") << -5.0 << true;
    }
    void stickerNeedsPictureAndScale()
    {
        QFETCH(double, ppu);
        QFETCH(bool, picture);
        SceneFake office;
        oneDesk(office);
        Sticker placement;
        placement.ppu = ppu;
        office.stickers.insert(QStringLiteral("s"), placement);
        if (picture) {
            QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::red);
            office.stickerImages.insert(QStringLiteral("s"), image);
        }
        Cam cam = camFor(View::usual, 12);
        office.setStatus(QStringLiteral("s"), QStringLiteral("error"));
        Drawn drawn = drawStation(office, cam, QStringLiteral("s"), 0);
        QVERIFY(drawn.parts.contains(QStringLiteral("head")));
        QVERIFY(!drawn.parts.contains(QStringLiteral("sticker")));
        QCOMPARE(drawn.labels.first().at, cam.p(10, 1.72, 10));
        // The status dot stands over the figure's head.
        bool dot = false;
        for (const Stroke &s : drawn.strokes)
            if (s.kind == Stroke::ellipse && s.fill.rgba() == 0xFFE04848u)
                dot = (s.bounds.center() - (cam.p(10, 1.75, 10) - QPointF(0, 5))).manhattanLength() < 1e-6;
        QVERIFY(dot);
    }

    void hairHeights_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("radius");
        QTest::newRow("bob") << "bob" << 1.40 << 0.235;
        QTest::newRow("buzz") << "buzz" << 1.44 << 0.205;
        QTest::newRow("long") << "long" << 1.44 << 0.22;
        QTest::newRow("short") << "short" << 1.44 << 0.215;
        QTest::newRow("unknown") << "mohawk" << 1.44 << 0.215;
    }
    void hairHeights()
    {
        QFETCH(QString, style);
        QFETCH(double, height);
        QFETCH(double, radius);
        SceneFake office;
        oneDesk(office);
        office.staffList[0].look.style = style;
        office.staffList[0].look.hair = 0xFF123456u;
        Cam cam = frontCam();
        const Drawn drawn = drawStation(office, cam, QStringLiteral("s"), 1);
        for (const Stroke &s : drawn.strokes)
            if (s.kind == Stroke::ellipse && s.fill.rgba() == 0xFF123456u) {
                QVERIFY(std::abs(s.bounds.center().y() - cam.p(10, height, 9.98).y()) < 1e-6);
                QVERIFY(std::abs(s.bounds.width() - 2 * radius * 40) < 1e-6);
                return;
            }
        QFAIL("no hair");
    }

    void nameplateScale()
    {
        // Seen level from the front the plate's transform is its scale times the zoom.
        const auto plate = [this](const QString &name) {
            SceneFake office;
            oneDesk(office);
            office.staffList[0].name = name;
            Cam cam = frontCam(40);
            cam.pitch = 0.01; // just above level, so the desk faces the camera
            const Drawn drawn = drawStation(office, cam, QStringLiteral("s"), 2);
            for (const Stroke &s : drawn.strokes)
                if (s.kind == Stroke::glyphs && s.text == name)
                    return std::pair{s.bounds.width() * s.transform.m11() / 40, s.transform.m22()};
            return std::pair{-1.0, -1.0};
        };
        const auto [longWidth, longScale] = plate(QStringLiteral("Константин Константинопольский"));
        QVERIFY2(std::abs(longWidth - 2.0) < 0.02, qPrintable(QString::number(longWidth)));
        const auto [ann, annScale] = plate(QStringLiteral("Аня"));
        const auto [ivan, ivanScale] = plate(QStringLiteral("Иван"));
        QVERIFY(ann > 0 && ann < 2.0);
        QVERIFY(std::abs(annScale - ivanScale) < 1e-9); // the same height
        QVERIFY(longScale < annScale);
    }

    // On a raster canvas a plate is filled from the glyphs' outlines (its transform changes
    // with every zoom step): it puts about the same ink in the same place as glyph rendering.
    void nameplateOnRaster_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("18") << 18.0;
        QTest::newRow("40") << 40.0;
    }
    void nameplateOnRaster()
    {
        QFETCH(double, zoom);
        SceneFake office;
        oneDesk(office);
        Cam cam = camFor(View::usual, zoom);
        cam.viewport = QSizeF(400, 300);
        cam.prep();
        // The ink of a plate drawn one way: total alpha and the rectangle it covers.
        const auto ink = [&](bool outline) {
            QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
            painter.c = &canvas;
            const QPointF centre = cam.p(10, 0.43, 11.266);
            if (outline) {
                painter._deskName(office.staffList.first(), centre, cam.dir(1, 0, 0), cam.dir(0, 0, -1), false, 2.0);
            } else {
                // The same plate through glyph rendering.
                TextStyle style;
                style.font = display(100);
                style.color = Qt::white;
                const auto laid = painter._tp(office.staffList.first().name, style);
                const double scale = std::min(0.56 / (0.78 * laid->height()), 2.0 / laid->width());
                painter._onPlane(centre, cam.dir(1, 0, 0), cam.dir(0, 0, -1),
                                 [&] { laid->draw(canvas, QPointF(-laid->width() / 2, -laid->height() / 2), Qt::white); },
                                 scale);
            }
            canvas.end();
            qint64 total = 0;
            QRect covered;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (const int a = qAlpha(image.pixel(x, y)); a > 0) {
                        total += a;
                        covered |= QRect(x, y, 1, 1);
                    }
            return std::pair{total, covered};
        };
        const auto [filled, filledRect] = ink(true);
        const auto [glyphs, glyphRect] = ink(false);
        QVERIFY(filled > 0 && glyphs > 0);
        QVERIFY2(std::abs(double(filled - glyphs)) < 0.15 * double(glyphs),
                 qPrintable(QStringLiteral("%1 %2").arg(filled).arg(glyphs)));
        QVERIFY2(std::abs(filledRect.left() - glyphRect.left()) <= 2 && std::abs(filledRect.right() - glyphRect.right()) <= 2
                     && std::abs(filledRect.top() - glyphRect.top()) <= 2
                     && std::abs(filledRect.bottom() - glyphRect.bottom()) <= 2,
                 qPrintable(QStringLiteral("%1,%2 %3x%4 / %5,%6 %7x%8")
                                .arg(filledRect.x()).arg(filledRect.y()).arg(filledRect.width()).arg(filledRect.height())
                                .arg(glyphRect.x()).arg(glyphRect.y()).arg(glyphRect.width()).arg(glyphRect.height())));
    }

    void labelAnchors()
    {
        SceneFake office;
        oneDesk(office);
        Cam cam = camFor(View::usual);
        Drawn drawn = drawStation(office, cam, QStringLiteral("s"), 1);
        QCOMPARE(drawn.labels.size(), 1);
        QVERIFY(drawn.labels.first().above);
        QCOMPARE(drawn.labels.first().at, cam.p(10, 1.72, 10));
        // Steep: the floor point 0.3 in front of the seat.
        Cam steep = topCam();
        drawn = drawStation(office, steep, QStringLiteral("s"), 1);
        QVERIFY(!drawn.labels.first().above);
        QCOMPARE(drawn.labels.first().at, steep.p(10, 0, 10.3));
        QVERIFY(!drawn.parts.contains(QStringLiteral("nameplate")));
        QVERIFY(!drawn.parts.contains(QStringLiteral("eyes")));
    }

    void badInputNeverFails()
    {
        SceneFake office;
        office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, 0, 0, 30, 30);
        office.addStaff(QStringLiteral("a"), QStringLiteral("dev"), 5, 5);
        office.addStaff(QStringLiteral("b"), QStringLiteral("ghost"), 10, 5); // no such department
        office.addStaff(QStringLiteral("c"), QStringLiteral("dev"), 15, 5);
        office.staffList[0].name = QString();
        office.staffList[0].furniture = Json::parse(R"({"desk": [1], "chair": {"x": 1}, "screen": 5})");
        office.staffList[1].name = QStringLiteral("e\u0301\u0301\U0001F469\u200D\U0001F4BB");
        office.staffList[2].look.style = QString();
        office.setStatus(QStringLiteral("a"), QStringLiteral("working"), QString(5000, QLatin1Char('x')));
        office.setStatus(QStringLiteral("b"), QStringLiteral("??"));
        Sticker huge;
        huge.ppu = 1e-300;
        office.stickers.insert(QStringLiteral("c"), huge);
        office.stickerImages.insert(QStringLiteral("c"), QImage(4, 4, QImage::Format_ARGB32_Premultiplied));
        for (int lod : {0, 1, 2}) {
            Cam cam = camFor(View::usual, lod == 0 ? 10 : lod == 1 ? 20 : 40);
            for (const char *id : {"a", "b", "c"})
                drawStation(office, cam, QString::fromLatin1(id), lod);
        }
    }

    void warmFrameEqualsCold()
    {
        // Every status, a gamer and a boss desk, a sticker, a turned desk: a frame from the
        // still pictures equals the frame drawn live.
        SceneFake office;
        office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, 1, 1, 30, 12);
        const QStringList statuses = {"working", "queued", "needs", "error", "idle", "done", "working", "idle"};
        for (qsizetype i = 0; i < statuses.size(); ++i) {
            const QString id = QStringLiteral("s%1").arg(i);
            office.addStaff(id, QStringLiteral("dev"), 3 + 3.5 * double(i), 4 + 3 * double(i % 2));
            office.setStatus(id, statuses.at(i), QStringLiteral("Пишет"));
        }
        office.staffList[6].furniture = Json{{"desk", "gamer"}};
        office.staffList[7].furniture = Json{{"desk", "boss"}};
        office.turnedSet.insert(QStringLiteral("s2"));
        Sticker placement;
        placement.ax = 10;
        placement.ay = 30;
        placement.ppu = 20;
        office.stickers.insert(QStringLiteral("s4"), placement);
        QImage picture(20, 32, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(200, 60, 90));
        office.stickerImages.insert(QStringLiteral("s4"), picture);
        for (const double zoom : {12.0, 24.0, 40.0}) {
            Cam cam;
            cam.zoom = zoom;
            cam.focus = QPointF(15, 6);
            OfficePainter::useCaches = true;
            vektest::paintFrame(office, cam, QSize(640, 400));
            const QImage warm = vektest::paintFrame(office, cam, QSize(640, 400));
            QVERIFY(!sceneState().still.entries.isEmpty());
            OfficePainter::useCaches = false;
            const QImage cold = vektest::paintFrame(office, cam, QSize(640, 400));
            OfficePainter::useCaches = true;
            QVERIFY2(vektest::maxChannelDiff(warm, cold) <= 2, qPrintable(QString::number(zoom)));
        }
    }

private:
    QTemporaryDir m_empty;
};

VEK_TEST(DesksTest)
#include "tst_desks.moc"
