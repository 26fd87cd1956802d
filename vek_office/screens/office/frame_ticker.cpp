#include "vek_office/screens/office/frame_ticker.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace vek {

namespace {

FrameTicker::Factory &factory()
{
    static FrameTicker::Factory made;
    return made;
}

} // namespace

FrameTicker *FrameTicker::create(QObject *parent)
{
    if (factory())
        return factory()(parent);
    return new TimerFrameTicker(parent);
}

void FrameTicker::install(Factory made)
{
    factory() = std::move(made);
}

TimerFrameTicker::TimerFrameTicker(QObject *parent)
    : FrameTicker(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_timer.interval() != m_frameMs)
            m_timer.setInterval(m_frameMs);
        Q_EMIT tick(m_since.nsecsElapsed() / 1000);
    });
}

void TimerFrameTicker::start()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double hz = screen && screen->refreshRate() >= 20 ? screen->refreshRate() : 60.0;
    m_frameMs = std::max(1, int(std::floor(1000.0 / hz)));
    m_since.start();
    // The first tick comes at once from the event loop (a woken loop paints without waiting
    // a display frame, and without another wake-up for it), the next a frame apart.
    m_timer.start(0);
}

void TimerFrameTicker::stop()
{
    m_timer.stop();
}

} // namespace vek
