// The furniture the owner placed in each department (the department style's "items"),
// the marks that show what can be picked while a department is being arranged, and the
// personal items beside each desk. Rugs, the grid and the marks lie flat and are painted
// before the depth-sorted pass (rugs and the grid from the still-item pictures, the marks
// live: they pulse and follow a drag); what stands becomes an item of the pass, drawn from
// the still-item pictures.
//
// Selection numbers: the n-th map entry of a department's items has number n (entries
// that are not maps are not counted, unknown ids keep theirs); the desk of the j-th staff
// member of the department's desk list has 1000 + j.

#include "vek_office/office/furniture.h"
#include "vek_office/office/cache_key.h"
#include "vek_office/office/painter.h"

#include <cmath>

namespace vek {

namespace {

constexpr quint32 kMark = 0xFFFFD54Au;

QColor mark(double alpha)
{
    QColor c = QColor::fromRgba(kMark);
    c.setAlphaF(alpha);
    return c;
}

// The desk's floor rectangle of a seat.
QRectF seatRect(QPointF seat, bool turned, double hw)
{
    const double x = seat.x(), z = seat.y();
    return turned ? QRectF(QPointF(x - 0.9, z - hw), QPointF(x + 1.25, z + hw))
                  : QRectF(QPointF(x - hw, z - 0.9), QPointF(x + hw, z + 1.25));
}

} // namespace

void OfficePainter::_deptItems(Items &items, int lod)
{
    const std::optional<QString> arranged = office.arrangeDept();
    const std::optional<int> picked = office.arrangeItem();
    const std::optional<int> dragged = office.dragItem();
    const double pulse = (std::sin(6 * office.now()) * 0.5 + 0.5) * 0.55 + 0.2;
    // What lies flat is drawn before the items, in every part of the frame (m_ground).
    auto flat = [this](const QRectF &r, double y, double alpha) {
        m_ground.append([this, r, y, alpha] { _floorQuad(r.left(), r.top(), r.right(), r.bottom(), mark(alpha), y); });
    };

    // Desk marks of the department being arranged.
    if (arranged) {
        const QStringList desks = office.deskIds(*arranged);
        const QHash<QString, QPointF> &seats = office.deskSeats();
        for (qsizetype j = 0; j < desks.size(); ++j) {
            const QString &id = desks.at(j);
            const auto seat = seats.constFind(id);
            if (seat == seats.cend())
                continue;
            const int number = 1000 + int(j);
            const double alpha = !picked             ? 0.22
                                 : *picked == number ? (dragged == number ? 0.7 : pulse)
                                                     : 0.1;
            flat(seatRect(*seat, office.turned().contains(id), office.deskHw(id)), 0.055, alpha);
        }
    }

    for (const auto &[deptId, dept] : office.depts()) {
        const Json *list = member(dept.style, "items");
        if (!list || !list->is_array())
            continue;
        const bool isArranged = arranged && *arranged == deptId;
        // The half-unit grid while something is picked: one picture while the camera stays.
        if (isArranged && picked) {
            const QString key = QStringLiteral("grid|") + keyNumber(dept.x) + QLatin1Char(',') + keyNumber(dept.y)
                                + QLatin1Char(',') + keyNumber(dept.w) + QLatin1Char(',') + keyNumber(dept.h);
            const double x = dept.x, y = dept.y, w = dept.w, h = dept.h;
            const QRectF box = _screenBox(x + w / 2, y + h / 2, w, h, 0.03, 0.03);
            m_ground.append([this, key, box, x, y, w, h] {
                _still(key, box, [&] {
                    stroke(mark(0.45), 1);
                    for (double J = 0.5; J < w; J += 0.5)
                        c->drawLine(P(x + J, y, 0.03), P(x + J, y + h, 0.03));
                    for (double J = 0.5; J < h; J += 0.5)
                        c->drawLine(P(x, y + J, 0.03), P(x + w, y + J, 0.03));
                });
            });
        }
        const QColor deptColour = QColor::fromRgba(dept.color);
        int n = -1;
        for (const Json &entry : *list) {
            if (!entry.is_object())
                continue;
            ++n;
            const Json *kValue = member(entry, "k");
            const QString kind = kValue ? textFormOf(*kValue) : QString();
            const double px = dept.x + Furn::itemNumber(entry, "x"), pz = dept.y + Furn::itemNumber(entry, "z");
            const Json *f = member(entry, "f");
            const bool turned = f && f->is_boolean() && f->get<bool>();

            const bool rug = kind.startsWith(QLatin1String("rug_"));
            const QString rugId = rug ? kind.mid(4) : QString();
            std::optional<Furn::FurnItem> item = rug ? std::nullopt : Furn::decorItem(kind);
            std::optional<QSizeF> foot;
            if (rug)
                foot = Furn::rugSize(rugId, turned);
            else if (item)
                foot = turned ? QSizeF(item->depth, item->width) : QSizeF(item->width, item->depth);
            if (rug)
                m_ground.append([this, rugId, px, pz, foot = *foot, deptColour] {
                    _rug(rugId, px, pz, foot.width(), foot.height(), deptColour);
                });

            if (isArranged && foot) {
                const QRectF r(px - foot->width() / 2, pz - foot->height() / 2, foot->width(), foot->height());
                if (picked && *picked == n)
                    flat(r.adjusted(-0.1, -0.1, 0.1, 0.1), 0.06, dragged == n ? 0.7 : pulse);
                else if (!picked)
                    flat(r.adjusted(-0.06, -0.06, 0.06, 0.06), 0.06, dragged == n ? 0.55 : 0.25);
            }
            if (!item)
                continue;

            const Furn::FurnItem it = *item;
            const QSizeF size = *foot;
            QString key = QStringLiteral("furn:") + it.id + QLatin1Char('|') + keyNumber(px) + QLatin1Char(',') + keyNumber(pz)
                          + QLatin1Char('|') + QString::number(turned);
            const Staff *receptionist = nullptr;
            if (it.id == QLatin1String("reception")) {
                const QHash<QString, QPointF> &seats = office.deskSeats();
                for (const Staff &s : office.staff()) {
                    if (s.dept != deptId || office.isFired(s.id))
                        continue;
                    const auto seat = seats.constFind(s.id);
                    if (seat != seats.cend() && std::abs(seat->x() - px) < 2 && pz - seat->y() > 0
                        && pz - seat->y() < 3) {
                        receptionist = &s;
                        break;
                    }
                }
                const bool plate = receptionist && lod >= 1 && !turned && cam.cosYaw > 0.1 && cam.cosPitch > 0.35;
                if (!plate)
                    receptionist = nullptr;
                else
                    key += QLatin1Char('|') + receptionist->name;
            }
            const QRectF box = _screenBox(px, pz, size.width() * 1.3, size.height() * 1.3, 0, it.height * 1.4 + 0.2);
            items.append({cam.depth(px, pz), QStringLiteral("furn:") + it.id, [=, this] {
                              _still(key, box, [&] {
                                         _furn(it, px, pz, turned);
                                         if (receptionist)
                                             _deskName(*receptionist, P(px, pz + it.depth / 2 - 0.165, 1.47),
                                                       cam.dir(1, 0, 0), cam.dir(0, 0, -1), false, it.width - 1);
                              });
                          },
                          box});
        }
    }
}

void OfficePainter::_personal(const Staff &staff, QPointF seat, Items &items)
{
    const Json &furniture = staff.furniture;
    if (!furniture.is_object() || furniture.empty())
        return;
    const bool plan = cam.cosPitch < 0.2 && cam.sinYaw > 0.7;
    const bool turned = !plan && office.turned().contains(staff.id);
    const Dept *dept = office.depts().find(staff.dept);
    const Json *deskStyle = member(furniture, "desk");
    if (!deskStyle && dept)
        deskStyle = member(dept->style, "desk");
    const bool boss = staff.id == office.director() || (deskStyle && deskStyle->is_string() && *deskStyle == "boss");
    const double deskW = boss ? 2.8 : 2.2;
    const double sx = seat.x(), sz = seat.y();
    auto point = [&](double u, double v) {
        if (plan)
            return QPointF(sx + v - 0.8, sz - u);
        if (turned)
            return QPointF(sx + v, sz - u);
        return QPointF(sx + u, sz + v);
    };

    // The rug under the workstation.
    if (const Json *rug = member(furniture, "rug"); rug && rug->is_string()) {
        const QPointF at = point(0, 0.35);
        const bool across = plan || turned;
        const QString id = toQString(rug->get<std::string>());
        const QSizeF foot(across ? 2.6 : deskW + 1, across ? deskW + 1 : 2.6);
        const QColor colour = dept ? QColor::fromRgba(dept->color) : QColor::fromRgba(0xFF9E9E9Eu);
        m_ground.append([this, id, at, foot, colour] { _rug(id, at.x(), at.y(), foot.width(), foot.height(), colour); });
    }

    // The decorations left and right of the desk.
    for (const char *side : {"left", "right"}) {
        const Json *value = member(furniture, side);
        if (!value)
            continue;
        const std::optional<Furn::FurnItem> item = Furn::decorItem(textFormOf(*value));
        if (!item)
            continue;
        const bool wide = item->width > 0.8;
        const double extent = wide ? item->depth : item->width;
        const double sign = side[0] == 'l' ? -1 : 1;
        const QPointF at = point(sign * (deskW / 2 + extent / 2 + 0.12), 0.15);
        const bool itemTurned = wide != (plan || turned);
        const Furn::FurnItem it = *item;
        const double w = itemTurned ? it.depth : it.width, d = itemTurned ? it.width : it.depth;
        const QString key = QStringLiteral("furn:") + it.id + QLatin1Char('|') + keyNumber(at.x()) + QLatin1Char(',')
                            + keyNumber(at.y()) + QLatin1Char('|') + QString::number(itemTurned);
        const QRectF box = _screenBox(at.x(), at.y(), w * 1.3, d * 1.3, 0, it.height * 1.4 + 0.2);
        items.append({cam.depth(at.x(), at.y()), QStringLiteral("personal:") + it.id,
                      [=, this] { _still(key, box, [&] { _furn(it, at.x(), at.y(), itemTurned); }); }, box});
    }
}

} // namespace vek
