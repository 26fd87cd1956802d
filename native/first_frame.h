#pragma once

// A developer option for timing start-up: "--quit-after-first-frame" ends the program once
// its window's first frame has been painted and handed to the window system. The program
// and tools/bare_window share it, so their whole-process times compare like with like.
// With "--first-frame=PATH" as well, the window as that frame left it is saved there first.

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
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
        auto *watcher = new FirstFrameQuit(&window);
        for (const QString &arg : arguments)
            if (arg.startsWith(QLatin1String("--first-frame=")))
                watcher->m_path = arg.mid(14);
        window.windowHandle()->installEventFilter(watcher);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The frame is painted and flushed while this event is handled; quit right after.
        if (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)
            QTimer::singleShot(0, qApp, [window = static_cast<QWidget *>(parent()), path = m_path] {
                if (!path.isEmpty())
                    window->grab().save(path);
                QCoreApplication::exit(0);
            });
        return false;
    }

private:
    using QObject::QObject;
    QString m_path;
};

} // namespace vekmora
