#pragma once

// A developer option for timing start-up: "--quit-after-first-frame" ends the program once
// its window's first complete frame has been painted and handed to the window system. The
// program and tools/bare_window share it, so their whole-process times compare like with
// like. With "--first-frame=PATH" as well, the window as the window system shows it then
// (read back from the display server, not painted again) is saved there first.

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace vekmora {

class FirstFrameQuit final : public QObject {
public:
    // Watches window when the arguments ask for it; the window must already be shown.
    // complete tells whether what the window shows is what it is there for (not a page
    // that only waits); frames before that are counted, not ended on.
    // judge looks at the picture of the frame read back from the display server, when
    // one is asked for.
    static void watch(QWidget &window, const QStringList &arguments, std::function<bool()> complete = {},
                      std::function<void(const QImage &)> judge = {})
    {
        if (!arguments.contains(QStringLiteral("--quit-after-first-frame")) || !window.windowHandle())
            return;
        auto *watcher = new FirstFrameQuit(&window);
        watcher->m_complete = std::move(complete);
        watcher->m_judge = std::move(judge);
        for (const QString &arg : arguments)
            if (arg.startsWith(QLatin1String("--first-frame=")))
                watcher->m_path = arg.mid(14);
        window.windowHandle()->installEventFilter(watcher);
    }

    // Pixels of two pictures of one size that differ by more than a trace, per cent of
    // all; 100 when the sizes differ.
    static double differingShare(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size() || a.isNull())
            return 100;
        const QImage x = a.convertToFormat(QImage::Format_RGB32);
        const QImage y = b.convertToFormat(QImage::Format_RGB32);
        qint64 differing = 0;
        for (int row = 0; row < x.height(); ++row) {
            const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
            const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
            for (int col = 0; col < x.width(); ++col)
                if (std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                        + std::abs(qBlue(p[col]) - qBlue(q[col])) > 24)
                    ++differing;
        }
        return 100.0 * double(differing) / double(qint64(x.width()) * x.height());
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The frame is painted and flushed while this event is handled; look right after.
        if (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)
            QTimer::singleShot(0, this, [this] { framePainted(); });
        return false;
    }

private:
    using QObject::QObject;

    void framePainted()
    {
        if (m_done)
            return;
        ++m_frames;
        if (m_complete && !m_complete())
            return;
        m_done = true;
        auto *window = static_cast<QWidget *>(parent());
        std::printf("vekmora: first complete frame is frame %d\n", m_frames);
        if (!m_path.isEmpty()) {
            // What the display server holds for the window, not the widgets painted again.
            const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
            shown.save(m_path);
            std::printf("vekmora: first frame %dx%d\n", shown.width(), shown.height());
            if (m_judge)
                m_judge(shown);
        }
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    QString m_path;
    std::function<bool()> m_complete;
    std::function<void(const QImage &)> m_judge;
    int m_frames = 0;
    bool m_done = false;
};

} // namespace vekmora
