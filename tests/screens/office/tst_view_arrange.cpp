// Arranging: the item under a press, the half-unit grid and its clamps, desks, the four
// buttons, keys, and the save with its refusal on the fake engine's /api/furnish.

#include "test_registry.h"
#include "view_kit.h"
#include "waits.h"

#include "vek_office/core/records/furn_art.h"
#include "vek_office/widgets/bottom_sheet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using viewkit::ViewRig;
using vek::Json;

namespace {

// The screening room (no desks) holds a round rug at (3, 3.6) with an armchair on it at
// (3, 3), and a sofa 2.4 wide.
Json arrangeMeta()
{
    Json meta = viewkit::viewMeta();
    meta["depts"]["tumo"]["style"] = Json{
        {"items", Json::array({{{"k", "rug_round"}, {"x", 3}, {"z", 3.6}},
                               {{"k", "armchair"}, {"x", 3}, {"z", 3}},
                               {{"k", "sofa"}, {"x", 6}, {"z", 7}},
                               {{"k", "mystery"}, {"x", "x"}}})}};
    return meta;
}

struct Arranging : ViewRig {
    Arranging()
        : ViewRig(QSize(1000, 700), arrangeMeta())
    {
        view->setFocusDept(QStringLiteral("tumo"));
        settle();
        camera().prep();
    }
    vek::Cam &camera() { return view->camera(); }
    QPointF screen(double x, double z, double y = 0) { return camera().p(x, y, z); }
    QPointF itemAt(int n) const
    {
        const Json &item = *office.store->deptItems("tumo")[n];
        return {item["x"].get<double>(), item["z"].get<double>()};
    }
    void drag(QPointF from, QPointF by)
    {
        const QPoint a = from.toPoint();
        QTest::mousePress(view, Qt::LeftButton, {}, a);
        const QPointF to = QPointF(a) + camera().dir(by.x(), by.y(), 0);
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    void release(QPointF at) { QTest::mouseRelease(view, Qt::LeftButton, {}, at.toPoint()); }
};

} // namespace

class TestViewArrange : public QObject {
    Q_OBJECT
private slots:
    void footprints_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("d");
        QTest::addColumn<double>("h");
        QTest::addColumn<bool>("known");
        QTest::newRow("rug") << QByteArray(R"({"k":"rug_round"})") << 3.0 << 2.2 << 0.1 << true;
        QTest::newRow("turned rug") << QByteArray(R"({"k":"rug_round","f":true})") << 2.2 << 3.0 << 0.1 << true;
        QTest::newRow("turned sofa") << QByteArray(R"({"k":"sofa","f":true})") << 1.0 << 2.4 << 1.0 << true;
        QTest::newRow("unknown kind") << QByteArray(R"({"k":"mystery"})") << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("kind not text") << QByteArray(R"({"k":5})") << 0.0 << 0.0 << 0.0 << false;
    }
    void footprints()
    {
        QFETCH(QByteArray, item);
        QFETCH(double, w);
        QFETCH(double, d);
        QFETCH(double, h);
        QFETCH(bool, known);
        const auto size = vek::itemSize(Json::parse(item.toStdString()));
        QCOMPARE(size.has_value(), known);
        if (known) {
            QCOMPARE(size->w, w);
            QCOMPARE(size->d, d);
            QCOMPARE(size->h, h);
        }
        vek::Dept dept;
        dept.x = 10;
        QCOMPARE(vek::itemCentre(dept, Json::parse(R"({"x":"x"})")), QPointF(11, 1));
    }

    void rugUnderAChairLoses()
    {
        Arranging rig;
        const QPointF chair = rig.screen(23, 3, 0.45);
        QCOMPARE(vek::itemAt(rig.camera(), rig.store(), "tumo", chair), std::optional<int>(1));
        // The rug's own edge, far from the chair, is the rug.
        QCOMPARE(vek::itemAt(rig.camera(), rig.store(), "tumo", rig.screen(21.6, 4.6)), std::optional<int>(0));
    }

    void halfUnitGrid_data()
    {
        QTest::addColumn<double>("by");
        QTest::addColumn<double>("x");
        QTest::newRow("0.2 stays") << 0.2 << 3.0;
        QTest::newRow("0.25 snaps") << 0.25 << 3.5;
        QTest::newRow("far right, held inside") << 40.0 << 10 - 0.5 - 0.1;
        QTest::newRow("far left, held inside") << -40.0 << 0.5 + 0.1;
    }
    void halfUnitGrid()
    {
        QFETCH(double, by);
        QFETCH(double, x);
        Arranging rig;
        rig.store().setArrange("tumo");
        rig.drag(rig.screen(23, 3, 0.45), QPointF(by, 0));
        QCOMPARE(rig.store().arrangeItem, std::optional<int>(1));
        QCOMPARE(rig.store().dragItem, std::optional<int>(1));
        QCOMPARE_LE(std::abs(rig.itemAt(1).x() - x), 1e-9);
        QCOMPARE(rig.itemAt(1).y(), 3.0);
    }

