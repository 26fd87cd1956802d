#include "vek_office/widgets/vek_card.h"

#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vek {

namespace {

QPainterPath cardShape(const QRectF &rect)
{
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), VekCard::radius, VekCard::radius);
    return shape;
}

// Drawn above the child: the corners outside the rounded shape in the colour behind the
// card, then the border, so the child looks clipped with smooth corners.
class CardCorners final : public QWidget {
public:
    explicit CardCorners(QWidget *card) : QWidget(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        const QWidget *card = parentWidget();
        const QWidget *behind = card->parentWidget();
        const QColor outside = behind ? behind->palette().color(behind->backgroundRole()) : c.bg;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outer;
        outer.addRect(QRectF(rect()));
        painter.fillPath(outer.subtracted(cardShape(QRectF(rect()))), outside);
        painter.setPen(QPen(c.line, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(cardShape(QRectF(rect())));
    }
};

} // namespace

VekCard::VekCard(QWidget *child, QMargins padding, std::function<void()> onTap, std::optional<QColor> color,
                 QWidget *parent)
    : QWidget(parent), m_child(child), m_onTap(std::move(onTap)), m_color(std::move(color)),
      m_corners(new CardCorners(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    m_corners->raise();
}

void VekCard::resizeEvent(QResizeEvent *)
{
    m_corners->setGeometry(rect());
    m_corners->raise();
}

void VekCard::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = cardShape(QRectF(rect()));
    painter.fillPath(shape, m_color.value_or(c.surface));
    if (m_onTap && (m_pressed || m_hovered))
        painter.fillPath(shape, withAlpha(c.ink, m_pressed ? 0.08 : 0.035));
}

void VekCard::mousePressEvent(QMouseEvent *event)
{
    if (!m_onTap || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    update();
}

void VekCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        m_onTap();
}

void VekCard::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void VekCard::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

} // namespace vek
