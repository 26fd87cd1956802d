#pragma once

#include "vek_office/gui/icons.h"

#include <QWidget>

class QPushButton;

#include <optional>

namespace vek {

// One stroke icon as a widget: a square of `size` points. Without a colour of its own it
// takes the palette's ink.
class AppIcon : public QWidget {
    Q_OBJECT
public:
    AppIcon(IconData icon, qreal size, std::optional<QColor> color = std::nullopt, qreal stroke = 1.8,
            QWidget *parent = nullptr);

    void setIcon(IconData icon);
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override;

    // The icon drawn into a pixmap for Qt's own buttons and actions (device pixel ratio dpr).
    static QPixmap pixmap(IconData icon, qreal size, const QColor &color, qreal stroke = 1.8, qreal dpr = 2);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconData m_icon;
    qreal m_size;
    std::optional<QColor> m_color;
    qreal m_stroke;
};

// A 44 x 44 icon button of a page's bar (back, close, a page to open).
QPushButton *barButton(IconData icon, const QString &tooltip, const QString &name);

} // namespace vek
