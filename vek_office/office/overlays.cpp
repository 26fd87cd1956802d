// Overlays drawn in screen pixels after the item pass: night lights, hand-off flights,
// staff labels and speech bubbles. For now a label is a plain name pill.

#include "vek_office/office/painter.h"

namespace vek {

void OfficePainter::_nightLights(double w, double d)
{
    Q_UNUSED(w);
    Q_UNUSED(d);
}

void OfficePainter::_flights(double t)
{
    Q_UNUSED(t);
}

void OfficePainter::_label(const Label &label, int lod)
{
    Q_UNUSED(lod);
    if (!label.staff)
        return;
    TextStyle style;
    style.font = nunito(compact ? 10 : 12, 700);
    style.color = QColor::fromRgba(0xFF2A2622u);
    const auto laid = _tp(label.staff->name, style, 1, 140);
    const QRectF pill(label.at.x() - laid->width() / 2 - 8, label.at.y() - laid->height() - 6, laid->width() + 16,
                      laid->height() + 6);
    c->setPen(Qt::NoPen);
    c->setBrush(ink(QColor::fromRgba(0xEEFFFFFFu)));
    c->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    text(*laid, QPointF(pill.left() + 8, pill.top() + 3));
}

void OfficePainter::_bubbles(const QList<Label> &labels, int lod)
{
    Q_UNUSED(labels);
    Q_UNUSED(lod);
}

} // namespace vek
