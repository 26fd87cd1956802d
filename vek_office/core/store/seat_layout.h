#pragma once

// Where the desks stand: the automatic seat layout of a department zone, the check that a
// layout fits, and the layout of a whole office from its departments and staff. Plain
// functions of plain inputs, so the store, the floor plan and the tests share them.
//
// Coordinates are floor units: x along the office's width, z along its depth. A desk's
// long side runs along x; a turned desk is turned a quarter, its long side along z.

#include "vek_office/core/records/models.h"
#include "vek_office/core/base/ordered_map.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

namespace vek {

// Desk half-widths.
inline constexpr double kDeskHw = 1.25;
inline constexpr double kBossDeskHw = 1.6;

// How many desks the floor takes. Rows squeezed into a zone too small for its staff keep at
// least kLeastRowPitch apart: the chairs of a row then stay clear of the desks before them
// (a desk reaches 1.3 in front of its seat, a chair 0.4 behind). The director's room seats
// its first kDirSeats members at its one desk, and the whole floor at most kMostSeats: a
// frame draws every seated member, and beyond that it no longer keeps up.
inline constexpr double kLeastRowPitch = 1.7;
inline constexpr int kDirSeats = 3;
inline constexpr int kMostSeats = 300;

struct Seat {
    QPointF at; // where the staff member sits
    bool turned = false;

    friend bool operator==(const Seat &, const Seat &) = default;
};

// A department zone: origin, width along x and depth along z.
struct Zone {
    double x = 0, z = 0, w = 0, d = 0;
};

// A z range, relative to the zone, that the head desk at the zone's left edge must keep
// clear of (a decor piece stands against that wall).
struct WallRange {
    double from = 0, to = 0;
};

// The desk of a seat: unturned x±hw by z−0.9..z+1.25, turned x−0.9..x+1.25 by z±hw.
QRectF seatRect(const Seat &seat, double hw);

// n seats for a zone, in the order in which the department's staff take them: a head desk
// at the left edge for the first member when the zone allows it, then rows of desks.
// Without turn no head desk is used. A zone too small still gets a seat for everyone.
QList<Seat> seats(int n, const Zone &zone, double hw, bool turn = true,
                  std::optional<WallRange> wall = std::nullopt);

// True when every desk lies inside the zone with a margin, turned desks stay beside the
// rows, and no two desks come closer than 0.3 (touching at that distance passes).
bool seatsOk(const QList<Seat> &seats, const Zone &zone, double hw);

// The most members seats() places in the zone: as many columns as desks fit side by side,
// times the rows that fit when squeezed no closer than kLeastRowPitch.
int seatCapacity(const Zone &zone, double hw);

// Seats for at most n members of a zone that cannot seat them all: the most that seats()
// places with no two desks overlapping (seatsOk holds), and one desk where none fits. Rows
// are then never squeezed.
QList<Seat> seatsApart(int n, const Zone &zone, double hw, std::optional<WallRange> wall = std::nullopt);

// The seat of every seated staff member, the ids of the turned desks, and how many
// unfired members of listed departments got no desk.
struct SeatPlan {
    QHash<QString, QPointF> seats;
    QSet<QString> turned;
    int unseated = 0;
};

// The whole office: each department's unfired staff in staff-list order take the seats of
// its zone; manual seats stored in a member's furniture ("seat": {"x", "z", "t"}, relative
// to the zone) then override the automatic ones. Staff of unknown departments get none.
// A department whose zone cannot seat all its staff even squeezed (seatCapacity) seats the
// first of them with their desks apart (seatsApart) and the rest get none; so do members
// past the director's room's kDirSeats and past the floor's kMostSeats.
SeatPlan layoutOffice(const OrderedMap<Dept> &depts, const QList<Staff> &staff, const QSet<QString> &fired);

// The desk half-width of a staff member: boss size for the director, or when the member's
// furniture "desk" (else the department style's "desk") is "boss". staff and dept may be
// null (an unknown id gets an ordinary desk unless it is the director's).
double deskHalfWidth(const QString &staffId, const Staff *staff, const Dept *dept, const QString &directorId);

// The zone of a department.
inline Zone zoneOf(const Dept &dept)
{
    return Zone{dept.x, dept.y, dept.w, dept.h};
}

// A manual seat point held within the zone (relative coordinates) for a desk of half-width
// hw in the given orientation, keeping a 0.1 margin; where the zone is narrower than the
// desk the lower bound wins.
QPointF clampSeat(QPointF relative, bool turned, double hw, double w, double d);

// A number rounded to 0.01, halves away from zero, as stored furnishing coordinates are.
double round2(double value);

} // namespace vek
