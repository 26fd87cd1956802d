// Partner offices: in a row left of the building (drawn in full from the partner's mirror
// store, or as a plan from the partner record), and on another storey of our building.

#include "vek_office/core/records/director_guard.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// A partner's floor size as the scene draws it: a size that is no number, negative or larger
// than any office is held to 0 .. 160, so a broken record cannot send the layout loops
// (windows, rows of the surroundings) off to millions of steps.
QSizeF drawnSize(const PartnerOffice &partner)
{
    const auto sane = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 160.0) : 0.0; };
    return partner.size ? QSizeF(sane(partner.size->width()), sane(partner.size->height())) : QSizeF(0, 0);
}

int deskHash(const QString &key)
{
    int hs = 7;
    for (const QChar ch : key)
        hs = (hs * 31 + ch.unicode()) % 65536;
    return hs;
}

} // namespace

double OfficePainter::sideRoom(const SceneOffice &office)
{
    double shift = 0;
    for (const PartnerOffice *p : office.sidePartners())
        shift += drawnSize(*p).width() + 5;
    return shift;
}

void OfficePainter::_sideOffices(double t)
{
    double x0 = -4;
    for (const PartnerOffice *p : office.sidePartners()) {
        x0 -= drawnSize(*p).width();
        if (!_partnerRich(*p, x0, t))
            _partnerPlan(*p, x0, t);
        x0 -= 5;
    }
}

void OfficePainter::partnerHit(const PartnerOffice &partner, double x0, QSizeF size)
{
    QPainterPath outline;
    outline.moveTo(P(x0 - 1, -1));
    outline.lineTo(P(x0 + size.width() + 1, -1));
    outline.lineTo(P(x0 + size.width() + 1, size.height() + 1));
    outline.lineTo(P(x0 - 1, size.height() + 1));
    outline.closeSubpath();
    sceneState().partnerHits.append({outline, QStringLiteral("partner:") + partner.id});
}

void OfficePainter::staffHit(const PartnerOffice &partner, const QString &deskKey, QPointF at)
{
    const double r = std::max(16.0, 0.9 * cam.zoom);
    QPainterPath circle;
    circle.addEllipse(at, r, r);
    sceneState().partnerHits.append({circle, QStringLiteral("pstaff:") + partner.id + QLatin1Char(':') + deskKey});
}

bool OfficePainter::_partnerRich(const PartnerOffice &partner, double x0, double t, std::optional<QSizeF> shell)
{
    const SceneOffice *mirror = office.mirrorOf(partner);
    if (!mirror || mirror->depts().isEmpty())
        return false;
    if (!hitsOnly) {
        Cam camera;
        camera.yaw = cam.yaw;
        camera.pitch = cam.pitch;
        camera.zoom = cam.zoom;
        camera.focus = cam.focus - QPointF(x0, 0);
        camera.viewport = cam.viewport;
        camera.lift = cam.lift;
        camera.prep();
        OfficePainter second(camera, colors, std::nullopt, *mirror);
        second.joinFrame(*this);
        const DirectorGuard guard;
        Staff::setDirectorId(mirror->mirrorDirector());
        second._interior(shell, t);
    }
    partnerHit(partner, x0, shell ? *shell : drawnSize(partner));
    const QHash<QString, QPointF> &seats = mirror->deskSeats();
    for (const PartnerStaff &member : partner.staff) {
        const auto seat = seats.constFind(member.id);
        if (seat != seats.cend())
            staffHit(partner, member.id, P(x0 + seat->x(), seat->y(), 1.3));
    }
    return true;
}

