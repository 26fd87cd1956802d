// The office pet: its route through the office and its sound bubble. The figure itself is
// drawn by _cat.

#include "vek_office/office/cat.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/scene_office.h"

#include <cmath>

namespace vek {

namespace {

struct Waypoint {
    double x, z, pause;
};

constexpr Waypoint kRoute[14] = {
    {4.6, 6.4, 7},   {7.5, 7.2, 0},   {7.5, 9.5, 0},   {19.5, 9.5, 0},  {19.5, 14.5, 4},
    {19.5, 19.5, 0}, {26.5, 19.5, 3}, {26.5, 28.2, 5}, {17.5, 28.2, 0}, {17.5, 19.5, 3},
    {9.5, 19.5, 0},  {9.5, 9.5, 0},   {7.5, 9.5, 0},   {7.5, 7.2, 0},
};
constexpr int kPoints = 14;
constexpr double kSpeed = 1.15;        // units a second
constexpr double kTurn = 0.45;         // seconds to turn onto a new leg
constexpr double kSitX = 0.55, kSitZ = 0.83; // the resting heading, as it stands

CatPose resting(int i, double phase)
{
    CatPose pose;
    pose.x = kRoute[i].x;
    pose.z = kRoute[i].z;
    pose.dirX = kSitX;
    pose.dirZ = kSitZ;
    pose.resting = true;
    pose.phase = phase;
    return pose;
}

} // namespace

double Cat::_dist(int i)
{
    const Waypoint &a = kRoute[i], &b = kRoute[(i + 1) % kPoints];
    return std::hypot(b.x - a.x, b.z - a.z);
}

std::pair<double, double> Cat::_dir(int i)
{
    const double len = _dist(i);
    if (len < 1e-6)
        return {0, 1};
    const Waypoint &a = kRoute[i], &b = kRoute[(i + 1) % kPoints];
    return {(b.x - a.x) / len, (b.z - a.z) / len};
}

const QList<double> &Cat::_legTime()
{
    static const QList<double> times = [] {
        QList<double> out;
        for (int i = 0; i < kPoints; ++i)
            out.append(_dist(i) / kSpeed);
        return out;
    }();
    return times;
}

double Cat::_cycle()
{
    static const double cycle = [] {
        double sum = 0;
        for (int i = 0; i < kPoints; ++i)
            sum += kRoute[i].pause + _legTime().at(i);
        return sum;
    }();
    return cycle;
}

CatPose Cat::at(const SceneOffice &office, double t)
{
    Q_UNUSED(office);
    return at(t);
}

CatPose Cat::at(double t)
{
    const double cycle = _cycle();
    double u = std::fmod(t, cycle);
    if (u < 0)
        u += cycle;
    if (!std::isfinite(u) || u >= cycle)
        u = 0;
    const QList<double> &legs = _legTime();
    for (int i = 0; i < kPoints; ++i) {
        if (u < kRoute[i].pause)
            return resting(i, u);
        u -= kRoute[i].pause;
        if (u >= legs.at(i)) {
            u -= legs.at(i);
            continue;
        }
        const double f = u / legs.at(i);
        const Waypoint &a = kRoute[i], &b = kRoute[(i + 1) % kPoints];
        CatPose pose;
        pose.x = a.x + (b.x - a.x) * f;
        pose.z = a.z + (b.z - a.z) * f;
        // Turning from the arriving leg onto this one during its first 0.45 s.
        const auto [px, pz] = _dir((i + kPoints - 1) % kPoints);
        const auto [cx, cz] = _dir(i);
        const double k = std::clamp(u / kTurn, 0.0, 1.0);
        const double bx = px + (cx - px) * k, bz = pz + (cz - pz) * k;
        const double len = std::hypot(bx, bz);
        if (len >= 0.2) {
            pose.dirX = bx / len;
            pose.dirZ = bz / len;
        } else {
            pose.dirX = cx;
            pose.dirZ = cz;
        }
        pose.resting = false;
        pose.phase = u * kSpeed;
        return pose;
    }
    return resting(0, 0);
}

void OfficePainter::_cat(const CatPose &pose, double t)
{
    Q_UNUSED(pose);
    Q_UNUSED(t);
}

void OfficePainter::_catBubble(const CatPose &pose, double t)
{
    if (!(t - office.lastMeowAt() < 1.6))
        return;
    const bool dog = office.petIsDog();
    const double h = dog ? (pose.resting ? 0.62 : 0.5) : (pose.resting ? 0.78 : 0.66);
    const QPointF anchor = cam.cosPitch > 0.35 ? P(pose.x, pose.z, 1.5 * h) : P(pose.x, pose.z, 0);
    const QPointF centre = anchor - QPointF(0, 18);
    TextStyle style;
    style.font = nunito(12.5, 800);
    style.color = QColor::fromRgba(0xFF1D1B18u);
    const auto laid =
        _tp(office.petName() + QStringLiteral(": ") + (dog ? QStringLiteral("Гав!") : QStringLiteral("Мяу!")), style);
    const double w = laid->width() + 18;
    const QRectF box(centre.x() - w / 2, centre.y() - 12, w, 24);
    fill(QColor::fromRgba(0x2A000000u));
    c->drawRoundedRect(box.translated(0, 1.5), 12, 12);
    fill(Qt::white);
    c->drawRoundedRect(box, 12, 12);
    scratch.clear();
    scratch.moveTo(centre.x() - 5, box.bottom() - 1);
    scratch.lineTo(centre.x(), box.bottom() + 6);
    scratch.lineTo(centre.x() + 5, box.bottom() - 1);
    scratch.closeSubpath();
    c->drawPath(scratch);
    text(*laid, QPointF(centre.x() - laid->width() / 2, centre.y() - laid->height() / 2));
}

} // namespace vek
