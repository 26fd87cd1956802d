// What of a frame changes by itself, and where: the parts that move report it while they
// draw (a desk's moving steps, a finished task's bubble) and the frame places those moves
// (_placeMoves); the cars leave the floor they cover (_carsMove); the rest is read here
// after the item pass.
// A moving thing whose place is not known makes the whole frame move.

#include "vek_office/core/store/store.h"
#include "vek_office/office/painter.h"

#include <cmath>

namespace vek {

void OfficePainter::_placeMoves(const QString &tag)
{
    m_placed = motion.moves;
    static const QLatin1String station("station:");
    if (tag.startsWith(station)) {
        const QHash<QString, QPointF> &seats = office.deskSeats();
        const auto seat = seats.constFind(tag.mid(station.size()));
        if (seat != seats.cend()) {
            motion.moveIn(_deskBox(*seat));
            return;
        }
    }
    motion.moveAnywhere();
}

QRectF OfficePainter::_petBox(const CatPose &pose) const
{
    return _screenBox(pose.x, pose.z, 2.4, 2.4, 0, 1.8).adjusted(-12, -12, 12, 12);
}

QRectF OfficePainter::_deskBox(QPointF seat) const
{
    return _screenBox(seat.x(), seat.y(), 4.6, 4.6, 0, 3.2).adjusted(-20, -20, 20, 20);
}

void OfficePainter::_carsMove(double lift)
{
    cam.lift = lift;
    const QRectF view(QPointF(0, 0), cam.viewport);
    for (const QRectF &floor : std::as_const(m_carFloors)) {
        // The car's picture reaches from 0.6 under the road to 2.5 over it.
        const QRectF box = _screenBox(floor.center().x(), floor.center().y(), floor.width(), floor.height(), -0.6, 2.5);
        if (!box.intersects(view))
            continue;
        if (night) // the headlights light the road ahead of the cars
            motion.moveAnywhere();
        else
            motion.moveIn(box);
    }
    cam.lift = 0;
}

void OfficePainter::_motion(const CatPose &pose, double t, const QList<GuestTag> &tags)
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

    // Visitors in view always stir (their glow and sway): around each one's figure, its
    // mirror image and its tag with the card over it.
    for (const auto &[tag, depth] : std::as_const(m_tags))
        if (tag.startsWith(QLatin1String("guest:"))) {
            if (tags.isEmpty())
                motion.moveAnywhere();
            for (const GuestHit &hit : std::as_const(sceneState().guestHits)) {
                const QRectF r = hit.rect;
                motion.moveIn(r.adjusted(-r.width() - 90, -80, r.width() + 90, 12));
            }
            for (const GuestTag &guest : tags) {
                const QPointF foot = guest.at - cam.dir(0, 0, 1.95);
                const double w = cam.zoom + 90;
                motion.moveIn(QRectF(QPointF(foot.x() - w, guest.at.y() - 100),
                                     QPointF(foot.x() + w, foot.y() + 0.6 * cam.zoom + 8)));
            }
            break;
        }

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
