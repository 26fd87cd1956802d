// Partner offices beside the building and as another storey. The offices themselves are
// still to come; the lift of the items that stand one storey lower is here.

#include "vek_office/office/painter.h"

namespace vek {

void OfficePainter::_sideOffices(double t)
{
    Q_UNUSED(t);
}

void OfficePainter::_partnerFloorScene(const PartnerOffice &partner, double t)
{
    Q_UNUSED(partner);
    Q_UNUSED(t);
}

void OfficePainter::_lifted(Items &items, qsizetype from, double lift)
{
    if (lift == 0)
        return;
    for (qsizetype i = from; i < items.size(); ++i) {
        std::function<void()> draw = std::move(items[i].draw);
        items[i].draw = [this, draw = std::move(draw), lift] {
            cam.lift = lift;
            draw();
            cam.lift = 0;
        };
    }
}

} // namespace vek
