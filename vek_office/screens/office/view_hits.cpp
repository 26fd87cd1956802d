#include "vek_office/screens/office/view_hits.h"

#include "vek_office/core/store/store.h"
#include "vek_office/office/cat.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/scene_office.h"
#include "vek_office/office/scene_state.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

double dist(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Left and top edges in, right and bottom out.
bool inRect(const QRectF &r, QPointF p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

QRectF boundsOf(std::initializer_list<QPointF> points)
{
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const QPointF &p : points) {
        x0 = std::min(x0, p.x());
        y0 = std::min(y0, p.y());
        x1 = std::max(x1, p.x());
        y1 = std::max(y1, p.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

double numberOr(const Json &item, const char *key, double fallback)
{
    const auto found = item.find(key);
    if (found == item.end() || !found->is_number())
        return fallback;
    const double v = found->get<double>();
    return std::isfinite(v) ? v : fallback;
}

} // namespace

bool closeUp(double zoom, bool focused)
{
    return zoom >= (focused ? 11.5 : 16);
}

std::optional<QString> staffAt(const Cam &cam, const VekStore &store, QPointF point, bool mouse)
{
    double r = std::max(mouse ? 16.0 : 30.0, 1.1 * cam.zoom);
    std::optional<QString> found;
    for (const Staff &s : store.staff) {
        const auto seat = store.deskSeats.constFind(s.id);
        if (seat == store.deskSeats.cend())
            continue;
        const double x = seat->x(), z = seat->y();
        const QPointF label = cam.cosPitch > 0.35 ? cam.p(x, 1.72, z) - QPointF(0, 22)
                                                  : cam.p(x, 0, z + 0.3) + QPointF(0, 0.95 * cam.zoom + 12);
        for (const QPointF &p : {cam.p(x, 1, z + 0.2), cam.p(x, 2.07, z), label}) {
            const double d = dist(p, point);
            if (d < r) {
                r = d;
                found = s.id;
            }
        }
    }
    return found;
}

std::optional<Visitor> guestAt(const SceneState &hits, QPointF point)
{
    for (auto it = hits.guestHits.crbegin(); it != hits.guestHits.crend(); ++it)
        if (inRect(it->rect, point))
            return it->visitor;
    return std::nullopt;
}

TapHit tapHit(const Cam &cam, const VekStore &store, const SceneOffice &office, const SceneState &hits,
              QPointF point, bool mouse, const std::optional<QString> &focus)
{
    for (auto it = hits.bubbleHits.crbegin(); it != hits.bubbleHits.crend(); ++it)
        if (dist(it->close, point) < 18)
            return {TapHit::closeBubble, it->agentId, it->key, {}};
    for (auto it = hits.bubbleHits.crbegin(); it != hits.bubbleHits.crend(); ++it)
        if (inRect(it->rect, point))
            return {TapHit::bubble, it->agentId, {}, {}};
    if (auto guest = guestAt(hits, point))
        return {TapHit::guest, guest->id, {}, guest};
    for (const QString &prefix : {QStringLiteral("pstaff:"), QStringLiteral("partner:")})
        for (const PartnerHit &shape : hits.partnerHits)
            if (shape.key.startsWith(prefix) && shape.path.contains(point))
                return {TapHit::partner, shape.key, {}, {}};
    if (store.viewedPartner())
        return {};
    const CatPose pet = Cat::at(office, office.now());
    if (dist(cam.p(pet.x, 0.35, pet.z), point) < std::max(24.0, 0.5 * cam.zoom))
        return {TapHit::pet, {}, {}, {}};
    if (mouse || closeUp(cam.zoom, focus.has_value()))
        if (auto who = staffAt(cam, store, point, mouse))
            return {TapHit::staff, *who, {}, {}};
    const QPointF floor = cam.floorAt(point);
    for (const auto &[id, d] : store.depts)
        if (d.contains(floor))
            return d.id == focus ? TapHit{} : TapHit{TapHit::dept, d.id, {}, {}};
    return focus ? TapHit{TapHit::unfocus, {}, {}, {}} : TapHit{};
}

// ---------------------------------------------------------------------------------------
// Hotspots

std::optional<QPointF> freeSpot(const VekStore &store, const QString &agentId, QList<QPointF> &chosen)
{
    const auto seat = store.deskSeats.constFind(agentId);
    const Staff *staff = store.staffById(agentId);
    if (seat == store.deskSeats.cend() || !staff)
        return std::nullopt;
    const Dept *dept = store.depts.find(staff->dept);
    if (!dept)
        return std::nullopt;
    QList<QPointF> desks;
    for (const QString &id : store.deskIds(dept->id))
        if (auto s = store.deskSeats.constFind(id); s != store.deskSeats.cend())
            desks.append(*s);
    // The search walks the whole zone; its answer depends only on this layout, so it is
    // kept per layout (the tiles ask on every repaint).
    static QHash<QString, std::optional<QPointF>> found;
    QString key = QStringLiteral("%1|%2,%3,%4,%5|%6,%7")
                      .arg(agentId)
                      .arg(dept->x)
                      .arg(dept->y)
                      .arg(dept->w)
                      .arg(dept->h)
                      .arg(seat->x())
                      .arg(seat->y());
    for (const QList<QPointF> *points : {&desks, &chosen})
        for (const QPointF &p : *points)
            key += QLatin1Char('|') + QString::number(p.x()) + QLatin1Char(',') + QString::number(p.y());
    if (const auto hit = found.constFind(key); hit != found.cend()) {
        if (*hit)
            chosen.append(**hit);
        return *hit;
    }
    if (found.size() > 64)
        found.clear();
    const double margin = 0.35 + 0.7;
    const double near = 2.5999999999999996;
    const int nx = int(std::floor((dept->w - 2 * margin) / 0.25 + 1e-9));
    const int nz = int(std::floor((dept->h - 2 * margin) / 0.25 + 1e-9));
    std::optional<QPointF> best;
    double bestD = 0;
    for (int i = 0; i <= nx; ++i) {
        const double x = dept->x + margin + i * 0.25;
        for (int j = 0; j <= nz; ++j) {
            const double z = dept->y + margin + j * 0.25;
            const auto blockedBy = [&](const QList<QPointF> &others, double room) {
                return std::any_of(others.cbegin(), others.cend(), [&](QPointF o) {
                    return std::abs(o.x() - x) < room && std::abs(o.y() - z) < room;
                });
            };
            if (blockedBy(desks, near) || blockedBy(chosen, 1.7))
                continue;
            const double d = dist(QPointF(x, z), *seat);
            if (!best || d < bestD) {
                best = QPointF(x, z);
                bestD = d;
            }
        }
    }
    found.insert(key, best);
    if (best)
        chosen.append(*best);
    return best;
}

QList<Hotspot> hotspots(const VekStore &store, bool quarterTurned)
{
    QList<Hotspot> out;
    if (store.viewedPartner())
        return out;
    if (store.features.contains(QStringLiteral("studio"))) {
        const auto right = [&](const Dept &d) { return d.x + d.w - (quarterTurned ? (d.stage + 1.3) / 2 : d.stage / 2); };
        if (const Dept *tumo = store.depts.find(QStringLiteral("tumo")))
            out.append({QStringLiteral("videos"), QStringLiteral("Кинозал"), right(*tumo), tumo->y + tumo->h / 2,
                        icons::videoCamera});
        if (const Dept *crea = store.depts.find(QStringLiteral("crea"))) {
            out.append({QStringLiteral("hooks"), QStringLiteral("Хуки"), right(*crea), crea->y + 0.32 * crea->h,
                        icons::lightning});
            out.append({QStringLiteral("trends"), QStringLiteral("Тренды"), right(*crea), crea->y + 0.68 * crea->h,
                        icons::growth});
        }
    }
    const auto seated = [&](const std::optional<QString> &id) {
        return id && store.deskSeats.contains(*id) && !store.isFired(*id);
    };
    QList<QPointF> chosen;
    const std::optional<QString> stats = store.appstatsAgent;
    const std::optional<QPointF> statsSpot = seated(stats) ? freeSpot(store, *stats, chosen) : std::nullopt;
    const QString accountant = QStringLiteral("buhgalter");
    std::optional<QPointF> moneySpot;
    if (seated(accountant))
        moneySpot = freeSpot(store, accountant, chosen);
    else if (seated(stats))
        moneySpot = freeSpot(store, *stats, chosen);
    if (statsSpot)
        out.append({QStringLiteral("stats"), QStringLiteral("Статистика"), statsSpot->x(), statsSpot->y(), icons::barChart});
    if (moneySpot)
        out.append({QStringLiteral("money"), QStringLiteral("Бухгалтерия"), moneySpot->x(), moneySpot->y(), icons::coins});
    return out;
}

std::optional<QString> hotspotAt(const Cam &cam, const QList<Hotspot> &spots, QPointF point)
{
    // A later tile lies over an earlier one.
    for (auto it = spots.crbegin(); it != spots.crend(); ++it) {
        const Hotspot &h = *it;
        const QPointF c = cam.p(h.x, 0.05, h.z);
        if (point.x() >= c.x() - 24 && point.x() < c.x() + 24 && point.y() >= c.y() - 24 && point.y() < c.y() + 24)
            return h.id;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Items and desks

double roundAway(double v)
{
    return std::round(v); // std::round rounds halves away from zero
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

std::optional<Footprint> itemSize(const Json &item)
{
    if (!item.is_object())
        return std::nullopt;
    const auto k = item.find("k");
    const QString kind = k != item.end() && k->is_string() ? QString::fromStdString(k->get<std::string>()) : QString();
    const auto f = item.find("f");
    const bool turned = f != item.end() && f->is_boolean() && f->get<bool>();
    if (kind.startsWith(QLatin1String("rug_"))) {
        const QSizeF s = Furn::rugSize(kind.mid(4), turned);
        return Footprint{s.width(), s.height(), 0.1};
    }
    const auto decor = Furn::decorItem(kind);
    if (!decor)
        return std::nullopt;
    return turned ? Footprint{decor->depth, decor->width, decor->height}
                  : Footprint{decor->width, decor->depth, decor->height};
}

QPointF itemCentre(const Dept &dept, const Json &item)
{
    return {dept.x + numberOr(item, "x", 1), dept.y + numberOr(item, "z", 1)};
}

std::optional<QRectF> deskScreen(const Cam &cam, const VekStore &store, const QString &staffId)
{
    const auto r = store.deskRect(staffId);
    if (!r)
        return std::nullopt;
    const QPointF c = r->center();
    return boundsOf({cam.p(r->left(), 0, r->top()), cam.p(r->right(), 0, r->top()), cam.p(r->left(), 0, r->bottom()),
                     cam.p(r->right(), 0, r->bottom()), cam.p(c.x(), 2, c.y())});
}

namespace {

QRectF itemBox(const Cam &cam, QPointF c, const Footprint &f)
{
    const double hw = f.w / 2, hd = f.d / 2;
    return boundsOf({cam.p(c.x() - hw, 0, c.y() - hd), cam.p(c.x() + hw, 0, c.y() - hd),
                     cam.p(c.x() - hw, 0, c.y() + hd), cam.p(c.x() + hw, 0, c.y() + hd), cam.p(c.x(), f.h, c.y())});
}

} // namespace

std::optional<QRectF> itemRect(const Cam &cam, const VekStore &store, const QString &deptId, int number)
{
    if (number >= VekStore::kDeskHandle) {
        const auto who = store.deskAt(deptId, number);
        return who ? deskScreen(cam, store, *who) : std::nullopt;
    }
    const Dept *dept = store.depts.find(deptId);
    const QList<const Json *> items = store.deptItems(deptId);
    if (!dept || number < 0 || number >= items.size())
        return std::nullopt;
    return itemBox(cam, itemCentre(*dept, *items[number]), itemSize(*items[number]).value_or(Footprint{}));
}

std::optional<int> itemAt(const Cam &cam, const VekStore &store, const QString &deptId, QPointF point)
{
    const Dept *dept = store.depts.find(deptId);
    if (!dept)
        return std::nullopt;
    double best = -1e9;
    std::optional<int> found;
    const QList<const Json *> items = store.deptItems(deptId);
    for (int i = 0; i < items.size(); ++i) {
        const std::optional<Footprint> size = itemSize(*items[i]);
        if (!size)
            continue;
        const QPointF c = itemCentre(*dept, *items[i]);
        if (!itemBox(cam, c, *size).adjusted(-6, -6, 6, 6).contains(point))
            continue;
        double depth = cam.depth(c.x(), c.y());
        if (size->h < 0.2)
            depth -= 100;
        if (depth > best) {
            best = depth;
            found = i;
        }
    }
    const QStringList desks = store.deskIds(deptId);
    for (int i = 0; i < desks.size(); ++i) {
        const auto seat = store.deskSeats.constFind(desks[i]);
        const auto box = deskScreen(cam, store, desks[i]);
        if (seat == store.deskSeats.cend() || !box || !box->contains(point))
            continue;
        const double depth = seat->x() * cam.sinYaw + (seat->y() + 0.5) * cam.cosYaw;
        if (depth > best) {
            best = depth;
            found = VekStore::kDeskHandle + i;
        }
    }
    return found;
}

} // namespace vek
