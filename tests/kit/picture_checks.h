#pragma once

// What makes a gallery picture wrong, to check before it is saved: a page that drew nothing,
// or a label whose text does not fit in the room it was given.

#include <QAbstractAnimation>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace vektest {

// Stops the animations under root that turn for ever (a spinner's) at their start, so a
// picture of them is the same on every run.
inline void holdEndless(QObject *root)
{
    for (QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
        if (a->state() != QAbstractAnimation::Stopped && a->totalDuration() < 0) {
            a->pause();
            a->setCurrentTime(0);
        }
}

// Whether the picture holds one colour only (nothing was drawn on the background).
inline bool blank(const QImage &picture)
{
    if (picture.isNull())
        return true;
    const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

// The texts of the labels shown under root that are cut: wider than their label on one line,
// or taller than it when they wrap. Labels that shorten their text with "…" to their width
// on purpose are left.
inline QStringList clippedLabels(const QWidget *root)
{
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(root) || label->inherits("vek::ElidedLabel"))
            continue;
        const QSize needs = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width()))
                                              : QSize(label->sizeHint().width(), label->height());
        if (needs.width() > label->width() + 1 || needs.height() > label->height() + 1)
            out << QStringLiteral("%1 (%2x%3, needs %4x%5)")
                       .arg(label->text().left(40))
                       .arg(label->width())
                       .arg(label->height())
                       .arg(needs.width())
                       .arg(needs.height());
    }
    return out;
}

} // namespace vektest
