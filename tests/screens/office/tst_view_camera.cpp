// The office view's camera: fits, easing, flights with their dip, the world bound and the
// zoom range of wheel and pinch.

#include "test_registry.h"
#include "view_kit.h"

#include "vek_office/core/records/partner_models.h"
#include "vek_office/screens/office/view_camera.h"

#include <QMarginsF>
#include <QTest>

#include <cmath>

using vek::CameraRig;
using vek::CameraWorld;

namespace {

CameraWorld house(double w = 30, double d = 20)
{
    CameraWorld world;
    world.house = QSizeF(w, d);
    world.floor = QSizeF(w, d);
    return world;
}

} // namespace

class TestViewCamera : public QObject {
    Q_OBJECT
private slots:
    void flights_data()
    {
        QTest::addColumn<double>("dist");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("dipAtMiddle");
        QTest::newRow("standing") << 0.0 << 0.55 << 0.0;
        QTest::newRow("two units, no dip") << 2.0 << 0.61 << 0.0;
        QTest::newRow("ten units") << 10.0 << 0.85 << 0.4;
        QTest::newRow("from 11.25 on the dip holds") << 12.0 << 0.91 << 0.45;
        QTest::newRow("twenty units, capped") << 20.0 << 1.1 << 0.45;
    }
    void flights()
    {
        QFETCH(double, dist);
        QFETCH(double, seconds);
        QFETCH(double, dipAtMiddle);
        QCOMPARE_LE(std::abs(CameraRig::flightSeconds(dist) - seconds), 1e-9);
        QCOMPARE_LE(std::abs(CameraRig::dip(dist, 0.5) - dipAtMiddle), 1e-9);

        // A flight with an unchanged zoom dips by that much at its middle and lands exactly.
        CameraRig rig;
        rig.cam.zoom = 20;
        rig.flyTo(QPointF(dist, 0), 20);
        CameraWorld world = house(200, 200);
        world.surroundings = false;
        const double half = CameraRig::flightSeconds(dist) / 2;
        double t = 0;
        while (t + 0.01 < half - 1e-9) {
            rig.step(0.01, world, QSizeF(800, 600));
            t += 0.01;
        }
        rig.step(half - t, world, QSizeF(800, 600));
        QCOMPARE_LE(std::abs(rig.cam.zoom - 20 * (1 - dipAtMiddle)), 1e-6);
        for (int i = 0; i < 200 && rig.flight; ++i)
            rig.step(0.016, world, QSizeF(800, 600));
        QVERIFY(!rig.flight);
        QCOMPARE(rig.cam.focus, QPointF(dist, 0));
        QCOMPARE(rig.cam.zoom, 20.0);
    }

    void stalledFrameCountsAsFiftyMs()
    {
        CameraWorld world = house();
        world.surroundings = false;
        CameraRig a, b;
        for (CameraRig *rig : {&a, &b}) {
            rig->targetZoom = 40;
            rig->targetPan = QPointF(10, 10);
        }
        a.step(0.2, world, QSizeF(800, 600));
        b.step(0.05, world, QSizeF(800, 600));
        QCOMPARE(a.cam.zoom, b.cam.zoom);
        QCOMPARE(a.cam.focus, b.cam.focus);
        QCOMPARE(a.flightClock, 0.05);
        // k = 1 - e^(-8 * 0.05) of the way.
        QCOMPARE_LE(std::abs(a.cam.zoom - (10 + 30 * (1 - std::exp(-0.4)))), 1e-9);
    }

