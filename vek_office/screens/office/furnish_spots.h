#pragma once

// Adding decor items to a department: where a new item goes, how many of a kind stand
// there, and the new item list. Pure functions over the store and the department's style;
// the sheet's "Вещи" tab (furnish_items.h) calls them.
//
// Coordinates are relative to the department zone's origin: x from its left edge, z from
// its back edge, in floor units.

#include "vek_office/core/base/json_read.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace vek {

struct Dept;
class VekStore;

namespace furnish {

// At most this many items stand in one department.
inline constexpr int itemLimit = 40;
inline const QString limitText = QStringLiteral("В отделе уже 40 вещей — убери что-нибудь");
inline const QString fullText = QStringLiteral("В комнате нет свободного места для этой вещи");

// The department style's item entries that are maps, as copies, in list order. Their
// positions are the items' numbers everywhere (the office's arrange mode counts the same
// way); anything else in the list is kept as it is but is no item.
QList<Json> itemEntries(const Json &style);
// An entry's "k" in text form (empty when missing).
QString kindOf(const Json &entry);
// How many entries there are of each kind.
QHash<QString, int> kindCounts(const QList<Json> &entries);

// Rectangles (left, top) to (right, bottom) in (x, z) that a new item must not overlap:
// the desks of the department's seated, unfired staff, every item entry grown by 0.3 (rugs
// only at their centre), the director's right strip and the corner of "tumo" and "crea".
QList<QRectF> blockedRects(const VekStore &store, const Dept &dept, const QList<Json> &entries);
// Strict overlap: rectangles that only touch do not overlap.
bool overlaps(const QRectF &a, const QRectF &b);
// The first free centre for a width x depth footprint in a zone W x D, searched on a
// half-unit grid back rows first, left to right, keeping 0.4 from the left and back edges,
// max(stage, 0.4) from the right edge and 1.4 from the front edge; none when nothing fits.
std::optional<QPointF> freeSpotIn(double zoneWidth, double zoneDepth, double stage, const QList<QRectF> &blocked,
                                  double width, double depth);
// freeSpotIn for the department as the store shows it, with these entries standing.
std::optional<QPointF> freeSpot(const VekStore &store, const Dept &dept, const QList<Json> &entries, double width,
                                double depth);

// A new item to add: its kind and footprint.
struct NewItem {
    QString kind;
    double width = 0;
    double depth = 0;
};
// What adding an item comes to: the department's new "items" list and the new item's
// number, or the error text to show instead (nothing is sent then).
struct AddPlan {
    std::optional<Json> items;
    int number = -1;
    std::optional<QString> error;
};
// Adds the item to the department's style at the first free spot: the list keeps every
// entry as it was and gets {"k", "x", "z"} at its end, unrounded and without "f".
AddPlan planAdd(const VekStore &store, const Dept &dept, const NewItem &item);

} // namespace furnish
} // namespace vek
