// The ring menu around a picked staff member: the pick chain and its return point, the
// flight's zoom, the groups, the arc and the rows, the clamps and the widths.

#include "test_registry.h"
#include "view_kit.h"

#include <QAbstractButton>
#include <QTest>

using viewkit::ViewRig;
using vek::PieItem;

namespace {

PieItem item(const QString &label, bool primary = false, bool danger = false)
{
    return PieItem{vek::icons::star, label, {}, primary, danger};
}

} // namespace

class TestViewRing : public QObject {
    Q_OBJECT
private slots:
    void zoomOfThePick_data()
    {
        QTest::addColumn<QSize>("view");
        QTest::addColumn<double>("zoom");
        QTest::newRow("1000 x 700") << QSize(1000, 700) << 95.0;
        QTest::newRow("300 x 500") << QSize(300, 500) << 300 / 6.2;
    }
    void zoomOfThePick()
    {
        QFETCH(QSize, view);
        QFETCH(double, zoom);
        ViewRig rig(view);
        rig.settle();
        rig.view->pick("bo");
        QCOMPARE_LE(std::abs(rig.view->rig().targetZoom - zoom), 1e-9);
        QVERIFY(rig.view->rig().flight);
        rig.settle();
        // The head top lands in the middle of the view.
        vek::Cam &cam = rig.view->camera();
        cam.prep();
        const QPointF seat = rig.store().deskSeats.value("bo");
        const QPointF head = cam.p(seat.x(), 2.07, seat.y() - 0.05);
        QCOMPARE_LE(std::abs(head.x() - view.width() / 2.0), 1e-6);
        QCOMPARE_LE(std::abs(head.y() - view.height() / 2.0), 1e-6);
        // A zoom-in right after the pick at 95 does not zoom out.
        const double landed = cam.zoom;
        QTest::keyClick(rig.view, Qt::Key_Plus);
        QCOMPARE_GE(cam.zoom, std::min(landed, 90.0));
    }

    void chainReturnsToBeforeTheFirstPick()
    {
        ViewRig rig;
        rig.settle();
        const QPointF pan = rig.view->rig().targetPan;
        const double zoom = rig.view->rig().targetZoom;
        QStringList heard;
        vek::OfficeView::Hooks hooks;
        hooks.onPick = [&](const std::optional<QString> &id) { heard << id.value_or("none"); };
        rig.view->setHooks(hooks);
        rig.view->pick("ann");
        rig.settle();
        rig.view->pick("bo");
        rig.settle();
        rig.view->unpick();
        QCOMPARE(rig.view->rig().targetPan, pan);
        QCOMPARE(rig.view->rig().targetZoom, zoom);
        QCOMPARE(heard, (QStringList{"ann", "bo", "none"}));
    }

