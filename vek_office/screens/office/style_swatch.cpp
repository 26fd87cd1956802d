#include "vek_office/screens/office/style_swatch.h"

#include "vek_office/office/furniture.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vek {

namespace {

QColor swatchColor(quint32 value)
{
    return QColor::fromRgba(value);
}

void fillRect(QPainter &p, const QRectF &r, quint32 colour)
{
    p.fillRect(r, swatchColor(colour));
}

void paintWall(QPainter &p, const QString &value, qreal w, qreal h)
{
    const Furn::WallStyle &style = Furn::wall(Json(toStd(value)));
    const QColor colour = swatchColor(style.color);
    p.fillRect(QRectF(0, 0, w, h), colour);
    QPen pen(Qt::black, 1.4);
    if (style.pattern == u"brick") {
        pen.setColor(brickJoints(colour));
        p.setPen(pen);
        int course = 0;
        for (qreal y = 0; y < h; y += 9, ++course) {
            p.drawLine(QPointF(0, y), QPointF(w, y));
            for (qreal x = course % 2 == 0 ? 0 : 12; x < w; x += 24)
                p.drawLine(QPointF(x, y), QPointF(x, y + 9));
        }
    } else if (style.pattern == u"panels") {
        pen.setColor(QColor(0, 0, 0, qRound(0.22 * 255)));
        p.setPen(pen);
        for (qreal x = 12; x < w; x += 14)
            p.drawLine(QPointF(x, 0), QPointF(x, h));
        p.drawLine(QPointF(0, 0.7 * h), QPointF(w, 0.7 * h));
    } else if (style.pattern == u"stripes") {
        for (qreal x = 0; x < w; x += 12)
            p.fillRect(QRectF(x, 0, 5, h), QColor(0, 0, 0, qRound(0.08 * 255)));
    } else if (style.pattern == u"concrete") {
        pen.setColor(QColor(0, 0, 0, qRound(0.16 * 255)));
        p.setPen(pen);
        p.drawLine(QPointF(w / 2, 0), QPointF(w / 2, h));
        p.drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, qRound(0.2 * 255)));
        for (const QPointF &dot : {QPointF(0.25 * w, 0.25 * h), QPointF(0.75 * w, 0.25 * h), QPointF(0.25 * w, 0.75 * h),
                                   QPointF(0.75 * w, 0.75 * h)})
            p.drawEllipse(dot, 1.6, 1.6);
    }
}

void paintWindow(QPainter &p, const QString &value, qreal w, qreal h)
{
    fillRect(p, QRectF(0, 0, w, h), 0xFFF3ECE1u);
    if (value == u"none") {
        p.fillRect(QRectF(0, h - 8, w, 8), QColor(0, 0, 0, qRound(0.1 * 255)));
        return;
    }
    const qreal c = w / 2;
    QPainterPath glass;
    if (value == u"panorama") {
        glass.addRect(QRectF(QPointF(6, 4), QPointF(w - 6, h - 4)));
    } else if (value == u"arch") {
        glass.moveTo(c - 18, h - 8);
        glass.lineTo(c - 18, 30);
        glass.arcTo(QRectF(c - 18, 12, 36, 36), 180, -180);
        glass.lineTo(c + 18, h - 8);
        glass.closeSubpath();
    } else if (value == u"round") {
        glass.addEllipse(QPointF(c, h / 2), 20, 20);
    } else {
        glass.addRect(QRectF(QPointF(10, 12), QPointF(w - 10, h - 14)));
    }
    p.fillPath(glass, swatchColor(0xFFBFE2FFu));
    const bool loft = value == u"loft";
    const quint32 frame = loft ? 0xFF26272Bu : value == u"panorama" ? 0xFF3B3E45u : 0xFFFFFFFFu;
    QPen pen(swatchColor(frame), loft ? 2 : 3);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(glass);
    const QRectF box = glass.boundingRect();
    if (loft) {
        for (int k = 1; k <= 3; ++k)
            p.drawLine(QPointF(box.left() + box.width() * k / 4, box.top()),
                       QPointF(box.left() + box.width() * k / 4, box.bottom()));
        for (int k = 1; k <= 2; ++k)
            p.drawLine(QPointF(box.left(), box.top() + box.height() * k / 3),
                       QPointF(box.right(), box.top() + box.height() * k / 3));
    } else if (value == u"panorama") {
        for (int k = 1; k <= 2; ++k)
            p.drawLine(QPointF(box.left() + box.width() * k / 3, box.top()),
                       QPointF(box.left() + box.width() * k / 3, box.bottom()));
    } else {
        p.drawLine(QPointF(c, box.top()), QPointF(c, box.bottom()));
    }
}

