#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <qcorotask.h>

#include <functional>

namespace vek {

// A one-shot alarm made by a Clock. It rings at most once; deleting it cancels it.
class Alarm : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether anything still waits on the alarm. One that is let go is disconnected, then
    // deleted later: until then it is still there, but nobody hears it ring.
    bool heard() const { return isSignalConnected(QMetaMethod::fromSignal(&Alarm::rang)); }
    // Lets go of an alarm that need not ring any more: nobody hears it from now on, and it is
    // deleted later (safe from inside its own signal).
    void letGo()
    {
        disconnect();
        deleteLater();
    }
Q_SIGNALS:
    void rang();
};

// The source of time for everything that waits: retry delays, time limits, debounces,
// polls. The app uses the system clock; tests install a ManualClock and move time by hand,
// so a 30 s back-off is tested without sleeping.
class Clock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Milliseconds since the epoch (wall time, as the engine's time stamps).
    virtual qint64 nowMs() const = 0;
    // Makes an alarm that rings after ms milliseconds; it is a child of context
    // (or of the clock), so it dies with whoever waits on it.
    virtual Alarm *alarm(qint64 ms, QObject *context = nullptr) = 0;

    // Completes after ms milliseconds. The waiting coroutine resumes inside the alarm's
    // signal. A sleep whose alarm dies with its context never completes.
    QCoro::Task<> sleep(qint64 ms);

    // The process-wide clock; the system clock unless a test installed another.
    static Clock *get();
    // Installs a clock (nullptr returns to the system clock). The caller keeps ownership.
    static void install(Clock *clock);
};

class SystemClock final : public Clock {
    Q_OBJECT
public:
    using Clock::Clock;
    qint64 nowMs() const override;
    Alarm *alarm(qint64 ms, QObject *context = nullptr) override;
};

} // namespace vek
