#pragma once

// Gallery pictures of the first-run screens: each screen made four times (light and dark,
// wide and narrow) and put side by side in one picture under the build folder.

#include "setup_kit.h"

#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QPainter>

#include <functional>

namespace setupkit {

using vek::VekTheme;

// make builds the screen for one palette; the picture is wide (900) and narrow (390).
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
            QTest::qWait(30);
            if (settleIt)
                settleIt(screen);
            QTest::qWait(30);
            painter.drawImage(x, 10, frame->grab().toImage());
            x += w + 10;
            delete frame;
        }
    painter.end();
    return saveShot(sheet, name);
}

} // namespace setupkit
