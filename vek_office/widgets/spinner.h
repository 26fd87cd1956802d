#pragma once

// A small circular progress spinner: an arc that turns while the widget is shown.

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace vek {

class Spinner final : public QWidget {
    Q_OBJECT
public:
    // A square of side points with a line of stroke points; without a colour it takes
    // the palette's accent.
    explicit Spinner(qreal side, qreal stroke = 2, std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_side;
    qreal m_stroke;
    std::optional<QColor> m_color;
    QVariantAnimation *m_turn;
    qreal m_angle = 0;
};

} // namespace vek
