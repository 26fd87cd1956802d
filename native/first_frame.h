#pragma once

// A developer option for timing start-up: "--quit-after-first-frame" ends the program once
// its window's first frame has been painted and handed to the window system. The program
// and tools/bare_window share it, so their whole-process times compare like with like.

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vekmora {

class FirstFrameQuit final : public QObject {
public:
    // Watches window when the arguments ask for it; the window must already be shown.
    static void watch(QWidget &window, const QStringList &arguments)
    {
        if (!arguments.contains(QStringLiteral("--quit-after-first-frame")) || !window.windowHandle())
            return;
        window.windowHandle()->installEventFilter(new FirstFrameQuit(&window));
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The frame is painted and flushed while this event is handled; quit right after.
        if (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace vekmora
