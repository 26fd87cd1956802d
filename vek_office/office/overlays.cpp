// Overlays drawn in screen pixels after the item pass: night lights and hand-off flights.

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

} // namespace vek
