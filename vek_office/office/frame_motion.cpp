// What of a frame changes by itself, from the office: the parts that move report it while
// they draw (a desk's moving steps, a car in view, a finished task's bubble); the rest is
// read here after the item pass.

#include "vek_office/core/store/store.h"
#include "vek_office/office/painter.h"

#include <cmath>

namespace vek {

void OfficePainter::_motion(const CatPose &pose, double t)
{
    for (const Flight &flight : office.flights()) {
        const double a = t - flight.start;
        if (a >= 0 && a <= flightSeconds)
            motion.move();
        else if (a < 0)
            motion.changeAfter(-a);
    }

    // The marks of the furnishing sheet's picture tab and of the item being arranged pulse.
    if (office.artMode() || (office.arrangeDept() && office.arrangeItem()))
        motion.move();

    // Visitors in view always stir (their glow and sway).
    for (const auto &[tag, depth] : std::as_const(m_tags))
        if (tag.startsWith(QLatin1String("guest:"))) {
            motion.move();
            break;
        }

    const double meow = t - office.lastMeowAt();
    if (meow >= 0 && meow < Cat::soundSeconds)
        motion.changeAfter(Cat::soundSeconds - meow);

    // The walking pet moves (also out of view: it may walk in); a resting one changes when
    // it walks on (its tail's slow swing waits for that frame).
    if (!pose.resting) {
        motion.move();
        return;
    }
    motion.changeAfter(pose.restLeft);
}

} // namespace vek
