#include "vek_office/core/store/seat_layout.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// Rows of desks start this far into the zone and are kept at least this far apart.
constexpr double kFirstRowZ = 1.4;
constexpr double kRowPitch = 3.7;
constexpr double kMaxRowPitch = 4.2;
// The head desk occupies a strip at the zone's left edge.
constexpr double kHeadStrip = 2.9;
constexpr double kHeadX = 0.8;
// The departments whose left wall carries a decor piece around z 4.5.
constexpr WallRange kDecorWall{3.0, 6.0};
// Rows of desks that never overlap: a desk is 2.15 deep, and seatsOk keeps 0.3 between two.
constexpr double kApartRowPitch = 2.45;

int ceilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

int floorInt(double v)
{
    return int(std::floor(v));
}

bool isBoss(const Json &value)
{
    return value.is_string() && value.get_ref<const std::string &>() == "boss";
}

// The "desk" entry of a map, or nullptr.
const Json *deskOf(const Json &map)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find("desk");
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

// A manual seat stored in a member's furniture, or none.
std::optional<Seat> manualSeat(const Json &furniture)
{
    if (!furniture.is_object())
        return std::nullopt;
    const auto seat = furniture.find("seat");
    if (seat == furniture.end() || !seat->is_object())
        return std::nullopt;
    const auto x = seat->find("x");
    const auto z = seat->find("z");
    if (x == seat->end() || z == seat->end() || !x->is_number() || !z->is_number())
        return std::nullopt;
    const auto t = seat->find("t");
    return Seat{QPointF(x->get<double>(), z->get<double>()), t != seat->end() && *t == true};
}

} // namespace

double round2(double value)
{
    // std::round rounds halves away from zero.
    return std::round(value * 100.0) / 100.0;
}

QRectF seatRect(const Seat &seat, double hw)
{
    const double x = seat.at.x();
    const double z = seat.at.y();
    if (seat.turned)
        return QRectF(QPointF(x - 0.9, z - hw), QPointF(x + 1.25, z + hw));
    return QRectF(QPointF(x - hw, z - 0.9), QPointF(x + hw, z + 1.25));
}

QList<Seat> seats(int n, const Zone &zone, double hw, bool turn, std::optional<WallRange> wall)
{
    QList<Seat> out;
    if (n < 1)
        return out;
    const double w = zone.w;
    const double d = zone.d;

    const int rowsThatFit = std::max(1, floorInt((d - 5) / kRowPitch) + 1);
    const double leastPitch = 2 * hw + 0.3;
    const double pitch = std::max(3.4, leastPitch);
    const int fullColumns = floorInt((w - 0.6) / pitch);

    const bool head = turn && n >= 3 && (n <= std::max(fullColumns, 1) || w / n >= leastPitch)
        && w - kHeadStrip >= 4.4;
    const double gridW = head ? w - kHeadStrip : w;
    const int k = head ? n - 1 : n;

    const int columnsThatFit = std::max(1, floorInt((gridW - 0.6) / pitch));
    int u = head && columnsThatFit > 2 ? 3 : columnsThatFit;
    if (!head && turn && u < k && gridW / k >= leastPitch)
        u = k; // everyone fits side by side in one row
    if (ceilDiv(k, u) > rowsThatFit)
        u = std::max(u, std::min(ceilDiv(k, rowsThatFit), std::max(1, floorInt(gridW / leastPitch))));
    // The fewest columns that still give the same number of rows.
    if (const int rows = ceilDiv(k, u); rows <= rowsThatFit)
        u = ceilDiv(k, rows);

    const int rows = ceilDiv(k, u);
    double rowPitch = kRowPitch;
    if (rows > rowsThatFit)
        rowPitch = (d - 2.85) / (rows - 1);
    else if (rows > 1)
        rowPitch = std::clamp((d - 5) / (rows - 1), kRowPitch, kMaxRowPitch);

    out.reserve(n);
    if (head) {
        // Beside the middle of the rows. In a zone shallower than 3 the range is empty
        // and the lower bound wins.
        const double g = std::max(1.5, std::min((rows - 1) * rowPitch / 2 + kFirstRowZ + 0.6, d - 1.5));
        if (wall && g + 1.3 > wall->from && g - 1.3 < wall->to)
            return seats(n, zone, hw, false);
        out.append(Seat{QPointF(zone.x + kHeadX, zone.z + g), true});
    }

    const double start = head ? zone.x + kHeadStrip : zone.x;
    const double columnW = gridW / u;
    for (int i = 0; i < k; ++i) {
        const int c = i % u;
        const int r = i / u;
        const int inRow = std::min(u, k - u * r);
        // A short last row moves right by whole columns only.
        const double x = start + columnW / 2 + columnW * (c + (u - inRow) / 2);
        out.append(Seat{QPointF(x, zone.z + kFirstRowZ + r * rowPitch), false});
    }

    if (turn && !seatsOk(out, zone, hw))
        return seats(n, zone, hw, false);
    return out;
}

bool seatsOk(const QList<Seat> &list, const Zone &zone, double hw)
{
    QList<QRectF> rects;
    rects.reserve(list.size());
    double minZ = 0, maxZ = 0;
    bool anyUnturned = false;
    for (const Seat &s : list) {
        const QRectF r = seatRect(s, hw);
        if (r.left() < zone.x + (s.turned ? -0.2 : 0.1) || r.right() > zone.x + zone.w - 0.1
            || r.top() < zone.z + 0.1 || r.bottom() > zone.z + zone.d - 0.1)
            return false;
        if (!s.turned) {
            const double z = s.at.y();
            minZ = anyUnturned ? std::min(minZ, z) : z;
            maxZ = anyUnturned ? std::max(maxZ, z) : z;
            anyUnturned = true;
        }
        rects.append(r.adjusted(-0.15, -0.15, 0.15, 0.15));
    }
    if (anyUnturned) {
        for (const Seat &s : list)
            if (s.turned && (s.at.y() < minZ - 0.5 || s.at.y() > maxZ + 1.8))
                return false;
    }
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRectF &a = rects.at(i);
        for (qsizetype j = i + 1; j < rects.size(); ++j) {
            const QRectF &b = rects.at(j);
            // Strict comparisons: rectangles that only touch pass.
            if (a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom())
                return false;
        }
    }
    return true;
}

