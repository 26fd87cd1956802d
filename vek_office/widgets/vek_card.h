#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

namespace vek {

// The card frame most lists are built from: a surface-coloured sheet with a line border
// and corners of radius 18, its child inside padding, the whole card a tap target when
// given an action. The child is clipped to the rounded shape by an overlay that redraws
// the corners in the colour behind the card.
class VekCard : public QWidget {
    Q_OBJECT
public:
    explicit VekCard(QWidget *child, QMargins padding = QMargins(14, 14, 14, 14), std::function<void()> onTap = {},
                     std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

    static constexpr qreal radius = 18;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QWidget *m_child;
    std::function<void()> m_onTap;
    std::optional<QColor> m_color;
    QWidget *m_corners;
    bool m_pressed = false;
    bool m_hovered = false;
};

} // namespace vek
