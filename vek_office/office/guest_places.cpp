#include "vek_office/office/guest_places.h"

#include "vek_office/core/store/seat_layout.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/scene_office.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

constexpr double kFront = 2.4;     // the front point and the row of a missing department
constexpr double kApart = 1.05;    // the least distance between two places
constexpr double kWalkSpeed = 0.75; // units a second
constexpr double kLeastWalk = 1.2;  // seconds

int nameHash(const QString &name, qint64 start, qint64 factor)
{
    qint64 h = start;
    for (const QChar ch : name)
        h = (h * factor + ch.unicode()) & 0x7FFFFFFF;
    return int(h);
}

// A floor rectangle that holds its left and top edges but not its right and bottom ones.
struct Block {
    double left, top, right, bottom;
    bool holds(double x, double z) const { return left <= x && x < right && top <= z && z < bottom; }
};

Block grown(const QRectF &r, double by)
{
    return {r.left() - by, r.top() - by, r.right() + by, r.bottom() + by};
}

struct SeatItem {
    double x, z, width;
    bool turned;
    double distance; // to the front point
};

// How many steps of 0.5 fit into span (none for a negative or broken span).
int steps(double span)
{
    if (!(span >= 0))
        return 0;
    return int(std::min(std::floor(span / 0.5 + 1e-9), 400.0)) + 1;
}

bool isSeat(const QString &id)
{
    return id == QLatin1String("sofa") || id == QLatin1String("sofa_boss") || id == QLatin1String("armchair");
}

} // namespace

int lookHash(const QString &name)
{
    return nameHash(name, 7, 31);
}

int routeHash(const QString &name)
{
    return nameHash(name, 11, 37);
}

QColor channelColour(const QString &channel)
{
    if (channel == QLatin1String("Telegram"))
        return QColor::fromRgba(0xFF2AABEEu);
    if (channel == u"Партнёр")
        return QColor::fromRgba(0xFFFF6A2Bu);
    return QColor::fromRgba(0xFF25D366u); // WhatsApp and any other
}

int GuestSpots::seated() const
{
    return int(std::count_if(spots.cbegin(), spots.cend(), [](const GuestSpot &s) { return s.seated; }));
}

QPointF GuestSpots::footOf(int k) const
{
    const auto found = foot.constFind(k);
    return found != foot.cend() ? *found : QPointF(spots.at(k).x, spots.at(k).z);
}

GuestSpots guestSpots(const SceneOffice &office, const Staff &staff, QPointF seat, int count, double sinYaw,
                      double cosYaw)
{
    GuestSpots out;
    out.spots.reserve(count);
    const double fx = seat.x(), fz = seat.y() + kFront;
    const Dept *dept = office.depts().find(staff.dept);
    if (!dept) {
        // A row in front of the desk.
        for (int k = 0; k < count; ++k)
            out.spots.append({fx + (k - (count - 1) / 2.0) * 1.2, fz, false});
        return out;
    }

    // What visitors keep clear of: the department's desks and its standing furniture.
    QList<Block> blocked;
    for (const QString &id : office.deskIds(staff.dept))
        blocked.append(grown(seatRect(Seat{office.deskSeats().value(id), office.turned().contains(id)}, office.deskHw(id)),
                             0.55));
    QList<SeatItem> seatItems;
    for (const Json *entry : office.deptItems(staff.dept)) {
        const Json *kValue = member(*entry, "k");
        const QString id = kValue ? textFormOf(*kValue) : QString();
        if (id.startsWith(QLatin1String("rug_")))
            continue;
        const std::optional<Furn::FurnItem> item = Furn::decorItem(id);
        if (!item)
            continue;
        const double x = dept->x + Furn::itemNumber(*entry, "x"), z = dept->y + Furn::itemNumber(*entry, "z");
        const Json *f = member(*entry, "f");
        const bool turned = f && f->is_boolean() && f->get<bool>();
        const double w = turned ? item->depth : item->width, d = turned ? item->width : item->depth;
        const double grow = id == QLatin1String("reception") ? 1.5 : 0.7;
        blocked.append(grown(QRectF(x - w / 2, z - d / 2, w, d), grow / 2));
        if (isSeat(id))
            seatItems.append({x, z, item->width, turned, std::hypot(x - fx, z - fz)});
    }

    const auto far = [&out](double x, double z) {
        return std::all_of(out.spots.cbegin(), out.spots.cend(),
                           [&](const GuestSpot &s) { return std::hypot(s.x - x, s.z - z) > kApart; });
    };

    // Seats, nearest the front point first; a sofa of 1.5 or wider seats two.
    std::stable_sort(seatItems.begin(), seatItems.end(),
                     [](const SeatItem &a, const SeatItem &b) { return a.distance < b.distance; });
    for (const SeatItem &s : std::as_const(seatItems)) {
        const double offsets[2] = {-0.3 * s.width, 0.3 * s.width};
        const int places = s.width < 1.5 ? 1 : 2;
        for (int j = 0; j < places && out.spots.size() < count; ++j) {
            const double o = places == 1 ? 0 : offsets[j];
            const double px = s.turned ? s.x + 0.34 : s.x + o;
            const double pz = s.turned ? s.z + o : s.z + 0.34;
            if (!far(px, pz))
                continue;
            const int k = int(out.spots.size());
            out.spots.append({px, pz, true});
            out.depth.insert(k, std::max(s.x * sinYaw + s.z * cosYaw + 0.001, px * sinYaw + pz * cosYaw));
            out.foot.insert(k, s.turned ? QPointF(s.x + 0.95, pz) : QPointF(px, s.z + 0.95));
        }
    }

    // Free floor, cheapest first: near the front point, not behind or beside the desk.
    struct Candidate {
        double cost, x, z;
    };
    QList<Candidate> candidates;
    const int columns = steps(dept->w - 1.8), rows = steps(dept->h - 2.0);
    candidates.reserve(qsizetype(columns) * rows);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const double x = dept->x + 0.9 + 0.5 * i, z = dept->y + 1.2 + 0.5 * j;
            if (std::any_of(blocked.cbegin(), blocked.cend(), [&](const Block &b) { return b.holds(x, z); }))
                continue;
            double cost = std::hypot(x - fx, z - fz);
            if (z < seat.y() + 2.2)
                cost += 3;
            if (std::abs(x - seat.x()) < 1.6)
                cost += 1.5;
            if (x < seat.x())
                cost += 0.8;
            candidates.append({cost, x, z});
        }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.cost < b.cost; });
    for (const Candidate &p : std::as_const(candidates)) {
        if (out.spots.size() >= count)
            break;
        if (far(p.x, p.z))
            out.spots.append({p.x, p.z, false});
    }

    // Fillers, left and right of the front in turn.
    while (out.spots.size() < count) {
        const int k = int(out.spots.size());
        const double s = k % 2 ? -1 : 1;
        out.spots.append({seat.x() + s * (0.6 * k + 1.9), seat.y() + 2, false});
    }
    return out;
}

