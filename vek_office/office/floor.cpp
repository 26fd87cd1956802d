// The floor layer under the items: the slab the house stands on, the floor with its
// texture and the department zones with their textures and the focus outline.
// (Still to come here: the storey below, the walls and the names on the floor.)

#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"

namespace vek {

namespace {
constexpr quint32 kSlab = 0xFFCDBB9Fu;
constexpr quint32 kFloor = 0xFFF3EBDFu;
} // namespace

void OfficePainter::_base(int lod, QSizeF house, const PartnerOffice *lower, double a, double b)
{
    Q_UNUSED(lod);
    Q_UNUSED(house);
    Q_UNUSED(lower);
    const QColor floorColour = k(kFloor);
    _box(k(kSlab), a / 2, b / 2, a + 2, 0.5, b + 2, -0.25);
    _floorQuad(-0.7, -0.7, a + 0.7, b + 0.7, floorColour, 0);
    if (Furn::images().isEmpty())
        Furn::load();
    const Json &style = office.style();
    const auto floorId = style.find("floor");
    if (floorId != style.end())
        _floorTex(*floorId, std::nullopt, -0.7, -0.7, a + 0.7, b + 0.7, 0);

    const auto openAt = style.find("open");
    const bool open = openAt != style.end() && openAt->is_boolean() && openAt->get<bool>();
    for (const auto &[id, dept] : office.depts()) {
        const bool focused = focus && *focus == id;
        if (open && !focused)
            continue;
        QColor zone = k(QColor::fromRgba(dept.color));
        const bool faded = focus && !focused;
        if (faded)
            zone = lerp(zone, QColor::fromRgba(kFloor), 0.6);
        // A zone without room inside its inset draws nothing.
        const double x0 = dept.x + 0.15, z0 = dept.y + 0.15;
        const double x1 = dept.x + dept.w - 0.15, z1 = dept.y + dept.h - 0.15;
        if (!(x1 > x0 && z1 > z0))
            continue;
        if (!open) {
            _floorQuad(x0, z0, x1, z1, zone, 0.03);
            const auto deptFloor = dept.style.is_object() ? dept.style.find("floor") : dept.style.end();
            if (dept.style.is_object() && deptFloor != dept.style.end()) {
                QColor veil = QColor::fromRgba(kFloor);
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
}

} // namespace vek