void OfficePainter::_partnerPlan(const PartnerOffice &partner, double x0, double t, std::optional<QSizeF> shell)
{
    const QSizeF size = shell ? *shell : drawnSize(partner);
    const double w = size.width(), d = size.height();
    if (hitsOnly) {
        partnerHit(partner, x0, size);
        const QHash<QString, QPointF> desks = partner.deskPos();
        for (const PartnerStaff &member : partner.staff)
            if (const auto at = desks.constFind(member.id); at != desks.cend())
                staffHit(partner, member.id, P(x0 + at->x(), at->y() + 0.72, 1.3));
        return;
    }
    // 1, 2. Slab and floor.
    _box(k(rgba(0xFFCDBB9Fu)), x0 + w / 2, d / 2, w + 2, 0.5, d + 2, -0.25);
    _floorQuad(x0 - 0.7, -0.7, x0 + w + 0.7, d + 0.7, k(rgba(0xFFF3EBDFu)), 0);
    if (const Json *floorId = member(partner.style, "floor"))
        _floorTex(*floorId, std::nullopt, x0 - 0.7, -0.7, x0 + w + 0.7, d + 0.7, 0);
    // 3. The office as a whole.
    partnerHit(partner, x0, size);
    // 4. Zones.
    for (const PartnerDept &dept : partner.depts)
        if (dept.zone) {
            const QRectF z = *dept.zone;
            _floorQuad(x0 + z.left() + 0.15, z.top() + 0.15, x0 + z.right() - 0.15, z.bottom() - 0.15,
                       k(QColor::fromRgba(dept.color)), 0.03);
        }
    // 5. Back and left walls.
    const Json *wallId = member(partner.style, "wall");
    const QColor wall = k(rgba(Furn::wall(wallId ? *wallId : Json()).color));
    _box(wall, x0 + (w - 0.025) / 2, -0.85, w + 2.025, 3.4, 0.35, 1.7);
    _box(wall, x0 - 0.85, (d + 0.325) / 2, 0.35, 3.4, d + 1.675, 1.7);
    // 6. Name plate on the back wall.
    if (cam.cosYaw > 0.1 && cam.zoom > 5) {
        TextStyle big;
        big.font = display(56);
        big.color = Qt::white;
        TextStyle small;
        small.font = nunito(34, 800);
        small.color = rgba(0xFF7FD1FFu);
        const auto name = _tp(partner.name.toUpper(), big, 1, 4000);
        const auto word = _tp(QStringLiteral("партнёр"), small);
        const double A = name->width() + 34 + word->width();
        _onPlane(
            P(x0 + w / 2, -0.66, 2), cam.dir(1, 0, 0), cam.dir(0, 0, -1),
            [&] {
                fill(rgba(0xFF1D1B18u));
                c->drawRoundedRect(QRectF(-(A + 120) / 2, -65, A + 120, 130), 26, 26);
                text(*name, QPointF(-A / 2, -name->height() / 2));
                text(*word, QPointF(-A / 2 + name->width() + 34, -word->height() / 2 + 4));
            },
            0.01);
    }
    // 7. Department names on their floors.
    if (cam.zoom > 7) {
        TextStyle label;
        label.font = nunito(44, 900);
        label.color = QColor(0, 0, 0, 115);
        for (const PartnerDept &dept : partner.depts) {
            if (!dept.zone || dept.name.isEmpty())
                continue;
            const QRectF z = *dept.zone;
            const auto laid = _tp(dept.name, label, 1, std::max(1.0, (z.width() - 1) * 100));
            _onPlane(P(x0 + z.left() + 0.5, z.top() + 0.55, 0.04), cam.dir(1, 0, 0), cam.dir(0, 1, 0),
                     [&] { text(*laid, QPointF(0, 0)); }, 0.01);
        }
    }
    // 8. Desks, back to front.
    const QHash<QString, QPointF> desks = partner.deskPos();
    QList<std::pair<QPointF, const PartnerStaff *>> placed;
    for (const PartnerStaff &member : partner.staff)
        if (const auto at = desks.constFind(member.id); at != desks.cend())
            placed.append({*at, &member});
    std::stable_sort(placed.begin(), placed.end(), [this](const auto &a, const auto &b) {
        return cam.depth(a.first.x(), a.first.y()) < cam.depth(b.first.x(), b.first.y());
    });
    for (const auto &[at, member] : std::as_const(placed))
        _partnerDesk(partner, *member, x0 + at.x(), at.y(), t);
}

void OfficePainter::_partnerDesk(const PartnerOffice &partner, const PartnerStaff &member, double x, double z, double t)
{
    const int hs = deskHash(member.id);
    const bool working = member.status == QLatin1String("working");
    const double bob = working ? 0.03 * std::sin(6 * t + hs) : 0;
    static const quint32 figures[7] = {0xFF5B8DEF, 0xFFE07A5F, 0xFF81B29A, 0xFFF2CC8F, 0xFF9B72CF, 0xFF3D405B, 0xFFE5989B};
    const QColor figure = k(rgba(figures[hs % 7]));
    _box(k(rgba(0xFFB98B5Eu)), x, z, 1.7, 0.1, 0.85, 0.74);
    _box(k(rgba(0xFF8D6A48u)), x - 0.75, z, 0.12, 0.7, 0.7, 0.35);
    _box(k(rgba(0xFF8D6A48u)), x + 0.75, z, 0.12, 0.7, 0.7, 0.35);
    _box(k(rgba(0xFF26282Eu)), x, z - 0.28, 0.95, 0.6, 0.07, 1.15);
    if (cam.cosYaw > 0.02)
        _quadZ(working ? rgba(0xFF2ECC71u) : k(rgba(0xFF3A4252u)), z - 0.24, x - 0.4, x + 0.4, 0.92, 1.38);
    _box(figure, x, z + 0.72, 0.56, 0.66, 0.42, 0.95 + bob);
    _ball(x, z + 0.72, k(rgba(0xFFF1C9A5u)), 1.55 + bob, 0.25);
    _ball(x, z + 0.76, k(rgba(0xFF4A3426u)), 1.66 + bob, 0.23, 0.6);
    if (cam.zoom > 13) {
        const QString shown = member.director    ? member.name + QStringLiteral(" · директор")
                              : member.reception ? member.name + QStringLiteral(" · ресепшен")
                                                 : member.name;
        TextStyle style;
        style.font = nunito(11.5, 800);
        style.color = Qt::white;
        const auto laid = _tp(shown, style, 1, 320);
        const QPointF at = P(x, z + 0.72, 2.15);
        const QRectF plate(at.x() - (laid->width() + 16) / 2, at.y() - (laid->height() + 6) / 2, laid->width() + 16,
                           laid->height() + 6);
        fill(partner.lentToMe.contains(member.id) ? rgba(0xFF2E9E6Au) : rgba(0xE61D1B18u));
        c->drawRoundedRect(plate, 10, 10);
        text(*laid, plate.topLeft() + QPointF(8, 3));
    }
    staffHit(partner, member.id, P(x, z + 0.72, 1.3));
}

