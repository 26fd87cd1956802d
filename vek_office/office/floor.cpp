// The floor layer under the items, in a fixed order: the storey below (when a partner
// shares the floor), the slab the house stands on, the floor with its texture, the walls,
// the department zones with their textures, fading and focus outline, and the departments'
// names laid flat on their floors. The office's name plate on the back wall lives here too.

#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

constexpr quint32 kSlab = 0xFFCDBB9Fu;
constexpr quint32 kFloor = 0xFFF3EBDFu;
const QColor kDarkTarget = QColor::fromRgba(0xFF13151Bu);

} // namespace

void OfficePainter::_base(int lod, QSizeF house, const PartnerOffice *lower, double a, double b)
{
    // A lower partner shows as the storey under our floor.
    if (lower) {
        const Json *wallId = member(lower->style, "wall");
        _storey(house, QColor::fromRgba(Furn::wall(wallId ? *wallId : Json()).color), lower->name);
    }
    const QColor floorColour = k(kFloor);
    _box(k(kSlab), a / 2, b / 2, a + 2, 0.5, b + 2, -0.25);
    _floorQuad(-0.7, -0.7, a + 0.7, b + 0.7, floorColour, 0);
    const Json &style = office.style();
    const auto floorId = style.find("floor");
    if (floorId != style.end())
        _floorTex(*floorId, std::nullopt, -0.7, -0.7, a + 0.7, b + 0.7, 0);

    _walls(a, b);

    const bool open = _openPlan();
    for (const auto &[id, dept] : office.depts()) {
        const bool focused = focus && *focus == id;
        if (open && !focused)
            continue;
        const bool faded = focus && !focused;
        QColor zone = QColor::fromRgba(dept.color);
        if (dark())
            zone = lerp(zone, kDarkTarget, 0.52);
        if (faded)
            zone = lerp(zone, floorColour, 0.6);
        // A zone without room inside its inset draws nothing.
        const double x0 = dept.x + 0.15, z0 = dept.y + 0.15;
        const double x1 = dept.x + dept.w - 0.15, z1 = dept.y + dept.h - 0.15;
        if (!(x1 > x0 && z1 > z0))
            continue;
        if (!open) {
            _floorQuad(x0, z0, x1, z1, zone, 0.03);
            const Json *deptFloor = member(dept.style, "floor");
            if (deptFloor) {
                QColor veil = floorColour;
                veil.setAlphaF(0.6);
                _floorTex(*deptFloor, faded ? std::optional<QColor>(veil) : std::nullopt, x0, z0, x1, z1, 0.031);
            }
        }
        if (focused) {
            scratch.clear();
            scratch.moveTo(P(x0, z0, 0.03));
            scratch.lineTo(P(x1, z0, 0.03));
            scratch.lineTo(P(x1, z1, 0.03));
            scratch.lineTo(P(x0, z1, 0.03));
            scratch.closeSubpath();
            stroke(colors.accent, 2.5);
            c->drawPath(scratch);
        }
    }

    // Names on the floors: full strength far away, fading in between zoom 12 and 17.
    const double alpha = lod == 0 ? 1 : std::clamp((cam.zoom - 12) / 5, 0.0, 1.0);
    if (!(alpha > 0) || open)
        return;
    for (const auto &[id, dept] : office.depts())
        _deptFloorText(dept, lod == 0, alpha * (!focus || *focus == id ? 1 : 0.45));
}

bool OfficePainter::_openPlan() const
{
    const Json *open = member(office.style(), "open");
    return open && open->is_boolean() && open->get<bool>();
}

