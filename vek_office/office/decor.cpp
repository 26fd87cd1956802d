// Decorations and plants of the office. Still to come.

#include "vek_office/office/painter.h"

namespace vek {

void OfficePainter::_decor(Items &items, int lod)
{
    Q_UNUSED(items);
    Q_UNUSED(lod);
}

} // namespace vek
