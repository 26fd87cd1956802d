#pragma once

// Watches the thread that makes it (the UI thread) from a thread of its own: a timer on
// the watched thread beats while its event loop turns, and the watcher notes the longest
// time between two beats that the thread stood still for a cause of the process's own. A
// thread blocked on a lock, a condition or a socket stands still so; time that the threads
// of the process spent ready to run while others had the CPU does not count: on a machine
// loaded past its cores a thread that waits its turn is slow, not stuck. Those waits are read
// from /proc (Linux): schedstat's second field, nanoseconds spent on a run queue.
//
// A thread that stops beating for good would hang the test where it stands, so after
// stuckMs without a beat the watcher ends the process with a message: the suite fails
// instead of hanging.

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace vektest {

class UiWatch {
public:
    explicit UiWatch(const char *what, int stuckMs = 20'000)
        : m_what(what)
        , m_stuck(stuckMs)
    {
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            std::lock_guard lock(m_mutex);
            ++m_beats;
            m_wake.notify_one();
        });
        m_beat.start(10);
        m_watcher = std::thread([this] { watch(); });
    }
    ~UiWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_wake.notify_one();
        }
        m_watcher.join();
    }
    UiWatch(const UiWatch &) = delete;
    UiWatch &operator=(const UiWatch &) = delete;

    // The longest time the watched thread went without a beat so far, less the time the
    // process's threads waited for a CPU meanwhile, in milliseconds.
    qint64 longestStillMs() const
    {
        std::lock_guard lock(m_mutex);
        return m_longest;
    }

    // The longest time without a beat, as the wall clock tells it.
    qint64 longestWallMs() const
    {
        std::lock_guard lock(m_mutex);
        return m_longestWall;
    }

private:
    // Nanoseconds the threads of this process (but the watcher) have spent ready to run
    // without a CPU, summed over the threads alive now.
    static qint64 queuedNs(pid_t watcher)
    {
        qint64 sum = 0;
        std::error_code error;
        for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            if (task.path().filename() == std::to_string(watcher))
                continue;
            std::ifstream in(task.path() / "schedstat");
            long long running = 0;
            long long queued = 0;
            if (in >> running >> queued)
                sum += queued;
        }
        return sum;
    }

    void watch()
    {
        using Steady = std::chrono::steady_clock;
        const pid_t self = gettid();
        qint64 queuedAtLast = queuedNs(self);
        std::unique_lock lock(m_mutex);
        quint64 seen = m_beats;
        Steady::time_point last = Steady::now();
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(100), [&] { return m_stop || m_beats != seen; });
            const Steady::time_point now = Steady::now();
            const qint64 still = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
            if (m_beats != seen) {
                seen = m_beats;
                // The beat's handler takes the lock: it is not held while /proc is read.
                lock.unlock();
                const qint64 queued = queuedNs(self);
                lock.lock();
                const qint64 waitedMs = std::max<qint64>(0, queued - queuedAtLast) / 1'000'000;
                m_longestWall = std::max(m_longestWall, still);
                m_longest = std::max(m_longest, still - std::min(still, waitedMs));
                last = now;
                queuedAtLast = queued;
            } else if (still > m_stuck) {
                std::fprintf(stderr, "FAIL: %s: the UI thread has not turned for %lld ms; it is stuck for good\n", m_what,
                             static_cast<long long>(still));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const char *m_what;
    const int m_stuck;
    QTimer m_beat;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    quint64 m_beats = 0;
    qint64 m_longest = 0;
    qint64 m_longestWall = 0;
    bool m_stop = false;
    std::thread m_watcher;
};

} // namespace vektest