void OfficePainter::_storey(QSizeF size, const QColor &wall, const QString &name)
{
    const double w = size.width(), d = size.height();
    _box(k(wall), w / 2, d / 2, w + 2, 3.4, d + 2, -2.2);
    if (!(cam.cosPitch > 0.05))
        return;
    const QColor wc = dark() ? rgba(0xFF2B3A5Cu) : k(rgba(0xFFA9C6DEu));
    if (cam.cosYaw > 0.02)
        for (double xs = 0.2; xs < w - 0.6; xs += 2.6)
            _quadZ(wc, d + 1.01, xs, xs + 1.6, -2.9, -1.2);
    if (cam.sinYaw > 0.02)
        for (double zs = 0.2; zs < d - 0.6; zs += 2.6)
            _quadX(shade(wc, 0.9), w + 1.01, zs, zs + 1.6, -2.9, -1.2);
    if (!(cam.cosYaw > 0.1 && cam.zoom > 6))
        return;
    TextStyle style;
    style.font = display(48);
    style.color = Qt::white;
    const auto laid = _tp(name.toUpper(), style, 1, 4000);
    const double tw = laid->width(), th = laid->height();
    _onPlane(
        P(w / 2, d + 1.02, -2.2), cam.dir(1, 0, 0), cam.dir(0, 0, -1),
        [&] {
            fill(rgba(0xFF1D1B18u));
            c->drawRoundedRect(QRectF(-(tw + 70) / 2, -50, tw + 70, 100), 22, 22);
            text(*laid, QPointF(-tw / 2, -th / 2));
        },
        0.012);
}

void OfficePainter::_partnerFloorScene(const PartnerOffice &partner, double t)
{
    const bool upper = partner.upperThan(office.size());
    const QSizeF house = saneHouse(office.houseSize());
    const double W = house.width(), D = house.height();
    const double lift = upper ? -3.4 : 0;
    cam.lift = lift;
    _outsideBack(W, D);
    _sideOffices(t);
    cam.lift = 0;
    if (upper) {
        const Json *wallId = member(office.style(), "wall");
        _storey(house, rgba(Furn::wall(wallId ? *wallId : Json()).color), office.shortName());
    }
    if (!_partnerRich(partner, 0, t, house))
        _partnerPlan(partner, 0, t, house);
    Items items;
    _outsideNear(items, W, D, t);
    _lifted(items, 0, lift);
    itemPass(items);
}

void OfficePainter::_lifted(Items &items, qsizetype from, double lift, qsizetype lightsFrom)
{
    if (lift == 0)
        return;
    for (qsizetype i = lightsFrom; i < headlights.size(); ++i)
        headlights[i].lift = lift;
    // On the screen the lift moves things straight up or down.
    const QPointF shift = cam.p(0, lift, 0) - cam.p(0, 0, 0);
    for (qsizetype i = from; i < items.size(); ++i) {
        if (items[i].bounds)
            items[i].bounds->translate(shift);
        std::function<void()> draw = std::move(items[i].draw);
        items[i].draw = [this, draw = std::move(draw), lift] {
            cam.lift = lift;
            draw();
            cam.lift = 0;
        };
    }
}

QSizeF OfficePainter::saneHouse(QSizeF size)
{
    const auto sane = [](double v) { return std::isfinite(v) ? std::clamp(v, 1.0, 400.0) : 1.0; };
    return {sane(size.width()), sane(size.height())};
}

} // namespace vek
