// The surroundings of the building: the ground layer (drawn into the background picture)
// and the near layer of trees, houses and traffic (items of the pass). Still to come.

#include "vek_office/office/painter.h"

namespace vek {

void OfficePainter::_outsideBack(double w, double d)
{
    Q_UNUSED(w);
    Q_UNUSED(d);
}

void OfficePainter::_outsideNear(Items &items, double w, double d, double t)
{
    Q_UNUSED(items);
    Q_UNUSED(w);
    Q_UNUSED(d);
    Q_UNUSED(t);
}

} // namespace vek
