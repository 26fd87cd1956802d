// The office pet: where it is and how it is drawn. For now it rests in the front corner of
// the office and draws nothing; its route and figure come later.

#include "vek_office/office/cat.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/scene_office.h"

namespace vek {

CatPose Cat::at(const SceneOffice &office, double t)
{
    Q_UNUSED(t);
    const QSizeF house = office.houseSize();
    CatPose pose;
    pose.x = 1.5;
    pose.z = std::max(1.5, house.height() - 1.5);
    return pose;
}

void OfficePainter::_cat(const CatPose &pose, double t)
{
    Q_UNUSED(pose);
    Q_UNUSED(t);
}

void OfficePainter::_catBubble(const CatPose &pose, double t)
{
    Q_UNUSED(pose);
    Q_UNUSED(t);
}

} // namespace vek
