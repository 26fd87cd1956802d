// The office view's frame loop: repaints while focused, pulses while unfocused, stops while
// hidden or on another tab, and wakes only a visible office.

#include "test_registry.h"
#include "thread_wakes.h"
#include "view_kit.h"
#include "waits.h"

#include "../../office/scene_kit.h"

#include "vek_office/core/engine/demo.h"
#include "vek_office/office/cat.h"
#include "vek_office/office/painter.h"
#include "vek_office/widgets/theme.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cmath>

using viewkit::ViewRig;

namespace {

// The office on a plain lot (or in the city), everyone idle.
vek::Json lotMeta(const char *outside = "none")
{
    vek::Json meta = viewkit::viewMeta();
    meta["style"] = {{"outside", outside}};
    return meta;
}

// Moves the clock to the start of the pet's 5-second rest in front of the office, far
// below the bar's fitted view.
void toPetRestInFront(ViewRig &rig)
{
    const double cycle = vek::Cat::_cycle();
    double start = 0;
    for (double u = 0; u < cycle; u += 0.01) {
        const vek::CatPose pose = vek::Cat::at(u);
        if (pose.resting && pose.z > 28) {
            start = u;
            break;
        }
    }
    const double ahead = std::fmod(start + 0.05 - rig.store().now() + 10 * cycle, cycle);
    rig.office.clock.advance(qint64(std::ceil(ahead * 1000)));
}

// One display frame at elapsedUs, painted at once.
void frame(ViewRig &rig, qint64 elapsedUs)
{
    rig.ticker().fire(elapsedUs);
    static_cast<QWidget *>(rig.view)->grab();
}

// The bar focused with the pet resting in front, painted until the loop stops: the time of
// the last frame.
qint64 settleStill(ViewRig &rig)
{
    rig.view->setFocusDept(QStringLiteral("bar"));
    toPetRestInFront(rig);
    rig.settle();
    qint64 t = 0;
    for (int i = 0; i < 3 && rig.ticker().running(); ++i)
        frame(rig, t += 16'000);
    return t;
}

// The built-in sample office (visitors, cars, people at work), its visitors' times from now.
void sampleOffice(ViewRig &rig)
{
    const vek::DemoOffice demo; // its assets
    QFile file(QStringLiteral(":/assets/demo/office.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const vek::Json doc = vek::Json::parse(file.readAll().toStdString());
    vek::Json state = doc.at("state");
    for (const char *channel : {"wa", "tg"})
        for (vek::Json &v : state[channel]["visitors"])
            v["at"] = v["at"].get<qint64>() + rig.office.clock.nowMs();
    rig.store()._applyMeta(doc.at("meta"));
    rig.store()._applyState(state);
    rig.office.changed();
}

// The view's scene at the present time, painted whole into a fresh image; moving, when
// given, gets where its moving things stand in the view.
QImage wholeFrame(ViewRig &rig, QList<QRect> *moving = nullptr)
{
    vek::OfficeView &view = *rig.view;
    QImage image(view.frame().size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(view.frame().devicePixelRatio());
    const vek::VekColors &colors = vek::VekTheme::vek(&view);
    image.fill(colors.bg);
    QPainter canvas(&image);
    const vek::StoreOffice scene(rig.store());
    vek::OfficePainter painter(view.camera(), colors, view.focusDept(), scene, view.picked());
    painter.paint(canvas, QSizeF(view.size()));
    if (moving) {
        moving->clear();
        for (const QRectF &r : std::as_const(painter.motion.areas))
            if (const QRect in = r.toAlignedRect() & view.rect(); !in.isEmpty())
                moving->append(in);
    }
    return image;
}

} // namespace

class TestViewLoop : public QObject {
    Q_OBJECT
private slots:
    void firstLayoutSnapsToTheFit()
    {
        ViewRig rig;
        QVERIFY(rig.view->rig().cam.zoom == rig.view->rig().targetZoom);
        QCOMPARE(rig.view->rig().cam.focus, rig.view->rig().targetPan);
        QVERIFY(rig.ticker().running());
    }

    // A fresh view keeps the throttle from zero: its first repaint comes 15 ms in; a
    // restarted ticker paints its first frame at once.
    void firstRepaintAfterFifteenMs()
    {
        ViewRig rig;
        QCOMPARE(rig.view->repaints(), 0);
        rig.ticker().fire(10'000);
        QCOMPARE(rig.view->repaints(), 0);
        rig.ticker().fire(15'000);
        QCOMPARE(rig.view->repaints(), 1);
        rig.view->setAnimating(false);
        rig.view->setAnimating(true);
        rig.ticker().fire(15'000);
        QCOMPARE(rig.view->repaints(), 2);
    }

    // The app's ticker: started (or started again), its first tick comes from the event loop
    // at once, not a display frame later; the next ones a frame apart.
    void timerTickerTicksAtOnceWhenStarted()
    {
        vek::TimerFrameTicker ticker;
        QList<qint64> ticks;
        connect(&ticker, &vek::FrameTicker::tick, this, [&](qint64 us) { ticks.append(us); });
        for (int round = 1; round <= 2; ++round) {
            ticker.start();
            QVERIFY(ticks.size() == round - 1); // never from within start()
            QCoreApplication::processEvents();
            QCOMPARE(ticks.size(), round);
            QVERIFY(ticker.running());
        }
        QVERIFY(ticks.last() < 16'000);
        QTRY_VERIFY(ticks.size() >= 3); // a frame later, and so on
        QVERIFY(ticks.at(2) > ticks.at(1));
        ticker.stop();
    }

    void focusedRepaintsAtMostEveryFifteenMs()
    {
        ViewRig rig;
        rig.settle();
        const int before = rig.view->repaints();
        // 100 frames 10 ms apart: one repaint per 15 ms at most, so every second frame.
        for (int i = 1; i <= 100; ++i)
            rig.ticker().fire(10'000'000 + i * 10'000);
        const int painted = rig.view->repaints() - before;
        QCOMPARE_GE(painted, 49);
        QCOMPARE_LE(painted, 51);
        QVERIFY(rig.ticker().running());
    }

    void unfocusedPulses_data()
    {
        QTest::addColumn<bool>("working");
        QTest::addColumn<int>("sleepMs");
        QTest::newRow("everyone idle") << false << 250;
        QTest::newRow("someone works") << true << 100;
    }
    void unfocusedPulses()
    {
        QFETCH(bool, working);
        QFETCH(int, sleepMs);
        ViewRig rig;
        if (working)
            rig.office.status(QStringLiteral("ann"), QStringLiteral("working"));
        rig.settle();
        rig.view->onLifecycle(Qt::ApplicationInactive);
        // The first frames after the wake settle the dirty flag, then one repaint and a sleep.
        qint64 t = 0;
        for (int i = 0; i < 5 && rig.ticker().running(); ++i)
            rig.ticker().fire(t += 16'000);
        QVERIFY(!rig.ticker().running());
        QVERIFY(rig.view->sleeping());
        QCOMPARE(rig.office.clock.nextIn(), qint64(sleepMs));
        const int before = rig.view->repaints();
        // Each wake-up gives exactly one repaint and the next sleep.
        for (int pulse = 0; pulse < 4; ++pulse) {
            rig.office.clock.advance(sleepMs);
            QVERIFY(rig.ticker().running());
            rig.ticker().fire(16'000);
            QVERIFY(!rig.ticker().running());
        }
        QCOMPARE(rig.view->repaints() - before, 4);
    }

    void stoppedOnAnotherTabOrHidden_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("another tab") << 0;
        QTest::newRow("application hidden") << 1;
        QTest::newRow("window hidden") << 2;
    }
    void stoppedOnAnotherTabOrHidden()
    {
        QFETCH(int, how);
        ViewRig rig;
        rig.settle();
        if (how == 0)
            rig.view->setAnimating(false);
        else if (how == 1)
            rig.view->onLifecycle(Qt::ApplicationHidden);
        else
            rig.window.hide();
        QVERIFY(!rig.ticker().running());
        QVERIFY(!rig.view->sleeping());
        // A store change or a pointer event wakes nothing.
        rig.office.changed();
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&rig.window, &move);
        QVERIFY(!rig.ticker().running());
        const int before = rig.view->repaints();
        rig.office.clock.advance(1000);
        QCOMPARE(rig.view->repaints(), before);
        // Shown again: one repaint at once.
        if (how == 0)
            rig.view->setAnimating(true);
        else if (how == 1)
            rig.view->onLifecycle(Qt::ApplicationActive);
        else
            rig.window.show();
        QVERIFY(rig.ticker().running());
        rig.ticker().fire(0);
        QCOMPARE(rig.view->repaints(), before + 1);
    }

    void storeChangeAndPointerWakeAVisibleOffice()
    {
        ViewRig rig;
        rig.settle();
        rig.view->onLifecycle(Qt::ApplicationInactive);
        qint64 t = 0;
        for (int i = 0; i < 5 && rig.ticker().running(); ++i)
            rig.ticker().fire(t += 16'000);
        QVERIFY(rig.view->sleeping());
        rig.office.changed();
        QVERIFY(rig.ticker().running());
        QVERIFY(!rig.view->sleeping());
        for (int i = 0; i < 5 && rig.ticker().running(); ++i)
            rig.ticker().fire(t += 16'000);
        QVERIFY(!rig.ticker().running());
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&rig.window, &move);
        QVERIFY(rig.ticker().running());
    }

    // A frame repaints only around what moves, keeping the rest of the last frame: the
    // frame equals one painted whole. So do the pulses of an unfocused window.
    void framesRepaintOnlyWhatMoves_data()
    {
        QTest::addColumn<QString>("office");
        QTest::addColumn<bool>("focused");
        const std::pair<const char *, const char *> offices[] = {
            {"works", "someone works"},
            {"bubble", "a desk left out: its bubble reaches in"},
            {"pet", "the pet walks"},
            {"sample", "the sample office: visitors, cars, work"},
            {"turned", "the sample office turned and near: mirrored desks, full visitor tags"},
            {"night", "the sample office at night: lit rooms, headlights"},
        };
        for (const bool focused : {false, true})
            for (const auto &[office, name] : offices)
                QTest::addRow("%s, %s", focused ? "focused" : "pulses", name) << QString::fromLatin1(office) << focused;
    }
    void framesRepaintOnlyWhatMoves()
    {
        QFETCH(QString, office);
        QFETCH(bool, focused);
        ViewRig rig(QSize(1000, 700), lotMeta());
        bool sample = false;
        if (office == QLatin1String("works")) {
            toPetRestInFront(rig);
            rig.office.status(QStringLiteral("ann"), QStringLiteral("working"));
        } else if (office == QLatin1String("bubble")) {
            // Bo's desk stands still outside the part around Ann's, under its wide bubble.
            toPetRestInFront(rig);
            rig.office.status(QStringLiteral("ann"), QStringLiteral("working"));
            rig.office.status(QStringLiteral("bo"), QStringLiteral("needs"));
        } else if (office == QLatin1String("pet")) {
            toPetRestInFront(rig);
            rig.office.clock.advance(6000);
        } else {
            sampleOffice(rig);
            sample = true;
        }
        if (office == QLatin1String("turned")) {
            rig.view->rig().targetYaw += 1.3;
            rig.view->rig().targetZoom = 50;
        }
        rig.store().setNight(office == QLatin1String("night") ? QStringLiteral("on") : QStringLiteral("off"));
        rig.settle();
        qint64 t = 0;
        if (!focused)
            rig.view->onLifecycle(Qt::ApplicationInactive);
        for (int i = 0; i < 5 && rig.ticker().running(); ++i)
            frame(rig, t += 16'000);
        QCOMPARE(rig.view->sleeping(), !focused);
        // The sample office's city covers the view: its picture is copied over the frame's
        // ground; a plain lot leaves the ground under it.
        QCOMPARE(vek::sceneState().back.opaque, sample);
        const int partial = rig.view->partialFrames();
        // Focused, half a second: the visitors sway and walk, the screens' waves rise.
        for (int step = 0; step < (focused ? 30 : 6); ++step) {
            if (focused) {
                rig.office.clock.advance(16);
                frame(rig, t += 16'000);
            } else {
                rig.office.clock.advance(rig.office.clock.nextIn());
                frame(rig, 16'000);
            }
            const int diff = vektest::maxChannelDiff(rig.view->frame(), wholeFrame(rig));
            QVERIFY2(diff <= 2, qPrintable(QStringLiteral("frame %1: %2").arg(step).arg(diff)));
        }
        QCOMPARE_GE(rig.view->partialFrames() - partial, focused ? 5 : 3);
    }

    // A frame in parts repaints and shows again only where the moving things stood and
    // where they stand now, no room around them (a part joins whole boxes), and the window
    // then shows what a whole frame of that time shows: cars, walking visitors, desks at
    // work, by day and at night, focused or pulses.
    void windowShowsWhatMovedAndNoMore_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("night");
        for (const bool focused : {true, false})
            for (const bool night : {false, true})
                QTest::addRow("%s, %s", focused ? "focused" : "pulses", night ? "night" : "day") << focused << night;
    }
    void windowShowsWhatMovedAndNoMore()
    {
        QFETCH(bool, focused);
        QFETCH(bool, night);
        ViewRig rig(QSize(1000, 700), lotMeta("city"));
        sampleOffice(rig);
        rig.store().setNight(night ? QStringLiteral("on") : QStringLiteral("off"));
        rig.settle();
        if (!focused)
            rig.view->onLifecycle(Qt::ApplicationInactive);
        qint64 t = 0;
        for (int i = 0; i < 5 && rig.ticker().running(); ++i)
            frame(rig, t += 16'000);
        vek::OfficeView &view = *rig.view;
        QList<QRect> was;
        wholeFrame(rig, &was);
        int partial = 0;
        for (int step = 0; step < (focused ? 20 : 6); ++step) {
            rig.office.clock.advance(focused ? 16 : rig.office.clock.nextIn());
            QList<QRect> now;
            const QImage whole = wholeFrame(rig, &now);
            const int frames = view.frames();
            rig.ticker().fire(focused ? t += 16'000 : 16'000);
            if (view.nextParts()) {
                ++partial;
                QRegion parts;
                for (const QRect &part : *view.nextParts()) {
                    parts += part;
                    QRect boxes;
                    for (const QRect &box : was + now)
                        if (box.intersects(part))
                            boxes |= box;
                    QVERIFY2(boxes.contains(part), qPrintable(QStringLiteral("frame %1: a part reaches %2 pixels beyond the boxes it meets")
                                                                  .arg(step)
                                                                  .arg(qint64(part.width()) * part.height()
                                                                       - qint64((part & boxes).width()) * (part & boxes).height())));
                }
                QCOMPARE(view.nextRegion(), parts);
            }
            QVERIFY(vektest::waitFor([&] { return view.frames() > frames; }));
            const QImage shown =
                rig.window.screen()->grabWindow(rig.window.winId()).toImage().copy(view.geometry());
            const int diff = vektest::maxChannelDiff(shown, whole);
            QVERIFY2(diff <= 2, qPrintable(QStringLiteral("frame %1: %2").arg(step).arg(diff)));
            was = now;
        }
        QCOMPARE_GE(partial, focused ? 15 : 4);
    }

    // A pulse repaints a working desk's place and no room around it: its figure, screen,
    // glow and waves move only within it.
    void aDeskAtWorkRepaintsOnlyItsPlace()
    {
        ViewRig rig(QSize(1000, 700), lotMeta());
        rig.view->setFocusDept(QStringLiteral("bar")); // the pet rests out of view
        toPetRestInFront(rig);
        rig.office.status(QStringLiteral("ann"), QStringLiteral("working"));
        rig.store().setNight(QStringLiteral("off"));
        rig.settle();
        rig.view->onLifecycle(Qt::ApplicationInactive);
        qint64 t = 0;
        for (int i = 0; i < 5 && rig.ticker().running(); ++i)
            frame(rig, t += 16'000);
        for (int pulse = 0; pulse < 3; ++pulse) {
            rig.office.clock.advance(rig.office.clock.nextIn());
            frame(rig, 16'000);
        }
        // What moves in the frame on screen: the desk alone.
        vek::OfficeView &view = *rig.view;
        QImage image(view.frame().size(), QImage::Format_ARGB32_Premultiplied);
        QPainter canvas(&image);
        const vek::StoreOffice scene(rig.store());
        vek::OfficePainter painter(view.camera(), vek::VekTheme::vek(&view), view.focusDept(), scene, view.picked());
        painter.paint(canvas, QSizeF(view.size()));
        QList<QRect> moving;
        for (const QRectF &r : std::as_const(painter.motion.areas))
            if (const QRect in = r.toAlignedRect() & view.rect(); !in.isEmpty())
                moving.append(in);
        QCOMPARE(moving.size(), 1);
        QCOMPARE(painter.motion.places.size(), 1);
        QCOMPARE(moving.first(), painter.motion.places.first().toAlignedRect() & view.rect());
        rig.office.clock.advance(rig.office.clock.nextIn());
        rig.ticker().fire(16'000);
        QVERIFY(view.nextParts().has_value());
        QRegion parts;
        for (const QRect &r : *view.nextParts())
            parts += r;
        QCOMPARE(parts, QRegion(moving.first()));
        static_cast<QWidget *>(&view)->grab();
        QCOMPARE_LE(vektest::maxChannelDiff(view.frame(), wholeFrame(rig)), 2);
    }

    // The frames of the moving sample office, focused or pulses, blit their pictures at the
    // size they are drawn and fill small shapes themselves: none of them wakes the threads of
    // Qt's pool, which the raster engine hands large scaled pictures and fills to.
    void framesWakeNoOtherThread_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("focused") << true;
        QTest::newRow("pulses") << false;
    }
    void framesWakeNoOtherThread()
    {
        QFETCH(bool, focused);
        ViewRig rig(QSize(1280, 800), lotMeta("city"));
        sampleOffice(rig);
        rig.store().setNight(QStringLiteral("off"));
        rig.settle();
        if (!focused)
            rig.view->onLifecycle(Qt::ApplicationInactive);
        qint64 t = 0;
        const auto step = [&](qint64 ms) {
            if (focused) {
                rig.office.clock.advance(ms);
                frame(rig, t += ms * 1000);
            } else {
                rig.office.clock.advance(rig.office.clock.nextIn());
                frame(rig, 16'000);
            }
        };
        // The pictures of this view are made first: the visitors' and the cars', each car
        // seen in all its wheels' looks. Cars move at most a tenth of a second a frame, so it
        // takes a thousand frames or so for every one of them to come by; then frames as short
        // as those measured, as a car that turns its wheels by a whole round a tenth of a
        // second shows a single look at that pace.
        for (int i = 0; i < 1200; ++i)
            step(100);
        for (int i = 0; i < 300; ++i)
            step(16);
        const vektest::PoolThreads pool;
        const int frames = rig.view->frames(), partial = rig.view->partialFrames();
        for (int i = 0; i < 10; ++i)
            step(16);
        QCOMPARE(rig.view->frames() - frames, 10);
        QCOMPARE_GE(rig.view->partialFrames() - partial, 5);
        QCOMPARE(pool.wakeupsSince(), 0);
    }

    // The still pictures keep to their budget: with room for a few, the other items are
    // drawn live, and every frame still equals one painted whole.
    void stillPicturesKeepToTheirBudget()
    {
        ViewRig rig(QSize(1000, 700), lotMeta("city"));
        sampleOffice(rig);
        rig.store().setNight(QStringLiteral("off"));
        vek::StillCache &still = vek::sceneState().still;
        rig.settle();
        // The first frame of a view shows a rough background, the next one the view's own.
        qint64 t = 0;
        for (int i = 0; i < 2; ++i)
            frame(rig, t += 16'000);
        // Room for a few pictures from now on (the view sized the budget for its window).
        still.budget = 64 * 1024;
        still.entries.clear();
        still.bytes = 0;
        for (int i = 0; i < 6; ++i) {
            rig.office.clock.advance(16);
            frame(rig, t += 16'000);
            QCOMPARE_LE(still.bytes, still.budget);
            QCOMPARE_LE(vektest::maxChannelDiff(rig.view->frame(), wholeFrame(rig)), 2);
        }
        QVERIFY(!still.entries.isEmpty());
    }

    // Night comes at a full hour with no change of the office: the pulse of that hour paints
    // the whole frame, the next one too (the night's lights are made from a second whole
    // frame), then the pulses paint parts again, each the same as a frame painted whole.
    void nightTurnsTheWholeFrame()
    {
        ViewRig rig(QSize(1000, 700), lotMeta());
        rig.office.status(QStringLiteral("ann"), QStringLiteral("working"));
        rig.store().setNight(QStringLiteral("auto"));
        const qint64 now = rig.office.clock.nowMs();
        QDateTime eight(QDateTime::fromMSecsSinceEpoch(now).date(), QTime(20, 0));
        if (eight.toMSecsSinceEpoch() - now < 2'000)
            eight = eight.addDays(1);
        rig.office.clock.advance(eight.toMSecsSinceEpoch() - now - 2'000);
        rig.settle();
        rig.view->onLifecycle(Qt::ApplicationInactive);
        qint64 t = 0;
        for (int i = 0; i < 5 && rig.ticker().running(); ++i)
            frame(rig, t += 16'000);
        // Pulses up to the hour, then three after it.
        while (rig.office.clock.nowMs() + rig.office.clock.nextIn() < eight.toMSecsSinceEpoch()) {
            QVERIFY(rig.view->sleeping());
            rig.office.clock.advance(rig.office.clock.nextIn());
            frame(rig, 16'000);
        }
        QVERIFY(!rig.store().isNight());
        const int partial = rig.view->partialFrames();
        QCOMPARE_GE(partial, 3);
        const int frames = rig.view->frames();
        for (int pulse = 0; pulse < 6; ++pulse) {
            rig.office.clock.advance(rig.office.clock.nextIn());
            frame(rig, 16'000);
            QVERIFY(rig.store().isNight());
            QCOMPARE(rig.view->partialFrames() - partial, std::max(0, pulse - 1));
            if (pulse >= 1) // the first is drawn live, before the lights' layer is made
                QCOMPARE_LE(vektest::maxChannelDiff(rig.view->frame(), wholeFrame(rig)), 2);
        }
        QCOMPARE(rig.view->frames() - frames, 6);
    }

    // What the painted frame reports decides whether the loop goes on: a frame with
    // nothing moving in it stops the ticker until it changes by itself.
    void stillSceneStopsTheTicker_data()
    {
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("working");
        QTest::addColumn<bool>("walk");
        QTest::addColumn<bool>("still");
        QTest::newRow("nothing moves") << "none" << QString() << false << true;
        QTest::newRow("cars out of view") << "city" << QString() << false << true;
        QTest::newRow("someone works") << "none" << "ann" << false << false;
        QTest::newRow("the pet walks") << "none" << QString() << true << false;
    }
    void stillSceneStopsTheTicker()
    {
        QFETCH(QString, outside);
        QFETCH(QString, working);
        QFETCH(bool, walk);
        QFETCH(bool, still);
        ViewRig rig(QSize(1000, 700), lotMeta(outside.toUtf8().constData()));
        rig.view->setFocusDept(QStringLiteral("bar"));
        toPetRestInFront(rig);
        if (walk)
            rig.office.clock.advance(6000);
        if (!working.isEmpty())
            rig.office.status(working, QStringLiteral("working"));
        rig.settle();
        qint64 t = 0;
        for (int i = 0; i < 3 && rig.ticker().running(); ++i)
            frame(rig, t += 16'000);
        QCOMPARE(rig.view->still(), still);
        QCOMPARE(rig.ticker().running(), !still);
        // Over 2 s of frames: a still office paints nothing, a moving one every other 10 ms frame.
        const int before = rig.view->repaints();
        for (int i = 0; i < 200; ++i) {
            rig.office.clock.advance(10);
            frame(rig, t += 10'000);
        }
        if (still)
            QCOMPARE(rig.view->repaints(), before);
        else
            QCOMPARE_GE(rig.view->repaints() - before, 99);
    }

    void stillOfficeSleepsUntilThePetWalksOn()
    {
        ViewRig rig(QSize(1000, 700), lotMeta());
        qint64 t = settleStill(rig);
        QVERIFY(!rig.ticker().running());
        QVERIFY(rig.view->sleeping());
        // Woken when the rest ends, not before; unfocused it does not pulse either.
        const qint64 left = rig.office.clock.nextIn();
        QCOMPARE_GE(left, 4900);
        QCOMPARE_LE(left, 4960);
        rig.view->onLifecycle(Qt::ApplicationInactive);
        for (int i = 0; i < 3 && rig.ticker().running(); ++i)
            frame(rig, t += 16'000);
        const int before = rig.view->repaints();
        rig.office.clock.advance(rig.office.clock.nextIn() - 10);
        QVERIFY(!rig.ticker().running());
        QCOMPARE(rig.view->repaints(), before);
        rig.office.clock.advance(10);
        QVERIFY(rig.ticker().running());
        frame(rig, 16'000);
        QCOMPARE(rig.view->repaints(), before + 1);
        QVERIFY(!rig.view->still());
    }

    void storeChangeWakesAStillOfficeForOneFrame()
    {
        ViewRig rig(QSize(1000, 700), lotMeta());
        qint64 t = settleStill(rig);
        QVERIFY(!rig.ticker().running());
        const int before = rig.view->repaints();
        rig.office.changed();
        QVERIFY(rig.ticker().running());
        for (int i = 0; i < 5 && rig.ticker().running(); ++i)
            frame(rig, t += 16'000);
        QCOMPARE(rig.view->repaints(), before + 1);
        QVERIFY(!rig.ticker().running());
        // A working staff member keeps it going.
        rig.office.status(QStringLiteral("bo"), QStringLiteral("working"));
        rig.office.changed();
        for (int i = 0; i < 5; ++i)
            frame(rig, t += 16'000);
        QVERIFY(rig.ticker().running());
        QVERIFY(!rig.view->still());
    }

    void aZeroSizedViewFitsNothing()
    {
        viewkit::TickerScope tickers;
        inboxkit::Office office;
        office.store->_applyMeta(viewkit::viewMeta());
        vek::OfficeView view(*office.store);
        view.resize(0, 0);
        const double zoom = view.rig().cam.zoom;
        view.refit();
        office.changed();
        QCOMPARE(view.rig().cam.zoom, zoom);
        view.tapAt(QPointF(0, 0), true);
        view.pick(QStringLiteral("ann"));
        QVERIFY(!view.picked());
    }
};

VEK_TEST(TestViewLoop)
#include "tst_view_loop.moc"
