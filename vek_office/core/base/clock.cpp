#include "vek_office/core/base/clock.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <coroutine>

namespace vek {

namespace {
Clock *g_installedClock = nullptr;
} // namespace

namespace {

// Resumes the waiting coroutine right inside the alarm's signal, not through the event
// queue, so that moving a manual clock runs what waited on it before advance() returns.
struct AlarmAwaiter {
    Alarm *alarm;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject::connect(alarm, &Alarm::rang, alarm, [waiting] { waiting.resume(); }, Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<> Clock::sleep(qint64 ms)
{
    Alarm *alarm = this->alarm(ms);
    co_await AlarmAwaiter{alarm};
    alarm->deleteLater();
}

Clock *Clock::get()
{
    if (g_installedClock)
        return g_installedClock;
    static SystemClock system;
    return &system;
}

void Clock::install(Clock *clock)
{
    g_installedClock = clock;
}

qint64 SystemClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

Alarm *SystemClock::alarm(qint64 ms, QObject *context)
{
    auto *alarm = new Alarm(context ? context : this);
    auto *timer = new QTimer(alarm);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, alarm, &Alarm::rang);
    timer->start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    return alarm;
}

} // namespace vek
