#include "test_registry.h"

#include "async_wait.h"
#include "scene_kit.h"

#include "vek_office/office/furniture.h"

#include <QDir>
#include <QLineF>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace vek;
using vektest::RecordingDevice;
using vektest::Stroke;

namespace {

// A painter drawing on a recording device with a camera of the given angles.
struct Bench {
    vektest::SceneFake office;
    Cam cam;
    RecordingDevice device{QSize(800, 600)};
    QPainter canvas{&device};
    OfficePainter painter;

    explicit Bench(double yaw = M_PI / 4, double pitch = 0.6154797, double zoom = 20)
        : painter(cam, VekColors::light(), std::nullopt, office)
    {
        cam.yaw = yaw;
        cam.pitch = pitch;
        cam.zoom = zoom;
        cam.focus = QPointF(5, 5);
        cam.viewport = QSizeF(800, 600);
        cam.prep();
        painter.c = &canvas;
        canvas.setRenderHint(QPainter::Antialiasing);
    }
};

QSet<QRgb> fills(const RecordingDevice &device)
{
    QSet<QRgb> out;
    for (const Stroke &s : device.strokes)
        if (s.filled())
            out.insert(s.fill.rgba());
    return out;
}

} // namespace

class PrimitivesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        resetScene();
        QDir(m_assets.path()).mkpath(QStringLiteral("furniture"));
        QImage plant(100, 50, QImage::Format_ARGB32);
        plant.fill(Qt::darkGreen);
        QVERIFY(plant.save(m_assets.filePath(QStringLiteral("furniture/plant.png"))));
        Furn::setAssetRoot(m_assets.path());
        vektest::settle(Furn::load());
        QVERIFY(Furn::available().contains(QStringLiteral("plant")));
    }
    void cleanupTestCase()
    {
        Furn::setAssetRoot(QStringLiteral(":/scene"));
        resetScene();
    }

    void boxFaces_data()
    {
        QTest::addColumn<double>("yaw");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("xSide");
        QTest::addColumn<bool>("zSide");
        QTest::newRow("usual view") << M_PI / 4 << 0.6154797 << 1.0 << true << true;
        QTest::newRow("yaw 0: no x side") << 0.0 << 0.6154797 << 1.0 << false << true;
        QTest::newRow("yaw pi/2: no z side") << M_PI / 2 << 0.6154797 << 1.0 << true << false;
        QTest::newRow("straight down: top only") << M_PI / 4 << M_PI / 2 << 1.0 << false << false;
        // 0.04 · cos(0.6154797) · 20 = 0.65 px: under the 0.7 px rule.
        QTest::newRow("flat: top only") << M_PI / 4 << 0.6154797 << 0.04 << false << false;
        // 0.05 · 0.816 · 20 = 0.82 px: sides drawn.
        QTest::newRow("just tall enough") << M_PI / 4 << 0.6154797 << 0.05 << true << true;
    }
    void boxFaces()
    {
        QFETCH(double, yaw);
        QFETCH(double, pitch);
        QFETCH(double, height);
        QFETCH(bool, xSide);
        QFETCH(bool, zSide);
        Bench b(yaw, pitch);
        const QColor colour(200, 100, 50);
        b.painter._box(colour, 5, 5, 2, height, 1, 0.5);
        const QSet<QRgb> drawn = fills(b.device);
        QCOMPARE(drawn.contains(shade(colour, 0.82).rgba()), xSide);
        QCOMPARE(drawn.contains(shade(colour, 0.68).rgba()), zSide);
        QVERIFY(drawn.contains(colour.rgba()));
        QCOMPARE(b.device.strokes.size(), 1 + int(xSide) + int(zSide));
        // The top comes last.
        QCOMPARE(b.device.strokes.last().fill, colour);
    }

    void ballSquash_data()
    {
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("squash");
        QTest::addColumn<double>("ratio"); // height / width
        QTest::newRow("round") << 0.6 << 1.0 << 1.0;
        QTest::newRow("squashed from above") << M_PI / 2 << 1.0001 << 1.0;
        QTest::newRow("squashed level") << 0.0 << 1.0001 << 1.0001;
        QTest::newRow("flat at pitch 0") << 0.0 << 0.5 << 0.5;
    }
    void ballSquash()
    {
        QFETCH(double, pitch);
        QFETCH(double, squash);
        QFETCH(double, ratio);
        Bench b(M_PI / 4, pitch, 100);
        b.painter._ball(5, 5, Qt::red, 0.5, 0.5, squash);
        QCOMPARE(b.device.strokes.size(), 1);
        const QRectF r = b.device.strokes.first().bounds;
        QVERIFY2(std::abs(r.width() - 100) < 0.01, qPrintable(QString::number(r.width())));
        QVERIFY2(std::abs(r.height() / r.width() - ratio) < 1e-4, qPrintable(QString::number(r.height() / r.width())));
    }

    // A floor circle is a polygon that looks round at any size: it closes, every corner
    // lies on the circle as the camera shows it, and no side strays half a pixel from it.
    // A ring is drawn with a round-capped line of its width.
    void floorCircleLooksRound_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<bool>("ring");
        QTest::newRow("small disc") << 0.4 << false;
        QTest::newRow("60 px disc") << 3.0 << false;
        QTest::newRow("just over 60 px, ring") << 3.01 << true;
        QTest::newRow("large disc") << 14.0 << false;
    }
    void floorCircleLooksRound()
    {
        QFETCH(double, r);
        QFETCH(bool, ring);
        Bench b(M_PI / 4, 0.6, 20);
        if (ring)
            b.painter._floorCircle(5, 5, Qt::blue, r, 0, 0.1);
        else
            b.painter._floorCircle(5, 5, Qt::blue, r, 0);
        const QPainterPath &path = b.painter.scratch;
        const int n = path.elementCount() - 1;
        QVERIFY(n >= 8);
        QCOMPARE(QPointF(path.elementAt(0)), QPointF(path.elementAt(n)));
        // The circle itself, finely: the distance of a point from it.
        QList<QPointF> curve;
        for (int i = 0; i < 20'000; ++i) {
            const double th = 2 * M_PI * i / 20'000;
            curve.append(b.cam.p(5 + r * std::cos(th), 0, 5 + r * std::sin(th)));
        }
        const auto away = [&curve](QPointF p) {
            double best = 1e9;
            for (const QPointF &q : curve)
                best = std::min(best, QLineF(p, q).length());
            return best;
        };
        double worst = 0;
        for (int i = 0; i < n; ++i) {
            const QPointF a = path.elementAt(i);
            const QPointF c = path.elementAt(i + 1);
            QVERIFY2(away(a) < 0.05, qPrintable(QStringLiteral("corner %1 is %2 px off").arg(i).arg(away(a))));
            worst = std::max({worst, away((a + c) / 2), away((2 * a + c) / 3), away((a + 2 * c) / 3)});
        }
        QVERIFY2(worst < 0.5, qPrintable(QStringLiteral("a side strays %1 px from the circle").arg(worst)));
        if (ring) {
            const Stroke &drawn = b.device.strokes.last();
            QVERIFY(drawn.stroked() && !drawn.filled());
            QCOMPARE(drawn.penWidth, 0.1 * b.cam.zoom);
            QCOMPARE(drawn.cap, Qt::RoundCap);
            QCOMPARE(drawn.join, Qt::MiterJoin);
        }
    }

    void softDot()
    {
        Bench b;
        b.painter._softDot(QPointF(100, 100), Qt::white, 10, 20, QPainter::CompositionMode_Plus);
        QCOMPARE(b.device.strokes.size(), 1);
        const Stroke &dot = b.device.strokes.first();
        QCOMPARE(dot.brush, Qt::RadialGradientPattern);
        QCOMPARE(dot.mode, QPainter::CompositionMode_Plus);
        QVERIFY(!dot.antialiased);
        QCOMPARE(dot.bounds.width(), 100.0); // r + 2 blur = 50
        b.device.clear();
        b.painter._softDot(QPointF(100, 100), Qt::white, 0, 0);
        QVERIFY(b.device.strokes.isEmpty());
        // The shared paints are left as they were: the next shape is antialiased again.
        b.painter._ball(5, 5, Qt::red, 0, 1);
        QVERIFY(b.device.strokes.last().antialiased);
    }

    // On a raster canvas the soft disc is worked out pixel by pixel: the same colours as the
    // radial gradient it stands for (colour to the stop, clear at the rim), within rounding.
    void softDotOnRasterEqualsGradient_data()
    {
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("blur");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("ratio");
        QTest::newRow("monitor glow") << QPointF(60.3, 41.7) << 15.5 << 5.4 << QColor(40, 220, 190, 160)
                                      << int(QPainter::CompositionMode_SourceOver) << 1.0;
        QTest::newRow("blur over r, plus") << QPointF(50.5, 50.5) << 4.0 << 9.0 << QColor(255, 120, 40, 90)
                                           << int(QPainter::CompositionMode_Plus) << 1.0;
        QTest::newRow("no blur") << QPointF(40.25, 60.75) << 20.0 << 0.0 << QColor(30, 60, 250, 255)
                                 << int(QPainter::CompositionMode_SourceOver) << 1.0;
        QTest::newRow("blur 1 px") << QPointF(40.6, 60.2) << 20.0 << 1.0 << QColor(30, 60, 250, 255)
                                   << int(QPainter::CompositionMode_SourceOver) << 1.0;
        QTest::newRow("edge of 6 px") << QPointF(40.6, 60.2) << 12.0 << 2.0 << QColor(30, 60, 250, 255)
                                      << int(QPainter::CompositionMode_SourceOver) << 1.0;
        QTest::newRow("2x") << QPointF(33.4, 29.9) << 9.0 << 3.0 << QColor(240, 168, 28, 200)
                            << int(QPainter::CompositionMode_SourceOver) << 2.0;
        QTest::newRow("tiny") << QPointF(10.9, 10.1) << 0.4 << 0.2 << QColor(255, 255, 255, 255)
                              << int(QPainter::CompositionMode_SourceOver) << 1.0;
    }
    void softDotOnRasterEqualsGradient()
    {
        QFETCH(QPointF, centre);
        QFETCH(double, r);
        QFETCH(double, blur);
        QFETCH(QColor, colour);
        QFETCH(int, mode);
        QFETCH(double, ratio);
        const auto canvas = [ratio] {
            QImage image(QSize(120, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(QColor(70, 90, 110));
            return image;
        };
        QImage fast = canvas();
        {
            QPainter p(&fast);
            vektest::SceneFake office;
            Cam cam;
            OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
            painter.c = &p;
            painter._softDot(centre, colour, r, blur, QPainter::CompositionMode(mode));
        }
        QImage reference = canvas();
        {
            QPainter p(&reference);
            const double R = r + 2 * blur;
            QColor clear = colour;
            clear.setAlpha(0);
            QRadialGradient gradient(centre, R);
            gradient.setColorAt(0, colour);
            gradient.setColorAt(std::clamp((r - blur) / R, 0.0, 0.99), colour);
            gradient.setColorAt(1, clear);
            p.setCompositionMode(QPainter::CompositionMode(mode));
            p.setPen(Qt::NoPen);
            p.setBrush(gradient);
            p.drawEllipse(centre, R, R);
        }
        const int diff = vektest::maxChannelDiff(fast, reference);
        QVERIFY2(diff <= 2, qPrintable(QString::number(diff)));
        QVERIFY(fast != canvas()); // something was drawn
    }

    // Blended straight into a raster frame, a soft disc leaves the pixels its blitted
    // picture leaves (a clip sends it through the blit), on a whole frame and on a part of
    // one, where the frame's or the part's edge cuts it too.
    void softDiscIntoFrameEqualsBlitted_data()
    {
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("blur");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRect>("part"); // logical pixels of the frame; empty: the whole
        QTest::newRow("1x") << QPointF(60.3, 41.7) << 15.5 << 5.4 << 1.0 << QRect();
        QTest::newRow("2x") << QPointF(33.4, 29.9) << 9.0 << 3.0 << 2.0 << QRect();
        QTest::newRow("edge of the frame") << QPointF(3.2, 95.6) << 12.0 << 4.0 << 1.0 << QRect();
        QTest::newRow("edge of the frame, 2x") << QPointF(117.7, 2.1) << 12.0 << 4.0 << 2.0 << QRect();
        QTest::newRow("part cutting the disc") << QPointF(60.3, 41.7) << 15.5 << 5.4 << 1.0 << QRect(50, 30, 40, 30);
        QTest::newRow("part cutting the disc, 2x") << QPointF(60.3, 41.7) << 15.5 << 5.4 << 2.0 << QRect(41, 45, 30, 20);
    }
    void softDiscIntoFrameEqualsBlitted()
    {
        QFETCH(QPointF, centre);
        QFETCH(double, r);
        QFETCH(double, blur);
        QFETCH(double, ratio);
        QFETCH(QRect, part);
        const QColor colour(40, 220, 190, 160);
        // A frame of every alpha and colour, so that the blend shows in each channel.
        QImage ground(QSize(120, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < ground.height(); ++y)
            for (int x = 0; x < ground.width(); ++x)
                ground.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256, 255 - (x * y) % 200));
        ground.setDevicePixelRatio(ratio);
        vektest::SceneFake office;
        Cam cam;
        OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
        const auto paint = [&](QImage &image, QPointF origin, bool clipped) {
            QPainter p(&image);
            p.translate(-origin);
            if (clipped)
                p.setClipRect(QRectF(origin, image.deviceIndependentSize()));
            painter.c = &p;
            painter._softDot(centre, colour, r, blur);
        };
        QImage blitted = ground.copy();
        paint(blitted, QPointF(), true);
        QVERIFY(blitted != ground);
        QImage direct = ground.copy();
        if (part.isEmpty()) {
            paint(direct, QPointF(), false);
        } else {
            // The part's own image over those pixels of the frame, as a view paints one.
            const QRect pixels(part.topLeft() * ratio, part.size() * ratio);
            QImage on(direct.bits() + pixels.top() * direct.bytesPerLine() + pixels.left() * 4, pixels.width(),
                      pixels.height(), direct.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
            on.setDevicePixelRatio(ratio);
            paint(on, QPointF(part.topLeft()), false);
            QImage blittedPart = ground.copy();
            paint(blittedPart, QPointF(), true);
            blitted = ground.copy();
            blitted.setDevicePixelRatio(ratio);
            QPainter copy(&blitted);
            copy.setCompositionMode(QPainter::CompositionMode_Source);
            copy.drawImage(QPointF(part.topLeft()), blittedPart.copy(pixels));
        }
        QCOMPARE(direct, blitted);
    }

    // A capsule is one filled shape around the segment, as wide as asked, with round ends:
    // on a raster canvas it covers what a round-capped stroke of that width covers.
    void capsule_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<double>("width");
        QTest::newRow("upright") << QPointF(40.3, 20.6) << QPointF(40.3, 70.2) << 5.2;
        QTest::newRow("slanted") << QPointF(20.2, 30.7) << QPointF(90.6, 52.1) << 2.0;
        QTest::newRow("a point") << QPointF(50.5, 50.5) << QPointF(50.5, 50.5) << 8.0;
    }
    void capsule()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(double, width);
        const QColor colour(60, 200, 180, 120);
        Bench bench;
        bench.painter._capsule(a, b, width, colour);
        QCOMPARE(bench.device.strokes.size(), 1);
        const Stroke &shape = bench.device.strokes.first();
        QCOMPARE(shape.kind, Stroke::polygon);
        QVERIFY(shape.filled() && !shape.stroked());
        QCOMPARE(shape.fill, colour);
        const QRectF expected = QRectF(a, b).normalized().adjusted(-width / 2, -width / 2, width / 2, width / 2);
        if (a.x() == b.x() || a == b)
            QVERIFY2(std::abs(shape.bounds.width() - width) < 1e-9 && std::abs(shape.bounds.top() - expected.top()) < 1e-9
                         && std::abs(shape.bounds.bottom() - expected.bottom()) < 1e-9,
                     qPrintable(QStringLiteral("%1 %2").arg(shape.bounds.width()).arg(shape.bounds.height())));
        else
            QVERIFY(expected.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(shape.bounds));
        if (a == b)
            return; // a disc: Qt's stroker has its own way with a segment of no length

        const auto canvas = [] {
            QImage image(120, 100, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(240, 236, 228));
            return image;
        };
        QImage filled = canvas();
        {
            QPainter p(&filled);
            p.setRenderHint(QPainter::Antialiasing);
            bench.painter.c = &p;
            bench.painter._capsule(a, b, width, colour);
            bench.painter.c = &bench.canvas;
        }
        QImage stroked = canvas();
        {
            QPainter p(&stroked);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(a, b);
        }
        const int diff = vektest::maxChannelDiff(filled, stroked);
        QVERIFY2(diff <= 2, qPrintable(QString::number(diff)));
        QVERIFY(filled != canvas());
    }

    // The filled shapes on a raster canvas that lets them go straight into its pixels (at 2x,
    // moved, half opaque) look as they do drawn through the painter: an image of another
    // format takes the painter's way with the same calls.
    void shapesOnRaster_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("poly4") << 0;
        QTest::newRow("floor circle") << 1;
        QTest::newRow("capsule") << 2;
        QTest::newRow("box") << 3;
    }
    void shapesOnRaster()
    {
        QFETCH(int, shape);
        const auto draw = [shape](QImage::Format format) {
            QImage image(QSize(200, 160), format);
            image.setDevicePixelRatio(2);
            image.fill(QColor(240, 236, 228));
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(0.55);
            // The camera's focus (at 400, 300) near the middle of the canvas.
            p.translate(shape % 2 ? QPointF(-347.3, -255.6) : QPointF(3.3, -2.6));
            Bench bench(M_PI / 5, 0.7, 9);
            bench.painter.c = &p;
            const QColor colour(40, 120, 230, 200);
            switch (shape) {
            case 0:
                bench.painter._poly4({10.3, 12.6}, {70.2, 20.1}, {60.7, 66.4}, {-5.2, 50.9}, colour);
                break;
            case 1:
                bench.painter._floorCircle(5, 5, colour, 2.3, 0.4);
                break;
            case 2:
                bench.painter._capsule({20.2, 30.7}, {80.6, 52.1}, 4.5, colour);
                break;
            default:
                bench.painter._box(colour, 5, 5, 3, 2, 2.5, 1);
            }
            bench.painter.c = &bench.canvas;
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage direct = draw(QImage::Format_ARGB32_Premultiplied);
        const QImage painted = draw(QImage::Format_ARGB32);
        const int diff = vektest::maxChannelDiff(direct, painted);
        QVERIFY2(diff <= 3, qPrintable(QString::number(diff)));
        QImage ground(QSize(200, 160), QImage::Format_ARGB32_Premultiplied);
        ground.fill(QColor(240, 236, 228));
        QVERIFY(direct != ground);
    }

    void onPlaneParallelAxes()
    {
        Bench b;
        bool ran = false;
        b.painter._onPlane(QPointF(10, 10), QPointF(1, 2), QPointF(2, 4), [&] { ran = true; }, 1);
        QVERIFY(!ran);
        b.painter._onPlane(QPointF(10, 10), QPointF(1, 0), QPointF(0, 1), [&] { ran = true; }, 1);
        QVERIFY(ran);
    }

    void spriteDeclines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("yaw");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<bool>("blocks");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("drawn") << "plant" << M_PI / 4 << 0.6154797 << false << true;
        QTest::newRow("not loaded") << "lamp" << M_PI / 4 << 0.6154797 << false << false;
        QTest::newRow("from above") << "plant" << M_PI / 4 << 1.3 << false << false;
        QTest::newRow("yaw 0") << "plant" << 0.0 << 0.6154797 << false << false;
        QTest::newRow("yaw pi/2") << "plant" << M_PI / 2 << 0.6154797 << false << false;
        QTest::newRow("yaw past the quadrant") << "plant" << 2.0 << 0.6154797 << false << false;
        QTest::newRow("blocks") << "plant" << M_PI / 4 << 0.6154797 << true << false;
    }
    void spriteDeclines()
    {
        QFETCH(QString, name);
        QFETCH(double, yaw);
        QFETCH(double, pitch);
        QFETCH(bool, blocks);
        QFETCH(bool, drawn);
        Bench b(yaw, pitch);
        b.office.art = !blocks;
        QCOMPARE(b.painter._sprite(name, 5, 5, 1, 1), drawn);
        QCOMPARE(b.device.ofKind(Stroke::image).size(), drawn ? 1 : 0);
    }

    void spriteRectangle()
    {
        Bench b;
        const QImage image = Furn::picture(QStringLiteral("plant")); // 384 × 192
        const Cam &cam = b.cam;
        double minX = 1e9, maxX = -1e9, maxY = -1e9;
        for (double dx : {-0.5, 0.5})
            for (double dz : {-0.5, 0.5}) {
                const QPointF p = cam.p(5 + dx, 0, 5 + dz);
                minX = std::min(minX, p.x());
                maxX = std::max(maxX, p.x());
                maxY = std::max(maxY, p.y());
            }
        OfficePainter::SpriteOpts o;
        QRectF r = *b.painter._spriteRect(image, 5, 5, 1, 1, o);
        QVERIFY(std::abs(r.width() - (maxX - minX)) < 1e-9);
        QVERIFY(std::abs(r.height() - r.width() / 2) < 1e-9);
        QVERIFY(std::abs(r.bottom() - maxY) < 1e-9);
        QVERIFY(std::abs(r.center().x() - (minX + maxX) / 2) < 1e-9);

        o.fit = 0.5;
        o.squash = 2;
        o.lift = 0.5;
        r = *b.painter._spriteRect(image, 5, 5, 1, 1, o);
        QVERIFY(std::abs(r.width() - (maxX - minX) / 2) < 1e-9);
        QVERIFY(std::abs(r.height() - r.width()) < 1e-9);
        QVERIFY(std::abs(r.bottom() - (maxY - 0.5 * cam.zoom)) < 1e-9);

        // topY: the picture spans from the footprint's lowest point up to that height.
        OfficePainter::SpriteOpts tall;
        tall.topY = 2;
        r = *b.painter._spriteRect(image, 5, 5, 1, 1, tall);
        QVERIFY(std::abs(r.height() - (maxY - cam.p(4.5, 2, 4.5).y())) < 1e-9);

        // grow scales about the centre line and the anchor at the top height.
        tall.grow = 2;
        const QRectF grown = *b.painter._spriteRect(image, 5, 5, 1, 1, tall);
        const double ay = cam.p(5, 2, 5).y();
        QVERIFY(std::abs(grown.width() - 2 * r.width()) < 1e-9);
        QVERIFY(std::abs((grown.top() - ay) - 2 * (r.top() - ay)) < 1e-9);
        QVERIFY(std::abs((grown.bottom() - ay) - 2 * (r.bottom() - ay)) < 1e-9);

        // A flipped picture fills the same rectangle, mirrored.
        OfficePainter::SpriteOpts flip;
        flip.flip = true;
        QVERIFY(b.painter._sprite(QStringLiteral("plant"), 5, 5, 1, 1, flip));
        const QRectF drawn = b.device.ofKind(Stroke::image).last().bounds;
        const QRectF plain = *b.painter._spriteRect(image, 5, 5, 1, 1, {});
        QVERIFY(std::abs(drawn.left() - plain.left()) < 1e-6 && std::abs(drawn.width() - plain.width()) < 1e-6);
    }

    void floorTexture()
    {
        Bench b;
        // No such picture, "plain", not a text: nothing, not even the tint.
        for (const Json &id : {Json("oak"), Json("plain"), Json(3)})
            b.painter._floorTex(id, QColor(Qt::red), 0, 0, 4, 4, 0);
        QVERIFY(b.device.strokes.isEmpty());
    }

    // Laid-out texts are kept and reused, and the keeping stays bounded: however many
    // different texts are laid out, the store of them stops at the same size.
    void textCache()
    {
        resetSceneTexts();
        Bench b;
        TextStyle style{nunito(12, 700), QColor(Qt::black)};
        const auto one = b.painter._tp(QStringLiteral("Вера Павловна Кофейникова"), style, 1, 60);
        const auto two = b.painter._tp(QStringLiteral("Вера Павловна Кофейникова"), style, 3, 60);
        QCOMPARE(two.get(), one.get()); // the first layout is kept
        QCOMPARE(one->lineCount(), 1);
        QVERIFY(one->width() <= 60.5);
        const auto peakAfter = [&](int texts, const QString &prefix) {
            qsizetype peak = 0;
            for (int i = 0; i < texts; ++i) {
                b.painter._tp(prefix + QString::number(i), style);
                peak = std::max(peak, sceneState().texts.size());
            }
            return peak;
        };
        const qsizetype some = peakAfter(3'000, QStringLiteral("a"));
        const qsizetype many = peakAfter(9'000, QStringLiteral("b"));
        QVERIFY2(some < 3'000, qPrintable(QString::number(some)));
        QCOMPARE(many, some);
        // What is laid out after a clearing is laid out as before.
        const auto again = b.painter._tp(QStringLiteral("Вера Павловна Кофейникова"), style, 1, 60);
        QCOMPARE(again->lineCount(), one->lineCount());
        QCOMPARE(again->width(), one->width());
    }

    // In the dark palette the scene's colours sink toward the dark page: each comes out
    // darker and nearer the page, yet keeps its own hue and stays apart from the others.
    // At night the night tint darkens instead, so the palette leaves them as they are.
    void darkAndNightColours()
    {
        Bench b;
        const QColor c(200, 100, 50);
        QCOMPARE(b.painter.k(c), c);
        b.painter.colors = VekColors::night();
        const QColor page = VekColors::night().bg;
        const auto apart = [](const QColor &a, const QColor &z) {
            return std::hypot(a.redF() - z.redF(), a.greenF() - z.greenF(), a.blueF() - z.blueF());
        };
        const QList<QColor> colours{c, QColor(Qt::white), QColor(40, 120, 220), QColor(60, 170, 90), QColor(230, 200, 60)};
        QList<QColor> reached;
        for (const QColor &from : colours) {
            const QColor to = b.painter.k(from);
            reached.append(to);
            QVERIFY(to.lightnessF() < from.lightnessF());
            QVERIFY(apart(to, page) < apart(from, page));
            QVERIFY(apart(to, page) > 0.1);
            if (from.hsvSaturationF() > 0.3) {
                const int turn = std::abs(to.hsvHue() - from.hsvHue());
                QVERIFY2(std::min(turn, 360 - turn) <= 12, qPrintable(from.name() + QLatin1String(" → ") + to.name()));
            }
        }
        for (int i = 0; i < reached.size(); ++i)
            for (int j = i + 1; j < reached.size(); ++j)
                QVERIFY(apart(reached[i], reached[j]) > 0.1);
        b.painter.night = true; // at night the tint darkens instead
        QCOMPARE(b.painter.k(c), c);
        QVERIFY(!b.painter.dark());
    }

private:
    static void resetSceneTexts() { sceneState().texts.clear(); }
    QTemporaryDir m_assets;
};

VEK_TEST(PrimitivesTest)
#include "tst_primitives.moc"
