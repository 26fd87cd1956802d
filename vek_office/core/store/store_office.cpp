// VekStore: applying the office meta and state, the office cache, screen icons, avatar
// stickers and the side documents (permissions, setup, app statistics).

#include "vek_office/core/store/store.h"

#include "vek_office/core/base/log.h"
#include "vek_office/core/account/img_cache.h"
#include "vek_office/core/account/office_cache.h"
#include "vek_office/core/platform/heap.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace vek {

namespace {

// A JSON list as texts; anything that is not a list gives an empty list.
QStringList strs(const Json *value)
{
    QStringList out;
    if (!value || !value->is_array())
        return out;
    out.reserve(qsizetype(value->size()));
    for (const Json &item : *value)
        out.append(textFormOf(item));
    return out;
}

// A list of action records of one kind; anything but a list of objects fails.
QList<QuickAction> actionList(const Json &value, const char *record, const char *key, const QString &kind)
{
    QList<QuickAction> out;
    if (!value.is_array())
        throw RecordError(QStringLiteral("%1: «%2» должен быть списком").arg(QLatin1String(record), QLatin1String(key)));
    out.reserve(qsizetype(value.size()));
    for (const Json &item : value)
        out.append(QuickAction::fromJson(item, kind));
    return out;
}

// A map of objects keyed by text (hook picks and closes).
OrderedMap<Json> objectMap(const JsonReader &r, const char *key)
{
    OrderedMap<Json> out;
    const Json *v = r.find(key);
    if (!v)
        return out;
    if (!v->is_object())
        r.fail(key, "объект");
    for (auto it = v->begin(); it != v->end(); ++it) {
        if (!it.value().is_object())
            r.fail(key, "объект из объектов");
        out.insert(toQString(it.key()), it.value());
    }
    return out;
}

const QStringList &studioFeatures()
{
    static const QStringList features{QStringLiteral("studio"), QStringLiteral("trends"), QStringLiteral("feed"),
                                      QStringLiteral("appstats")};
    return features;
}

// Adds a member whose key the object does not hold yet, without looking for it (an
// object's own search is linear: thousands of keys would take quadratic time).
void addNewMember(Json &object, const std::string &key, Json value)
{
    object.get_ref<Json::object_t &>().Container::emplace_back(key, std::move(value));
}

// Decoded no larger than drawn: an icon fills a tile of a few dozen points.
constexpr int kIconSide = 128;

bool neverFetched(const QString &icon)
{
    return icon == QLatin1String("kavo") || icon == QLatin1String("letter");
}

// Starts every task at once (they run eagerly) and waits for all of them.
template <typename T>
QCoro::Task<QList<T>> allOf(std::vector<QCoro::Task<T>> tasks)
{
    QList<T> results;
    results.reserve(tasks.size());
    for (auto &task : tasks)
        results.append(co_await task);
    co_return results;
}

QCoro::Task<> allOf(std::vector<QCoro::Task<>> tasks)
{
    for (auto &task : tasks)
        co_await task;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Reading the documents

MetaDoc MetaDoc::read(const Json &meta)
{
    const JsonReader r(meta, "Meta");
    MetaDoc doc;

    if (const Json *style = r.find("style"); style && style->is_object())
        doc.style = *style;
    doc.iconFiles = strs(r.find("iconFiles"));
    if (const Json *levels = r.find("levels"); levels && levels->is_object()) {
        for (auto it = levels->begin(); it != levels->end(); ++it) {
            DeptLevel level;
            if (it.value().is_object()) {
                const Json &v = it.value();
                const auto whole = [&](const char *key) -> std::optional<qint64> {
                    const Json *n = member(v, key);
                    return n ? wholeOf(*n) : std::nullopt;
                };
                level.level = whole("level").value_or(1);
                level.done = whole("done").value_or(0);
                level.next = whole("next");
            }
            doc.levels.insert(toQString(it.key()), level);
        }
    }

    const Json *depts = r.find("depts");
    if (!depts || !depts->is_object())
        r.fail("depts", "объект отделов");
    for (auto it = depts->begin(); it != depts->end(); ++it) {
        const QString id = toQString(it.key());
        doc.depts.insert(id, Dept::fromJson(id, it.value()));
    }

    const Json *staff = r.find("staff");
    if (!staff || !staff->is_array())
        r.fail("staff", "список сотрудников");
    // Past the kept members only the director is read; the others are counted by their
    // department's text as it stands.
    const QString directorId = r.has("director") ? r.textForm("director") : QStringLiteral("tavo");
    const std::string directorText = toStd(directorId);
    bool directorKept = false;
    doc.staff.reserve(qsizetype(std::min(staff->size(), size_t(kStaffKept))));
    for (const Json &entry : *staff) {
        if (doc.staff.size() >= kStaffKept) {
            const Json *id = member(entry, "id");
            if (directorKept || !id || *id != directorText) {
                const Json *dept = member(entry, "dept");
                if (!dept ? doc.depts.contains(QStringLiteral("dir"))
                          : dept->is_string() && doc.depts.contains(toQString(dept->get_ref<const std::string &>())))
                    ++doc.staffLeftOut;
                continue;
            }
        }
        Staff member = Staff::fromJson(entry);
        if (!doc.depts.contains(member.dept))
            continue;
        directorKept = directorKept || member.id == directorId;
        doc.staff.append(std::move(member));
    }
    // The ids of the members kept, while some were left out: records keyed by agent id
    // are then kept for them only.
    QSet<QString> kept;
    if (doc.staffLeftOut > 0)
        for (const Staff &member : std::as_const(doc.staff))
            kept.insert(member.id);
    const auto keeps = [&](const QString &id) { return doc.staffLeftOut == 0 || kept.contains(id); };

    const Json *actions = r.find("actions");
    if (!actions || !actions->is_object())
        r.fail("actions", "объект быстрых действий");
    for (auto it = actions->begin(); it != actions->end(); ++it)
        if (const QString id = toQString(it.key()); keeps(id))
            doc.actions.insert(id, actionList(it.value(), "Meta", "actions", QStringLiteral("action")));
    if (const Json *defaults = r.find("defaultActions"))
        doc.defaultActions = actionList(*defaults, "Meta", "defaultActions", QStringLiteral("action"));

    doc.officeName = r.has("name") ? r.textForm("name") : QStringLiteral("KAVO Studio Vek");
    doc.shortName = r.has("short") ? r.textForm("short") : QStringLiteral("KAVO Vek");
    // An engine that names no director predates the feature list: it has them all.
    if (r.has("director")) {
        doc.director = r.textForm("director");
        for (const QString &feature : strs(r.find("features")))
            doc.features.insert(feature);
        if (const Json *agent = r.find("appstatsAgent"); agent && agent->is_string())
            doc.appstatsAgent = toQString(agent->get<std::string>());
    } else {
        doc.director = QStringLiteral("tavo");
        for (const QString &feature : studioFeatures())
            doc.features.insert(feature);
        doc.appstatsAgent = QStringLiteral("appana");
    }
    doc.starter = r.flag("starter");
    if (const Json *size = r.find("size");
        size && size->is_array() && size->size() == 2 && (*size)[0].is_number() && (*size)[1].is_number())
        doc.size = QSizeF((*size)[0].get<double>(), (*size)[1].get<double>());

    if (const Json *avatars = r.find("avatars"); avatars && avatars->is_object()) {
        for (auto it = avatars->begin(); it != avatars->end(); ++it)
            if (const QString id = toQString(it.key()); keeps(id))
                doc.stickers.insert(id, Sticker::fromJson(it.value()));
    }
    return doc;
}

Json MetaDoc::keptOf(const Json &meta) const
{
    if (staffLeftOut == 0)
        return meta;
    QSet<std::string> ids;
    for (const Staff &member : staff)
        ids.insert(toStd(member.id));
    const auto keptEntries = [&](const Json &object) {
        Json out = Json::object();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (ids.contains(it.key()))
                addNewMember(out, it.key(), it.value());
        return out;
    };
    // Key by key, so the document keeps its order.
    Json out = Json::object();
    for (auto it = meta.begin(); it != meta.end(); ++it) {
        if (it.key() == "staff" && it.value().is_array()) {
            Json list = Json::array();
            for (const Json &entry : it.value())
                if (const Json *id = member(entry, "id");
                    id && id->is_string() && ids.contains(id->get_ref<const std::string &>()))
                    list.push_back(entry);
            addNewMember(out, it.key(), std::move(list));
        } else if ((it.key() == "actions" || it.key() == "avatars") && it.value().is_object()) {
            addNewMember(out, it.key(), keptEntries(it.value()));
        } else {
            addNewMember(out, it.key(), it.value());
        }
    }
    return out;
}

std::optional<QList<Visitor>> StateDoc::readVisitors(const Json *value)
{
    if (!value || !value->is_array())
        return std::nullopt;
    QList<Visitor> out;
    for (const Json &item : *value)
        if (item.is_object())
            out.append(Visitor::fromJson(item));
    return out;
}

std::optional<StateDoc::Partners> StateDoc::readPartners(const Json &block)
{
    if (!block.is_object())
        return std::nullopt;
    const JsonReader r(block, "Partner");
    Partners partners;
    partners.cloud = r.flagUnlessFalse("cloud");
    partners.list = r.list<PartnerOffice>("list", true);
    partners.visitors = readVisitors(r.find("visitors"));
    return partners;
}

StateDoc StateDoc::read(const Json &state, const std::function<bool(const QString &)> &keepAgent)
{
    const JsonReader r(state, "State");
    StateDoc doc;
    doc.runner = r.text("runner", QStringLiteral("cli"));
    doc.claudeFound = r.flagUnlessFalse("claude");
    for (const QString &id : strs(r.find("fired")))
        doc.fired.insert(id);
    doc.tasks = r.list<VekTask>("tasks", false);
    doc.hookPicks = objectMap(r, "hookPicks");
    doc.hookDone = objectMap(r, "hookDone");
    doc.trash = r.list<TrashRequest>("trash", false);
    doc.pay = r.list<PayRequest>("pay", false);
    doc.human = r.list<HumanRequest>("human", false);
    doc.people = r.list<Person>("people", false);
    for (const char *channel : {"wa", "tg"}) {
        std::optional<QList<Visitor>> visitors;
        if (const Json *block = r.find(channel); block && block->is_object())
            visitors = readVisitors(member(*block, "visitors"));
        (channel[0] == 'w' ? doc.wa : doc.tg) = std::move(visitors);
    }
    if (const Json *partner = r.find("partner"))
        doc.partner = readPartners(*partner);
    doc.models = r.list<ModelOption>("models", false);
    doc.defaultModel = r.has("defaultModel") ? r.textForm("defaultModel") : QString();
    doc.chatgpt = r.flag("chatgpt");

    if (const auto agents = r.object("agents")) {
        const Json &all = agents->json();
        if (!keepAgent)
            doc.agents.reserve(qsizetype(all.size()));
        for (auto it = all.begin(); it != all.end(); ++it) {
            AgentUpdate u;
            u.id = toQString(it.key());
            if (keepAgent && !keepAgent(u.id))
                continue;
            const JsonReader a(it.value(), "AgentState");
            u.status = a.text("status", QStringLiteral("idle"));
            if (const Json *activity = a.find("activity")) {
                const QString text = textFormOf(*activity);
                if (!text.isEmpty())
                    u.activity = plainStep(text);
            }
            u.model = a.has("model") ? a.textForm("model") : QString();
            u.realModel = a.has("realModel") ? a.textForm("realModel") : QString();
            u.provider = a.has("provider") ? a.textForm("provider") : QStringLiteral("claude");
            u.browserAt = a.whole("browserAt");
            u.ctx = a.whole("ctx");
            if (const auto usage = a.object("usage")) {
                const Json &labels = usage->json();
                for (auto l = labels.begin(); l != labels.end(); ++l) {
                    const JsonReader use(l.value(), "Usage");
                    u.usage.insert(toQString(l.key()), use.whole("n"));
                }
            }
            if (const Json *recent = a.find("recent"))
                u.recent = actionList(*recent, "AgentState", "recent", QStringLiteral("recent"));
            if (const Json *next = a.find("next"))
                u.next = actionList(*next, "AgentState", "next", QStringLiteral("next"));
            // Not kept, but a session id of another kind means a broken document.
            a.optText("sessionId");
            doc.agents.append(std::move(u));
        }
    }
    return doc;
}

// ---------------------------------------------------------------------------------------
// Applying the documents

void VekStore::_applyMeta(const Json &meta)
{
    MetaDoc doc = MetaDoc::read(meta);
    Json kept = doc.keptOf(meta);
    commitMeta(std::move(doc), std::move(kept));
}

void VekStore::commitMeta(MetaDoc doc, Json meta)
{
    m_meta = std::move(meta);
    ++m_metaVersion;
    m_style = std::make_shared<const Json>(std::move(doc.style));
    iconFiles = std::move(doc.iconFiles);
    levels = std::move(doc.levels);
    depts = std::move(doc.depts);
    staff = std::move(doc.staff);
    rebuildStaffIndex();
    actions = std::move(doc.actions);
    defaultActions = std::move(doc.defaultActions);
    officeName = std::move(doc.officeName);
    shortName = std::move(doc.shortName);
    director = std::move(doc.director);
    Staff::setDirectorId(director);
    features = std::move(doc.features);
    appstatsAgent = std::move(doc.appstatsAgent);
    starter = doc.starter;
    if (doc.size)
        size = *doc.size;
    staffLeftOut = doc.staffLeftOut;

    for (const Staff &member : std::as_const(staff))
        agent(member.id);

    // A sticker whose picture changed is fetched again under its new version; an
    // unchanged one keeps its decoded picture.
    for (auto it = stickerImages.begin(); it != stickerImages.end();) {
        const Sticker *now = doc.stickers.find(it.key());
        const Sticker *before = stickers.find(it.key());
        if (!now || !before || now->v != before->v)
            it = stickerImages.erase(it);
        else
            ++it;
    }
    stickers = std::move(doc.stickers);
    _layout();
}

void VekStore::_applyState(const Json &state)
{
    // An office that lists more staff than are kept: the others' states are not read.
    const auto kept = [this](const QString &id) { return staffById(id) || agents.contains(id); };
    commitState(StateDoc::read(state, staffLeftOut > 0 ? std::function<bool(const QString &)>(kept) : nullptr));
}

void VekStore::commitState(StateDoc doc)
{
    runner = std::move(doc.runner);
    claudeFound = doc.claudeFound;
    fired = std::move(doc.fired);
    _layout();
    tasks = std::move(doc.tasks);
    hookPicks = std::move(doc.hookPicks);
    hookDone = std::move(doc.hookDone);
    trash = std::move(doc.trash);
    pay = std::move(doc.pay);
    human = std::move(doc.human);
    people = std::move(doc.people);
    if (doc.wa)
        visitors.insert(QStringLiteral("wa"), std::move(*doc.wa));
    if (doc.tg)
        visitors.insert(QStringLiteral("tg"), std::move(*doc.tg));
    if (doc.partner) {
        cloud = doc.partner->cloud;
        partners = std::move(doc.partner->list);
        _syncMirrors();
        if (doc.partner->visitors)
            visitors.insert(QStringLiteral("partner"), std::move(*doc.partner->visitors));
    }
    models = std::move(doc.models);
    defaultModel = std::move(doc.defaultModel);
    chatgpt = doc.chatgpt;

    for (AgentUpdate &u : doc.agents) {
        // An office that lists more staff than are kept: the others' states are not kept.
        if (staffLeftOut > 0 && !staffById(u.id) && !agents.contains(u.id))
            continue;
        AgentState &s = agent(u.id);
        if (s.status != u.status)
            s.activity.clear();
        if (!u.activity.isEmpty())
            s.activity = std::move(u.activity);
        s.status = std::move(u.status);
        s.model = std::move(u.model);
        s.realModel = std::move(u.realModel);
        s.provider = std::move(u.provider);
        s.browserAt = u.browserAt;
        s.ctx = u.ctx;
        s.usage = std::move(u.usage);
        s.recent = std::move(u.recent);
        s.next = std::move(u.next);
    }
    hookSetCache.reset();
    updateLimitNote();
}

Json VekStore::keptState(const Json &state) const
{
    Json out = Json::object();
    for (auto it = state.begin(); it != state.end(); ++it) {
        if (it.key() != "agents" || !it.value().is_object()) {
            addNewMember(out, it.key(), it.value());
            continue;
        }
        Json kept = Json::object();
        for (auto agent = it.value().begin(); agent != it.value().end(); ++agent)
            if (agents.contains(toQString(agent.key())))
                addNewMember(kept, agent.key(), agent.value());
        addNewMember(out, it.key(), std::move(kept));
    }
    return out;
}

void VekStore::updateLimitNote()
{
    limitResets.reset();
    if (runner == QLatin1String("app"))
        return;
    const auto finished = std::find_if(tasks.cbegin(), tasks.cend(), [](const VekTask &t) {
        return t.status == QLatin1String("error") || t.status == QLatin1String("done");
    });
    if (finished == tasks.cend() || finished->status == QLatin1String("done"))
        return;
    const QString result = finished->result.value_or(QString());
    if (!result.contains(QLatin1String("limit"), Qt::CaseInsensitive))
        return;
    static const QRegularExpression resets(QStringLiteral("resets ([^(·]+)"));
    const QRegularExpressionMatch m = resets.match(result);
    limitResets = m.hasMatch() ? m.captured(1).trimmed() : QStringLiteral("скоро");
}

void VekStore::rebuildStaffIndex()
{
    m_staffIndex.clear();
    m_staffIndex.reserve(staff.size());
    for (qsizetype i = 0; i < staff.size(); ++i)
        m_staffIndex.insert(staff.at(i).id, i);
}

const Staff *VekStore::staffById(const QString &id) const
{
    const auto it = m_staffIndex.constFind(id);
    return it == m_staffIndex.cend() ? nullptr : &staff.at(*it);
}

AgentState &VekStore::agent(const QString &agentId)
{
    return agents[agentId];
}

// ---------------------------------------------------------------------------------------
// In-place edits of the meta

Json *VekStore::staffNode(const QString &staffId)
{
    const auto list = m_meta.find("staff");
    if (list == m_meta.end() || !list->is_array())
        return nullptr;
    const std::string id = toStd(staffId);
    for (Json &entry : *list) {
        const auto it = entry.find("id");
        if (it != entry.end() && it->is_string() && it->get_ref<const std::string &>() == id)
            return &entry;
    }
    return nullptr;
}

const Json *VekStore::staffEntry(const QString &staffId) const
{
    return const_cast<VekStore *>(this)->staffNode(staffId);
}

bool VekStore::editStaffEntry(const QString &staffId, const std::function<void(Json &)> &edit)
{
    Json *entry = staffNode(staffId);
    if (!entry)
        return false;
    edit(*entry);
    ++m_metaVersion;
    const auto index = m_staffIndex.constFind(staffId);
    if (index != m_staffIndex.cend()) {
        const auto furniture = entry->find("furniture");
        staff[*index].furniture = furniture != entry->end() && furniture->is_object() ? *furniture : Json::object();
    }
    return true;
}

bool VekStore::editDeptStyle(const QString &deptId, const std::function<void(Json &)> &edit)
{
    const auto all = m_meta.find("depts");
    if (all == m_meta.end() || !all->is_object())
        return false;
    const auto entry = all->find(toStd(deptId));
    if (entry == all->end() || !entry->is_object())
        return false;
    Json &style = (*entry)["style"];
    if (!style.is_object())
        style = Json::object();
    edit(style);
    ++m_metaVersion;
    if (Dept *dept = depts.find(deptId))
        dept->style = style;
    return true;
}

// ---------------------------------------------------------------------------------------
// Loading the documents

QCoro::Task<> VekStore::loadState()
{
    QPointer<VekStore> self(this);
    const int g = gen;
    const VekApi client = api;
    const Json state = co_await client.get(QStringLiteral("/api/state"));
    // A reply for a connection that has since been replaced belongs to another office.
    if (stale(self, g))
        co_return;
    if (!state.is_object())
        throw NetError(QStringLiteral("состояние офиса не объект"));
    _applyState(state);
    if (!isDemo()) {
        lastState = staffLeftOut > 0 ? keptState(state) : state;
        if (!m_meta.empty())
            _saveCache(m_meta, lastState);
    }
}

QCoro::Task<> VekStore::_reloadMeta()
{
    QPointer<VekStore> self(this);
    const int g = gen;
    try {
        const VekApi client = api;
        Json shown = co_await client.get(QStringLiteral("/api/meta"), {}, 6000);
        if (stale(self, g))
            co_return;
        if (!shown.is_object())
            co_return;
        _keepSaving(shown);
        _applyMeta(shown);
        shown = Json(); // the store keeps its own copy
        co_await loadState();
        if (!self)
            co_return;
        returnFreeMemory(); // both documents read and dropped
        notify();
        _loadIcons();
        _loadStickers();
    } catch (const RecordError &error) {
        // The office stays as it was; the reason is kept for a screen to show.
        if (self) {
            documentError = error.message();
            notify();
        }
    } catch (...) {
        // A failed reload keeps the office as it was.
        logPassedOver(lcStore(), "meta reload failed", std::current_exception());
    }
}

// ---------------------------------------------------------------------------------------
// The office cache

QString VekStore::_cacheOwner() const
{
    if (m_token.isEmpty())
        return {};
    const QByteArray digest = QCryptographicHash::hash(m_token.toUtf8(), QCryptographicHash::Sha256);
    quint64 n = 0;
    for (int i = 0; i < 8; ++i)
        n = (n << 8) | quint8(digest.at(i));
    // Keep it non-negative as a signed number would read it, and short.
    return QString::number(n >> 1, 36);
}

void VekStore::_saveCache(const Json &meta, const std::optional<Json> &state)
{
    const QString owner = _cacheOwner();
    if (isDemo() || owner.isEmpty())
        return;
    Json entry = Json::object();
    entry["owner"] = toStd(owner);
    entry["meta"] = meta;
    if (state)
        entry["state"] = *state;
    OfficeCache::write(QStringLiteral("office"), entry);
}

QCoro::Task<> VekStore::_loadCache()
{
    QPointer<VekStore> self(this);
    const QString owner = _cacheOwner();
    if (isDemo() || prefs.get(pref::detached) || owner.isEmpty())
        co_return;
    const std::optional<Json> entry = OfficeCache::read(QStringLiteral("office"));
    if (!self || !entry || !entry->is_object())
        co_return;
    const auto ownerIt = entry->find("owner");
    const auto metaIt = entry->find("meta");
    if (ownerIt == entry->end() || *ownerIt != toStd(owner) || metaIt == entry->end() || !metaIt->is_object())
        co_return;
    if (!staff.isEmpty())
        co_return; // a live office arrived first
    try {
        MetaDoc meta = MetaDoc::read(*metaIt);
        std::optional<StateDoc> state;
        if (const auto stateIt = entry->find("state"); stateIt != entry->end() && stateIt->is_object())
            state = StateDoc::read(*stateIt);
        Json kept = meta.keptOf(*metaIt);
        commitMeta(std::move(meta), std::move(kept));
        if (state)
            commitState(std::move(*state));
    } catch (const RecordError &) {
        co_return; // an unreadable cache is no cache: the live office will come
    }
    _loadIcons();
    _loadStickers();
    _outboxToChats();
    notify();
}

// ---------------------------------------------------------------------------------------
// Screen icons

QCoro::Task<> VekStore::_loadIcons()
{
    QPointer<VekStore> self(this);
    QStringList names;
    const auto add = [&](const QString &name) {
        if (!neverFetched(name) && !names.contains(name))
            names.append(name);
    };
    for (const Staff &member : std::as_const(staff)) {
        if (member.icon)
            add(*member.icon);
        const auto screen = member.furniture.find("screen");
        if (screen != member.furniture.end() && screen->is_string())
            add(toQString(screen->get<std::string>()));
    }
    if (names.isEmpty())
        co_return;
    std::vector<QCoro::Task<>> loads;
    for (const QString &name : std::as_const(names))
        loads.push_back(loadIcon(name, false));
    co_await allOf(std::move(loads));
    if (!self)
        co_return;
    notify();
    if (!isDemo())
        co_await _refreshIcons(names);
}

QCoro::Task<> VekStore::loadIcon(QString name, bool notifyAfter)
{
    if (neverFetched(name) || icons.contains(name) || iconsLoading.contains(name))
        co_return;
    QPointer<VekStore> self(this);
    iconsLoading.insert(name);
    const bool demo = isDemo();
    const VekApi client = api;
    const QString key = QStringLiteral("icon:") + name;
    std::optional<QByteArray> bytes;
    if (!demo)
        bytes = ImgCache::read(key);
    if (!self)
        co_return;
    if (!bytes) {
        bytes = co_await client.bytes(client.iconUrl(name));
        if (!self)
            co_return;
        if (bytes) {
            if (!demo)
                ImgCache::write(key, *bytes);
            iconsFetched.insert(name);
        }
    }
    if (bytes) {
        const Picture picture = co_await decodePictureOffThread(*bytes, kIconSide);
        if (!self)
            co_return;
        if (!picture.isNull()) {
            icons.insert(name, picture);
            if (notifyAfter)
                notify();
        }
    }
    iconsLoading.remove(name);
}

QCoro::Task<> VekStore::_refreshIcons(QStringList names)
{
    QPointer<VekStore> self(this);
    const VekApi client = api;
    bool replaced = false;
    const auto refreshOne = [&](QString name) -> QCoro::Task<> {
        const std::optional<QByteArray> fresh = co_await client.bytes(client.iconUrl(name));
        if (!self || !fresh)
            co_return;
        iconsFetched.insert(name);
        const QString key = QStringLiteral("icon:") + name;
        const std::optional<QByteArray> cached = ImgCache::read(key);
        if (!self || (cached && *cached == *fresh))
            co_return;
        ImgCache::write(key, *fresh);
        const Picture picture = co_await decodePictureOffThread(*fresh, kIconSide);
        if (self && !picture.isNull()) {
            icons.insert(name, picture);
            replaced = true;
        }
    };
    std::vector<QCoro::Task<>> refreshes;
    for (const QString &name : std::as_const(names))
        if (!iconsFetched.contains(name))
            refreshes.push_back(refreshOne(name));
    co_await allOf(std::move(refreshes));
    if (self && replaced)
        notify();
}

// ---------------------------------------------------------------------------------------
// Avatar stickers

QCoro::Task<bool> VekStore::loadSticker(QString agentId, qint64 v)
{
    QPointer<VekStore> self(this);
    const bool demo = isDemo();
    const VekApi client = api;
    const QString key = QStringLiteral("avatar:%1:%2").arg(agentId).arg(v);
    std::optional<QByteArray> bytes;
    if (!demo)
        bytes = ImgCache::read(key);
    if (!self)
        co_return false;
    if (!bytes) {
        const QString url = client.uri(QStringLiteral("/avatars/%1.png").arg(agentId), {{QStringLiteral("v"), QString::number(v)}}).toString();
        bytes = co_await client.bytes(url);
        if (!self || !bytes)
            co_return false;
        if (!demo)
            ImgCache::write(key, *bytes);
    }
    const Picture picture = co_await decodePictureOffThread(*bytes, kStickerSide);
    if (!self || picture.isNull())
        co_return false;
    stickerImages.insert(agentId, picture);
    co_return true;
}

QCoro::Task<> VekStore::_loadStickers()
{
    QPointer<VekStore> self(this);
    std::vector<QCoro::Task<bool>> loads;
    // While some members have no desk, only the seated ones' pictures are loaded: the
    // scene draws no other, and a picture takes up to a megabyte.
    for (const auto &[id, sticker] : stickers)
        if (!stickerImages.contains(id) && (unseated == 0 || deskSeats.contains(id)))
            loads.push_back(loadSticker(id, sticker.v));
    if (loads.empty())
        co_return;
    const QList<bool> arrived = co_await allOf(std::move(loads));
    if (self && arrived.contains(true))
        notify();
}

// ---------------------------------------------------------------------------------------
// Side documents

QCoro::Task<VekStore::Fetched> VekStore::_fetch(QString path, Query query, qint64 timeoutMs)
{
    QPointer<VekStore> self(this);
    const int g = gen;
    const VekApi client = api;
    Fetched result;
    try {
        result.reply = co_await client.get(std::move(path), std::move(query), timeoutMs);
    } catch (...) {
        result.error = failureText(std::current_exception());
    }
    result.current = !stale(self, g);
    co_return result;
}

QCoro::Task<> VekStore::loadPerms()
{
    const Fetched fetched = co_await _fetch(QStringLiteral("/api/perms"));
    if (!fetched.current)
        co_return;
    if (!fetched.reply) {
        permsError = fetched.error;
        notify();
        co_return;
    }
    try {
        const JsonReader r(*fetched.reply, "Perms");
        QList<PermRequest> requests = r.list<PermRequest>("requests", false);
        OrderedMap<QStringList> rules;
        if (const Json *agentsMap = r.find("agents"); agentsMap && agentsMap->is_object())
            for (auto it = agentsMap->begin(); it != agentsMap->end(); ++it)
                rules.insert(toQString(it.key()), strs(&it.value()));
        perms = std::move(requests);
        permAgents = std::move(rules);
        permStaff = strs(r.find("staff"));
        deny = strs(r.find("deny"));
        autoAllow = r.flag("autoAllow");
        permsError.reset();
    } catch (...) {
        permsError = failureText(std::current_exception());
    }
    notify();
}

QCoro::Task<> VekStore::loadSetup(bool fresh)
{
    Query query;
    if (fresh)
        query.append({QStringLiteral("fresh"), QStringLiteral("1")});
    const Fetched fetched = co_await _fetch(QStringLiteral("/api/setup"), query, 25000);
    if (!fetched.current)
        co_return;
    if (fetched.reply) {
        QList<Json> requests;
        if (const Json *list = fetched.reply->is_object() ? member(*fetched.reply, "requests") : nullptr;
            list && list->is_array())
            for (const Json &item : *list)
                if (item.is_object())
                    requests.append(item);
        setup = *fetched.reply;
        setupRequests = std::move(requests);
    }
    notify();
}

QCoro::Task<> VekStore::loadAppStats()
{
    const Fetched fetched = co_await _fetch(QStringLiteral("/api/appstats"));
    // Statistics stay as they were after a failure.
    if (!fetched.current || !fetched.reply)
        co_return;
    appstats = fetched.reply->is_object() ? fetched.reply : std::nullopt;
    notify();
}

namespace {
qint64 statsTime(const std::optional<Json> &stats)
{
    if (!stats)
        return 0;
    const Json *mtime = member(*stats, "mtime");
    return mtime ? wholeOf(*mtime).value_or(0) : 0;
}
} // namespace

void VekStore::markStatsSeen()
{
    const qint64 mtime = statsTime(appstats);
    if (mtime > 0)
        prefs.set(pref::statsSeen, mtime);
    notify();
}

bool VekStore::newStats() const
{
    const qint64 mtime = statsTime(appstats);
    return mtime > 0 && prefs.get(pref::statsSeen) < mtime;
}

bool VekStore::hasStudio() const
{
    return features.contains(QStringLiteral("studio"));
}

QString VekStore::directorName() const
{
    const Staff *member = staffById(director);
    return member ? member->name : QStringLiteral("Директор");
}

} // namespace vek
