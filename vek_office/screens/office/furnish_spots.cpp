#include "vek_office/screens/office/furnish_spots.h"

#include "vek_office/core/store/store.h"
#include "vek_office/office/furniture.h"

#include <algorithm>
#include <utility>

namespace vek::furnish {

namespace {

// Grid positions are computed from their index, and the bounds compared with this slack,
// so a bound that falls exactly on the grid is reached whatever the rounding.
constexpr double slack = 1e-9;
constexpr double step = 0.5;
constexpr double edge = 0.4;       // kept free from the left and back edges, and the least right margin
constexpr double frontEdge = 1.4;  // kept free from the front edge
constexpr double itemGrowth = 0.3; // room around every standing item

// The footprint an entry blocks: its catalogue size (1 x 1 for an unknown kind, nothing
// for a rug), turned with "f".
QSizeF footprint(const Json &entry)
{
    const QString kind = kindOf(entry);
    if (kind.startsWith(QLatin1String("rug_")))
        return {0, 0};
    const std::optional<Furn::FurnItem> item = Furn::decorItem(kind);
    QSizeF size = item ? QSizeF(item->width, item->depth) : QSizeF(1, 1);
    const Json *f = member(entry, "f");
    if (f && f->is_boolean() && f->get<bool>())
        size.transpose();
    return size;
}

} // namespace

QList<Json> itemEntries(const Json &style)
{
    QList<Json> out;
    const Json *items = member(style, "items");
    if (!items || !items->is_array())
        return out;
    for (const Json &entry : *items)
        if (entry.is_object())
            out.append(entry);
    return out;
}

QString kindOf(const Json &entry)
{
    const Json *k = member(entry, "k");
    return k ? textFormOf(*k) : QString();
}

QHash<QString, int> kindCounts(const QList<Json> &entries)
{
    QHash<QString, int> counts;
    for (const Json &entry : entries)
        ++counts[kindOf(entry)];
    return counts;
}

QList<QRectF> blockedRects(const VekStore &store, const Dept &dept, const QList<Json> &entries)
{
    QList<QRectF> out;
    for (const Staff &member : store.deptStaff(dept.id)) {
        const auto seat = store.deskSeats.constFind(member.id);
        if (seat == store.deskSeats.cend() || store.isFired(member.id))
            continue;
        // The desk with its chair and a walkway, turned or not.
        const QPointF at = *seat - QPointF(dept.x, dept.y);
        out.append(QRectF(QPointF(at.x() - 2, at.y() - 1), QPointF(at.x() + 2, at.y() + 1.8)));
    }
    for (const Json &entry : entries) {
        // Where the scene draws the item: a missing position included.
        const QPointF at(Furn::itemNumber(entry, "x"), Furn::itemNumber(entry, "z"));
        const QSizeF size = footprint(entry).grownBy({itemGrowth / 2, itemGrowth / 2, itemGrowth / 2, itemGrowth / 2});
        out.append(QRectF(at.x() - size.width() / 2, at.y() - size.height() / 2, size.width(), size.height()));
    }
    if (dept.id == QLatin1String("dir"))
        out.append(QRectF(QPointF(dept.w - 0.5, 0), QPointF(dept.w, dept.h)));
    if (dept.id == QLatin1String("tumo") || dept.id == QLatin1String("crea"))
        out.append(QRectF(QPointF(0, 3), QPointF(1.2, 6)));
    return out;
}

bool overlaps(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() - slack && b.left() < a.right() - slack && a.top() < b.bottom() - slack
        && b.top() < a.bottom() - slack;
}

std::optional<QPointF> freeSpotIn(double zoneWidth, double zoneDepth, double stage, const QList<QRectF> &blocked,
                                  double width, double depth)
{
    const double hw = width / 2, hd = depth / 2;
    const double right = std::max(stage, edge);
    const double lastZ = zoneDepth - frontEdge - hd + slack;
    const double lastX = zoneWidth - right - hw + slack;
    for (int row = 0; hd + edge + row * step <= lastZ; ++row) {
        const double z = hd + edge + row * step;
        for (int col = 0; edge + hw + col * step <= lastX; ++col) {
            const double x = edge + hw + col * step;
            const QRectF candidate(x - hw, z - hd, width, depth);
            const bool free = std::none_of(blocked.cbegin(), blocked.cend(),
                                           [&](const QRectF &b) { return overlaps(candidate, b); });
            if (free)
                return QPointF(x, z);
        }
    }
    return std::nullopt;
}

std::optional<QPointF> freeSpot(const VekStore &store, const Dept &dept, const QList<Json> &entries, double width,
                                double depth)
{
    return freeSpotIn(dept.w, dept.h, dept.stage, blockedRects(store, dept, entries), width, depth);
}

AddPlan planAdd(const VekStore &store, const Dept &dept, const NewItem &item)
{
    AddPlan plan;
    const QList<Json> entries = itemEntries(dept.style);
    if (entries.size() >= itemLimit) {
        plan.error = limitText;
        return plan;
    }
    const std::optional<QPointF> spot = freeSpot(store, dept, entries, item.width, item.depth);
    if (!spot) {
        plan.error = fullText;
        return plan;
    }
    const Json *current = member(dept.style, "items");
    Json items = current && current->is_array() ? *current : Json::array();
    Json added = Json::object();
    added["k"] = toStd(item.kind);
    added["x"] = spot->x();
    added["z"] = spot->y();
    items.push_back(std::move(added));
    plan.items = std::move(items);
    plan.number = int(entries.size());
    return plan;
}

} // namespace vek::furnish
