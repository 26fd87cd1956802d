#pragma once

// The clipping guard of the shell tests: the visible texts of a window that have less room
// than they need, or that the boxes around them cut off.

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace shellkit {

inline QString describe(const QWidget *w, const QString &text)
{
    QString shown = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("…");
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), shown);
}

// The part of w's box that the boxes around it cut off, up to a scrolling viewport (whose
// content may lie beyond it), as the widget that cuts; nullptr when nothing does.
inline const QWidget *cutBy(const QWidget *w, const QWidget *top)
{
    QRect box = w->rect();
    for (const QWidget *inner = w; inner != top && inner->parentWidget(); inner = inner->parentWidget()) {
        const QWidget *outer = inner->parentWidget();
        box.translate(inner->pos());
        if (qobject_cast<const QAbstractScrollArea *>(outer->parentWidget())
            && outer == static_cast<const QAbstractScrollArea *>(outer->parentWidget())->viewport())
            return nullptr;
        const QRect kept = box & outer->rect();
        if (kept.isEmpty())
            return nullptr; // wholly out of sight, nothing shows cut
        if (kept.width() < box.width() - 1 || kept.height() < box.height() - 1)
            return outer;
        box = kept;
    }
    return nullptr;
}

// The visible texts of the window that have less room than they need.
inline QStringList clipped(const QWidget *top)
{
    QStringList found;
    for (const QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0)
            continue;
        QString text;
        QSize need;
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            text = label->text();
            if (text.isEmpty())
                continue;
            need = label->wordWrap() ? QSize(0, label->heightForWidth(label->width()))
                                     : label->minimumSizeHint();
        } else if (const auto *button = qobject_cast<const QPushButton *>(w)) {
            text = button->text();
            if (text.isEmpty() || button->layout())
                continue;
            need = QSize(button->sizeHint().width(), button->fontMetrics().height());
        } else {
            continue;
        }
        if (need.width() > w->width() + 1 || need.height() > w->height() + 1)
            found << QStringLiteral("%1 needs %2x%3, has %4x%5")
                         .arg(describe(w, text))
                         .arg(need.width())
                         .arg(need.height())
                         .arg(w->width())
                         .arg(w->height());
        else if (const QWidget *outer = cutBy(w, top))
            found << QStringLiteral("%1 is cut by %2 (%3x%4, needs %5)")
                         .arg(describe(w, text), QString::fromLatin1(outer->metaObject()->className()))
                         .arg(outer->width())
                         .arg(outer->height())
                         .arg(outer->hasHeightForWidth() ? outer->heightForWidth(outer->width())
                                                         : outer->minimumSizeHint().height());
    }
    return found;
}

} // namespace shellkit
