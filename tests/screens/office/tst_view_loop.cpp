// The office view's frame loop: repaints while focused, pulses while unfocused, stops while
// hidden or on another tab, and wakes only a visible office.

#include "test_registry.h"
#include "view_kit.h"

#include <QTest>

using viewkit::ViewRig;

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
