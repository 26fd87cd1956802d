#include "test_registry.h"

#include "recording_device.h"
#include "scene_kit.h"

#include "vek_office/office/raster_fill.h"

#include <QPicture>
#include <QPolygonF>
#include <QTest>

#include <cmath>

using namespace vek;

namespace {

const QColor kGround(236, 228, 214);

QImage canvas(QSize size = QSize(96, 80))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kGround);
    return image;
}

// Qt's own antialiased fill of the same polygon.
QImage byQt(const QPolygonF &polygon, const QColor &colour, QSize size)
{
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(polygon);
    return image;
}

// A segment with round ends, as the scene's capsules are made.
QPolygonF capsuleAround(QPointF a, QPointF b, double r)
{
    const QPointF span = b - a;
    const QPointF d = span * (r / std::hypot(span.x(), span.y()));
    const QPointF n(-d.y(), d.x());
    QPolygonF out;
    for (int k = 0; k <= 16; ++k) {
        const double t = M_PI * k / 16;
        out << b + n * std::cos(t) + d * std::sin(t);
    }
    for (int k = 0; k <= 16; ++k) {
        const double t = M_PI * k / 16;
        out << a - n * std::cos(t) - d * std::sin(t);
    }
    return out;
}

QPolygonF quad(QPointF a, QPointF b, QPointF c, QPointF d)
{
    return QPolygonF({a, b, c, d});
}

} // namespace

class RasterFillTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Our coverage against Qt's within a few levels a channel, and nothing touched outside
    // the polygon's pixel bounds.
    void sameAsQt_data()
    {
        QTest::addColumn<QPolygonF>("polygon");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QSize>("size");
        const QColor glass(60, 200, 180, 120), ink(30, 60, 250);
        QTest::newRow("sliver") << quad({10.2, 10.1}, {80.7, 14.3}, {80.9, 14.6}, {10.3, 10.5}) << ink << QSize(96, 80);
        QTest::newRow("upright sliver") << quad({40.3, 5.2}, {40.6, 5.2}, {40.7, 70.8}, {40.4, 70.8}) << glass
                                        << QSize(96, 80);
        QTest::newRow("pixel triangle") << QPolygonF({{20.3, 20.2}, {21.1, 20.6}, {20.5, 21.2}}) << ink << QSize(96, 80);
        QTest::newRow("half off the left") << quad({-30.4, 12.3}, {40.2, 5.7}, {35.6, 60.1}, {-20.8, 55.5}) << glass
                                           << QSize(96, 80);
        QTest::newRow("cut by every border") << quad({-40.5, 30.2}, {50.3, -35.7}, {140.6, 40.9}, {45.1, 120.4}) << ink
                                             << QSize(96, 80);
        QTest::newRow("off to the right and below") << quad({70.2, 50.3}, {130.7, 60.1}, {120.4, 99.9}, {60.6, 90.2})
                                                    << glass << QSize(96, 80);
        QTest::newRow("capsule") << capsuleAround({20.3, 30.7}, {70.6, 52.1}, 3.4) << glass << QSize(96, 80);
        QTest::newRow("thin capsule") << capsuleAround({12.5, 60.2}, {52.1, 18.9}, 1.0) << ink << QSize(96, 80);
        QTest::newRow("large, many bands") << quad({12.25, 8.75}, {290.5, 30.125}, {250.3, 230.6}, {30.7, 190.1}) << ink
                                           << QSize(300, 240);
        QTest::newRow("sub-pixel offsets") << quad({10.49, 10.51}, {30.51, 10.49}, {30.5, 30.5}, {10.5, 30.49}) << glass
                                           << QSize(96, 80);
        QTest::newRow("whole pixels") << quad({10, 10}, {30, 10}, {30, 30}, {10, 30}) << ink << QSize(96, 80);
        QTest::newRow("clockwise") << QPolygonF({{50.2, 10.6}, {20.1, 60.3}, {80.8, 55.4}}) << glass << QSize(96, 80);
        QTest::newRow("opaque over bands")
            << capsuleAround({30.2, 20.3}, {200.4, 180.6}, 14.3) << QColor(240, 168, 28) << QSize(240, 220);
    }
    void sameAsQt()
    {
        QFETCH(QPolygonF, polygon);
        QFETCH(QColor, colour);
        QFETCH(QSize, size);
        QImage ours = canvas(size);
        fillPolygon(ours, polygon.constData(), int(polygon.size()), qPremultiply(colour.rgba()));
        const QImage theirs = byQt(polygon, colour, size);
        const int diff = vektest::maxChannelDiff(ours, theirs);
        QVERIFY2(diff <= 3, qPrintable(QString::number(diff)));
        QVERIFY(ours != canvas(size));
        const QRect bounds = polygon.boundingRect().toAlignedRect();
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (!bounds.contains(x, y))
                    QCOMPARE(ours.pixel(x, y), canvas(QSize(1, 1)).pixel(0, 0));
    }

    // The glow line against its two capsules filled one over the other by Qt: the shares
    // come from distances rather than areas, so edges may differ by a little more.
    void glowLineAsTwoCapsules_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<double>("bandRadius");
        QTest::addColumn<double>("lineRadius");
        QTest::newRow("level") << QPointF(12.5, 30.5) << QPointF(70.5, 30.5) << 2.6 << 1.0;
        QTest::newRow("slanted, sub-pixel") << QPointF(15.3, 60.7) << QPointF(62.8, 22.1) << 2.6 << 1.0;
        QTest::newRow("short") << QPointF(40.2, 40.6) << QPointF(41.1, 42.3) << 5.2 << 2.0;
        QTest::newRow("thick") << QPointF(20.4, 20.9) << QPointF(75.6, 58.2) << 9.1 << 3.5;
        QTest::newRow("half off the image") << QPointF(-20.3, 10.4) << QPointF(30.6, 70.2) << 2.6 << 1.0;
    }
    void glowLineAsTwoCapsules()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(double, bandRadius);
        QFETCH(double, lineRadius);
        const QColor band(40, 210, 120, 70), line(190, 250, 220, 235);
        QImage ours = canvas();
        fillGlowLine(ours, a, b, bandRadius, qPremultiply(band.rgba()), lineRadius, qPremultiply(line.rgba()));
        QImage theirs = canvas();
        {
            QPainter p(&theirs);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(band);
            p.drawPolygon(capsuleAround(a, b, bandRadius));
            p.setBrush(line);
            p.drawPolygon(capsuleAround(a, b, lineRadius));
        }
        const int diff = vektest::maxChannelDiff(ours, theirs);
        QVERIFY2(diff <= 6, qPrintable(QString::number(diff)));
        const QRectF reach = QRectF(a, b).normalized().adjusted(-bandRadius - 1, -bandRadius - 1, bandRadius + 1,
                                                                bandRadius + 1);
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                if (!reach.contains(x + 0.5, y + 0.5))
                    QCOMPARE(ours.pixel(x, y), canvas(QSize(1, 1)).pixel(0, 0));
    }

    // What never draws: nothing finite, too few points, nothing on the image, no colour.
    void drawsNothing_data()
    {
        QTest::addColumn<QPolygonF>("polygon");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("two points") << QPolygonF({{10, 10}, {40, 40}}) << QColor(Qt::red);
        QTest::newRow("not finite") << QPolygonF({{10, 10}, {qInf(), 40}, {10, 40}}) << QColor(Qt::red);
        QTest::newRow("off the image") << quad({-50, -50}, {-10, -50}, {-10, -10}, {-50, -10}) << QColor(Qt::red);
        QTest::newRow("no area") << QPolygonF({{10, 10}, {40, 40}, {70, 70}}) << QColor(Qt::red);
        QTest::newRow("clear colour") << quad({10, 10}, {40, 10}, {40, 40}, {10, 40}) << QColor(0, 0, 0, 0);
    }
    void drawsNothing()
    {
        QFETCH(QPolygonF, polygon);
        QFETCH(QColor, colour);
        QImage image = canvas();
        fillPolygon(image, polygon.constData(), int(polygon.size()), qPremultiply(colour.rgba()));
        QCOMPARE(image, canvas());
    }

    // A picture laid at alpha in one pass leaves the pixels that its faded copy (each pixel
    // times alpha) leaves blitted by the painter, in the modes the scene lays pictures in,
    // where the image's edge cuts it too.
    void fadedAsItsCopyBlitted_data()
    {
        QTest::addColumn<QPoint>("at"); // device pixels
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("how");
        QTest::addColumn<double>("ratio");
        const int over = int(Laying::over), plus = int(Laying::plus), screen = int(Laying::screen);
        QTest::newRow("source over") << QPoint(20, 14) << 140 << over << 1.0;
        QTest::newRow("source over, 2x") << QPoint(20, 14) << 77 << over << 2.0;
        QTest::newRow("source over, whole, 2x") << QPoint(21, 15) << 255 << over << 2.0;
        QTest::newRow("plus") << QPoint(31, 9) << 200 << plus << 1.0;
        QTest::newRow("plus, 2x") << QPoint(30, 8) << 200 << plus << 2.0;
        QTest::newRow("screen") << QPoint(31, 9) << 255 << screen << 1.0;
        QTest::newRow("screen, faded") << QPoint(31, 9) << 99 << screen << 1.0;
        QTest::newRow("screen, 2x") << QPoint(30, 8) << 255 << screen << 2.0;
        QTest::newRow("screen cut") << QPoint(-13, 60) << 255 << screen << 1.0;
        QTest::newRow("cut at the top left") << QPoint(-13, -6) << 140 << over << 1.0;
        QTest::newRow("cut at the bottom right") << QPoint(70, 60) << 255 << over << 1.0;
        QTest::newRow("nothing left") << QPoint(20, 14) << 0 << over << 1.0;
    }
    void fadedAsItsCopyBlitted()
    {
        QFETCH(QPoint, at);
        QFETCH(int, alpha);
        QFETCH(int, how);
        QFETCH(double, ratio);
        // A picture of every alpha over a frame of every alpha and colour.
        QImage picture(37, 29, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, QColor((x * 40) % 256, (y * 9) % 256, 200, (x * y * 7) % 256));
        picture.setPixelColor(3, 3, QColor(10, 20, 30, 255));
        picture.setDevicePixelRatio(ratio);
        QImage frame(96, 80, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                frame.setPixelColor(x, y, QColor((x * 3) % 256, (y * 11) % 256, (x + y) % 256, 255 - (x * y) % 180));
        QImage copy = picture;
        for (int y = 0; y < copy.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(copy.scanLine(y));
            for (int x = 0; x < copy.width(); ++x)
                line[x] = byteMul(line[x], quint32(alpha));
        }
        QImage blitted = frame;
        blitted.setDevicePixelRatio(ratio);
        {
            QPainter p(&blitted);
            p.setCompositionMode(how == int(Laying::plus)     ? QPainter::CompositionMode_Plus
                                 : how == int(Laying::screen) ? QPainter::CompositionMode_Screen
                                                              : QPainter::CompositionMode_SourceOver);
            p.drawImage(QPointF(at) / ratio, copy);
        }
        QImage direct = frame;
        layPicture(direct, at, picture, quint32(alpha), Laying(how));
        direct.setDevicePixelRatio(ratio);
        QCOMPARE(direct, blitted);
    }

    // The direct way only where it draws what the painter would.
    void directTarget()
    {
        QImage image = canvas();
        {
            QPainter p(&image);
            QVERIFY(!directFillTarget(p)); // aliased
            p.setRenderHint(QPainter::Antialiasing);
            QCOMPARE(directFillTarget(p), &image);
            p.scale(2, 3);
            p.translate(4, 5);
            QCOMPARE(directFillTarget(p), &image);
            p.rotate(10);
            QVERIFY(!directFillTarget(p));
            QCOMPARE(directFillTarget(p, true), &image); // the caller maps its points
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_Plus);
            QVERIFY(!directFillTarget(p));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setClipRect(0, 0, 10, 10);
            QVERIFY(!directFillTarget(p));
        }
        QImage plain(10, 10, QImage::Format_RGB32);
        QPainter onPlain(&plain);
        onPlain.setRenderHint(QPainter::Antialiasing);
        QVERIFY(!directFillTarget(onPlain));
        QPicture picture;
        QPainter recording(&picture);
        recording.setRenderHint(QPainter::Antialiasing);
        QVERIFY(!directFillTarget(recording));
        vektest::RecordingDevice device(QSize(10, 10));
        QPainter onDevice(&device);
        onDevice.setRenderHint(QPainter::Antialiasing);
        QVERIFY(!directFillTarget(onDevice));
    }
};

VEK_TEST(RasterFillTest)
#include "tst_raster_fill.moc"