    void desksFollowTheGridUnclamped()
    {
        Arranging rig;
        rig.view->setFocusDept(QStringLiteral("bar"));
        rig.settle();
        rig.camera().prep();
        rig.store().setArrange("bar");
        const QStringList desks = rig.store().deskIds("bar");
        QVERIFY(!desks.isEmpty());
        const QPointF seat = rig.store().deskSeats.value(desks[0]);
        const QRectF box = *vek::deskScreen(rig.camera(), rig.store(), desks[0]);
        const auto n = vek::itemAt(rig.camera(), rig.store(), "bar", box.center());
        QVERIFY(n && *n >= 1000);
        rig.drag(box.center(), QPointF(1.0, 0));
        const QString who = *rig.store().deskAt("bar", *n);
        const double expected = 10 + vek::roundAway(2 * (seat.x() + 1.0 - 10)) / 2;
        QCOMPARE_LE(std::abs(rig.store().deskSeats.value(who).x() - expected), 0.01);
    }

    void buttonsStayInsideAndPressTests()
    {
        Arranging rig;
        rig.store().setArrange("tumo", 2); // the sofa
        rig.ticker().fire(30'000'000);
        auto *rotate = rig.view->findChild<QAbstractButton *>("hand:1");
        auto *hand = rig.view->findChild<QAbstractButton *>("hand:0");
        QVERIFY(rotate && hand);
        QCOMPARE(rotate->accessibleName(), QStringLiteral("Повернуть"));
        QCOMPARE(rig.view->findChild<QAbstractButton *>("hand:3")->accessibleName(), QStringLiteral("Убрать"));
        QCOMPARE_LE(hand->geometry().center().x(), 1000 - 31 + 1);
        // 28 px right of the rotate button: the button's own press; nothing grabbed.
        const QPointF r = QRectF(rotate->geometry()).center();
        rig.drag(r + QPointF(28, 0), QPointF());
        QVERIFY(!rig.store().dragItem);
        rig.release(r + QPointF(28, 0));
    }

    void nearTheEdgeTheMoveHandleStays31pxIn()
    {
        Arranging rig;
        rig.store().setArrange("tumo", 2);
        // Pan so the sofa sits at the right edge.
        rig.camera().focus -= QPointF(-12, 12);
        rig.view->rig().holdHere();
        rig.ticker().fire(40'000'000);
        auto *hand = rig.view->findChild<QAbstractButton *>("hand:0");
        QVERIFY(hand);
        QCOMPARE_LE(QRectF(hand->geometry()).center().x(), 1000 - 31 + 0.5);
    }

