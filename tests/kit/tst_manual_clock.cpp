#include "manual_clock.h"
#include "test_registry.h"

#include <QTest>
#include <qcorotask.h>

using namespace vektest;

class ManualClockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alarmsRingInOrderAtTheirTime()
    {
        ManualClock clock(1000);
        QList<QPair<int, qint64>> rang;
        for (int ms : {300, 100, 200, 100}) {
            auto *alarm = clock.alarm(ms);
            connect(alarm, &vek::Alarm::rang, this, [&, ms] { rang.append({ms, clock.nowMs()}); });
        }
        QCOMPARE(clock.pending(), 4);
        QCOMPARE(clock.nextIn(), 100);
        clock.advance(150);
        QCOMPARE(rang, (QList<QPair<int, qint64>>{{100, 1100}, {100, 1100}}));
        QCOMPARE(clock.nowMs(), 1150);
        clock.advance(1000);
        QCOMPARE(rang.size(), 4);
        QCOMPARE(rang[2], (QPair<int, qint64>{200, 1200}));
        QCOMPARE(clock.pending(), 0);
    }

    void deletedAlarmNeverRings()
    {
        ManualClock clock;
        bool rang = false;
        auto *alarm = clock.alarm(10);
        connect(alarm, &vek::Alarm::rang, this, [&] { rang = true; });
        delete alarm;
        clock.advance(100);
        QVERIFY(!rang);
    }

    void sleepResumesOnAdvance()
    {
        ManualClock clock;
        ClockScope scope(&clock);
        int stage = 0;
        auto task = [&]() -> QCoro::Task<> {
            stage = 1;
            co_await vek::Clock::get()->sleep(3000);
            stage = 2;
            co_await vek::Clock::get()->sleep(6000);
            stage = 3;
        }();
        QCOMPARE(stage, 1);
        clock.advance(2999);
        QCOMPARE(stage, 1);
        clock.advance(1);
        QCOMPARE(stage, 2);
        clock.advance(6000);
        QCOMPARE(stage, 3);
    }

    // A baseline taken as a mark counts only the alarms made after it: one of someone
    // else's let go meanwhile does not lower the count below it.
    void countsSinceAMarkSeeOnlyLaterAlarms()
    {
        ManualClock clock;
        auto *before = clock.alarm(100);
        connect(before, &vek::Alarm::rang, this, [] {});
        const quint64 mark = clock.mark();
        QCOMPARE(clock.pendingSince(mark), 0);
        QCOMPARE(clock.nextInSince(mark), -1);
        auto *mine = clock.alarm(500);
        connect(mine, &vek::Alarm::rang, this, [] {});
        before->letGo();
        QCOMPARE(clock.pending(), 1);
        QCOMPARE(clock.pendingSince(mark), 1);
        QCOMPARE(clock.nextInSince(mark), 500);
        auto *other = clock.alarm(50);
        connect(other, &vek::Alarm::rang, this, [] {});
        QCOMPARE(clock.nextIn(), 50);
        QCOMPARE(clock.pendingSince(clock.mark()), 0);
        mine->letGo();
        QCOMPARE(clock.pendingSince(mark), 1); // the later one still waits
        other->letGo();
        QCOMPARE(clock.pendingSince(mark), 0);
    }
};

VEK_TEST(ManualClockTest)
#include "tst_manual_clock.moc"
