#include "vek_office/widgets/app_icon.h"

#include "vek_office/widgets/theme.h"

#include <QPainter>
#include <QPixmapCache>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

namespace vek {

AppIcon::AppIcon(IconData icon, qreal size, std::optional<QColor> color, qreal stroke, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_color(std::move(color)), m_stroke(stroke)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void AppIcon::setIcon(IconData icon)
{
    m_icon = icon;
    update();
}

void AppIcon::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

QSize AppIcon::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

QPixmap AppIcon::pixmap(IconData icon, qreal size, const QColor &color, qreal stroke, qreal dpr)
{
    // Buttons of every card ask for the same few icons: draw each once.
    const QString key = QStringLiteral("vek-icon:%1:%2:%3:%4:%5:%6")
                            .arg(quintptr(icon.data()))
                            .arg(icon.size())
                            .arg(size)
                            .arg(color.rgba())
                            .arg(stroke)
                            .arg(dpr);
    QPixmap out;
    if (QPixmapCache::find(key, &out))
        return out;
    const int side = int(std::ceil(size * dpr));
    out = QPixmap(side, side);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        paintIcon(painter, icon, QRectF(0, 0, size * dpr, size * dpr), color, stroke);
    }
    out.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, out);
    return out;
}

void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = m_color.value_or(VekTheme::vek(this).ink);
    const qreal x = (width() - m_size) / 2, y = (height() - m_size) / 2;
    paintIcon(painter, m_icon, QRectF(x, y, m_size, m_size), color, m_stroke);
}

QPushButton *barButton(IconData icon, const QString &tooltip, const QString &name)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    setButtonKind(button, ButtonKind::text);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(22, 22));
    VekTheme::follow(button, [button, icon] {
        button->setIcon(AppIcon::pixmap(icon, 22, VekTheme::vek(button).ink, 1.8, button->devicePixelRatioF()));
    });
    return button;
}

} // namespace vek