    void planViewTurnsOnlyAboveOnePointOne_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<double>("yaw");
        QTest::newRow("exactly 1.1 times as tall") << QSizeF(1000, 1100) << 0.0;
        QTest::newRow("taller") << QSizeF(1000, 1101) << CameraRig::kTopPitch;
        QTest::newRow("wide") << QSizeF(1000, 600) << 0.0;
    }
    void planViewTurnsOnlyAboveOnePointOne()
    {
        QFETCH(QSizeF, view);
        QFETCH(double, yaw);
        CameraRig rig;
        rig.retarget(house(), view, {}, true, false);
        QCOMPARE(rig.targetYaw, yaw);
        QCOMPARE(rig.targetPitch, CameraRig::kTopPitch);
    }

    void snapThenEase()
    {
        CameraWorld world = house();
        CameraRig rig;
        rig.retarget(world, QSizeF(1000, 700), {}, false, true);
        QVERIFY(rig.settled());
        const double fitted = rig.cam.zoom;
        // A resize fits again without moving the camera at once...
        rig.retarget(world, QSizeF(500, 700), {}, false, false);
        QCOMPARE(rig.cam.zoom, fitted);
        QVERIFY(!rig.settled());
        // ... and the camera eases there.
        for (int i = 0; i < 300 && !rig.settled(); ++i)
            rig.step(0.016, world, QSizeF(500, 700));
        QVERIFY(rig.settled());
        QCOMPARE_LE(std::abs(rig.cam.zoom - rig.targetZoom), 0.001);
        QCOMPARE_LT(rig.cam.zoom, fitted);
    }

    void refitWithTheSameFocusReturns()
    {
        CameraWorld world = house();
        world.focusZone = QRectF(10, 0, 10, 10);
        CameraRig rig;
        rig.retarget(world, QSizeF(1000, 700), {}, false, true);
        const QPointF pan = rig.targetPan;
        rig.moveBy(QPointF(5, 5), world, QSizeF(1000, 700));
        QCOMPARE_NE(rig.targetPan, pan);
        rig.retarget(world, QSizeF(1000, 700), {}, false, false);
        QCOMPARE(rig.targetPan, pan);
    }

    // The fitted house stands in the middle across the view whatever its shape (the tab's
    // side insets are even); top and bottom insets only shrink it.
    void houseFitIsCentredAcross_data()
    {
        QTest::addColumn<QSizeF>("floor");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<QMarginsF>("insets");
        QTest::newRow("sample, narrow window") << QSizeF(36, 26) << QSizeF(1019, 742) << QMarginsF(10, 190, 10, 66);
        QTest::newRow("sample, wide window") << QSizeF(36, 26) << QSizeF(790, 842) << QMarginsF(10, 190, 10, 66);
        QTest::newRow("long office") << QSizeF(58, 12) << QSizeF(1280, 800) << QMarginsF(10, 120, 10, 60);
    }
    void houseFitIsCentredAcross()
    {
        QFETCH(QSizeF, floor);
        QFETCH(QSizeF, view);
        QFETCH(QMarginsF, insets);
        CameraWorld world = house(floor.width(), floor.height());
        CameraRig rig;
        rig.retarget(world, view, insets, false, true);
        rig.cam.viewport = view;
        rig.cam.prep();
        const double left = rig.cam.p(-1, 0, floor.height() + 1).x();
        const double right = rig.cam.p(floor.width() + 1, 0, -1).x();
        QCOMPARE_LE(std::abs((left + right) / 2 - view.width() / 2), 1e-6);
        QCOMPARE_GE(left, insets.left());
        QCOMPARE_LE(right, view.width() - insets.right());
    }

    void sheetShiftsTheFitIntoTheFreePart()
    {
        CameraWorld world = house();
        CameraRig plain, sheet;
        const QMarginsF insets(0, 0, 0, 300);
        plain.retarget(world, QSizeF(1000, 700), insets, false, false);
        world.sheetInset = 300;
        sheet.retarget(world, QSizeF(1000, 700), insets, false, false);
        QCOMPARE(sheet.targetZoom, plain.targetZoom);
        QVERIFY(sheet.targetPan != plain.targetPan);
        // The fitted centre moves up the screen by the half of the inset.
        vek::Cam cam;
        cam.yaw = sheet.targetYaw;
        cam.pitch = sheet.targetPitch;
        cam.zoom = sheet.targetZoom;
        cam.focus = sheet.targetPan;
        cam.viewport = QSizeF(1000, 700);
        cam.prep();
        const QPointF at = cam.p(plain.targetPan.x(), 0, plain.targetPan.y());
        QCOMPARE_LE(std::abs(at.y() - (350 - 150)), 1e-6);
    }

    void keepInWorldZoomsInAndTargetsFollow()
    {
        CameraWorld world = house(10, 10);
        CameraRig rig;
        rig.cam.zoom = 0.5; // a 300 px view sees 600 units
        rig.cam.focus = QPointF(5, 5);
        rig.targetZoom = 0.4;
        rig.targetPan = QPointF(5, 5);
        rig.step(0.016, world, QSizeF(300, 300));
        QCOMPARE_GT(rig.cam.zoom, 0.5);
        QCOMPARE(rig.targetZoom, rig.cam.zoom); // the easing does not pull back out
        // Nothing beyond 117 units around the house is seen.
        rig.cam.prep();
        const QPointF corner = rig.cam.floorAt(QPointF(-8, -40));
        QCOMPARE_GE(corner.x(), -117.5);
        // Without surroundings it does nothing.
        world.surroundings = false;
        rig.cam.zoom = 0.5;
        QVERIFY(!rig.keepInWorld(world, QSizeF(300, 300)));
    }

    void zoomBoundsMended_data()
    {
        QTest::addColumn<double>("minZoom");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::newRow("ordinary") << 6.0 << 30.0 << 6.0 << 90.0;
        QTest::newRow("small office, large window") << 120.0 << 95.0 << 95.0 << 95.0;
        QTest::newRow("after a pick at 95") << 6.0 << 95.0 << 6.0 << 95.0;
    }
    void zoomBoundsMended()
    {
        QFETCH(double, minZoom);
        QFETCH(double, zoom);
        QFETCH(double, lo);
        QFETCH(double, hi);
        CameraRig rig;
        rig.minZoom = minZoom;
        rig.cam.zoom = zoom;
        QCOMPARE(rig.zoomBounds(), std::make_pair(lo, hi));
        // Zooming in never zooms out, zooming out never zooms in.
        CameraWorld world = house(4, 4);
        world.surroundings = false;
        rig.zoomAbout(QPointF(400, 300), zoom * 1.2, world, QSizeF(800, 600));
        QCOMPARE_GE(rig.cam.zoom, zoom);
        const double in = rig.cam.zoom;
        rig.zoomAbout(QPointF(400, 300), in / 1.2, world, QSizeF(800, 600));
        QCOMPARE_LE(rig.cam.zoom, in);
    }

    // Partner offices beside the office widen the world the owner may zoom out to, each by
    // its width and a gap of 5, also one drawn as a plan (no mirror store).
    void partnersBesideWidenTheZoomOut_data()
    {
        QTest::addColumn<QList<double>>("widths");
        QTest::newRow("none") << QList<double>{};
        QTest::newRow("one plan partner") << QList<double>{20};
        QTest::newRow("two plan partners") << QList<double>{20, 8};
    }
    void partnersBesideWidenTheZoomOut()
    {
        QFETCH(QList<double>, widths);
        viewkit::ViewRig rig;
        CameraWorld world = house();
        for (qsizetype i = 0; i < widths.size(); ++i) {
            const vek::Json json{{"id", "p" + std::to_string(i)},
                                 {"name", "Соседи"},
                                 {"state", "on"},
                                 {"layout", "side"},
                                 {"theirs", {{"size", {widths[i], 10}}}}};
            rig.store().partners.append(vek::PartnerOffice::fromJson(json));
            world.sideRoom += widths[i] + 5;
        }
        rig.office.changed();
        rig.view->refit();
        CameraRig expected;
        expected.retarget(world, QSizeF(rig.view->size()), QMarginsF(), false, false);
        QCOMPARE(rig.view->rig().minZoom, expected.minZoom);
    }

    void panStaysNearTheHouse()
    {
        CameraWorld world = house();
        world.surroundings = false;
        CameraRig rig;
        rig.moveBy(QPointF(-100, 500), world, QSizeF(800, 600));
        QCOMPARE(rig.cam.focus, QPointF(-3, 23));
        QCOMPARE(rig.targetPan, rig.cam.focus);
    }

    // Seen from above, the speech bubbles over the first row stay below the band the tab
    // lays over the view's top (the banner and the counters), in wide and tall windows.
    void planViewKeepsTheFirstRowsBubblesClearOfTheTopBand_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 800);
        QTest::newRow("narrow") << QSize(900, 700);
    }
    void planViewKeepsTheFirstRowsBubblesClearOfTheTopBand()
    {
        QFETCH(QSize, size);
        viewkit::ViewRig rig(size);
        for (const char *id : {"tavo", "ann", "bo", "cy"})
            rig.office.status(QString::fromLatin1(id), QStringLiteral("working"), QStringLiteral("Считаю заказы на неделю вперёд"));
        rig.office.changed();
        const QMarginsF band(10, 104, 10, 76);
        rig.view->setMode(vek::OfficeMode::top);
        rig.view->setInsets(band);
        rig.view->refit();
        rig.settle();
        rig.ticker().fire(10'000'000);
        static_cast<QWidget *>(rig.view)->grab();
        const QList<vek::BubbleHit> hits = vek::sceneState().bubbleHits;
        QCOMPARE(hits.size(), 4);
        for (const vek::BubbleHit &hit : hits) {
            const bool closes = hit.close.y() > -1000;
            const double top = closes ? std::min(hit.rect.top() + 4, hit.close.y() - 9) : hit.rect.top() + 4;
            QVERIFY2(top >= band.top(), qPrintable(QStringLiteral("%1's bubble at %2").arg(hit.agentId).arg(top)));
        }
    }
};

VEK_TEST(TestViewCamera)
#include "tst_view_camera.moc"