void paintOutside(QPainter &p, const QString &value, qreal w, qreal h)
{
    p.setPen(Qt::NoPen);
    if (value == u"city") {
        fillRect(p, QRectF(0, 0, w, h), 0xFFCFE9FFu);
        const qreal g = h - 18;
        const qreal heights[] = {30, 44, 24, 38};
        const quint32 colours[] = {0xFFCFB9A0u, 0xFF9DA9B5u, 0xFFE8DCC8u, 0xFFD9A38Au};
        for (int i = 0; i < 4; ++i)
            fillRect(p, QRectF(18 * i, g - heights[i], 17, heights[i]), colours[i]);
        fillRect(p, QRectF(0, g, w, h - g), 0xFF5C6068u);
        for (qreal x = 4; x < w; x += 14)
            fillRect(p, QRectF(x, h - 10, 7, 2), 0xFFF2EEDFu);
        p.setBrush(swatchColor(0xFFE0533Du));
        p.drawRoundedRect(QRectF(QPointF(30, h - 16), QPointF(48, h - 8)), 3, 3);
    } else if (value == u"towers") {
        fillRect(p, QRectF(0, 0, w, h), 0xFFBFE0FFu);
        const qreal g = h - 12;
        const qreal heights[] = {44, 62, 36, 54};
        const quint32 colours[] = {0xFF6F8FB0u, 0xFF3E5D80u, 0xFF8FB3D3u, 0xFF51708Fu};
        for (int i = 0; i < 4; ++i) {
            const qreal x = 18 * i + 3;
            const qreal top = g - heights[i];
            fillRect(p, QRectF(x, top, 15, heights[i]), colours[i]);
            for (qreal y = top + 5; y < h - 14; y += 6)
                fillRect(p, QRectF(x + 2, y, 11, 2), 0x55FFFFFFu);
        }
        fillRect(p, QRectF(0, g, w, h - g), 0xFF4A4E56u);
    } else if (value == u"cottages") {
        fillRect(p, QRectF(0, 0, w, h), 0xFFCFE9FFu);
        fillRect(p, QRectF(0, h - 18, w, 18), 0xFFA3CC8Eu);
        const struct {
            qreal x, width;
            quint32 wall, roof;
        } houses[] = {{6, 26, 0xFFF2EEE6u, 0xFF5B5F66u}, {40, 28, 0xFFE7D3B5u, 0xFFC8643Cu}};
        for (const auto &house : houses) {
            fillRect(p, QRectF(QPointF(house.x, h - 40), QPointF(house.x + house.width, h - 16)), house.wall);
            p.setBrush(swatchColor(house.roof));
            p.drawPolygon(QPolygonF({QPointF(house.x - 3, h - 40), QPointF(house.x + house.width / 2, h - 54),
                                     QPointF(house.x + house.width + 3, h - 40)}));
        }
        fillRect(p, QRectF(QPointF(30, h - 11), QPointF(46, h - 5)), 0xFF5FB4E0u);
    } else if (value == u"park") {
        fillRect(p, QRectF(0, 0, w, h), 0xFFCFE9FFu);
        p.setBrush(swatchColor(0xFF9DB4A0u));
        p.drawPolygon(QPolygonF({QPointF(0, h - 20), QPointF(22, h - 46), QPointF(40, h - 30), QPointF(58, h - 52),
                                 QPointF(w, h - 22), QPointF(w, h), QPointF(0, h)}));
        fillRect(p, QRectF(0, h - 22, w, 22), 0xFFA3CC8Eu);
        const qreal trees[][2] = {{14, 13}, {38, 17}, {60, 12}};
        for (const auto &tree : trees) {
            fillRect(p, QRectF(tree[0] - 2, h - 30, 4, 12), 0xFF8A5A3Bu);
            p.setBrush(swatchColor(0xFF55A060u));
            p.drawEllipse(QPointF(tree[0], h - 30 - 0.6 * tree[1]), tree[1], tree[1]);
        }
    } else {
        fillRect(p, QRectF(0, 0, w, h), 0xFFEDE6DAu);
        p.setPen(QPen(swatchColor(0xFFB9AFA0u), 2));
        p.drawLine(QPointF(12, h - 12), QPointF(w - 12, 12));
    }
}

} // namespace

qreal relativeLuminance(const QColor &colour)
{
    const auto linear = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

QColor brickJoints(const QColor &wall)
{
    return swatchColor(relativeLuminance(wall) > 0.35 ? 0xFF9F968Au : 0xFFEDE3D6u);
}

void paintSwatch(QPainter &painter, const QString &kind, const QString &value, QSizeF size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind == u"wall")
        paintWall(painter, value, size.width(), size.height());
    else if (kind == u"window")
        paintWindow(painter, value, size.width(), size.height());
    else if (kind == u"outside")
        paintOutside(painter, value, size.width(), size.height());
    painter.restore();
}

StyleSwatch::StyleSwatch(const QString &kind, const QString &value, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_value(value)
{
    setFixedSize(swatchWidth, swatchHeight);
}

void StyleSwatch::set(const QString &kind, const QString &value)
{
    if (kind == m_kind && value == m_value)
        return;
    m_kind = kind;
    m_value = value;
    update();
}

void StyleSwatch::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 10, 10);
    p.setClipPath(clip);
    paintSwatch(p, m_kind, m_value, size());
}

} // namespace vek
