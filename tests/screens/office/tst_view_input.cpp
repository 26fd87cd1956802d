// Pointer input of the office view: the click path and its limits, the tap dispatch over
// the frame's tap targets, the staff hit test, the wheel about the cursor and the keys.

#include "test_registry.h"
#include "view_kit.h"

#include "vek_office/office/cat.h"

#include <QTest>

#include <cmath>
#include <optional>

using viewkit::ViewRig;
using vek::TapHit;

namespace {

struct Heard {
    QStringList calls;
    void hook(vek::OfficeView &view)
    {
        vek::OfficeView::Hooks h;
        h.onBubble = [this](const QString &id) { calls << "bubble:" + id; };
        h.onFocus = [this](const std::optional<QString> &id) { calls << "focus:" + id.value_or("none"); };
        h.onHotspot = [this](const QString &id) { calls << "hotspot:" + id; };
        h.onGuest = [this](const vek::Visitor &v) { calls << "guest:" + v.id; };
        h.onPick = [this](const std::optional<QString> &id) { calls << "pick:" + id.value_or("none"); };
        view.setHooks(h);
    }
};

vek::Visitor visitor(const QString &id)
{
    vek::Visitor v;
    v.id = id;
    return v;
}

QPointF screenOf(vek::OfficeView &view, double x, double y, double z)
{
    vek::Cam &cam = view.camera();
    cam.viewport = QSizeF(view.size());
    cam.prep();
    return cam.p(x, y, z);
}

} // namespace

