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
    connect(&m_timer, &QTimer::timeout, this, [this] { Q_EMIT tick(m_since.nsecsElapsed() / 1000); });
}

void TimerFrameTicker::start()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double hz = screen && screen->refreshRate() >= 20 ? screen->refreshRate() : 60.0;
    m_timer.setInterval(std::max(1, int(std::floor(1000.0 / hz))));
    m_since.start();
    m_timer.start();
}

void TimerFrameTicker::stop()
{
    m_timer.stop();
}

} // namespace vek
