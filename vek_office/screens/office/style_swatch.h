#pragma once

// A small painted preview of one choice of the office's look, drawn from its id alone: a
// patch of a wall style, a window shape, or the surroundings in miniature.

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace vek {

// The relative luminance of a colour as WCAG defines it (sRGB channels made linear).
qreal relativeLuminance(const QColor &colour);
// The colour of a brick wall's joints: darker on a light wall, lighter on a dark one.
QColor brickJoints(const QColor &wall);

// Paints a choice of kind "wall", "window" or "outside" into the area (0, 0, size); any
// other kind paints nothing.
void paintSwatch(QPainter &painter, const QString &kind, const QString &value, QSizeF size);

class StyleSwatch final : public QWidget {
    Q_OBJECT
public:
    static constexpr int swatchWidth = 72;
    static constexpr int swatchHeight = 66;

    StyleSwatch(const QString &kind, const QString &value, QWidget *parent = nullptr);
    void set(const QString &kind, const QString &value);
    // How many times the swatch painted (a repaint only when kind or value changes).
    int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_kind;
    QString m_value;
    int m_paints = 0;
};

} // namespace vek
