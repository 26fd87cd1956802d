// Floor hotspots: which exist and where, the free spot near a desk, the zoom that shows
// them, badges and their labels, and the tap.

#include "test_registry.h"
#include "view_kit.h"

#include <QAbstractButton>
#include <QTest>

using viewkit::ViewRig;
using vek::Json;

namespace {

std::optional<vek::Hotspot> spot(const QList<vek::Hotspot> &spots, const QString &id)
{
    for (const vek::Hotspot &h : spots)
        if (h.id == id)
            return h;
    return std::nullopt;
}

// Records the hotspots the view reports in heard, then holds the camera zoomed in on focus
// and lets the view settle there.
void listenAndAim(ViewRig &rig, QStringList &heard, QPointF focus)
{
    vek::OfficeView::Hooks hooks;
    hooks.onHotspot = [&heard](const QString &id) { heard << id; };
    rig.view->setHooks(hooks);
    rig.settle();
    rig.view->rig().cam.zoom = 20;
    rig.view->rig().cam.focus = focus;
    rig.view->rig().holdHere();
    rig.ticker().fire(50'000'000);
}

} // namespace

class TestViewTiles : public QObject {
    Q_OBJECT
private slots:
    void screeningRoomByTheStage_data()
    {
        QTest::addColumn<bool>("turned");
        QTest::addColumn<double>("x");
        QTest::newRow("iso") << false << 28.0;
        QTest::newRow("plan view turned a quarter") << true << 30 - (4 + 1.3) / 2;
    }
    void screeningRoomByTheStage()
    {
        QFETCH(bool, turned);
        QFETCH(double, x);
        ViewRig rig;
        const QList<vek::Hotspot> spots = vek::hotspots(rig.store(), turned);
        QCOMPARE(spots.value(0).id, QStringLiteral("videos"));
        QCOMPARE(spots[0].x, x);
        QCOMPARE(spots[0].z, 5.0);
        QCOMPARE(spot(spots, "hooks")->z, 10 + 0.32 * 10);
        QCOMPARE(spot(spots, "trends")->z, 10 + 0.68 * 10);
    }

    void tumoOfTheIssue()
    {
        // zone x 10, width 12, stage 4: x 20, and 19.35 turned.
        Json meta = viewkit::viewMeta();
        meta["depts"]["tumo"]["zone"] = Json::array({10, 0, 12, 10});
        ViewRig rig(QSize(1000, 700), meta);
        QCOMPARE(vek::hotspots(rig.store(), false).value(0).x, 20.0);
        QCOMPARE_LE(std::abs(vek::hotspots(rig.store(), true).value(0).x - 19.35), 1e-9);
    }

    void withoutTheStudioNoStudioTiles()
    {
        Json meta = viewkit::viewMeta();
        meta["features"] = Json::array();
        ViewRig rig(QSize(1000, 700), meta);
        const QList<vek::Hotspot> spots = vek::hotspots(rig.store(), false);
        QVERIFY(!spot(spots, "videos") && !spot(spots, "hooks") && !spot(spots, "trends"));
        QVERIFY(spot(spots, "stats") && spot(spots, "money"));
    }

    void statsAndMoneyNeverOverlap_data()
    {
        QTest::addColumn<QString>("accountant");
        QTest::newRow("at a desk") << "";
        QTest::newRow("fired") << "fired";
        QTest::newRow("without a seat") << "seatless";
    }
    void statsAndMoneyNeverOverlap()
    {
        QFETCH(QString, accountant);
        ViewRig rig;
        if (accountant == "fired")
            rig.store().fired.insert("buhgalter");
        else if (accountant == "seatless")
            rig.store().deskSeats.remove("buhgalter");
        const QList<vek::Hotspot> spots = vek::hotspots(rig.store(), false);
        const auto stats = spot(spots, "stats"), money = spot(spots, "money");
        QVERIFY(stats && money);
        QVERIFY(std::abs(stats->x - money->x) >= 1.7 || std::abs(stats->z - money->z) >= 1.7);
        // Each stands away from every desk and inside the creative room.
        for (const auto &s : {*stats, *money}) {
            QVERIFY(s.x >= 1.05 - 1e-9 && s.x <= 30 - 1.05 + 1e-9);
            for (const QString &id : rig.store().deskIds("crea")) {
                const QPointF seat = rig.store().deskSeats.value(id);
                QVERIFY(std::abs(seat.x() - s.x) >= 2.5999999999999996 || std::abs(seat.y() - s.z) >= 2.5999999999999996);
            }
        }
        // Without an accountant the accounts follow the statistics agent.
        if (!accountant.isEmpty()) {
            const QPointF a = rig.store().deskSeats.value("appana");
            QVERIFY(std::hypot(money->x - a.x(), money->z - a.y()) < 8);
        }
    }