namespace {

// A count of desks along a side, from 1 to a bound that no floor reaches (a zone of any
// size, also an absurd one, gives a product that fits an int).
int countAlong(double v)
{
    return v >= 1 ? int(std::min(std::floor(v), 10000.0)) : 1;
}

// Rows that fit at the usual pitch, or squeezed no closer than pitch when that gives more.
int rowsAtPitch(double d, double pitch)
{
    return std::max(countAlong((d - 5) / kRowPitch + 1), countAlong((d - 2.85) / pitch + 1));
}

int columnsSideBySide(double w, double hw)
{
    return countAlong(w / (2 * hw + 0.3));
}

} // namespace

int seatCapacity(const Zone &zone, double hw)
{
    return columnsSideBySide(zone.w, hw) * rowsAtPitch(zone.d, kLeastRowPitch);
}

QList<Seat> seatsApart(int n, const Zone &zone, double hw, std::optional<WallRange> wall)
{
    // Rows no closer than kApartRowPitch give no overlap; a short head desk or a narrow zone
    // may still fail the check, so fewer are tried until one passes.
    for (int m = std::min(n, columnsSideBySide(zone.w, hw) * rowsAtPitch(zone.d, kApartRowPitch)); m > 1; --m) {
        QList<Seat> list = seats(m, zone, hw, true, wall);
        if (seatsOk(list, zone, hw))
            return list;
    }
    return seats(std::min(n, 1), zone, hw, true, wall);
}

SeatPlan layoutOffice(const OrderedMap<Dept> &depts, const QList<Staff> &staff, const QSet<QString> &fired)
{
    SeatPlan plan;
    QHash<QString, QList<const Staff *>> members;
    for (const Staff &s : staff)
        if (!fired.contains(s.id))
            members[s.dept].append(&s);

    int left = kMostSeats;
    for (const auto &[id, dept] : depts) {
        const QList<const Staff *> people = members.value(id);
        if (people.isEmpty())
            continue;
        if (id == QLatin1String("dir")) {
            const int n = std::min({int(people.size()), kDirSeats, left});
            for (int i = 0; i < n; ++i)
                plan.seats.insert(people.at(i)->id, QPointF(dept.x + 4.6, dept.y + 3.4));
            plan.unseated += int(people.size()) - n;
            left -= n;
            continue;
        }
        bool boss = false;
        if (const Json *desk = deskOf(dept.style))
            boss = isBoss(*desk);
        for (const Staff *s : people)
            if (const Json *desk = deskOf(s->furniture); desk && isBoss(*desk))
                boss = true;
        const double hw = boss ? kBossDeskHw : kDeskHw;
        std::optional<WallRange> wall;
        if (id == QLatin1String("crea") || id == QLatin1String("tumo"))
            wall = kDecorWall;

        const int n = int(people.size());
        const Zone work{dept.x, dept.y, dept.w - dept.stage, dept.h};
        QList<Seat> list;
        if (n <= left) {
            if (n <= seatCapacity(work, hw))
                list = seats(n, work, hw, true, wall);
            if (dept.stage > 0 && (list.isEmpty() || !seatsOk(list, work, hw))) {
                // The stage may be used when the staff do not fit beside it.
                const Zone full = zoneOf(dept);
                QList<Seat> wide = seats(n, full, hw, true, wall);
                if (seatsOk(wide, full, hw))
                    list = std::move(wide);
            }
        }
        // More than the zone seats even squeezed: the first take desks that stand apart.
        if (list.isEmpty())
            list = seatsApart(std::min(n, left), work, hw, wall);
        plan.unseated += n - int(list.size());
        left -= int(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            plan.seats.insert(people.at(i)->id, list.at(i).at);
            if (list.at(i).turned)
                plan.turned.insert(people.at(i)->id);
        }
    }

    for (const Staff &s : staff) {
        if (!plan.seats.contains(s.id))
            continue;
        const Dept *dept = depts.find(s.dept);
        const std::optional<Seat> manual = manualSeat(s.furniture);
        if (!dept || !manual)
            continue;
        plan.seats.insert(s.id, QPointF(dept->x, dept->y) + manual->at);
        if (manual->turned)
            plan.turned.insert(s.id);
        else
            plan.turned.remove(s.id);
    }
    return plan;
}

double deskHalfWidth(const QString &staffId, const Staff *staff, const Dept *dept, const QString &directorId)
{
    if (staffId == directorId)
        return kBossDeskHw;
    if (!staff)
        return kDeskHw;
    const Json *desk = deskOf(staff->furniture);
    if (!desk && dept)
        desk = deskOf(dept->style);
    return desk && isBoss(*desk) ? kBossDeskHw : kDeskHw;
}

QPointF clampSeat(QPointF relative, bool turned, double hw, double w, double d)
{
    const double left = turned ? 0.9 : hw;
    const double right = turned ? 1.25 : hw;
    const double up = turned ? hw : 0.9;
    const double down = turned ? hw : 1.25;
    const auto hold = [](double v, double low, double high) { return std::max(low, std::min(v, std::max(low, high))); };
    return QPointF(hold(relative.x(), left + 0.1, w - right - 0.1), hold(relative.y(), up + 0.1, d - down - 0.1));
}

} // namespace vek
