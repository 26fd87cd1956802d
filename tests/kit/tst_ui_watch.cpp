#include "patience.h"
#include "test_registry.h"
#include "ui_watch.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <future>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

using namespace vektest;

namespace {

// Keeps the calling thread on one CPU.
bool pinTo(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

} // namespace

class UiWatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A thread that waits on a lock another thread holds stands still, however busy the
    // machine is.
    void blockedThreadStandsStill()
    {
        UiWatch watch("a thread blocked on a lock");
        std::mutex mutex;
        std::promise<void> taken;
        std::thread holder([&] {
            const std::lock_guard hold(mutex);
            taken.set_value();
            // What is watched is a thread held up in real time: the holder keeps the lock
            // for 1.5 s of the wall clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        });
        taken.get_future().wait();
        {
            const std::lock_guard blocked(mutex);
        }
        holder.join();
        QTRY_VERIFY_WITH_TIMEOUT(watch.longestWallMs() >= 1000, patienceMs);
        QVERIFY2(watch.longestStillMs() >= 1000,
                 qPrintable(QStringLiteral("%1 ms still of %2 ms").arg(watch.longestStillMs()).arg(watch.longestWallMs())));
    }

    // A thread that is ready to run but gets no CPU (others of higher class take the one it
    // may use) is slow, not still.
    void starvedThreadIsNotStill()
    {
        const int cpu = sched_getcpu();
        QVERIFY(cpu >= 0);
        QThread watched;
        QObject there;
        there.moveToThread(&watched);
        watched.start();
        std::unique_ptr<UiWatch> watch;
        bool lowered = false;
        QMetaObject::invokeMethod(
            &there,
            [&] {
                // The watcher thread is made first: it keeps the class and CPUs it was born with.
                watch = std::make_unique<UiWatch>("a thread starved of the CPU");
                const sched_param param{};
                lowered = pinTo(cpu) && sched_setscheduler(0, SCHED_IDLE, &param) == 0;
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(lowered);

        // Threads that spin on the same CPU until the watched one has waited its turn for
        // 700 ms by the wall clock (or the patience ran out): seventy beats missed. The
        // scheduler still lets an idle-class thread run now and then, about once a second.
        std::atomic<bool> starved{false};
        std::vector<std::thread> hogs;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs / 3);
        for (int i = 0; i < 8; ++i)
            hogs.emplace_back([&] {
                if (!pinTo(cpu))
                    return;
                while (!starved && std::chrono::steady_clock::now() < until)
                    starved = watch->longestWallMs() >= 700;
            });
        for (std::thread &hog : hogs)
            hog.join();
        const qint64 wall = watch->longestWallMs();
        const qint64 still = watch->longestStillMs();
        QMetaObject::invokeMethod(&there, [&] { watch.reset(); }, Qt::BlockingQueuedConnection);
        watched.quit();
        watched.wait();
        if (wall < 700)
            QSKIP(qPrintable(QStringLiteral("the scheduler never held the thread back for long: %1 ms").arg(wall)));
        QVERIFY2(still < wall / 4, qPrintable(QStringLiteral("%1 ms still of %2 ms").arg(still).arg(wall)));
    }
};

VEK_TEST(UiWatchTest)

#include "tst_ui_watch.moc"