    void saves_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("toast");
        QTest::newRow("accepted") << 200 << "";
        QTest::newRow("refused") << 400 << "Нельзя двигать";
        QTest::newRow("unreachable") << 0 << "Нет связи с офисом. Проверь, что компьютер с офисом включён и подключён к интернету.";
    }
    void saves()
    {
        QFETCH(int, engine);
        QFETCH(QString, toast);
        Arranging rig;
        vek::Toast::setHost(&rig.window);
        if (engine == 0)
            rig.store().api = vek::VekApi(QStringLiteral("http://127.0.0.1:1"), QString());
        else
            rig.office.engine.route("POST", "/api/furnish",
                                    vektest::Reply::json(engine == 200 ? "{}" : R"({"error":"Нельзя двигать"})", engine));
        rig.store().setArrange("tumo");
        rig.drag(rig.screen(23, 3, 0.45), QPointF(1, 0));
        QCOMPARE(rig.itemAt(1).x(), 4.0);
        rig.release(rig.screen(24, 3, 0.45));
        QVERIFY(!rig.store().dragItem);
        // A meta event comes while the save runs: a new office name.
        Json meta = rig.store().meta();
        meta["name"] = "Новое имя";
        rig.store()._applyMeta(meta);
        QTRY_VERIFY(engine == 0 || rig.office.engine.count("/api/furnish") == 1);
        if (toast.isEmpty()) {
            QVERIFY(rig.office.settle());
            QCOMPARE(rig.itemAt(1).x(), 4.0);
        } else {
            QTRY_COMPARE(inboxkit::Office::toastText(), toast);
            QCOMPARE(rig.itemAt(1).x(), 3.0); // the map is back
        }
        QCOMPARE(rig.store().officeName, QStringLiteral("Новое имя")); // the event stays
        QCOMPARE(rig.store().arrangeItem, std::optional<int>(1));   // the selection stays
    }

    void dragFromAboveTheSheetHidesThenClosesIt()
    {
        Arranging rig;
        rig.office.engine.route("POST", "/api/furnish", vektest::Reply::json("{}"));
        auto *content = new QLabel("Обстановка");
        content->setMinimumHeight(200);
        vek::BottomSheet *sheet = vek::BottomSheet::open(&rig.window, content, {.title = {}, .maxShare = 0.62});
        QVERIFY(vektest::waitFor([&] { return vektest::animationsEnded(sheet); })); // risen
        bool closed = false;
        rig.store().furnishingDept = QStringLiteral("tumo");
        rig.store().closeFurnish = [&] { closed = true; };
        // A press on the sheet itself starts nothing.
        const QWidget *panel = sheet->panel();
        const QPoint onSheet = rig.view->mapFromGlobal(panel->mapToGlobal(panel->rect().center()));
        QTest::mousePress(rig.view, Qt::LeftButton, {}, onSheet);
        QVERIFY(!rig.store().dragItem);
        QTest::mouseRelease(rig.view, Qt::LeftButton, {}, onSheet);
        QVERIFY(!closed);
        // A press on the armchair above it hides the sheet and drags the chair.
        const QPointF chair = rig.screen(23, 3, 0.45);
        QVERIFY(chair.y() < rig.view->mapFromGlobal(panel->mapToGlobal(QPoint(0, 0))).y());
        rig.drag(chair, QPointF(1, 0));
        QVERIFY(rig.store().furnishHidden);
        QCOMPARE(rig.itemAt(1).x(), 4.0);
        rig.release(chair);
        QVERIFY(closed);
        QVERIFY(!rig.store().furnishHidden);
        QTRY_COMPARE(rig.office.engine.count("/api/furnish"), 1);
        sheet->close();
    }

    void wallArt_data()
    {
        QTest::addColumn<bool>("plan");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("toBack");
        QTest::addColumn<double>("toAt");
        QTest::addColumn<bool>("back");
        QTest::addColumn<double>("at");
        QTest::newRow("iso, along the back wall") << false << QSize(1000, 700) << true << 5.04 << true << 5.0;
        QTest::newRow("iso, onto the left wall") << false << QSize(1000, 700) << false << 6.26 << false << 6.3;
        QTest::newRow("plan, past the end") << true << QSize(1000, 700) << true << 400.0 << true << 10.0;
        QTest::newRow("plan, before the start") << true << QSize(1000, 700) << true << -3.0 << true << 0.1;
        QTest::newRow("plan turned: the left wall only") << true << QSize(600, 1000) << true << 4.0 << false << 0.1;
    }
    void wallArt()
    {
        QFETCH(bool, plan);
        QFETCH(QSize, size);
        QFETCH(bool, toBack);
        QFETCH(double, toAt);
        QFETCH(bool, back);
        QFETCH(double, at);
        Json meta = arrangeMeta();
        meta["style"] = Json{{"art", Json::array({"starry", "kiss"})}};
        ViewRig rig(size, meta);
        rig.office.engine.route("POST", "/api/furnish", vektest::Reply::json("{}"));
        if (plan)
            rig.view->setMode(vek::OfficeMode::top);
        rig.settle();
        vek::Cam &cam = rig.view->camera();
        cam.prep();
        const auto wall = [&](bool b, double a) { return b ? cam.p(a, 1.82, -0.672) : cam.p(-0.672, 1.82, a); };
        const QPointF start = plan && size.height() > size.width() ? wall(false, 2) : wall(true, 2);
        vek::sceneState().artHits = {{1, !(plan && size.height() > size.width()), 2, QRectF(start - QPointF(20, 15), QSizeF(40, 30))}};
        rig.store().artMode = true;
        QTest::mousePress(rig.view, Qt::LeftButton, {}, start.toPoint());
        QCOMPARE(vek::sceneState().draggedArt, std::optional<QString>("kiss"));
        QCOMPARE(vek::sceneState().heldArt, std::optional<Json>(Json::array({"starry", "kiss"})));
        QVERIFY(rig.store().furnishHidden);
        const QPointF to = wall(toBack, toAt) + (QPointF(start.toPoint()) - start);
        QMouseEvent move(QEvent::MouseMove, to, rig.view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rig.view, &move);
        const QList<Furn::ArtPin> pins = Furn::artPins(*rig.store().style());
        QCOMPARE(pins.size(), 2);
        QCOMPARE(pins[1].back, std::optional<bool>(back));
        QVERIFY(pins[1].at && std::abs(*pins[1].at - at) < 1e-9);
        QTest::mouseRelease(rig.view, Qt::LeftButton, {}, to.toPoint());
        QVERIFY(!vek::sceneState().draggedArt);
        QVERIFY(!vek::sceneState().heldArt);
        QVERIFY(!rig.store().furnishHidden);
        QTRY_COMPARE(rig.office.engine.count("/api/furnish"), 1);
    }

    // With the picture tab open a picture dragged along its wall is drawn over the
    // building's picture, which stays as it was.
    void wallArtDragKeepsTheBuildingPicture()
    {
        Json meta = arrangeMeta();
        meta["style"] = Json{{"outside", "none"}, {"art", Json::array({"starry", "kiss"})}};
        ViewRig rig(QSize(1000, 700), meta);
        rig.office.engine.route("POST", "/api/furnish", vektest::Reply::json("{}"));
        rig.settle();
        rig.store().artMode = true;
        rig.office.changed();
        qint64 t = 0;
        auto frame = [&] {
            rig.ticker().fire(t += 16'000);
            static_cast<QWidget *>(rig.view)->grab();
        };
        for (int i = 0; i < 3; ++i)
            frame();
        const vek::BackCache &back = vek::sceneState().back;
        QVERIFY(back.key && back.key->startsWith(QStringLiteral("bare|")));
        const qint64 building = back.image.cacheKey();
        QVERIFY(!vek::sceneState().artHits.isEmpty());
        const vek::ArtHit hit = vek::sceneState().artHits.first();
        const QPoint from = hit.rect.center().toPoint();
        QTest::mousePress(rig.view, Qt::LeftButton, {}, from);
        vek::Cam &cam = rig.view->camera();
        cam.prep();
        for (int step = 1; step <= 4; ++step) {
            const QPointF to = QPointF(from) + (hit.back ? cam.dir(0.7 * step, 0, 0) : cam.dir(0, 0.7 * step, 0));
            QMouseEvent move(QEvent::MouseMove, to, rig.view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(rig.view, &move);
            frame();
            QCOMPARE(back.image.cacheKey(), building);
        }
        const QList<Furn::ArtPin> pins = Furn::artPins(*rig.store().style());
        QVERIFY(pins[hit.pin].at && *pins[hit.pin].at > hit.at + 2);
        QTest::mouseRelease(rig.view, Qt::LeftButton, {}, from);
        QTRY_COMPARE(rig.office.engine.count("/api/furnish"), 1);
    }

    void keysNudgeTurnRemoveAndFinish()
    {
        Arranging rig;
        rig.office.engine.route("POST", "/api/furnish", vektest::Reply::json("{}"));
        QString done;
        vek::OfficeView::Hooks hooks;
        hooks.onArrangeDone = [&](const QString &d) { done = d; };
        rig.view->setHooks(hooks);
        rig.store().setArrange("tumo", 2);
        QTest::keyPress(rig.view, Qt::Key_Right);
        QCOMPARE(rig.itemAt(2).x(), 6.5);
        QTest::keyRelease(rig.view, Qt::Key_Right);
        QTRY_COMPARE(rig.office.engine.count("/api/furnish"), 1);
        QTest::keyClick(rig.view, Qt::Key_R);
        QTRY_COMPARE(rig.office.engine.count("/api/furnish"), 2);
        QVERIFY(rig.store().deptItems("tumo")[2]->value("f", false));
        QTest::keyClick(rig.view, Qt::Key_Delete);
        QTRY_COMPARE(rig.office.engine.count("/api/furnish"), 3);
        QCOMPARE(rig.store().deptItems("tumo").size(), 3);
        rig.store().setArrange("tumo", 0);
        QTest::keyClick(rig.view, Qt::Key_Escape);
        QVERIFY(!rig.store().arrangeItem);
        QTest::keyClick(rig.view, Qt::Key_Return);
        QCOMPARE(done, QStringLiteral("tumo"));
        QVERIFY(!rig.store().arrangeDept);
    }
};

VEK_TEST(TestViewArrange)
#include "tst_view_arrange.moc"