void OfficePainter::_deptFloorText(const Dept &dept, bool far, double alpha)
{
    // 1. The reading direction u (with v the text's downward direction) of the four
    // quarter turns that reads most nearly left to right; the first wins small ties.
    struct Way {
        double ux, uz, vx, vz;
    };
    static constexpr Way ways[4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
    int best = 0;
    double bestScore = -1e300;
    for (int i = 0; i < 4; ++i) {
        const Way &w = ways[i];
        const double dx = (w.ux * cam.cosYaw - w.uz * cam.sinYaw) * cam.zoom;
        const double dy = (w.ux * cam.sinYaw + w.uz * cam.cosYaw) * cam.sinPitch * cam.zoom;
        const double score = dx / (std::sqrt(dx * dx + dy * dy) + 1e-9) - (i > 0 ? 0.02 : 0);
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    const Way &way = ways[best];
    // 2. Extents along u and v.
    const double len = way.ux != 0 ? dept.w : dept.h;
    const double wid = way.ux != 0 ? dept.h : dept.w;

    // 3. Colours from the department's own colour.
    const QColor own = QColor::fromRgba(dept.color);
    const QColor ink = dark() ? lerp(own, Qt::white, 0.1) : shade(own, 0.45);
    QColor band = dark() ? lerp(own, kDarkTarget, 0.55) : lerp(own, Qt::white, 0.62);
    band.setAlphaF(dark() ? 0.88 : 0.9);

    // 4. The text: far away only the part before " · ".
    QString name = dept.name;
    if (far) {
        const qsizetype cut = name.indexOf(QStringLiteral(" · "));
        if (cut >= 0)
            name = name.left(cut);
    }
    TextStyle style;
    style.font = display(100);
    style.color = ink;
    const auto laid = _tp(name.toUpper(), style);
    const double tw = laid->width(), th = laid->height();
    if (!(tw > 0 && th > 0))
        return;

    // 5. World units per text pixel. A zone shorter than 1.2 along u has no room for a
    // name: the scale would not be positive (and would turn the name upside down).
    const double H = far ? 0.8 : 0.45;
    const double s = std::min(H / th, (len - 1.2) / tw);
    if (!(s > 0) || !(wid > 0))
        return;

    // 6, 7. The band along the zone's edge on v's side, 0.15 inside it.
    const double T = H + 2 * (far ? 0.17 : 0.1);
    const double shift = wid / 2 - 0.15 - T / 2;
    const double cx = dept.x + dept.w / 2 + way.vx * shift;
    const double cz = dept.y + dept.h / 2 + way.vz * shift;
    const QRectF bandRect(-(len - 0.3) / 2 / s, -T / 2 / s, (len - 0.3) / s, T / s);
    const double radius = 0.14 / s;

    // 8. Band and text on the floor plane; a fading name goes through a layer of its own
    // so that the band does not show through the letters.
    auto draw = [&] {
        fill(band);
        c->drawRoundedRect(bandRect, radius, radius);
        text(*laid, QPointF(-tw / 2, -th / 2));
    };
    const QPointF across = cam.dir(way.ux, way.uz, 0), down = cam.dir(way.vx, way.vz, 0);
    _onPlane(
        P(cx, cz, 0.04), across, down,
        [&] {
            if (alpha >= 1) {
                draw();
                return;
            }
            // The layer's resolution follows the plane's scale on the device.
            const double perPx = std::max(std::hypot(across.x(), across.y()), std::hypot(down.x(), down.y())) * s
                                 * pixelRatio();
            const double f = std::clamp(perPx, 0.05, 4.0);
            const QSize px(std::max(1, int(std::ceil(bandRect.width() * f))),
                           std::max(1, int(std::ceil(bandRect.height() * f))));
            QImage layer(px, QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            {
                QPainter into(&layer);
                into.setRenderHints(c->renderHints());
                into.scale(f, f);
                into.translate(-bandRect.topLeft());
                QPainter *frame = c;
                c = &into;
                draw();
                c = frame;
            }
            c->save();
            c->setOpacity(c->opacity() * alpha);
            c->setRenderHint(QPainter::SmoothPixmapTransform, true);
            c->drawImage(bandRect, layer);
            c->restore();
        },
        s);
}

void OfficePainter::_sign(double a)
{
    // 1, 2. Over the director's room when it touches the back wall, else at x = 16; no
    // larger than the director's room allows.
    const Dept *dir = office.depts().find(QStringLiteral("dir"));
    double x = dir && dir->y < 0.5 ? dir->x + dir->w / 2 : 16;
    double scale = 0.01;
    if (dir)
        scale = std::min(scale, (dir->w - 0.8) / 900);
    if (!(scale > 0))
        return; // a director's room too narrow for any plate

    // 3. The texts.
    TextStyle first;
    first.font = display(56);
    first.color = Qt::white;
    TextStyle second;
    second.font = nunito(34, 800);
    second.color = QColor::fromRgba(0xFFFF9A66u);
    const auto name = _tp(office.shortName().toUpper(), first);
    const auto who = _tp(QStringLiteral("директор ") + office.directorName(), second);
    const double w1 = name->width(), w2 = who->width();
    const double plateW = std::min(120 + w1 + 34 + w2, 900.0);

    // A plate that would pass the back wall's end stands in the wall's middle instead.
    const double half = plateW / 2 * scale;
    if (x - half < -1.025 || x + half > a + 1)
        x = (a - 0.025) / 2;

    _onPlane(
        P(x, -0.66, 2), cam.dir(1, 0, 0), cam.dir(0, 0, -1),
        [&] {
            // 4, 5. The plate, then the two texts side by side, centred.
            fill(QColor::fromRgba(0xFF1D1B18u));
            c->drawRoundedRect(QRectF(-plateW / 2, -65, plateW, 130), 26, 26);
            const double left = -(w1 + 34 + w2) / 2;
            text(*name, QPointF(left, -name->height() / 2));
            text(*who, QPointF(left + w1 + 34, -who->height() / 2 + 4));
        },
        scale);
}

} // namespace vek
