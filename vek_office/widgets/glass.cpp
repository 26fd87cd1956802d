#include "vek_office/widgets/glass.h"

#include "vek_office/gui/blur.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vek {

namespace {

constexpr qreal backdropSigma = 16;
constexpr qreal shadowSigma = 7;
constexpr int shadowDrop = 6;

} // namespace

Glass::Glass(QWidget *child, qreal radius, QMargins padding, std::function<void()> onTap, bool active,
             std::optional<QColor> tint, std::optional<qreal> height, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_onTap(std::move(onTap)), m_active(active), m_tint(std::move(tint))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargins() + padding);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child, 0, height ? Qt::AlignVCenter : Qt::Alignment());
    if (height) {
        const QMargins room = shadowMargins();
        setFixedHeight(int(std::ceil(*height)) + room.top() + room.bottom());
    }
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void Glass::setActive(bool active)
{
    m_active = active;
    update();
}

QMargins Glass::shadowMargins()
{
    return {14, 10, 14, 20};
}

QRectF Glass::chipRect() const
{
    return QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins()));
}

QColor Glass::fill() const
{
    const VekColors &c = VekTheme::vek(this);
    if (m_active)
        return withAlpha(c.ink, c.dark ? 0.92 : 0.86);
    if (m_tint)
        return *m_tint;
    return withAlpha(Qt::white, c.dark ? 0.09 : 0.46);
}

QColor Glass::border() const
{
    const bool dark = VekTheme::vek(this).dark;
    const qreal alpha = dark ? (m_active ? 0.22 : 0.2) : (m_active ? 0.18 : 0.75);
    return withAlpha(Qt::white, alpha);
}

QColor Glass::lift() const
{
    const qreal h = m_active ? 0.08 : VekTheme::vek(this).dark ? 0.06 : 0.22;
    // White at opacity h laid over the fill.
    const QColor f = fill();
    const qreal a = f.alphaF() + h * (1 - f.alphaF());
    const auto over = [&](int channel) { return qRound((255 * h + channel * f.alphaF() * (1 - h)) / a); };
    return QColor(over(f.red()), over(f.green()), over(f.blue()), qRound(a * 255));
}

QImage Glass::blurredBackdrop() const
{
    QWidget *behind = parentWidget();
    if (!behind)
        return {};
    const QRect area = chipRect().toAlignedRect().translated(pos());
    const qreal dpr = devicePixelRatioF();
    QImage image(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    // Only the parent itself (the scene): its children, this chip among them, are not
    // drawn, so the chip never paints into its own backdrop.
    behind->render(&image, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    return blurred(image, backdropSigma * dpr);
}

QImage Glass::shadow() const
{
    const bool dark = VekTheme::vek(this).dark;
    const QString key = QStringLiteral("%1x%2/%3/%4").arg(width()).arg(height()).arg(m_radius).arg(dark);
    if (key != m_shadowKey) {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(chipRect().translated(0, shadowDrop), m_radius, m_radius);
        painter.fillPath(shape, QColor(0, 0, 0, qRound((dark ? 0.32 : 0.09) * 255)));
        painter.end();
        m_shadow = blurred(image, shadowSigma);
        m_shadowKey = key;
    }
    return m_shadow;
}

void Glass::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF chip = chipRect();
    QPainterPath shape;
    shape.addRoundedRect(chip, m_radius, m_radius);

    // The shadow only outside the chip: the chip's own fill is see-through.
    painter.save();
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    painter.setClipPath(outside.subtracted(shape));
    painter.drawImage(QPointF(0, 0), shadow());
    painter.restore();

    painter.save();
    painter.setClipPath(shape);
    painter.drawImage(chip.topLeft(), blurredBackdrop());
    QLinearGradient surface(chip.topLeft(), chip.bottomLeft());
    surface.setColorAt(0, lift());
    surface.setColorAt(1, fill());
    painter.fillPath(shape, surface);
    painter.restore();

    painter.setPen(QPen(border(), 0.9));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void Glass::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton && chipRect().contains(event->position()))
        m_onTap();
    else
        QWidget::mouseReleaseEvent(event);
}

} // namespace vek
