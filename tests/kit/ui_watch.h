#pragma once

// Watches the thread a test runs on (the UI thread) from a thread of its own: a timer on
// the UI thread beats while its event loop turns, and the watcher notes the longest time
// between two beats. A UI thread that stops beating for good would hang the test where it
// stands, so after stuckMs without a beat the watcher ends the process with a message: the
// suite fails instead of hanging.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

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

    // The longest time the UI thread went without a beat so far, in milliseconds.
    qint64 longestStillMs() const
    {
        std::lock_guard lock(m_mutex);
        return m_longest;
    }

private:
    void watch()
    {
        using Steady = std::chrono::steady_clock;
        std::unique_lock lock(m_mutex);
        quint64 seen = m_beats;
        Steady::time_point last = Steady::now();
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(100), [&] { return m_stop || m_beats != seen; });
            const Steady::time_point now = Steady::now();
            const qint64 still = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
            if (m_beats != seen) {
                seen = m_beats;
                m_longest = std::max(m_longest, still);
                last = now;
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
    bool m_stop = false;
    std::thread m_watcher;
};

} // namespace vektest
