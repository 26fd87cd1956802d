// Department furniture items and the personal items beside desks. Still to come.

#include "vek_office/office/painter.h"

namespace vek {

void OfficePainter::_deptItems(Items &items, int lod)
{
    Q_UNUSED(items);
    Q_UNUSED(lod);
}

void OfficePainter::_personal(const Staff &staff, QPointF seat, Items &items)
{
    Q_UNUSED(staff);
    Q_UNUSED(seat);
    Q_UNUSED(items);
}

} // namespace vek
