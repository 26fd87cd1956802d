#pragma once

// Gallery pictures of this suite: a screen in both palettes side by side at a width,
// saved under the build folder's gallery/.

#include "vek_office/widgets/theme.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace gallerykit {

// One screen per palette side by side at a width, after waitMs for loads to settle.
inline QImage shoot(const std::function<QWidget *()> &make, int width, int height, int waitMs = 30)
{
    QWidget row;
    auto *box = new QHBoxLayout(&row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    for (const bool dark : {false, true}) {
        auto *frame = new QWidget;
        frame->setAutoFillBackground(true);
        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(make());
        vek::VekTheme::scope(frame, dark);
        frame->setFixedSize(width, height);
        box->addWidget(frame);
    }
    row.resize(width * 2, height);
    row.show();
    QTest::qWait(waitMs);
    return row.grab().toImage();
}

// Saves the picture as gallery/<name>; its path.
inline QString save(const QImage &shot, const QString &name)
{
    const QString folder = QStringLiteral(VEK_BUILD_DIR "/gallery");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    shot.save(path);
    qInfo("gallery: %s", qPrintable(path));
    return path;
}

} // namespace gallerykit
