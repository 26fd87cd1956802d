#include "vek_office/screens/office/view_buttons.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

constexpr QRgb kDarkInk = 0xFF1D1B18;

void shadowedShape(QPainter &p, const QPainterPath &shape, const QColor &fill, const QPen &border)
{
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 18));
        p.drawPath(shape.translated(0, 1 + i));
    }
    p.setBrush(fill);
    p.setPen(border);
    p.drawPath(shape);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The ring

PieButton::PieButton(const PieItem &item, QWidget *parent)
    : QAbstractButton(parent)
{
    setItem(item);
    setCursor(Qt::PointingHandCursor);
    resize(200, 60);
}

void PieButton::setItem(const PieItem &item)
{
    m_item = item;
    setText(item.label);
    setAccessibleName(item.label);
}

void PieButton::aim(bool settled, int stagger)
{
    const double end = settled ? 1 : 0;
    if (end == m_to)
        return;
    const qint64 now = Clock::get()->nowMs();
    m_from = value(now);
    m_to = end;
    m_start = now;
    m_ms = settled ? 260 + stagger : 120;
}

double PieButton::value(qint64 now) const
{
    const double t = m_ms > 0 ? std::clamp(double(now - m_start) / m_ms, 0.0, 1.0) : 1.0;
    double e;
    if (m_to >= m_from) {
        const double c1 = 1.70158, c3 = c1 + 1; // ease-out-back
        e = 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
    } else {
        e = t * t * t; // ease-in
    }
    return m_from + (m_to - m_from) * e;
}

void PieButton::place(QPointF centre, QPointF anchor, double width)
{
    m_width = width;
    const double v = value(Clock::get()->nowMs());
    m_v = v;
    const QPointF at = anchor + (centre - anchor) * std::clamp(v, 0.0, 1.2);
    move(QPoint(int(std::round(at.x() - 100)), int(std::round(at.y() - 30))));
    setAttribute(Qt::WA_TransparentForMouseEvents, v < 0.6);
    update();
}

