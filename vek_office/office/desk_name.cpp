// A staff member's name plate: the name (or "пусто" for an empty seat) laid flat on a
// plane of the scene, as large as a line of about 0.72 units allows and never wider than
// the room it is given. Desks carry one on their front panel, the reception on its sign.

#include "vek_office/office/painter.h"

#include <algorithm>

namespace vek {

void OfficePainter::_deskName(const Staff &staff, QPointF centre, QPointF across, QPointF down, bool fired,
                              double maxW)
{
    TextStyle style;
    style.font = display(100);
    style.color = QColor::fromRgba(fired ? 0xFF8A847Au : 0xFFFFFFFFu);
    const auto laid = _tp(fired ? QStringLiteral("пусто") : staff.name, style);
    const double w = laid->width(), h = laid->height();
    if (!(w > 0 && h > 0 && maxW > 0))
        return;
    const double scale = std::min(0.56 / (0.78 * h), maxW / w);
    _onPlane(centre, across, down, [&] { text(*laid, QPointF(-w / 2, -h / 2), true); }, scale);
}

} // namespace vek
