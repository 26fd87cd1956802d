#pragma once

#include "vek_office/core/base/clock.h"

#include <QList>
#include <QPointer>

namespace vektest {

// A clock that moves only when the test says so. Alarms ring in time order while
// advance() passes their time, each with now() set to its own due time.
class ManualClock final : public vek::Clock {
    Q_OBJECT
public:
    explicit ManualClock(qint64 startMs = 1'750'000'000'000, QObject *parent = nullptr);

    qint64 nowMs() const override { return m_now; }
    vek::Alarm *alarm(qint64 ms, QObject *context = nullptr) override;

    void advance(qint64 ms);
    void setNow(qint64 ms) { m_now = ms; }
    // Alarms still waiting: deleted ones and ones let go (nothing listens any more) do not
    // count, so a count read while a let-go alarm waits for its deletion is the same.
    int pending() const;
    // Milliseconds until the next alarm, or -1 when none waits.
    qint64 nextIn() const;

    // A mark on the alarms made from now on. The clock outlives tests in some suites, and
    // alarms of others (requests that outlived their test) come and go on it at any time:
    // a count taken as a baseline then counts what the test did not start. Counts since a
    // mark see only the alarms made after it.
    quint64 mark() const { return m_order; }
    // Alarms made since mark that still wait (as pending() counts them).
    int pendingSince(quint64 mark) const;
    // Milliseconds until the next of the alarms made since mark, or -1 when none waits.
    qint64 nextInSince(quint64 mark) const;

private:
    struct Waiting {
        qint64 due;
        quint64 order;
        QPointer<vek::Alarm> alarm;
    };
    static bool heard(const Waiting &w) { return w.alarm && w.alarm->heard(); }
    qint64 m_now;
    quint64 m_order = 0;
    QList<Waiting> m_waiting;
};

// Installs a clock as the process-wide one for the scope of a test.
class ClockScope {
public:
    explicit ClockScope(vek::Clock *clock) { vek::Clock::install(clock); }
    ~ClockScope() { vek::Clock::install(nullptr); }
    ClockScope(const ClockScope &) = delete;
    ClockScope &operator=(const ClockScope &) = delete;
};

} // namespace vektest
