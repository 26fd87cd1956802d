#pragma once

// Gallery pictures of this suite: a screen in both palettes side by side at a width,
// saved under the build folder's gallery/.

#include "picture_checks.h"
#include "quiet.h"
#include "waits.h"

#include "vek_office/widgets/theme.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace gallerykit {

// One screen per palette side by side at a width, once its requests are answered and its
// motions ended; a null picture (the reason told) when that does not come, or when the
// picture is blank or cuts a label.
inline QImage shoot(const std::function<QWidget *()> &make, int width, int height)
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
    if (!vektest::waitQuiet() || !vektest::waitFor([&] { return vektest::animationsEnded(&row); }) || !vektest::waitQuiet()) {
        qWarning("gallery: the screen did not settle");
        return {};
    }
    vektest::holdEndless(&row);
    const QImage shot = row.grab().toImage();
    if (vektest::blank(shot)) {
        qWarning("gallery: the screen is blank");
        return {};
    }
    if (const QStringList cut = vektest::clippedLabels(&row); !cut.isEmpty()) {
        qWarning("gallery: cut labels: %s", qPrintable(cut.join(QStringLiteral("; "))));
        return {};
    }
    return shot;
}

// Saves the picture as gallery/<name>; its path.
inline QString save(const QImage &shot, const QString &name)
{
    const QString folder = QStringLiteral(VEK_BUILD_DIR "/gallery");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile::remove(path); // a picture of an earlier run never stands for this one
    if (shot.isNull())
        return path;
    shot.save(path);
    qInfo("gallery: %s", qPrintable(path));
    return path;
}

} // namespace gallerykit
