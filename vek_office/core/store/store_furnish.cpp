// VekStore: furnishing. Everything lives in the office meta; an edit shows at once, is
// confirmed with POST /api/furnish, and is rolled back to the meta from before the change
// when the engine refuses or cannot be reached. Drags of items and wall art edit in place
// on every pointer move and post once, when the drag ends.

#include "vek_office/core/base/latch.h"
#include "vek_office/core/records/furn_art.h"
#include "vek_office/core/store/seat_layout.h"
#include "vek_office/core/store/store.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace vek {

namespace {

const QString kFurnishPath = QStringLiteral("/api/furnish");

// Deletes an object from the event loop: it may be the one whose slot runs.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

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

// ---------------------------------------------------------------------------------------
// The maps

QString FurnishMap::key() const
{
    switch (kind) {
    case Kind::office:
        return QStringLiteral("office");
    case Kind::dept:
        return QStringLiteral("dept:") + id;
    case Kind::staff:
        break;
    }
    return QStringLiteral("staff:") + id;
}

Json FurnishMap::body(const Json &value) const
{
    Json out = Json::object();
    switch (kind) {
    case Kind::office:
        out["office"] = value;
        break;
    case Kind::dept:
        out["dept"] = toStd(id);
        out["style"] = value;
        break;
    case Kind::staff:
        out["staff"] = toStd(id);
        out["furniture"] = value;
        break;
    }
    return out;
}

namespace {

// The department's entry of a meta, or nullptr.
template <typename J>
J *deptEntry(J &meta, const QString &id)
{
    if (!meta.is_object())
        return nullptr;
    const auto all = meta.find("depts");
    if (all == meta.end() || !all->is_object())
        return nullptr;
    const auto entry = all->find(toStd(id));
    return entry == all->end() || !entry->is_object() ? nullptr : &*entry;
}

// Every staff entry of a meta with that id (the engine's list may repeat one).
template <typename J, typename F>
bool forStaffEntries(J &meta, const QString &id, F &&visit)
{
    if (!meta.is_object())
        return false;
    const auto list = meta.find("staff");
    if (list == meta.end() || !list->is_array())
        return false;
    bool found = false;
    const std::string wanted = toStd(id);
    for (auto &entry : *list) {
        if (!entry.is_object())
            continue;
        const auto entryId = entry.find("id");
        if (entryId != entry.end() && *entryId == wanted) {
            visit(entry);
            found = true;
        }
    }
    return found;
}

} // namespace

std::optional<Json> FurnishMap::read(const Json &meta) const
{
    const char *name = kind == Kind::staff ? "furniture" : "style";
    const Json *owner = nullptr;
    if (kind == Kind::office)
        owner = meta.is_object() ? &meta : nullptr;
    else if (kind == Kind::dept)
        owner = deptEntry(meta, id);
    else
        forStaffEntries(meta, id, [&owner](const Json &entry) {
            if (!owner)
                owner = &entry;
        });
    if (!owner)
        return std::nullopt;
    const auto node = owner->find(name);
    if (node == owner->end())
        return std::nullopt;
    return *node;
}

bool FurnishMap::write(Json &meta, const std::optional<Json> &value) const
{
    const auto put = [&value](Json &owner, const char *name) {
        if (value)
            owner[name] = *value;
        else
            owner.erase(name);
    };
    if (kind == Kind::office) {
        if (!meta.is_object())
            return false;
        put(meta, "style");
        return true;
    }
    if (kind == Kind::dept) {
        Json *entry = deptEntry(meta, id);
        if (entry)
            put(*entry, "style");
        return entry != nullptr;
    }
    return forStaffEntries(meta, id, [&put](Json &entry) { put(entry, "furniture"); });
}

bool FurnishSave::pendingKey(const char *key) const
{
    const Json &shown = newest();
    const auto value = [key](const Json *map) -> Json {
        if (!map || !map->is_object())
            return nullptr;
        const auto it = map->find(key);
        return it == map->end() ? Json(nullptr) : *it;
    };
    return value(&shown) != value(confirmed ? &*confirmed : nullptr);
}

const FurnishSave *FurnishSaving::find(const FurnishMap &map) const
{
    const auto it = m_saves.constFind(map.key());
    return it == m_saves.cend() ? nullptr : &*it;
}

// ---------------------------------------------------------------------------------------
// Saving

QCoro::Task<std::optional<QString>> VekStore::postFurnish(Json body)
{
    const VekApi client = api;
    try {
        co_await client.post(kFurnishPath, std::move(body));
    } catch (...) {
        co_return failureText(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> VekStore::saveFurnish(FurnishMap map, Json value,
                                                          std::optional<std::optional<Json>> before)
{
    const std::optional<Json> shown = map.read(meta());
    Json next = meta();
    map.write(next, value);
    try {
        _applyMeta(next);
    } catch (const RecordError &e) {
        // The change made a meta the store cannot read: nothing changed, nothing is sent.
        co_return e.message();
    }
    notify();
    if (isDemo())
        co_return std::nullopt;

    const QString key = map.key();
    const quint64 seq = ++m_saving.m_seq;
    const auto running = m_saving.m_saves.find(key);
    if (running != m_saving.m_saves.end()) {
        // Sent after the running write; a change queued before is replaced by this one.
        running->queued = std::move(value);
        running->queuedSeq = seq;
    } else {
        FurnishSave save;
        save.map = map;
        save.confirmed = before ? *before : shown;
        save.sending = std::move(value);
        save.sendingSeq = seq;
        m_saving.m_saves.insert(key, std::move(save));
        Q_EMIT m_saving.started(key);
        _saveLoop(map);
    }
    // Until a write that carries this change (or a newer one) ends. The ends come queued to
    // a receiver of this wait's own, which goes with it: an end queued after the one that
    // finished the wait finds nothing to resume.
    Latch<QString> ended;
    const std::unique_ptr<QObject, DeleteLater> receiver(new QObject);
    QObject::connect(
        &m_saving, &FurnishSaving::ended, receiver.get(),
        [ended, key, seq](const QString &endedKey, quint64 upTo, const QString &error) mutable {
            if (endedKey == key && upTo >= seq)
                ended.resolve(error);
        },
        Qt::QueuedConnection);
    const QString error = co_await ended;
    co_return error.isEmpty() ? std::nullopt : std::optional<QString>(error);
}

QCoro::Task<> VekStore::_saveLoop(FurnishMap map)
{
    QPointer<VekStore> self(this);
    const QString key = map.key();
    for (;;) {
        const FurnishSave &save = m_saving.m_saves[key];
        Json body = map.body(save.sending);
        const std::optional<QString> error = co_await postFurnish(std::move(body));
        if (!self)
            co_return;
        FurnishSave &done = m_saving.m_saves[key];
        if (!error) {
            done.confirmed = done.sending;
            const quint64 upTo = done.sendingSeq;
            const bool more = done.queued.has_value();
            if (more) {
                done.sending = *std::exchange(done.queued, std::nullopt);
                done.sendingSeq = done.queuedSeq;
            } else {
                m_saving.m_saves.remove(key);
                notify();
            }
            Q_EMIT m_saving.ended(key, upTo, QString());
            if (more)
                continue;
            co_return;
        }
        // Refused: this map goes back to what the engine holds, with its queued change.
        const FurnishSave refused = m_saving.m_saves.take(key);
        Json next = meta();
        if (map.write(next, refused.confirmed)) {
            try {
                _applyMeta(next);
            } catch (const RecordError &) {
                // The confirmed map was read before: it cannot fail; keep what is shown.
            }
        }
        notify();
        Q_EMIT m_saving.ended(key, std::max(refused.sendingSeq, refused.queuedSeq), *error);
        co_return;
    }
}

void VekStore::_keepSaving(Json &meta)
{
    for (FurnishSave &save : m_saving.m_saves) {
        save.confirmed = save.map.read(meta);
        save.map.write(meta, save.newest());
    }
}

// The three commands hand their change to saveFurnish() without awaiting it themselves.
QCoro::Task<std::optional<QString>> VekStore::furnishDept(QString deptId, Json style)
{
    return saveFurnish(FurnishMap::dept(deptId), std::move(style));
}

QCoro::Task<std::optional<QString>> VekStore::furnishStaff(QString staffId, Json furniture)
{
    if (const auto screen = furniture.find("screen"); screen != furniture.end() && screen->is_string())
        loadIcon(toQString(screen->get<std::string>()));
    return saveFurnish(FurnishMap::staff(staffId), std::move(furniture));
}

QCoro::Task<std::optional<QString>> VekStore::styleOffice(Json style)
{
    return saveFurnish(FurnishMap::office(), std::move(style));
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
    // The meta already shows the dragged items; the save starts from the department's
    // style before the drag, so a refusal brings back only that.
    std::optional<Json> snapshot = std::exchange(metaSnapshot, std::nullopt);
    const FurnishMap map = FurnishMap::dept(deptId);
    std::optional<Json> now = map.read(meta());
    std::optional<std::optional<Json>> before;
    if (snapshot)
        before = map.read(*snapshot);
    return saveFurnish(map, now ? std::move(*now) : Json::object(), std::move(before));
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
    // The selection follows its item: removing it clears the selection (arranging goes on
    // in the department), removing one below it moves the selection up with the item that
    // moved into the gap.
    if (arrangeDept == deptId && arrangeItem && *arrangeItem < kDeskHandle) {
        if (*arrangeItem == item) {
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
