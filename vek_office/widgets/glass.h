#pragma once

#include <QImage>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

namespace vek {

// The frosted chip of the floating buttons over the office scene: what lies behind it,
// blurred, under a light gradient, a thin white border and a soft shadow. `active` gives
// the dark, selected look. The widget keeps room around the chip for the shadow
// (shadowMargins); place it so that chipRect() lands where the chip should be.
class Glass : public QWidget {
    Q_OBJECT
public:
    Glass(QWidget *child, qreal radius, QMargins padding = {}, std::function<void()> onTap = {}, bool active = false,
          std::optional<QColor> tint = std::nullopt, std::optional<qreal> height = std::nullopt,
          QWidget *parent = nullptr);

    void setActive(bool active);
    bool active() const { return m_active; }

    static QMargins shadowMargins();
    QRectF chipRect() const;

    // The chip's colours in the palette in force: fill, border, and the top of the
    // gradient.
    QColor fill() const;
    QColor border() const;
    QColor lift() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // What lies behind the chip, blurred.
    QImage blurredBackdrop() const;
    QImage shadow() const;

    qreal m_radius;
    std::function<void()> m_onTap;
    bool m_active;
    std::optional<QColor> m_tint;
    mutable QImage m_shadow;
    mutable QString m_shadowKey;
};

} // namespace vek