    void wheelClosesTheRingInPlace()
    {
        ViewRig rig;
        rig.settle();
        rig.view->pick("ann");
        QWheelEvent wheel(QPointF(400, 300), QPointF(400, 300), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(rig.view, &wheel);
        QVERIFY(!rig.view->picked());
        QVERIFY(!rig.view->rig().flight);
        QCOMPARE(rig.view->rig().targetPan, rig.view->camera().focus);
    }

    void modeOrFloorChangeClosesTheRingInPlace_data()
    {
        QTest::addColumn<bool>("floor");
        QTest::newRow("mode") << false;
        QTest::newRow("floor") << true;
    }
    void modeOrFloorChangeClosesTheRingInPlace()
    {
        QFETCH(bool, floor);
        ViewRig rig;
        rig.settle();
        rig.view->pick("ann");
        rig.settle();
        if (floor) {
            rig.store().setFloorView(QStringLiteral("p1"));
            rig.office.changed();
        } else {
            rig.view->setMode(vek::OfficeMode::top);
        }
        QVERIFY(!rig.view->picked());
        QVERIFY(!rig.view->rig().flight); // no flight back
        QVERIFY(!rig.view->findChild<QAbstractButton *>("ring:side/0"));
    }

    void seatlessOrSizelessPicksAreIgnored()
    {
        ViewRig rig;
        rig.store().deskSeats.remove("ann");
        rig.view->pick("ann");
        QVERIFY(!rig.view->picked());
    }

    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("arc");
        QTest::newRow("700: the arc") << 700 << true;
        QTest::newRow("699: rows") << 699 << false;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, arc);
        ViewRig rig(QSize(width, 700));
        rig.settle();
        rig.view->pick("bo");
        rig.settle();
        const QList<PieItem> items{item("Чат", true), item("Голос", true), item("Стоп", false, true),
                                   item("Подробнее"), item("Идея")};
        const QList<vek::RingSpot> spots = rig.view->ringLayout(items);
        QCOMPARE(spots.size(), 5);
        QCOMPARE(spots[0].key, QStringLiteral("side/0"));
        QCOMPARE(spots[2].key, QStringLiteral("top/0"));
        QCOMPARE(spots[4].key, QStringLiteral("rest/0"));
        QCOMPARE(spots[4].stagger, 4 * 35);
        const QPointF anchor(width / 2.0, 350);
        // Primary items beside the head, the first to the left.
        QCOMPARE_LT(spots[0].centre.x(), anchor.x());
        QCOMPARE_GT(spots[1].centre.x(), anchor.x());
        QCOMPARE_LE(std::abs(spots[0].centre.y() - anchor.y()), 1e-6);
        // The top row over the head.
        QCOMPARE_LT(spots[2].centre.y(), anchor.y());
        const double e = 0.95 * rig.view->camera().zoom;
        if (arc) {
            // One rest item stands straight below the head.
            QCOMPARE_LE(std::abs(spots[4].centre.x() - anchor.x()), 1e-6);
            QCOMPARE_LE(std::abs(spots[4].centre.y() - std::min(anchor.y() + e + 70, 700 - 26.0)), 1e-6);
        } else {
            QCOMPARE_LE(std::abs(spots[4].centre.x() - width / 2.0), 1e-6);
            QCOMPARE_LE(std::abs(spots[4].centre.y() - std::min(anchor.y() + e + 40, 700 - 26.0)), 1e-6);
        }
    }

    void narrowViewElidesAt148()
    {
        ViewRig rig(QSize(320, 600));
        rig.settle();
        rig.view->pick("bo");
        const QList<vek::RingSpot> spots = rig.view->ringLayout(
            {item("Очень длинное название быстрого действия для сотрудника"), item("Ок")});
        QCOMPARE(spots[0].width, 148.0);
        QCOMPARE_LT(spots[1].width, 148.0);
        for (const vek::RingSpot &s : spots) {
            QCOMPARE_GE(s.centre.x(), s.width / 2 + 8 - 1e-9);
            QCOMPARE_LE(s.centre.x(), 320 - 8 - s.width / 2 + 1e-9);
        }
    }

    void rowsMoveUpAboveTheRingBand()
    {
        ViewRig rig(QSize(400, 600));
        rig.view->setRingBottom(200);
        rig.settle();
        rig.view->pick("bo");
        rig.settle();
        QList<PieItem> items;
        for (int i = 0; i < 6; ++i)
            items << item(QStringLiteral("Действие номер %1").arg(i));
        const QList<vek::RingSpot> spots = rig.view->ringLayout(items);
        double lowest = 0;
        for (const vek::RingSpot &s : spots)
            lowest = std::max(lowest, s.centre.y());
        QCOMPARE_LE(lowest, 600 - 200 - 26 + 1e-9);
    }

    void sameLabelsKeepTheirOwnButtons()
    {
        ViewRig rig;
        int first = 0, second = 0;
        vek::OfficeView::Hooks hooks;
        hooks.ringItems = [&](const QString &, std::function<void()>) {
            return QList<PieItem>{PieItem{vek::icons::star, "Подробнее", [&] { ++first; }, false, false},
                                  PieItem{vek::icons::star, "Подробнее", [&] { ++second; }, false, false}};
        };
        rig.view->setHooks(hooks);
        rig.settle();
        rig.view->pick("bo");
        rig.settle();
        rig.office.clock.advance(2000);
        rig.ticker().fire(20'000'000);
        auto *a = rig.view->findChild<QAbstractButton *>("ring:top/0");
        auto *b = rig.view->findChild<QAbstractButton *>("ring:top/1");
        QVERIFY(a && b && a != b);
        QCOMPARE(a->accessibleName(), QStringLiteral("Подробнее"));
        b->click();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }
};

VEK_TEST(TestViewRing)
#include "tst_view_ring.moc"
