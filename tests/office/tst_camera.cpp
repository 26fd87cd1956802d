#include "test_registry.h"

#include "near.h"

#include "vek_office/office/camera.h"

#include <QTest>

#include <cmath>

using namespace vek;

using vektest::near;

namespace {

} // namespace

class CameraTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void floorAtInvertsP_data()
    {
        QTest::addColumn<double>("yaw");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("point");
        QTest::newRow("default view") << M_PI / 4 << 0.6154797 << 20.0 << QPointF(3.5, 11.25);
        QTest::newRow("turned back") << 2.4 << 0.9 << 34.0 << QPointF(-4, 40);
        QTest::newRow("straight down") << 0.3 << M_PI / 2 << 12.0 << QPointF(20, 7);
        QTest::newRow("low and far") << 1.1 << 0.2 << 4.0 << QPointF(0, 0);
    }
    void floorAtInvertsP()
    {
        QFETCH(double, yaw);
        QFETCH(double, pitch);
        QFETCH(double, zoom);
        QFETCH(QPointF, point);
        Cam cam;
        cam.yaw = yaw;
        cam.pitch = pitch;
        cam.zoom = zoom;
        cam.focus = QPointF(10, 8);
        cam.viewport = QSizeF(800, 600);
        cam.prep();
        const QPointF back = cam.floorAt(cam.p(point.x(), 0, point.y()));
        QVERIFY2(near(back.x(), point.x(), 1e-6) && near(back.y(), point.y(), 1e-6),
                 qPrintable(QStringLiteral("%1,%2").arg(back.x()).arg(back.y())));
    }

    void projection()
    {
        Cam cam;
        cam.viewport = QSizeF(400, 300);
        cam.zoom = 10;
        cam.focus = QPointF(2, 3);
        cam.prep();
        // The focus lies at the centre; the lift raises everything; dir has no origin.
        QCOMPARE(cam.p(2, 0, 3), QPointF(200, 150));
        cam.lift = 1;
        QVERIFY(near(cam.p(2, 0, 3).y(), 150 - cam.cosPitch * 10, 1e-9));
        cam.lift = 0;
        const QPointF d = cam.dir(1, 0, 0);
        QVERIFY(near(d.x(), cam.cosYaw * 10, 1e-9) && near(d.y(), cam.sinYaw * cam.sinPitch * 10, 1e-9));
        // A point further along the depth projects lower.
        QVERIFY(cam.p(5, 0, 5).y() > cam.p(4, 0, 4).y());
        QVERIFY(cam.depth(5, 5) > cam.depth(4, 4));
    }

    void straightDown()
    {
        Cam cam;
        cam.pitch = M_PI / 2;
        cam.viewport = QSizeF(500, 500);
        cam.zoom = 20;
        cam.prep();
        QCOMPARE(cam.cosPitch, 0.0);
        // Heights no longer move points.
        QCOMPARE(cam.p(3, 0, 4), cam.p(3, 7, 4));
        const QPointF back = cam.floorAt(cam.p(3, 0, 4));
        QVERIFY(near(back.x(), 3, 1e-9) && near(back.y(), 4, 1e-9));
    }

    void pitchZero()
    {
        Cam cam;
        cam.pitch = 0;
        cam.viewport = QSizeF(500, 500);
        cam.zoom = 20;
        cam.prep();
        QCOMPARE(cam.sinPitch, 0.0);
        // Every floor point lies on one screen line; floorAt does not divide by zero.
        QCOMPARE(cam.p(1, 0, 9).y(), cam.p(7, 0, -3).y());
        const QPointF f = cam.floorAt(QPointF(250, 260));
        QVERIFY(std::isfinite(f.x()) && std::isfinite(f.y()));
        QVERIFY(near(std::hypot(f.x(), f.y()), 10 / (20 * 0.05), 1e-9));
    }

    void fit_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("focus");
        const double p = 0.6154797;
        const double sY = std::sin(M_PI / 4), cY = std::cos(M_PI / 4), sP = std::sin(p), cP = std::cos(p);
        {
            const double across = 2 * (cY * 20.5 + sY * 14.5);
            const double down = 2 * (sY * 20.5 + cY * 14.5) * sP + 2.4 * cP;
            const double z = std::min(1280 / across, 800 / down) * 0.9;
            const double s = -(2.4 * cP / 2) / sP;
            QTest::newRow("house") << QRectF(0, 0, 41, 29) << QSizeF(1280, 800) << p << z
                                   << QPointF(20.5 + sY * s, 14.5 + cY * s);
        }
        {
            // A viewport under 60 pixels counts as 60.
            const double across = 2 * (cY * 5 + sY * 5);
            const double down = 2 * (sY * 5 + cY * 5) * sP + 2.4 * cP;
            const double z = std::min(60 / across, 60 / down) * 0.9;
            const double s = -(2.4 * cP / 2) / sP;
            QTest::newRow("tiny viewport") << QRectF(0, 0, 10, 10) << QSizeF(30, 20) << p << z
                                           << QPointF(5 + sY * s, 5 + cY * s);
        }
        {
            // No extent: the zoom comes from the height alone.
            const double z = 800 / (2.4 * cP) * 0.9;
            const double s = -(2.4 * cP / 2) / sP;
            QTest::newRow("empty rectangle") << QRectF(4, 6, 0, 0) << QSizeF(1280, 800) << p << std::min(z, 90.0)
                                             << QPointF(4 + sY * s, 6 + cY * s);
        }
        // Seen from above an empty rectangle has no size at all: the view's largest zoom.
        QTest::newRow("empty from above") << QRectF(4, 6, 0, 0) << QSizeF(1280, 800) << M_PI / 2 << 90.0
                                          << QPointF(4, 6);
        {
            // Looking almost level: the focus is the rectangle's centre.
            const double across = 2 * (cY * 5 + sY * 5);
            const double down = 2 * (sY * 5 + cY * 5) * std::sin(0.04) + 2.4 * std::cos(0.04);
            const double z = std::min(800 / across, 600 / down) * 0.9;
            QTest::newRow("level") << QRectF(0, 0, 10, 10) << QSizeF(800, 600) << 0.04 << z << QPointF(5, 5);
        }
    }
    void fit()
    {
        QFETCH(QRectF, rect);
        QFETCH(QSizeF, viewport);
        QFETCH(double, pitch);
        QFETCH(double, zoom);
        QFETCH(QPointF, focus);
        const Cam::Fit fit = Cam::fit(rect, viewport, QMarginsF(), M_PI / 4, pitch);
        QVERIFY2(near(fit.zoom, zoom, 1e-9), qPrintable(QString::number(fit.zoom)));
        QVERIFY2(near(fit.focus.x(), focus.x(), 1e-9) && near(fit.focus.y(), focus.y(), 1e-9),
                 qPrintable(QStringLiteral("%1,%2").arg(fit.focus.x()).arg(fit.focus.y())));
    }

    void fitInsetsChangeOnlyTheZoom()
    {
        const Cam::Fit plain = Cam::fit(QRectF(0, 0, 41, 29), QSizeF(1280, 800), QMarginsF(), M_PI / 4, 0.6154797);
        const Cam::Fit inset =
            Cam::fit(QRectF(0, 0, 41, 29), QSizeF(1280, 800), QMarginsF(0, 100, 0, 200), M_PI / 4, 0.6154797);
        QCOMPARE(inset.focus, plain.focus);
        QVERIFY(inset.zoom < plain.zoom);
    }
};

VEK_TEST(CameraTest)
#include "tst_camera.moc"