QList<int> guestLooks(const QList<Visitor> &visitors)
{
    // Told from the name by a few expressions; the scene asks every frame, so kept by name.
    thread_local QHash<QString, bool> femaleNames;
    if (femaleNames.size() > 256)
        femaleNames.clear();
    QList<int> keys;
    bool taken[8] = {};
    for (const Visitor &v : visitors) {
        auto female = femaleNames.constFind(v.name);
        if (female == femaleNames.cend())
            female = femaleNames.insert(v.name, v.female());
        const int g = *female ? 1 : 0;
        int variant = lookHash(v.name) % 4;
        for (int step = 0; step < 4 && taken[2 * variant + g]; ++step)
            variant = (variant + 1) % 4;
        const int key = 2 * variant + g;
        taken[key] = true;
        keys.append(key);
    }
    return keys;
}

QList<int> guestRoute(int i, int n, int seated, int spotCount)
{
    QList<int> route;
    if (i < seated)
        route.append(i);
    if (seated + i < spotCount)
        route.append(seated + i);
    if (n + seated + i < spotCount)
        route.append(n + seated + i);
    if (route.isEmpty() && spotCount > 0)
        route.append(i % spotCount);
    return route;
}

GuestPlace guestAt(const GuestSpots &spots, const QList<int> &route, int i, const QString &name, double t)
{
    const auto at = [&spots](int k) {
        const GuestSpot &s = spots.spots.at(k);
        return GuestPlace{s.x, s.z, s.seated, std::nullopt, k};
    };
    if (route.isEmpty())
        return {};
    if (route.size() == 1)
        return at(route.first());

    const int h = routeHash(name);
    const auto dwell = [&](int k) { return spots.spots.at(k).seated ? 11.0 + h % 5 : 5.0 + ((h >> 4) & 3); };
    const auto walk = [&](int a, int b) {
        const QPointF d = spots.footOf(b) - spots.footOf(a);
        return std::max(kLeastWalk, std::hypot(d.x(), d.y()) / kWalkSpeed);
    };
    const qsizetype n = route.size();
    double cycle = 0;
    for (qsizetype j = 0; j < n; ++j)
        cycle += dwell(route.at(j)) + walk(route.at(j), route.at((j + 1) % n));
    double phase = std::fmod(t + 6.3 * i + h % 9, cycle);
    if (phase < 0)
        phase += cycle;

    for (qsizetype j = 0; j < n; ++j) {
        const int a = route.at(j), b = route.at((j + 1) % n);
        if (phase < dwell(a))
            return at(a);
        phase -= dwell(a);
        const double w = walk(a, b);
        if (phase < w) {
            const double u = phase / w, s = u * u * (3 - 2 * u);
            const QPointF from = spots.footOf(a), to = spots.footOf(b);
            const QPointF pos = from + (to - from) * s;
            return {pos.x(), pos.y(), false, to - from, a};
        }
        phase -= w;
    }
    return at(route.first());
}

} // namespace vek
