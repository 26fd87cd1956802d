// VekStore: where the desks stand. The automatic layout comes from seat_layout; a seat the
// owner dragged into place is kept in the member's furniture inside the meta and wins.
// Desk changes show at once and are then confirmed to the engine.

#include "vek_office/core/store/seat_layout.h"
#include "vek_office/core/store/store.h"

#include <QPointer>

#include <utility>

namespace vek {

void VekStore::_layout()
{
    SeatPlan plan = layoutOffice(depts, staff, fired);
    deskSeats = std::move(plan.seats);
    turned = std::move(plan.turned);
    unseated = plan.unseated;
}

double VekStore::deskHw(const QString &staffId) const
{
    const Staff *member = staffById(staffId);
    return deskHalfWidth(staffId, member, member ? depts.find(member->dept) : nullptr, Staff::directorId());
}

std::optional<QRectF> VekStore::deskRect(const QString &staffId) const
{
    const auto seat = deskSeats.constFind(staffId);
    if (seat == deskSeats.cend())
        return std::nullopt;
    return seatRect(Seat{*seat, turned.contains(staffId)}, deskHw(staffId));
}

QStringList VekStore::deskIds(const QString &deptId) const
{
    QStringList ids;
    for (const Staff &member : staff)
        if (member.dept == deptId && deskSeats.contains(member.id) && !fired.contains(member.id))
            ids.append(member.id);
    return ids;
}

std::optional<QString> VekStore::deskAt(const QString &deptId, int handle) const
{
    const QStringList ids = deskIds(deptId);
    const int i = handle - kDeskHandle;
    if (i < 0 || i >= ids.size())
        return std::nullopt;
    return ids.at(i);
}

Json VekStore::dragItemStart()
{
    metaSnapshot = meta();
    return *metaSnapshot;
}

void VekStore::dragDeskTo(const QString &staffId, double x, double z)
{
    _setSeat(staffId, turned.contains(staffId), x, z);
}

void VekStore::_setSeat(const QString &staffId, bool turnedDesk, double x, double z, bool apply)
{
    const Staff *member = staffById(staffId);
    const Dept *dept = member ? depts.find(member->dept) : nullptr;
    const Json *entry = staffEntry(staffId);
    if (!dept || !entry)
        return;
    const QPointF held = clampSeat(QPointF(x, z), turnedDesk, deskHw(staffId), dept->w, dept->h);
    const auto furniture = entry->find("furniture");
    const bool hadFurniture = furniture != entry->end() && furniture->is_object();
    const QPointF origin(dept->x, dept->y);

    editStaffEntry(staffId, [&](Json &node) {
        Json &f = node["furniture"];
        if (!f.is_object())
            f = Json::object();
        Json seat = {{"x", round2(held.x())}, {"z", round2(held.y())}};
        if (turnedDesk)
            seat["t"] = true;
        f["seat"] = std::move(seat);
    });
    if (apply || !hadFurniture) {
        _applyMeta(Json(meta()));
    } else {
        // One pointer move of a drag: the staff record already shows the new seat, so
        // only this desk moves, without a new layout.
        deskSeats.insert(staffId, origin + held);
        if (turnedDesk)
            turned.insert(staffId);
        else
            turned.remove(staffId);
    }
    notify();
}

QCoro::Task<std::optional<QString>> VekStore::deskEnd(QString staffId)
{
    // The meta already shows the moved desk; the save starts from the member's furniture
    // before the change, so a refusal brings back only that.
    std::optional<Json> snapshot = std::exchange(metaSnapshot, std::nullopt);
    _applyMeta(Json(meta()));
    notify();
    const FurnishMap map = FurnishMap::staff(staffId);
    std::optional<Json> furniture = map.read(meta());
    if (!furniture || !furniture->is_object())
        furniture = Json::object();
    std::optional<std::optional<Json>> before;
    if (snapshot)
        before = map.read(*snapshot);
    return saveFurnish(map, std::move(*furniture), std::move(before));
}

QCoro::Task<std::optional<QString>> VekStore::rotateDesk(QString staffId)
{
    const Staff *member = staffById(staffId);
    const Dept *dept = member ? depts.find(member->dept) : nullptr;
    const auto seat = deskSeats.constFind(staffId);
    if (!dept || seat == deskSeats.cend())
        co_return std::nullopt;
    const QPointF relative = *seat - QPointF(dept->x, dept->y);
    dragItemStart();
    // Applied at once, so the point is held within the zone for the new orientation.
    _setSeat(staffId, !turned.contains(staffId), relative.x(), relative.y(), true);
    co_return co_await deskEnd(staffId);
}

QCoro::Task<std::optional<QString>> VekStore::resetDesk(QString staffId)
{
    // The record's furniture is the meta entry's own map (or {} when it has none).
    const Staff *member = staffById(staffId);
    if (!member || !member->furniture.contains("seat"))
        co_return std::nullopt;
    dragItemStart();
    editStaffEntry(staffId, [](Json &node) { node["furniture"].erase("seat"); });
    co_return co_await deskEnd(staffId);
}

void VekStore::setArrange(std::optional<QString> deptId, std::optional<int> item)
{
    arrangeItem = deptId ? item : std::nullopt;
    arrangeDept = std::move(deptId);
    notify();
}

void VekStore::setFloorView(std::optional<QString> partnerId)
{
    floorView = std::move(partnerId);
    notify();
}

namespace {

std::optional<QString> stickerUrl(const VekApi &api, const Sticker *sticker, const QString &staffId, const char *suffix)
{
    if (!sticker)
        return std::nullopt;
    const QString path = QStringLiteral("/avatars/") + staffId + QLatin1String(suffix) + QStringLiteral(".png");
    return api.uri(path, {{QStringLiteral("v"), QString::number(sticker->v)}}).toString();
}

} // namespace

std::optional<QString> VekStore::deskUrl(const QString &staffId) const
{
    const Sticker *sticker = stickers.find(staffId);
    return stickerUrl(api, sticker, staffId, sticker && sticker->desk ? "-desk" : "");
}

std::optional<QString> VekStore::faceUrl(const QString &staffId) const
{
    const Sticker *sticker = stickers.find(staffId);
    return stickerUrl(api, sticker && sticker->face ? sticker : nullptr, staffId, "-face");
}

} // namespace vek