void PieButton::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    const double v = std::clamp(m_v, 0.0, 1.0);
    if (v <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(v);
    const QPointF mid(100, 30);
    p.translate(mid);
    p.scale(0.4 + 0.6 * v, 0.4 + 0.6 * v);
    p.translate(-mid);
    const QRectF b = box();
    const QColor bg = m_item.primary ? c.accent : m_item.danger ? c.red : c.surface;
    const QColor fg = m_item.primary || m_item.danger ? QColor::fromRgba(kDarkInk) : c.ink;
    QPainterPath shape;
    shape.addRoundedRect(b, 22, 22);
    shadowedShape(p, shape, bg, QPen(QColor::fromRgba(kDarkInk), 1.6));
    if (hasFocus()) {
        p.setPen(QPen(c.ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(b.adjusted(-3, -3, 3, 3), 24, 24);
    }
    const double icon = m_item.primary ? 20 : 17;
    const double left = b.left() + (m_item.primary ? 12 : 10);
    paintIcon(p, m_item.icon, QRectF(left, b.center().y() - icon / 2, icon, icon), fg, 1.8);
    p.setPen(fg);
    p.setFont(nunito(m_item.primary ? 14.5 : 13, 800));
    const QRectF textBox(left + icon + 6, b.top(), b.right() - 14 - (left + icon + 6), b.height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_item.label, Qt::ElideRight, int(textBox.width())));
}

QRectF PieButton::box() const
{
    const double h = (m_item.primary ? 20 : 17) + 18;
    return QRectF(100 - m_width / 2, 30 - h / 2, m_width, h);
}

// ---------------------------------------------------------------------------------------
// Floor tiles

FloorTile::FloorTile(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void FloorTile::show(const Hotspot &spot, int badge, const Cam &cam)
{
    const QPointF o = cam.p(spot.x - 0.7, 0.02, spot.z - 0.7);
    const QPointF u = cam.p(spot.x + 0.7, 0.02, spot.z - 0.7) - o;
    const QPointF v = cam.p(spot.x - 0.7, 0.02, spot.z + 0.7) - o;
    QTransform map(u.x() / 100, u.y() / 100, v.x() / 100, v.y() / 100, o.x(), o.y());
    const QRect bounds = map.mapRect(QRectF(0, 0, 100, 100)).toAlignedRect().adjusted(-2, -2, 2, 2);
    map *= QTransform::fromTranslate(-bounds.x(), -bounds.y());
    const bool same = isVisible() && spot.id == m_spot.id && spot.label == m_spot.label
                      && spot.icon.data() == m_spot.icon.data() && badge == m_badge && map == m_map
                      && bounds == geometry();
    if (same)
        return;
    m_spot = spot;
    m_badge = badge;
    setText(spot.label);
    setAccessibleName(badge > 0 ? spot.label + QStringLiteral(": ") + QString::number(badge) : spot.label);
    m_map = map;
    setGeometry(bounds);
    QWidget::show();
    update();
}

bool FloorTile::hitButton(const QPoint &pos) const
{
    bool ok = false;
    const QPointF box = m_map.inverted(&ok).map(QPointF(pos));
    return ok && QRectF(0, 0, 100, 100).contains(box);
}

void FloorTile::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(m_map, true);
    const bool hot = m_badge > 0;
    QColor fill = hot ? c.accent : c.surface;
    if (!hot)
        fill.setAlphaF(0.92);
    QColor edge = hot ? QColor::fromRgba(kDarkInk) : c.muted;
    edge.setAlphaF(hot ? 0.5 : 0.35);
    const QColor ink = hot ? QColor::fromRgba(kDarkInk) : c.muted;
    p.setBrush(fill);
    p.setPen(QPen(edge, 3));
    p.drawRoundedRect(QRectF(1.5, 1.5, 97, 97), 14, 14);
    const QFont font = nunito(13, 800);
    const double textH = QFontMetricsF(font).height();
    const double top = 50 - (40 + 4 + textH) / 2;
    paintIcon(p, m_spot.icon, QRectF(30, top, 40, 40), ink, 1.8);
    p.setPen(ink);
    p.setFont(font);
    p.drawText(QRectF(0, top + 44, 100, textH), Qt::AlignCenter, m_spot.label);
    if (hot) {
        const QString n = QString::number(m_badge);
        const QFont chipFont = nunito(14, 800);
        const double w = std::max(24.0, QFontMetricsF(chipFont).horizontalAdvance(n) + 12);
        const QRectF chip(100 - 6 - w, 6, w, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kDarkInk));
        p.drawRoundedRect(chip, 12, 12);
        p.setPen(Qt::white);
        p.setFont(chipFont);
        p.drawText(chip, Qt::AlignCenter, n);
    }
}

// ---------------------------------------------------------------------------------------
// Arranging

HandButton::HandButton(IconData icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    resize(54, 54);
}

void HandButton::set(const QString &label, QColor colour, double grow, QPointF centre)
{
    setText(label);
    setAccessibleName(label);
    m_colour = colour;
    m_grow = grow;
    move(QPoint(int(std::round(centre.x() - 27)), int(std::round(centre.y() - 27))));
    QWidget::show();
    update();
}

bool HandButton::hitButton(const QPoint &pos) const
{
    return distance(QPointF(pos), QPointF(27, 27)) < 29;
}

void HandButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(27.0, (46 + m_grow) / 2);
    QPainterPath circle;
    circle.addEllipse(QPointF(27, 27), r - 1.5, r - 1.5);
    shadowedShape(p, circle, m_colour, QPen(Qt::white, 3));
    paintIcon(p, m_icon, QRectF(15, 15, 24, 24), Qt::white, 1.8);
    if (hasFocus()) {
        p.setPen(QPen(VekTheme::vek(this).ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(27, 27), r + 1, r + 1);
    }
}

} // namespace vek
