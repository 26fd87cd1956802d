#include "vek_office/widgets/status_pill.h"

#include "vek_office/core/records/status_word.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vek {

namespace {

constexpr int padX = 9, padY = 4, dot = 8, gap = 6;

QFont pillFont()
{
    return nunito(13, 800);
}

} // namespace

StatusPill::StatusPill(const QString &status, std::optional<QString> label, QWidget *parent)
    : QWidget(parent), m_status(status), m_label(std::move(label))
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void StatusPill::setStatus(const QString &status, std::optional<QString> label)
{
    m_status = status;
    m_label = std::move(label);
    setAccessibleName(text());
    updateGeometry();
    update();
}

std::optional<QString> StatusPill::word(QStringView status)
{
    return statusWord(status);
}

QString StatusPill::text() const
{
    if (m_label)
        return *m_label;
    return word(m_status).value_or(m_status);
}

QColor StatusPill::color() const
{
    return VekTheme::vek(this).status(m_status);
}

QSize StatusPill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    return {int(std::ceil(padX + dot + gap + metrics.horizontalAdvance(text()) + padX)),
            int(std::ceil(padY + metrics.height() + padY))};
}

QSize StatusPill::minimumSizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    return {int(std::ceil(padX + dot + gap + metrics.horizontalAdvance(QStringLiteral("…")) + padX)),
            sizeHint().height()};
}

void StatusPill::paintEvent(QPaintEvent *)
{
    const VekColors &palette = VekTheme::vek(this);
    const QColor c = palette.status(m_status);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = QRectF(rect());
    const qreal radius = std::min<qreal>(20, chip.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(chip, radius, radius);
    painter.fillPath(shape, withAlpha(c, 0.14));
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    painter.drawEllipse(QRectF(padX, (chip.height() - dot) / 2, dot, dot));
    painter.setFont(pillFont());
    painter.setPen(palette.dark ? c : shade(c, 0.82));
    const QRectF textRect(padX + dot + gap, 0, chip.width() - (padX + dot + gap + padX), chip.height());
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width()));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace vek
