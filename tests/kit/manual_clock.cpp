#include "manual_clock.h"

#include <algorithm>

namespace vektest {

ManualClock::ManualClock(qint64 startMs, QObject *parent)
    : vek::Clock(parent)
    , m_now(startMs)
{
}

vek::Alarm *ManualClock::alarm(qint64 ms, QObject *context)
{
    auto *alarm = new vek::Alarm(context ? context : this);
    m_waiting.append({m_now + std::max<qint64>(ms, 0), m_order++, alarm});
    return alarm;
}

void ManualClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (;;) {
        m_waiting.removeIf([](const Waiting &w) { return w.alarm.isNull(); });
        auto next = std::min_element(m_waiting.begin(), m_waiting.end(), [](const Waiting &a, const Waiting &b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_waiting.end() || next->due > target)
            break;
        const Waiting due = *next;
        m_waiting.erase(next);
        m_now = std::max(m_now, due.due);
        if (due.alarm)
            Q_EMIT due.alarm->rang();
    }
    m_now = target;
}

int ManualClock::pending() const
{
    return pendingSince(0);
}

qint64 ManualClock::nextIn() const
{
    return nextInSince(0);
}

int ManualClock::pendingSince(quint64 mark) const
{
    return int(std::count_if(m_waiting.begin(), m_waiting.end(),
                             [mark](const Waiting &w) { return w.order >= mark && heard(w); }));
}

qint64 ManualClock::nextInSince(quint64 mark) const
{
    qint64 best = -1;
    for (const Waiting &w : m_waiting)
        if (w.order >= mark && heard(w) && (best < 0 || w.due - m_now < best))
            best = w.due - m_now;
    return best;
}

} // namespace vektest
