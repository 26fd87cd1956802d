// VekStore: furnishing. Everything lives in the office meta; an edit shows at once, is
// confirmed with POST /api/furnish, and is rolled back to the meta from before the change
// when the engine refuses or cannot be reached. Drags of items and wall art edit in place
// on every pointer move and post once, when the drag ends.

#include "vek_office/core/records/furn_art.h"
#include "vek_office/core/store/seat_layout.h"
#include "vek_office/core/store/store.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vek {

namespace {

const QString kFurnishPath = QStringLiteral("/api/furnish");

// The "items" list of a style map, or nullptr.
const Json *itemList(const Json &style)
{
    if (!style.is_object())
        return nullptr;
    const auto items = style.find("items");
    return items == style.end() || !items->is_array() ? nullptr : &*items;
}

// The n-th map entry of a style's item list, counting maps only.
Json *nthItem(Json &style, int n)
{
    const auto items = style.find("items");
    if (items == style.end() || !items->is_array())
        return nullptr;
    for (Json &item : *items)
        if (item.is_object() && n-- == 0)
            return &item;
    return nullptr;
}

} // namespace

QCoro::Task<std::optional<QString>> VekStore::postFurnish(Json body, std::optional<Json> rollback)
{
    if (isDemo())
        co_return std::nullopt;
    const VekApi client = api;
    QPointer<VekStore> self(this);
    std::optional<QString> error;
    try {
        co_await client.post(kFurnishPath, std::move(body));
    } catch (...) {
        error = failureText(std::current_exception());
    }
    if (error && self && rollback) {
        _applyMeta(*rollback);
        notify();
    }
    co_return error;
}

QCoro::Task<std::optional<QString>> VekStore::_furnish(Json body, std::function<void(Json &meta)> edit)
{
    Json before = meta();
    Json next = before;
    edit(next);
    try {
        _applyMeta(next);
    } catch (const RecordError &e) {
        // The edit made a meta the store cannot read: nothing changed, nothing is sent.
        co_return e.message();
    }
    notify();
    co_return co_await postFurnish(std::move(body), std::move(before));
}

// The three commands hand their edit to _furnish() without awaiting it themselves, so no
// lambda lives in a coroutine frame of theirs.
QCoro::Task<std::optional<QString>> VekStore::furnishDept(QString deptId, Json style)
{
    Json body = {{"dept", toStd(deptId)}, {"style", style}};
    return _furnish(std::move(body), [deptId, style = std::move(style)](Json &meta) {
        const auto all = meta.find("depts");
        if (all == meta.end() || !all->is_object())
            return;
        if (const auto dept = all->find(toStd(deptId)); dept != all->end() && dept->is_object())
            (*dept)["style"] = style;
    });
}

QCoro::Task<std::optional<QString>> VekStore::furnishStaff(QString staffId, Json furniture)
{
    if (const auto screen = furniture.find("screen"); screen != furniture.end() && screen->is_string())
        loadIcon(toQString(screen->get<std::string>()));
    Json body = {{"staff", toStd(staffId)}, {"furniture", furniture}};
    return _furnish(std::move(body), [id = toStd(staffId), furniture = std::move(furniture)](Json &meta) {
        const auto list = meta.find("staff");
        if (list == meta.end() || !list->is_array())
            return;
        for (Json &entry : *list) {
            const auto entryId = entry.find("id");
            if (entryId != entry.end() && *entryId == id)
                entry["furniture"] = furniture;
        }
    });
}

QCoro::Task<std::optional<QString>> VekStore::styleOffice(Json style)
{
    Json body = {{"office", style}};
    return _furnish(std::move(body), [style = std::move(style)](Json &meta) { meta["style"] = style; });
}

QList<const Json *> VekStore::deptItems(const QString &deptId) const
{
    QList<const Json *> out;
    const Dept *dept = depts.find(deptId);
    if (!dept)
        return out;
    if (const Json *items = itemList(dept->style))
        for (const Json &item : *items)
            if (item.is_object())
                out.append(&item);
    return out;
}

void VekStore::dragItemTo(const QString &deptId, int item, double x, double z)
{
    if (item < 0 || item >= deptItems(deptId).size())
        return;
    editDeptStyle(deptId, [&](Json &style) {
        if (Json *node = nthItem(style, item)) {
            (*node)["x"] = round2(x);
            (*node)["z"] = round2(z);
        }
    });
    notify();
}