    void aFullDepartmentHasNoSpot()
    {
        Json meta = viewkit::viewMeta();
        meta["depts"]["crea"]["zone"] = Json::array({0, 10, 2, 2});
        ViewRig rig(QSize(1000, 700), meta);
        QList<QPointF> chosen;
        QVERIFY(!vek::freeSpot(rig.store(), "appana", chosen));
        QVERIFY(!vek::freeSpot(rig.store(), "nobody", chosen));
    }

    void shownFromTheCloseZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("shown");
        QTest::newRow("15.9") << 15.9 << false << false;
        QTest::newRow("16") << 16.0 << false << true;
        QTest::newRow("11.5 focused") << 11.5 << true << true;
        QTest::newRow("11.4 focused") << 11.4 << true << false;
    }
    void shownFromTheCloseZoom()
    {
        QFETCH(double, zoom);
        QFETCH(bool, focused);
        QFETCH(bool, shown);
        QCOMPARE(vek::closeUp(zoom, focused), shown);
    }

    // Where two tiles overlap, the later one lies on top and takes the tap; the click path
    // agrees.
    void laterTileTakesTheOverlap()
    {
        Json meta = viewkit::viewMeta();
        meta["depts"]["crea"]["zone"] = Json::array({0, 10, 30, 3});
        ViewRig rig(QSize(1000, 700), meta);
        QStringList heard;
        listenAndAim(rig, heard, QPointF(29, 11.5));
        auto *hooksTile = rig.view->findChild<QAbstractButton *>("tile:hooks");
        auto *trendsTile = rig.view->findChild<QAbstractButton *>("tile:trends");
        QVERIFY(hooksTile && hooksTile->isVisible() && trendsTile && trendsTile->isVisible());
        vek::Cam &cam = rig.view->camera();
        cam.prep();
        const QPoint between = ((cam.p(30, 0.05, 10 + 0.32 * 3) + cam.p(30, 0.05, 10 + 0.68 * 3)) / 2).toPoint();
        QVERIFY(hooksTile->geometry().contains(between) && trendsTile->geometry().contains(between));
        QWidget *top = rig.view->childAt(between);
        QVERIFY(top);
        QCOMPARE(top->objectName(), QStringLiteral("tile:trends"));
        QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(rig.view, between));
        QCOMPARE(heard, QStringList{"trends"});
        QCOMPARE(vek::hotspotAt(cam, rig.view->hotspots(), QPointF(between)), std::optional<QString>("trends"));
    }

    void badgeAndTap()
    {
        ViewRig rig;
        for (int i = 0; i < 12; ++i) {
            vek::VideoItem v;
            v.file = QString::number(i);
            v.at = rig.office.clock.nowMs() - 1000;
            rig.store().videos.append(v);
        }
        QStringList heard;
        listenAndAim(rig, heard, QPointF(28, 5));
        auto *tile = rig.view->findChild<QAbstractButton *>("tile:videos");
        QVERIFY(tile && tile->isVisible());
        QCOMPARE(tile->accessibleName(), QStringLiteral("Кинозал: 12"));
        QCOMPARE(rig.view->findChild<QAbstractButton *>("tile:trends")->accessibleName(), QStringLiteral("Тренды"));
        // A click on the tile's centre reports it.
        vek::Cam &cam = rig.view->camera();
        cam.prep();
        const QPoint centre = cam.p(28, 0.02, 5).toPoint();
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->mapFrom(rig.view, centre));
        QCOMPARE(heard, QStringList{"videos"});
        // The click path finds it too, 24 px around its centre.
        QCOMPARE(vek::hotspotAt(cam, rig.view->hotspots(), centre + QPoint(23, 23)), std::optional<QString>("videos"));
        QVERIFY(!vek::hotspotAt(cam, rig.view->hotspots(), centre + QPoint(24, 0)));
        // Zoomed out, the tiles go.
        rig.view->rig().cam.zoom = 8;
        rig.view->rig().holdHere();
        rig.ticker().fire(60'000'000);
        QVERIFY(!rig.view->findChild<QAbstractButton *>("tile:videos"));
    }
};

VEK_TEST(TestViewTiles)
#include "tst_view_tiles.moc"
