#include "main_window.h"

#include "vek_office/core/store/prefs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vekmora {

namespace {

vek::PrefKey<QByteArray> framePref()
{
    return {MainWindow::frameKey, QByteArray()};
}

} // namespace

QRectF MainWindow::frameFor(std::optional<QRectF> available)
{
    const QRectF area = available.value_or(QRectF(0, 0, 1440, 900));
    const qreal w = std::min(share * area.width(), largest.width());
    const qreal h = std::min(share * area.height(), largest.height());
    return QRectF(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
}

QSize MainWindow::minimumFor(const QRectF &frame)
{
    return QSize(int(std::min(minimum.width(), std::floor(frame.width()))),
                 int(std::min(minimum.height(), std::floor(frame.height()))));
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_quit([] { QCoreApplication::quit(); })
{
    setWindowTitle(QStringLiteral("Vekmora"));
    std::optional<QRectF> available;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        available = QRectF(screen->availableGeometry());
    const QRectF frame = frameFor(available);
    setMinimumSize(minimumFor(frame));
    setGeometry(frame.toRect());
    // The frame kept from the last run wins (on Wayland only its size comes back).
    const QByteArray saved = vek::Prefs().get(framePref());
    if (!saved.isEmpty())
        restoreGeometry(saved);
}

void MainWindow::saveFrame() const
{
    // Through the app's preferences, which share the file: written whole or not at all.
    vek::Prefs prefs;
    prefs.set(framePref(), saveGeometry());
    prefs.sync();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveFrame();
    if (m_closeHides) {
        event->ignore();
        hide();
        return;
    }
    event->accept();
    if (m_quit)
        m_quit();
}

} // namespace vekmora
