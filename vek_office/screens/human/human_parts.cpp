#include "vek_office/screens/human/human_parts.h"

#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace vek {

QColor humanColor(const VekColors &palette, const QString &status)
{
    switch (humanTone(status)) {
    case HumanTone::queued:
        return palette.status(u"queued");
    case HumanTone::needs:
        return palette.status(u"needs");
    case HumanTone::working:
        return palette.status(u"working");
    case HumanTone::accent:
        return palette.accent;
    case HumanTone::done:
        return palette.status(u"done");
    case HumanTone::muted:
        return palette.muted;
    }
    return palette.status(u"queued");
}

// ---------------------------------------------------------------------------------------

namespace {

constexpr int pillPadX = 10, pillPadY = 4;

QFont pillFont()
{
    return nunito(13, 800);
}

} // namespace

HumanPill::HumanPill(const QString &status, QWidget *parent)
    : QWidget(parent), m_status(status)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void HumanPill::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize HumanPill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    return {int(std::ceil(pillPadX * 2 + metrics.horizontalAdvance(text()))),
            int(std::ceil(pillPadY * 2 + metrics.height()))};
}

QSize HumanPill::minimumSizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    return {int(std::ceil(pillPadX * 2 + metrics.horizontalAdvance(QStringLiteral("…")))), sizeHint().height()};
}

void HumanPill::paintEvent(QPaintEvent *)
{
    const VekColors &palette = VekTheme::vek(this);
    const QColor c = humanColor(palette, m_status);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chip(rect());
    const qreal radius = chip.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(chip, radius, radius);
    painter.fillPath(shape, withAlpha(c, 0.2));
    painter.setFont(pillFont());
    painter.setPen(palette.ink);
    const QRectF textRect = chip.adjusted(pillPadX, 0, -pillPadX, 0);
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width()));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

// ---------------------------------------------------------------------------------------

HumanBadge::HumanBadge(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(40, 40);
}

void HumanBadge::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    update();
}

void HumanBadge::paintEvent(QPaintEvent *)
{
    const VekColors &palette = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(humanColor(palette, m_status), 0.16));
    painter.drawEllipse(QRectF(rect()));
    paintIcon(painter, icons::people, QRectF(10, 10, 20, 20), palette.ink);
}

// ---------------------------------------------------------------------------------------

TintCard::TintCard(Pick color, qreal opacity, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_opacity(opacity), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(14, 12, 14, 12);
    m_column->setSpacing(6);
}

void TintCard::setColor(Pick color, qreal opacity)
{
    m_color = std::move(color);
    m_opacity = opacity;
    update();
}

void TintCard::paintEvent(QPaintEvent *)
{
    const VekColors &palette = VekTheme::vek(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(shape, withAlpha(m_color(palette), m_opacity));
}

// ---------------------------------------------------------------------------------------

QPushButton *humanButton(const QString &text, std::optional<IconData> icon, ButtonKind kind)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    const bool filled = kind == ButtonKind::filled;
    setButtonKind(button, kind);
    if (icon) {
        const IconData data = *icon;
        VekTheme::follow(button, [button, data, filled] {
            const VekColors &c = VekTheme::vek(button);
            QIcon shown(AppIcon::pixmap(data, 18, filled ? c.surface : c.ink, 2, button->devicePixelRatioF()));
            shown.addPixmap(AppIcon::pixmap(data, 18, c.muted, 2, button->devicePixelRatioF()), QIcon::Disabled);
            button->setIcon(shown);
        });
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

} // namespace vek
