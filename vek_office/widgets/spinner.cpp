#include "vek_office/widgets/spinner.h"

#include "vek_office/widgets/theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace vek {

Spinner::Spinner(qreal side, qreal stroke, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_side(side), m_stroke(stroke), m_color(std::move(color)), m_turn(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
}

void Spinner::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

QSize Spinner::sizeHint() const
{
    const int side = int(std::ceil(m_side));
    return {side, side};
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.value_or(VekTheme::vek(this).accent);
    const qreal inset = m_stroke / 2;
    const QRectF box((width() - m_side) / 2 + inset, (height() - m_side) / 2 + inset, m_side - m_stroke,
                     m_side - m_stroke);
    painter.setPen(QPen(color, m_stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, counter-clockwise.
    painter.drawArc(box, int(-m_angle * 16), 270 * 16);
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_turn->stop();
    QWidget::hideEvent(event);
}

} // namespace vek
