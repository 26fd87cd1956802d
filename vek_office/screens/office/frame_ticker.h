#pragma once

// FrameTicker: the one source of animation frames. While it runs it reports, once per
// display frame, the monotonic time elapsed since it was (re)started. The office view and
// the desk scene drive their animations from it and stop it when nothing moves.
//
// The app's form is a precise QTimer at the screen's refresh rate; tests install a factory
// of their own that hands out tickers they fire by hand.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace vek {

class FrameTicker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts again from elapsed zero (also when it runs).
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;

    using Factory = std::function<FrameTicker *(QObject *parent)>;
    // A ticker of the installed kind (the timer form unless a test installed another).
    static FrameTicker *create(QObject *parent);
    // Installs a factory; an empty one returns to the timer form.
    static void install(Factory factory);

Q_SIGNALS:
    // Microseconds since the ticker was (re)started.
    void tick(qint64 elapsedUs);
};

class TimerFrameTicker final : public FrameTicker {
    Q_OBJECT
public:
    explicit TimerFrameTicker(QObject *parent = nullptr);

    void start() override;
    void stop() override;
    bool running() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    int m_frameMs = 16;
};

} // namespace vek
