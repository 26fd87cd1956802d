// What of a frame changes by itself, and where: the things that move report where they
// draw while they draw (a desk's moving steps, a visitor, a walking visitor's tag); the cars
// are read from their items as they are made (_carsMove); the rest is read here after the
// item pass.
// A moving thing whose place is not known makes the whole frame move.

#include "vek_office/core/store/store.h"
#include "vek_office/office/painter.h"

#include <cmath>

namespace vek {

QRectF OfficePainter::_petBox(const CatPose &pose) const
{
    return _screenBox(pose.x, pose.z, 2.4, 2.4, 0, 1.8).adjusted(-12, -12, 12, 12);
}

void OfficePainter::_carsMove()
{
    const QRectF view(QPointF(0, 0), cam.viewport);
    for (const Item &item : std::as_const(m_timed))
        if (item.bounds && item.tag.startsWith(u"car:") && item.bounds->intersects(view))
            motion.moveIn(*item.bounds);
    // A headlight's glow (_nightLights) is a disc flattened by the pitch, on the road at the
    // lift its car was drawn at.
    const double r = headlightRadius * cam.zoom;
    const double rx = r + 2, ry = r * std::max(0.2, std::abs(cam.sinPitch)) + 2;
    const double lift = cam.lift;
    for (const Headlight &light : std::as_const(headlights)) {
        cam.lift = light.lift;
        const QPointF centre = P(light.at.x(), light.at.y(), headlightHeight);
        const QRectF box(centre - QPointF(rx, ry), centre + QPointF(rx, ry));
        if (box.intersects(view))
            motion.moveIn(box);
    }
    cam.lift = lift;
}

void OfficePainter::_motion(const CatPose &pose, double t)
{
    for (const Flight &flight : office.flights()) {
        const double a = t - flight.start;
        if (a >= 0 && a <= flightSeconds)
            motion.moveAnywhere();
        else if (a < 0)
            motion.changeAfter(-a);
    }

    // The marks of the furnishing sheet's picture tab and of the item being arranged pulse.
    if (office.artMode() || (office.arrangeDept() && office.arrangeItem()))
        motion.moveAnywhere();

    // The walking pet moves (also out of view: it may walk in); a resting one changes when
    // it walks on (its tail's slow swing waits for that frame). A meow's bubble stands over it.
    const double meow = t - office.lastMeowAt();
    const bool meowing = meow >= 0 && meow < Cat::soundSeconds;
    if (meowing)
        motion.changeAfter(Cat::soundSeconds - meow);
    const QRectF pet = _petBox(pose).adjusted(0, meowing ? -108 : 0, 0, 0);
    if (!pose.resting) {
        motion.moveIn(pet);
        return;
    }
    motion.stirIn(pet);
    motion.changeAfter(pose.restLeft);
}

} // namespace vek
