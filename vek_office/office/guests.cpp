// Visitors at the staff members' desks and their tags. Still to come.

#include "vek_office/office/painter.h"

namespace vek {

void OfficePainter::_guests(const Staff &staff, QPointF seat, Items &items, QList<GuestTag> &tags, double t)
{
    Q_UNUSED(staff);
    Q_UNUSED(seat);
    Q_UNUSED(items);
    Q_UNUSED(tags);
    Q_UNUSED(t);
}

void OfficePainter::_guestTag(QPointF at, const Visitor &visitor, int detail, int more)
{
    Q_UNUSED(at);
    Q_UNUSED(visitor);
    Q_UNUSED(detail);
    Q_UNUSED(more);
}

} // namespace vek
