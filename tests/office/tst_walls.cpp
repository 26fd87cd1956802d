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

using Doubles = QList<double>;

// A painter on a recording device, its camera looking at the back-left corner.
struct Wall {
    SceneFake office;
    Cam cam;
    RecordingDevice device{QSize(900, 600)};
    bool own = true;
    bool bare = false;

    Wall()
    {
        office.ownSize = office.house = QSizeF(41, 29);
        office.styleMap = Json::object();
        cam.zoom = 20;
        cam.focus = QPointF(8, 4);
    }
    void draw()
    {
        device.clear();
        cam.viewport = QSizeF(900, 600);
        cam.prep();
        QPainter canvas(&device);
        OfficePainter p(cam, VekColors::light(), std::nullopt, office);
        p.c = &canvas;
        p.ownOffice = own;
        p.bareWalls = bare;
        const QSizeF house = office.houseSize();
        p._walls(house.width(), house.height());
    }
    int glass() const
    {
        int n = 0;
        for (const Stroke &s : device.strokes)
            n += s.brush == Qt::LinearGradientPattern;
        return n;
    }
};

QList<double> ats(const QList<OfficePainter::PlacedArt> &art)
{
    QList<double> out;
    for (const auto &a : art)
        out.append(a.at);
    return out;
}

} // namespace

class WallsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        resetScene();
        Furn::setAssetRoot(m_empty.path()); // no pictures: grey placeholders
    }
    void cleanupTestCase()
    {
        Furn::setAssetRoot(QStringLiteral(":/scene"));
        resetScene();
    }

    void sceneryHash()
    {
        // frac(sin(n·12.9898 + 78.233)·43758.5453) as x − floor(x), also below zero.
        QCOMPARE(OfficePainter::_h(0), 0.1829163520505972);
        QCOMPARE(OfficePainter::_h(1), 0.740084824198675);
        QCOMPARE(OfficePainter::_h(7), 0.5037558902804449);
        QCOMPARE(OfficePainter::_h(-5), 0.6447419201904268);
        QCOMPARE(OfficePainter::_h(123456), 0.5973935532092582);
    }

    void windowCentres_data()
    {
        QTest::addColumn<QSizeF>("house");
        QTest::addColumn<QRectF>("dir");
        QTest::addColumn<Doubles>("back");
        QTest::addColumn<Doubles>("left");
        QTest::newRow("12 wide") << QSizeF(12, 10) << QRectF() << Doubles{3, 8} << Doubles{3, 8};
        QTest::newRow("director 6-12 at the back")
            << QSizeF(24, 10) << QRectF(6, 0, 6, 5) << Doubles{3, 18, 23} << Doubles{3, 8};
        QTest::newRow("director 0-6 on the left")
            << QSizeF(14, 20) << QRectF(2, 0.5, 5, 6) << Doubles{3, 8, 13} << Doubles{3, 8, 13, 18};
        QTest::newRow("director in the corner")
            << QSizeF(14, 20) << QRectF(0, 0, 5, 6) << Doubles{8, 13} << Doubles{13, 18, 3};
    }
    void windowCentres()
    {
        QFETCH(QSizeF, house);
        QFETCH(QRectF, dir);
        QFETCH(Doubles, back);
        QFETCH(Doubles, left);
        Wall w;
        w.office.house = house;
        if (!dir.isNull())
            w.office.addDept(QStringLiteral("dir"), 0xFFC8B6A6u, dir.x(), dir.y(), dir.width(), dir.height());
        OfficePainter p(w.cam, VekColors::light(), std::nullopt, w.office);
        const auto [b, l] = p._windowCentres(house.width(), house.height());
        QCOMPARE(b, back);
        QCOMPARE(l, left);
        // Each of them is drawn (as its glass) when both faces turn to the camera.
        w.office.styleMap["outside"] = "none";
        w.draw();
        QCOMPARE(w.glass(), int(back.size() + left.size()));
    }

    void windowKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRectF>("shape"); // face units, y negative upward
        QTest::addColumn<int>("bars");
        QTest::addColumn<bool>("sill");
        QTest::addColumn<QColor>("frame");
        QTest::newRow("classic") << "classic" << QRectF(QPointF(340, -275), QPointF(660, -105)) << 1 << true
                                 << QColor(Qt::white);
        QTest::newRow("unknown draws classic") << "bay" << QRectF(QPointF(340, -275), QPointF(660, -105)) << 1
                                               << true << QColor(Qt::white);
        QTest::newRow("panorama") << "panorama" << QRectF(QPointF(280, -322), QPointF(720, -14)) << 4 << false
                                  << QColor::fromRgba(0xFF3B3E45u);
        QTest::newRow("loft") << "loft" << QRectF(QPointF(340, -292), QPointF(660, -100)) << 5 << true
                              << QColor::fromRgba(0xFF26272Bu);
        QTest::newRow("arch") << "arch" << QRectF(QPointF(400, -325), QPointF(600, -100)) << 2 << true
                              << QColor(Qt::white);
        QTest::newRow("round") << "round" << QRectF(QPointF(422, -278), QPointF(578, -122)) << 2 << false
                               << QColor(Qt::white);
    }
    void windowKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QRectF, shape);
        QFETCH(int, bars);
        QFETCH(bool, sill);
        QFETCH(QColor, frame);
        SceneFake office;
        office.styleMap = Json{{"outside", "none"}};
        Cam cam;
        RecordingDevice device(QSize(1000, 400));
        QPainter canvas(&device);
        OfficePainter p(cam, VekColors::light(), std::nullopt, office);
        p.c = &canvas;
        p._window(kind, 0, 500);
        canvas.end();
        const QList<Stroke> fills = device.strokes;
        QVERIFY(!fills.isEmpty());
        const Stroke &glass = fills.first();
        QCOMPARE(glass.brush, Qt::LinearGradientPattern);
        QVERIFY2(std::abs(glass.bounds.left() - shape.left()) < 0.5 && std::abs(glass.bounds.right() - shape.right()) < 0.5
                     && std::abs(glass.bounds.top() - shape.top()) < 0.5
                     && std::abs(glass.bounds.bottom() - shape.bottom()) < 0.5,
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(glass.bounds.left())
                                .arg(glass.bounds.top())
                                .arg(glass.bounds.right())
                                .arg(glass.bounds.bottom())));
        // The glass alone (no view), the frame around it, the bars, the sill.
        int lines = 0, outlines = 0, sills = 0;
        for (const Stroke &s : fills) {
            if (s.kind == Stroke::line) {
                ++lines;
                QCOMPARE(s.pen, frame);
                QCOMPARE(s.penWidth, kind == QLatin1String("loft") ? 4.0 : 5.0);
            } else if (s.stroked()) {
                ++outlines;
                QCOMPARE(s.penWidth, kind == QLatin1String("loft") ? 6.0 : 8.0);
            } else if (s.fill.rgba() == qRgba(0, 0, 0, 31)) {
                ++sills;
                QCOMPARE(s.bounds, QRectF(QPointF(shape.left() - 12, shape.bottom()), QPointF(shape.right() + 12, shape.bottom() + 8)));
            }
        }
        QCOMPARE(outlines, 1);
        QCOMPARE(lines, bars);
        QCOMPARE(sills, int(sill));
        QCOMPARE(int(fills.size()), 1 + 1 + bars + int(sill));
    }

    void windowViews_data()
    {
        QTest::addColumn<QString>("outside");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("colour"); // a colour the view paints
        QTest::newRow("city") << "city" << false << QColor::fromRgba(0xFFB9C7D6u);
        QTest::newRow("missing is city") << "" << false << QColor::fromRgba(0xFFB9C7D6u);
        QTest::newRow("city, lit windows") << "city" << true << QColor::fromRgba(0xFFFFD77Au);
        QTest::newRow("towers") << "towers" << false << QColor::fromRgba(0xFF7D9CBDu);
        QTest::newRow("cottages") << "cottages" << false << QColor::fromRgba(0xFF8CC28Au);
        QTest::newRow("park") << "park" << false << QColor::fromRgba(0xFFA9BFB0u);
        QTest::newRow("none: glass only") << "none" << false << QColor();
        QTest::newRow("unknown: glass only") << "moon" << false << QColor();
    }
    void windowViews()
    {
        QFETCH(QString, outside);
        QFETCH(bool, dark);
        QFETCH(QColor, colour);
        SceneFake office;
        if (!outside.isEmpty())
            office.styleMap = Json{{"outside", toStd(outside)}};
        Cam cam;
        RecordingDevice device(QSize(1000, 400));
        QPainter canvas(&device);
        OfficePainter p(cam, VekColors::of(dark), std::nullopt, office);
        p.c = &canvas;
        p._window(QStringLiteral("panorama"), 3, 500);
        canvas.end();
        // Glass, the view, the frame and four bars.
        const int view = int(device.strokes.size()) - 1 - 1 - 4;
        if (!colour.isValid()) {
            QCOMPARE(view, 0);
            return;
        }
        QVERIFY(view > 0);
        QVERIFY(!device.filledWith(colour).isEmpty());
    }

    void planAndYaw_data()
    {
        QTest::addColumn<double>("yaw");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<int>("windows");
        QTest::addColumn<bool>("sign");
        // 41 × 29: 8 back windows, 6 left ones.
        // Two pictures take the first two back windows' places.
        QTest::newRow("both faces") << 0.6 << 0.6 << 12 << true;
        QTest::newRow("yaw 0: no left face") << 0.0 << 0.6 << 6 << true;
        QTest::newRow("yaw pi/2: no back face") << M_PI / 2 << 0.6 << 6 << false;
        QTest::newRow("plan view: boxes only") << 0.6 << M_PI / 2 << 0 << false;
    }
    void planAndYaw()
    {
        QFETCH(double, yaw);
        QFETCH(double, pitch);
        QFETCH(int, windows);
        QFETCH(bool, sign);
        Wall w;
        w.office.styleMap = Json{{"outside", "none"}, {"art", Json::array({"kiss", "wave"})}};
        w.cam.yaw = yaw;
        w.cam.pitch = pitch;
        w.draw();
        QCOMPARE(w.glass(), windows);
        QCOMPARE(!w.device.ofKind(Stroke::glyphs).isEmpty(), sign);
        if (windows == 0) {
            // Two boxes seen from above: their tops only, in the wall's colour.
            QCOMPARE(w.device.strokes.size(), 2);
            QCOMPARE(w.device.strokes.first().fill, QColor::fromRgba(0xFFF8F2E8u));
            QVERIFY(sceneState().artHits.isEmpty());
        }
    }

    void layArt_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<Doubles>("back");
        QTest::addColumn<Doubles>("left");
        QTest::addColumn<double>("a");
        QTest::addColumn<Doubles>("at");
        QTest::addColumn<QList<int>>("pins");
        QTest::newRow("pinned at 0 and beyond the end")
            << R"([{"id":"kiss","w":"b","at":0},{"id":"wave","w":"l","at":40}])" << Doubles{} << Doubles{} << 20.0
            << Doubles{0.1, 28.25} << QList<int>{0, 1};
        QTest::newRow("windows, then middles; a sixth has no place")
            << R"(["a","b","c","d","e","f"])" << Doubles{3, 8, 13} << Doubles{} << 20.0
            << Doubles{3, 8, 13, 5.5, 10.5} << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("a pin at 8.5 keeps pictures off 8 only")
            << R"(["a",{"id":"b","w":"b","at":8.5},"c","d","e"])" << Doubles{3, 8, 13} << Doubles{} << 20.0
            << Doubles{8.5, 3, 13, 5.5, 10.5} << QList<int>{1, 0, 2, 3, 4};
        QTest::newRow("left windows before the middles")
            << R"(["a","b","c"])" << Doubles{3, 8} << Doubles{3} << 20.0 << Doubles{3, 8, 3} << QList<int>{0, 1, 2};
        QTest::newRow("a position without a wall is placed") << R"([{"id":"a","at":7},{"id":"b","w":"l"}])"
                                                            << Doubles{3} << Doubles{} << 20.0 << Doubles{3}
                                                            << QList<int>{0};
        QTest::newRow("wall too short: pins at 0.1")
            << R"([{"id":"a","w":"b","at":0.5}])" << Doubles{} << Doubles{} << 0.5 << Doubles{0.1} << QList<int>{0};
        QTest::newRow("art not a list") << R"({"id":"a"})" << Doubles{3} << Doubles{} << 20.0 << Doubles{}
                                        << QList<int>{};
    }
    void layArt()
    {
        QFETCH(QString, art);
        QFETCH(Doubles, back);
        QFETCH(Doubles, left);
        QFETCH(double, a);
        QFETCH(Doubles, at);
        QFETCH(QList<int>, pins);
        SceneFake office;
        office.styleMap = Json{{"art", Json::parse(toStd(art))}};
        Cam cam;
        OfficePainter p(cam, VekColors::light(), std::nullopt, office);
        const auto placed = p._layArt(Furn::artPins(office.style()), back, left, a, 29);
        QCOMPARE(ats(placed), at);
        QList<int> got;
        for (const auto &pl : placed)
            got.append(pl.i);
        QCOMPARE(got, pins);
    }

    void artHits_data()
    {
        QTest::addColumn<double>("yaw");
        QTest::addColumn<QList<bool>>("walls"); // back flags of the hits
        QTest::newRow("both walls") << 0.6 << QList<bool>{true, false};
        QTest::newRow("yaw 0: back wall only") << 0.0 << QList<bool>{true};
        QTest::newRow("yaw pi/2: left wall only") << M_PI / 2 << QList<bool>{false};
    }
    void artHits()
    {
        QFETCH(double, yaw);
        QFETCH(QList<bool>, walls);
        Wall w;
        w.office.styleMap = Json{{"art", Json::parse(R"([{"id":"kiss","w":"b","at":6},{"id":"wave","w":"l","at":9}])")}};
        w.cam.yaw = yaw;
        w.draw();
        const SceneState &g = sceneState();
        QCOMPARE(g.artWalls, (ArtWalls{40.25, 28.25}));
        QList<bool> got;
        for (const ArtHit &h : g.artHits)
            got.append(h.back);
        QCOMPARE(got, walls);
        for (const ArtHit &h : g.artHits) {
            QCOMPARE(h.pin, h.back ? 0 : 1);
            OfficePainter p(w.cam, VekColors::light(), std::nullopt, w.office);
            QCOMPARE(h.rect, p._artRect(h.back, h.back ? 6.0 : 9.0));
        }
        // A picture without its image is a grey placeholder in its frame.
        QVERIFY(!w.device.filledWith(QColor::fromRgba(0xFF9A948Au)).isEmpty());

        // A partner's interior runs the same walls but leaves our targets alone.
        const QList<ArtHit> ours = g.artHits;
        w.office.styleMap = Json{{"art", Json::parse(R"([{"id":"kiss","w":"b","at":20}])")}};
        w.office.house = QSizeF(12, 8);
        w.own = false;
        w.draw();
        QCOMPARE(g.artHits.size(), ours.size());
        QCOMPARE(g.artWalls, (ArtWalls{40.25, 28.25}));
    }

    void artRect()
    {
        // The slot's corners 0.7 to either side, 1.04 to 2.6 high, on the face plane.
        SceneFake office;
        Cam cam;
        cam.zoom = 20;
        cam.viewport = QSizeF(800, 600);
        cam.prep();
        OfficePainter p(cam, VekColors::light(), std::nullopt, office);
        const QRectF back = p._artRect(true, 5);
        QCOMPARE(back.left(), std::min(cam.p(4.3, 1.04, -0.672).x(), cam.p(4.3, 2.6, -0.672).x()));
        QCOMPARE(back.right(), std::max(cam.p(5.7, 1.04, -0.672).x(), cam.p(5.7, 2.6, -0.672).x()));
        QCOMPARE(back.top(), std::min(cam.p(4.3, 2.6, -0.672).y(), cam.p(5.7, 2.6, -0.672).y()));
        const QRectF left = p._artRect(false, 5);
        QCOMPARE(left.bottom(), std::max(cam.p(-0.672, 1.04, 4.3).y(), cam.p(-0.672, 1.04, 5.7).y()));
    }

    // A bare building draws no pictures; its windows give way to where the pictures hung
    // when a drag began, not to where the dragged one is now.
    void bareWallsKeepTheHeldWindows()
    {
        Wall w;
        w.office.styleMap = Json{{"outside", "none"}, {"art", Json::parse(R"([{"id":"kiss","w":"b","at":13}])")}};
        const QColor kissFrame = shade(QColor::fromRgba(0xFF1D1B18u), 0.78); // its inner frame
        auto framed = [&] {
            return std::any_of(w.device.strokes.cbegin(), w.device.strokes.cend(),
                               [&](const Stroke &s) { return s.fill == kissFrame; });
        };
        w.draw();
        QVERIFY(framed());
        const int hung = w.glass();
        sceneState().heldArt = w.office.styleMap["art"];
        w.office.styleMap["art"][0]["at"] = 30.5; // between two windows
        w.bare = true;
        w.draw();
        QVERIFY(!framed());
        QCOMPARE(w.glass(), hung);
        sceneState().heldArt.reset();
        w.draw();
        QVERIFY(w.glass() > hung);
    }

    void painting_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("artMode");
        QTest::addColumn<bool>("dragged");
        QTest::addColumn<QColor>("frame");
        QTest::addColumn<double>("mark"); // the highlight's alpha, 0 for none
        const double pulse = 0.3 + 0.25 * (1 + std::sin(6 * 12.5));
        QTest::newRow("wood") << "starry" << false << false << QColor::fromRgba(0xFF7A5230u) << 0.0;
        QTest::newRow("gold") << "pearl" << false << false << QColor::fromRgba(0xFFC9A14Au) << 0.0;
        QTest::newRow("dark, pulsing") << "kiss" << true << false << QColor::fromRgba(0xFF1D1B18u) << pulse;
        QTest::newRow("dragged: steady") << "kiss" << true << true << QColor::fromRgba(0xFF1D1B18u) << 0.95;
    }
    void painting()
    {
        QFETCH(QString, id);
        QFETCH(bool, artMode);
        QFETCH(bool, dragged);
        QFETCH(QColor, frame);
        QFETCH(double, mark);
        SceneFake office;
        office.artModeOn = artMode;
        if (dragged)
            sceneState().draggedArt = id;
        else
            sceneState().draggedArt = QStringLiteral("other");
        Cam cam;
        RecordingDevice device(QSize(600, 400));
        QPainter canvas(&device);
        OfficePainter p(cam, VekColors::light(), std::nullopt, office);
        p.c = &canvas;
        canvas.translate(0, 400);
        p._painting(id, false, 300);
        canvas.end();
        // Shadow, frame, inner frame, [highlight], placeholder (0.8: 112 × 140).
        QCOMPARE(device.strokes.size(), mark > 0 ? 5 : 4);
        QCOMPARE(device.strokes.at(0).fill.rgba(), qRgba(0, 0, 0, 46));
        QCOMPARE(device.strokes.at(1).fill, frame);
        QCOMPARE(device.strokes.at(1).bounds, QRectF(300 - 64, 400 - 182 - 70 - 8, 128, 156));
        QCOMPARE(device.strokes.at(2).fill, shade(frame, 0.78));
        if (mark > 0) {
            QCOMPARE(device.strokes.at(3).penWidth, 7.0);
            QVERIFY(std::abs(device.strokes.at(3).pen.alphaF() - mark) < 0.01);
        }
        QCOMPARE(device.strokes.last().fill, QColor::fromRgba(0xFF9A948Au));
        QCOMPARE(device.strokes.last().bounds, QRectF(300 - 56, 400 - 182 - 70, 112, 140));
    }

    void patterns()
    {
        // Bricks: twenty lines, the top one at -342; the cache never holds more than 41.
        const std::optional<QPainterPath> brick = OfficePainter::_pattern(QStringLiteral("brick"), 500);
        QVERIFY(brick);
        QCOMPARE(brick->boundingRect().top(), -342.0);
        QVERIFY(!OfficePainter::_pattern(QStringLiteral("plain"), 500));
        QVERIFY(OfficePainter::_pattern(QStringLiteral("odd"), 500)->isEmpty());
        for (int len = 0; len < 100; ++len) {
            OfficePainter::_pattern(QStringLiteral("panels"), len);
            QVERIFY(sceneState().patterns.size() <= 41);
        }
        // A hit comes back unchanged.
        const QPainterPath a = *OfficePainter::_pattern(QStringLiteral("stripes"), 300.2);
        QCOMPARE(*OfficePainter::_pattern(QStringLiteral("stripes"), 299.8), a);
    }

    void brickOnLightAndDark_data()
    {
        QTest::addColumn<QString>("wall");
        QTest::addColumn<QColor>("joints");
        QTest::addColumn<double>("skirting");
        QTest::newRow("white brick is light") << "whitebrick" << QColor::fromRgba(0xFF9F968Au) << 0.14;
        QTest::newRow("red brick is dark") << "brick" << QColor::fromRgba(0xFFEDE3D6u) << 0.25;
        QTest::newRow("grey brick is dark") << "greybrick" << QColor::fromRgba(0xFFEDE3D6u) << 0.25;
    }
    void brickOnLightAndDark()
    {
        QFETCH(QString, wall);
        QFETCH(QColor, joints);
        QFETCH(double, skirting);
        Wall w;
        w.office.styleMap = Json{{"wall", toStd(wall)}, {"windows", "none"}};
        w.draw();
        int found = 0;
        for (const Stroke &s : w.device.strokes)
            if (s.stroked() && s.pen.rgb() == joints.rgb()) {
                ++found;
                QVERIFY(std::abs(s.pen.alphaF() - 0.7) < 0.01);
            }
        QCOMPARE(found, 2); // back and left face
        QColor skirt(Qt::black);
        skirt.setAlphaF(skirting);
        QCOMPARE(w.device.filledWith(skirt).size(), 2);
    }

    // On a raster frame the mortar is filled straight into the image: it looks as the
    // stroked pattern does (a clip sends the faces down the painter's own way).
    void brickMortarLikeTheStroke_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("dark");
        QTest::newRow("far") << 12.0 << false;
        QTest::newRow("near, dark") << 60.0 << true;
    }
    void brickMortarLikeTheStroke()
    {
        QFETCH(double, zoom);
        QFETCH(bool, dark);
        Wall w;
        w.office.styleMap = Json{{"wall", "brick"}, {"windows", "none"}};
        w.cam.zoom = zoom;
        w.cam.viewport = QSizeF(900, 600);
        w.cam.prep();
        const auto face = [&](bool clipped) {
            QImage image(900, 600, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            if (clipped)
                canvas.setClipRect(image.rect());
            OfficePainter p(w.cam, VekColors::of(dark), std::nullopt, w.office);
            p.c = &canvas;
            const QSizeF house = w.office.houseSize();
            p._walls(house.width(), house.height());
            return image;
        };
        const QImage direct = face(false), stroked = face(true);
        QVERIFY(direct != stroked); // the two ways did run
        const double mean = vektest::meanChannelDiff(direct, stroked);
        const int most = vektest::maxChannelDiff(direct, stroked);
        QVERIFY2(mean < 0.2 && most <= 40, qPrintable(QStringLiteral("%1 %2").arg(mean).arg(most)));
    }

private:
    QTemporaryDir m_empty;
};

VEK_TEST(WallsTest)
#include "tst_walls.moc"