class TestViewInput : public QObject {
    Q_OBJECT
private slots:
    void dispatchOrder_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("heard");
        // Two bubbles overlap in (100..200, 100..160); the second is drawn later.
        QTest::newRow("close button at 17 px") << QPointF(117, 100) << "closed:ann";
        QTest::newRow("18 px: the bubble itself") << QPointF(118, 100) << "bubble:bo";
        QTest::newRow("overlap: the later bubble") << QPointF(150, 130) << "bubble:bo";
        QTest::newRow("the first bubble alone") << QPointF(95, 140) << "bubble:ann";
        QTest::newRow("bubble's right edge is out") << QPointF(220, 150) << "";
        QTest::newRow("a visitor") << QPointF(305, 305) << "guest:g2";
        QTest::newRow("partner staff before the office") << QPointF(510, 510) << "hotspot:pstaff:p1:0";
        QTest::newRow("a partner office") << QPointF(590, 590) << "hotspot:partner:p1";
    }
    void dispatchOrder()
    {
        QFETCH(QPointF, at);
        QFETCH(QString, heard);
        ViewRig rig;
        rig.settle();
        Heard h;
        h.hook(*rig.view);
        vek::SceneState &hits = vek::sceneState();
        hits.bubbleHits = {{"ann", "k1", QRectF(90, 90, 100, 60), QPointF(100, 100)},
                           {"bo", "k2", QRectF(100, 100, 100, 60), QPointF(300, 10)}};
        hits.guestHits = {{QRectF(290, 290, 20, 20), visitor("g1")}, {QRectF(300, 300, 20, 20), visitor("g2")}};
        QPainterPath office, staff;
        office.addRect(500, 500, 100, 100);
        staff.addRect(505, 505, 10, 10);
        hits.partnerHits = {{office, "partner:p1"}, {staff, "pstaff:p1:0"}};
        rig.view->tapAt(at, true);
        QString got = h.calls.value(0);
        if (rig.store().closedBubbles().contains("ann"))
            got = "closed:ann";
        if (heard.isEmpty())
            QVERIFY(!got.startsWith("bubble") && !got.startsWith("closed"));
        else
            QCOMPARE(got, heard);
    }

    void staffAndDepartments()
    {
        ViewRig rig(QSize(500, 350));
        rig.settle();
        Heard h;
        h.hook(*rig.view);
        vek::sceneState().bubbleHits.clear();
        const QPointF seat = rig.store().deskSeats.value("bo");
        const QPointF head = screenOf(*rig.view, seat.x(), 2.07, seat.y());
        // Whole office at a low zoom: a touch focuses the department, a click picks.
        QCOMPARE_LT(rig.view->camera().zoom, 16.0);
        const TapHit touch = vek::tapHit(rig.view->camera(), rig.store(), vek::StoreOffice(rig.store()),
                                         vek::sceneState(), head, false, std::nullopt);
        QVERIFY(touch.kind != TapHit::staff);
        rig.view->camera().zoom = 16;
        rig.view->camera().prep();
        const QPointF close = rig.view->camera().p(seat.x(), 2.07, seat.y());
        const TapHit near = vek::tapHit(rig.view->camera(), rig.store(), vek::StoreOffice(rig.store()),
                                        vek::sceneState(), close, false, std::nullopt);
        QCOMPARE(near.kind, TapHit::staff);
        rig.view->rig().holdHere();
        rig.view->tapAt(close, true);
        QCOMPARE(h.calls, QStringList{"pick:bo"});
        QCOMPARE(rig.view->picked(), std::optional<QString>("bo"));
    }

    void departmentTaps_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QPointF>("floor");
        QTest::addColumn<QString>("heard");
        QTest::newRow("another department") << "bar" << QPointF(8.5, 9.5) << "focus:dir";
        QTest::newRow("the focused one") << "dir" << QPointF(8.5, 9.5) << "";
        QTest::newRow("outside, focused") << "dir" << QPointF(-0.5, 5) << "focus:none";
        QTest::newRow("outside, nothing focused") << "" << QPointF(-0.5, 5) << "";
    }
    void departmentTaps()
    {
        QFETCH(QString, focus);
        QFETCH(QPointF, floor);
        QFETCH(QString, heard);
        ViewRig rig;
        rig.view->setFocusDept(focus.isEmpty() ? std::nullopt : std::optional<QString>(focus));
        rig.settle();
        Heard h;
        h.hook(*rig.view);
        // The point nearest the given one, in the same room (or outside them all), that the
        // pet and the desks leave free: they stand where the clock and the seats put them.
        const auto roomOf = [&](QPointF p) {
            for (const auto &[id, d] : rig.store().depts)
                if (d.contains(p))
                    return d.id;
            return QString();
        };
        std::optional<QPointF> at;
        for (int ring = 0; ring <= 4 && !at; ++ring)
            for (int dx = -ring; dx <= ring && !at; ++dx)
                for (int dz = -ring; dz <= ring && !at; ++dz) {
                    const QPointF p = floor + QPointF(dx, dz) * 0.5;
                    if (std::max(std::abs(dx), std::abs(dz)) != ring || roomOf(p) != roomOf(floor))
                        continue;
                    const QPointF screen = screenOf(*rig.view, p.x(), 0, p.y());
                    const TapHit hit = vek::tapHit(rig.view->camera(), rig.store(), vek::StoreOffice(rig.store()),
                                                   vek::sceneState(), screen, false, rig.view->focusDept());
                    if (hit.kind != TapHit::pet && hit.kind != TapHit::staff)
                        at = screen;
                }
        QVERIFY2(at, "no free point near the one given");
        rig.view->tapAt(*at, false);
        QCOMPARE(h.calls.value(0), heard);
    }

    void nearestStaffWins()
    {
        ViewRig rig;
        rig.settle();
        vek::Cam &cam = rig.view->camera();
        cam.zoom = 60;
        cam.prep();
        // Two seats 0.6 apart: both heads lie within the radius of a point between them.
        rig.store().deskSeats["ann"] = QPointF(12, 3);
        rig.store().deskSeats["bo"] = QPointF(12.6, 3);
        const QPointF pa = cam.p(12, 2.07, 3), pb = cam.p(12.6, 2.07, 3);
        QCOMPARE(vek::staffAt(cam, rig.store(), pa + (pb - pa) / 3, true), std::optional<QString>("ann"));
        QCOMPARE(vek::staffAt(cam, rig.store(), pa + (pb - pa) * 2 / 3, true), std::optional<QString>("bo"));
        // Touch reaches further than a mouse at a low zoom: 30 against 16 px.
        cam.zoom = 10;
        cam.prep();
        const QPointF head = cam.p(12, 2.07, 3) + QPointF(-20, -20);
        rig.store().deskSeats.remove("bo");
        QCOMPARE(vek::staffAt(cam, rig.store(), head, false), std::optional<QString>("ann"));
        QVERIFY(!vek::staffAt(cam, rig.store(), head, true));
        // Seatless staff are never hit.
        rig.store().deskSeats.remove("ann");
        QVERIFY(vek::staffAt(cam, rig.store(), pa, true) != std::optional<QString>("ann"));
    }

    void clickLimits_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("click");
        QTest::newRow("8 px, 600 ms") << 8 << 600 << true;
        QTest::newRow("9 px") << 9 << 100 << false;
        QTest::newRow("601 ms") << 0 << 601 << false;
    }
    void clickLimits()
    {
        QFETCH(int, dx);
        QFETCH(int, ms);
        QFETCH(bool, click);
        ViewRig rig;
        rig.settle();
        Heard h;
        h.hook(*rig.view);
        const QPointF seat = rig.store().deskSeats.value("bo");
        const QPoint head = screenOf(*rig.view, seat.x(), 2.07, seat.y()).toPoint();
        QTest::mousePress(rig.view, Qt::LeftButton, {}, head);
        QTest::mouseRelease(rig.view, Qt::LeftButton, {}, head + QPoint(dx, 0), ms);
        QCOMPARE(!h.calls.isEmpty(), click);
    }

    void upWithoutDownDoesNothing()
    {
        ViewRig rig;
        rig.settle();
        Heard h;
        h.hook(*rig.view);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(300, 300), QPointF(300, 300), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(rig.view, &up);
        QVERIFY(h.calls.isEmpty());
    }

    void wheelZoomsAboutTheCursorWithinBounds()
    {
        ViewRig rig;
        rig.settle();
        vek::Cam &cam = rig.view->camera();
        const QPointF cursor(300, 250);
        cam.prep();
        const QPointF under = cam.floorAt(cursor);
        const double zoom = cam.zoom;
        QWheelEvent in(cursor, rig.view->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(rig.view, &in);
        QCOMPARE_LE(std::abs(cam.zoom - zoom * std::exp(100.0 / 300)), 1e-9);
        cam.prep();
        const QPointF now = cam.floorAt(cursor);
        QCOMPARE_LE(std::hypot(now.x() - under.x(), now.y() - under.y()), 1e-6);
        for (int i = 0; i < 40; ++i)
            QCoreApplication::sendEvent(rig.view, &in);
        QCOMPARE(cam.zoom, 90.0);
        QWheelEvent out(cursor, rig.view->mapToGlobal(cursor), QPoint(0, -600), QPoint(0, -720), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
        for (int i = 0; i < 40; ++i)
            QCoreApplication::sendEvent(rig.view, &out);
        QCOMPARE_GE(cam.zoom, rig.view->rig().minZoom - 1e-9);
        QCOMPARE_LE(cam.focus.x(), rig.store().houseSize().width() + 3);
    }

    void keysZoomAndPan()
    {
        ViewRig rig;
        rig.settle();
        vek::Cam &cam = rig.view->camera();
        const double zoom = cam.zoom;
        QTest::keyClick(rig.view, Qt::Key_Plus);
        QCOMPARE_GT(cam.zoom, zoom);
        QTest::keyClick(rig.view, Qt::Key_Minus);
        QCOMPARE_LE(std::abs(cam.zoom - zoom), 1e-9);
        const QPointF focus = cam.focus;
        QTest::keyClick(rig.view, Qt::Key_Right);
        QVERIFY(cam.focus != focus);
    }

    void noHitListsNoCrash()
    {
        ViewRig rig;
        vek::resetScene();
        rig.view->tapAt(QPointF(-50, -50), true);
        rig.view->tapAt(QPointF(1e6, 1e6), false);
    }
};

VEK_TEST(TestViewInput)
#include "tst_view_input.moc"
