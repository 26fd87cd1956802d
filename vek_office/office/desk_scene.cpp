// One workstation: the desk and chair of a seated staff member, with a status light.
// The desk and chair stand still, so they come from the still-item pictures; only the
// light of a working agent moves.

#include "vek_office/office/painter.h"

#include <cmath>

namespace vek {

namespace {

QColor statusColour(const QString &status)
{
    if (status == QLatin1String("working"))
        return QColor::fromRgba(0xFF2ECC71u);
    if (status == QLatin1String("queued"))
        return QColor::fromRgba(0xFF9AA3B2u);
    if (status == QLatin1String("needs"))
        return QColor::fromRgba(0xFFF0A81Cu);
    if (status == QLatin1String("error"))
        return QColor::fromRgba(0xFFE04848u);
    return {};
}

} // namespace

void OfficePainter::_station(const Staff &staff, QPointF seat, int index, int lod, QList<Label> &labels, double t)
{
    const double hw = office.deskHw(staff.id);
    const bool turned = office.turned().contains(staff.id);
    const bool fired = office.isFired(staff.id);
    const double x = seat.x(), z = seat.y();
    // The desk stands in front of the seat (toward the back wall), the chair at the seat.
    const double deskX = turned ? x - 0.35 : x, deskZ = turned ? z : z - 0.35;
    const double deskW = turned ? 1.1 : 2 * hw, deskD = turned ? 2 * hw : 1.1;
    const QColor top = k(office.director() == staff.id ? 0xFF6B4A35u : 0xFFC9A27Au);
    const QString key = QStringLiteral("station:%1|%2,%3,%4|%5|%6")
                            .arg(staff.id)
                            .arg(x, 0, 'g', 17)
                            .arg(z, 0, 'g', 17)
                            .arg(hw, 0, 'g', 17)
                            .arg(turned)
                            .arg(top.rgba());
    const QRectF bounds = _screenBox(x, z, 2 * hw + 1.4, 2 * hw + 1.4, 0, 1.4);
    _still(key, bounds, [&] {
        _box(top, deskX, deskZ, deskW, 0.75, deskD, 0.375);
        if (!fired)
            _box(k(0xFF4A4F5Au), x, z + (turned ? 0 : 0.55), 0.6, 0.5, 0.6, 0.25);
    });
    if (fired)
        return;
    const QString status = office.agent(staff.id).status;
    const QColor light = statusColour(status);
    if (light.isValid()) {
        const double bob = status == QLatin1String("working") ? 0.08 * std::sin(t * 3 + index) : 0;
        _ball(deskX, deskZ, light, 1.2 + bob, 0.16);
    }
    if (lod > 0)
        labels.append({&staff, P(x, z, 1.9), false});
}

} // namespace vek
