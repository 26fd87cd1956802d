#include "vek_office/core/base/gate.h"

#include "vek_office/core/base/clock.h"

#include <coroutine>
#include <memory>

namespace vek {

namespace {

// Resumes the waiter on the first of the gate's opening and the alarm's ring.
struct OpenOrRing {
    Gate *gate;
    Alarm *alarm; // may be null: no limit
    bool await_ready() const noexcept { return gate->isOpen(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        auto resumed = std::make_shared<bool>(false);
        auto resume = [waiter, resumed] {
            if (*resumed)
                return;
            *resumed = true;
            waiter.resume();
        };
        QObject *context = alarm ? static_cast<QObject *>(alarm) : gate;
        QObject::connect(gate, &Gate::opened, context, resume, Qt::SingleShotConnection);
        if (alarm)
            QObject::connect(alarm, &Alarm::rang, alarm, resume, Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

void Gate::open()
{
    if (m_open)
        return;
    m_open = true;
    Q_EMIT opened();
}

QCoro::Task<bool> Gate::wait(qint64 limitMs)
{
    if (m_open)
        co_return true;
    Alarm *alarm = limitMs >= 0 ? Clock::get()->alarm(limitMs, this) : nullptr;
    co_await OpenOrRing{this, alarm};
    if (alarm)
        alarm->letGo();
    co_return m_open;
}

} // namespace vek
