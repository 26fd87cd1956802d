#pragma once

// Where the visitors of a staff member are: places on the department's sofas and armchairs
// and on its free floor, each visitor's look and route, and its position at a scene time.
// Plain functions of the office, the visitor count, the camera's yaw and the time, so tests
// read them as data; the painter only draws what they give (guests.cpp).

#include "vek_office/core/records/models.h"
#include "vek_office/core/records/partner_models.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace vek {

class SceneOffice;

// At most this many visitors of one staff member are shown, the oldest.
constexpr int kShownGuests = 6;

struct GuestSpot {
    double x = 0;
    double z = 0;
    bool seated = false;
};

// The places of one staff member's visitors: seated ones first (nearest seat first), then
// standing ones (cheapest first), then fillers in front of the desk.
struct GuestSpots {
    QList<GuestSpot> spots;
    QHash<int, double> depth; // seated spot: its drawing depth, just after its seat
    QHash<int, QPointF> foot; // seated spot: the floor point where the visitor gets up
    int seated() const;
    // Where a visitor stands up from, or arrives at, spot k.
    QPointF footOf(int k) const;
};

// A visitor's position at a time: heading only while walking; spot is the one it is at or
// has just left.
struct GuestPlace {
    double x = 0;
    double z = 0;
    bool seated = false;
    std::optional<QPointF> heading;
    int spot = 0;
};

// The two hashes of a visitor's name over its UTF-16 code units, kept to 31 bits after every
// step: the look hash (start 7, factor 31) and the route hash (start 11, factor 37).
int lookHash(const QString &name);
int routeHash(const QString &name);

// A visitor's channel colour: Telegram blue, partner orange, WhatsApp green for the rest.
QColor channelColour(const QString &channel);

// count places for the visitors of staff seated at seat; depths for the camera's yaw.
GuestSpots guestSpots(const SceneOffice &office, const Staff &staff, QPointF seat, int count, double sinYaw,
                      double cosYaw);

// The look key of each visitor, oldest first: 2 × variant + 1 for a woman. A key taken by an
// earlier visitor moves the variant on, at most round the four once.
QList<int> guestLooks(const QList<Visitor> &visitors);

// The spots visitor i of n cycles through, given the seated and the whole spot count.
QList<int> guestRoute(int i, int n, int seated, int spotCount);

// Where visitor i (with that name) is on its route at scene time t.
GuestPlace guestAt(const GuestSpots &spots, const QList<int> &route, int i, const QString &name, double t);

} // namespace vek