QCoro::Task<std::optional<QString>> VekStore::dragItemEnd(QString deptId)
{
    std::optional<Json> snapshot = std::exchange(metaSnapshot, std::nullopt);
    const Dept *dept = depts.find(deptId);
    Json body = {{"dept", toStd(deptId)}, {"style", dept ? dept->style : Json::object()}};
    // On success the meta is not applied again: the items were edited in place. On a
    // refusal only this department's style goes back: meta events that came while the
    // save ran stay.
    std::optional<Json> before;
    if (snapshot)
        if (const auto all = snapshot->find("depts"); all != snapshot->end() && all->is_object())
            if (const auto entry = all->find(toStd(deptId)); entry != all->end() && entry->is_object())
                before = entry->contains("style") && (*entry)["style"].is_object() ? (*entry)["style"] : Json::object();
    QPointer<VekStore> self(this);
    std::optional<QString> error = co_await postFurnish(std::move(body), std::nullopt);
    if (error && self && before) {
        editDeptStyle(deptId, [&before](Json &style) { style = *before; });
        notify();
    }
    co_return error;
}

QCoro::Task<std::optional<QString>> VekStore::removeItem(QString deptId, int item)
{
    // Items are numbered among the list's maps only, as everywhere else.
    if (item < 0 || item >= deptItems(deptId).size())
        co_return std::nullopt;
    dragItemStart();
    editDeptStyle(deptId, [item](Json &style) {
        Json &items = style["items"];
        const Json *node = nthItem(style, item);
        for (size_t i = 0; i < items.size(); ++i)
            if (&items[i] == node) {
                items.erase(i);
                return;
            }
    });
    // The selection follows its item: removing it clears the selection, removing one
    // below it moves the selection up with the item that moved into the gap.
    if (arrangeDept == deptId && arrangeItem && *arrangeItem < kDeskHandle) {
        if (*arrangeItem == item) {
            arrangeDept.reset();
            arrangeItem.reset();
        } else if (*arrangeItem > item) {
            --*arrangeItem;
        }
    }
    notify();
    co_return co_await dragItemEnd(deptId);
}

QCoro::Task<std::optional<QString>> VekStore::rotateItem(QString deptId, int item)
{
    if (item < 0 || item >= deptItems(deptId).size())
        co_return std::nullopt;
    dragItemStart();
    editDeptStyle(deptId, [item](Json &style) {
        Json *node = nthItem(style, item);
        if (!node)
            return;
        if (const auto f = node->find("f"); f != node->end() && *f == true)
            node->erase("f");
        else
            (*node)["f"] = true;
    });
    notify();
    co_return co_await dragItemEnd(deptId);
}

std::shared_ptr<const Json> VekStore::artDragStart()
{
    artSnapshot = m_style;
    return artSnapshot;
}

void VekStore::dragArtTo(int pin, bool back, double at)
{
    QList<Furn::ArtPin> pins = Furn::artPins(*m_style);
    if (pin < 0 || pin >= pins.size())
        return;
    pins[pin].at = at;
    pins[pin].back = back;
    Json art = Json::array();
    for (const Furn::ArtPin &p : std::as_const(pins))
        art.push_back(Furn::artJson(p));
    Json next = *m_style;
    next["art"] = std::move(art);
    m_style = std::make_shared<const Json>(std::move(next));
    notify();
}

QCoro::Task<std::optional<QString>> VekStore::dragArtEnd()
{
    std::shared_ptr<const Json> before = std::exchange(artSnapshot, nullptr);
    if (!before || before == m_style)
        co_return std::nullopt;
    Json dragged = *m_style;
    // styleOffice applies the dragged style through the meta and rolls back to the
    // meta's own style on failure.
    m_style = std::move(before);
    co_return co_await styleOffice(std::move(dragged));
}

int VekStore::officeLevel() const
{
    qint64 best = 1;
    for (const auto &[id, level] : levels)
        best = std::max(best, level.level);
    return int(best);
}

int VekStore::levelOf(const QString &deptId) const
{
    if (const DeptLevel *level = levels.find(deptId))
        return int(std::max<qint64>(1, level->level));
    const bool staffed = std::any_of(staff.cbegin(), staff.cend(), [&](const Staff &s) { return s.dept == deptId; });
    return staffed ? 1 : officeLevel();
}

void VekStore::setSheetInset(double height)
{
    // Small changes while the sheet settles are dropped; closing always counts.
    if (std::abs(height - sheetInset) >= 16 || (height == 0 && sheetInset != 0)) {
        sheetInset = height;
        notify();
    }
}

void VekStore::setFurnishHidden(bool hidden)
{
    if (hidden == furnishHidden)
        return;
    furnishHidden = hidden;
    notify();
}

} // namespace vek
