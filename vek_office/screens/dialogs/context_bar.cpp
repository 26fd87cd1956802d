#include "vek_office/screens/dialogs/context_bar.h"

#include "vek_office/widgets/theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vek {

ContextBar::ContextBar(qint64 ctx, const QString &model, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContextBar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setValues(ctx, model);
}

qint64 ContextBar::windowOf(const QString &model)
{
    return model.contains(QLatin1String("1m"), Qt::CaseSensitive) ? 1'000'000 : 200'000;
}

int ContextBar::percent(qint64 ctx, const QString &model)
{
    const double share = std::clamp(double(ctx) * 100.0 / double(windowOf(model)), 0.0, 100.0);
    return int(std::lround(share));
}

QColor ContextBar::colorOf(int percent, const VekColors &colors)
{
    if (percent < 60)
        return colors.green;
    return percent < 85 ? colors.amber : colors.red;
}

void ContextBar::setValues(qint64 ctx, const QString &model)
{
    m_percent = percent(ctx, model);
    setToolTip(QStringLiteral("Память сессии заполнена на %1%").arg(m_percent));
    update();
}

QSize ContextBar::sizeHint() const
{
    return {120, barHeight};
}

void ContextBar::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter painter(this);
    painter.fillRect(rect(), c.line);
    const int filled = int(std::lround(width() * m_percent / 100.0));
    painter.fillRect(QRect(0, 0, filled, height()), colorOf(m_percent, c));
}

} // namespace vek
