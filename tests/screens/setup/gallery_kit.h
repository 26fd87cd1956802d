#pragma once

// Gallery pictures of the first-run screens: each screen made four times (light and dark,
// wide and narrow) and put side by side in one picture under the build folder.

#include "picture_checks.h"
#include "setup_kit.h"
#include "waits.h"

#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QPainter>

#include <functional>

namespace setupkit {

using vek::VekTheme;

// Waits until the screen under frame has its answers and has stopped moving; false when
// patience runs out first.
inline bool stillOnScreen(QWidget *frame)
{
    return vektest::waitQuiet() && vektest::waitFor([frame] { return vektest::animationsEnded(frame); })
           && vektest::waitQuiet();
}

// What is wrong with the screen's picture, or nothing.
inline QString faultOf(const QImage &shot, const QWidget *frame)
{
    if (vektest::blank(shot))
        return QStringLiteral("the screen is blank");
    if (const QStringList cut = vektest::clippedLabels(frame); !cut.isEmpty())
        return QStringLiteral("cut labels: ") + cut.join(QStringLiteral("; "));
    return {};
}

// make builds the screen for one palette; the picture is wide (900) and narrow (390). The
// screen is shot once its requests are answered and its motions ended (settleIt may start
// more of both); a blank screen or a cut label fails the test.
inline QString galleryPicture(const QString &name, int height, const std::function<QWidget *(bool dark)> &make,
                              const std::function<void(QWidget *)> &settleIt = {})
{
    const int widths[2] = {900, 390};
    QImage sheet(900 * 2 + 390 * 2 + 60, height + 20, QImage::Format_ARGB32);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&sheet);
    int x = 10;
    for (int w : widths)
        for (bool dark : {false, true}) {
            QWidget *screen = make(dark);
            auto *frame = new QWidget;
            frame->setAutoFillBackground(true);
            auto *box = new QVBoxLayout(frame);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(screen);
            VekTheme::scope(frame, dark);
            frame->setFixedSize(w, height);
            frame->show();
            bool still = stillOnScreen(frame);
            if (settleIt)
                settleIt(screen);
            still = still && stillOnScreen(frame);
            vektest::holdEndless(frame);
            const QImage shot = frame->grab().toImage();
            const QString fault = still ? faultOf(shot, frame) : QStringLiteral("the screen did not settle");
            delete frame;
            if (!fault.isEmpty()) {
                QTest::qFail(qPrintable(QStringLiteral("%1 (%2, %3): %4").arg(name).arg(w).arg(QLatin1String(dark ? "dark" : "light"), fault)),
                             __FILE__, __LINE__);
                return {};
            }
            painter.drawImage(x, 10, shot);
            x += w + 10;
        }
    painter.end();
    return saveShot(sheet, name);
}

} // namespace setupkit
