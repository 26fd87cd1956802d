#include "vek_office/screens/office/view_camera.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

constexpr double kWorldRoom = 117;
// Seen from above the figures have no height to leave room for, but the speech bubbles over
// the first row stand above it: a bubble of two lines with its close button is this many
// pixels tall, over an anchor up to this many floor units above the fitted rectangle's top.
constexpr double kTopBubbleRoom = 64;
constexpr double kTopBubbleRise = 1.4;

double pointDistance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

void CameraRig::prepFor(QSizeF view)
{
    cam.viewport = view;
    cam.prep();
}

void CameraRig::retarget(const CameraWorld &world, QSizeF view, QMarginsF insets, bool top, bool snap)
{
    if (!(view.width() > 0 && view.height() > 0) || world.floor.isEmpty())
        return;
    if (top) {
        targetPitch = kTopPitch;
        targetYaw = view.height() > 1.1 * view.width() ? kTopPitch : 0;
    } else {
        targetYaw = kIsoYaw;
        targetPitch = kIsoPitch;
    }
    const QRectF house(-1, -1, world.floor.width() + 2, world.floor.height() + 2);
    QRectF worldRect = house;
    const double b = -4 - world.sideRoom;
    if (b < -4)
        worldRect = house.united(QRectF(QPointF(b, -1), QPointF(b + 1, world.floor.height() + 1)));
    const bool dept = world.focusZone.has_value();
    const QRectF fitRect = dept ? world.focusZone->adjusted(-0.4, -0.4, 0.4, 0.4) : house;
    const double head = dept ? 3.0 : 3.4, margin = dept ? 0.9 : 0.96;
    if (top) {
        // The rise is in floor units: measured at the zoom the bubbles' pixels leave.
        insets.setTop(insets.top() + kTopBubbleRoom);
        const double zoom = Cam::fit(fitRect, view, insets, targetYaw, targetPitch, head, margin).zoom;
        insets.setTop(insets.top() + kTopBubbleRise * zoom);
    }
    const Cam::Fit fit = Cam::fit(fitRect, view, insets, targetYaw, targetPitch, head, margin);
    targetPan = fit.focus;
    targetZoom = fit.zoom;
    // Under a sheet, and seen from above (where the band over the first row, the tab's top
    // overlay and the bubbles' room, is deeper than the one under the last), the fitted
    // rectangle stands centred in the part of the view the insets leave free rather than in
    // the view's middle.
    if (world.sheetInset > 0 || top) {
        const double l = (insets.left() - insets.right()) / 2 / targetZoom;
        const double t = (insets.top() - insets.bottom()) / 2 / (targetZoom * std::max(std::sin(targetPitch), 0.05));
        const double sy = std::sin(targetYaw), cy = std::cos(targetYaw);
        targetPan -= QPointF(l * cy + t * sy, -l * sy + t * cy);
    }
    minZoom = 0.7 * Cam::fit(worldRect, view, insets, targetYaw, targetPitch).zoom;
    if (snap) {
        cam.yaw = targetYaw;
        cam.pitch = targetPitch;
        cam.zoom = targetZoom;
        cam.focus = targetPan;
        if (keepInWorld(world, view)) {
            targetZoom = cam.zoom;
            targetPan = cam.focus;
        }
    }
}

bool CameraRig::keepInWorld(const CameraWorld &world, QSizeF view)
{
    if (!world.surroundings || !(view.width() > 0 && view.height() > 0))
        return false;
    const double W = world.house.width(), D = world.house.height();
    bool changed = false;
    for (int pass = 0; pass < 6; ++pass) {
        prepFor(view);
        const QPointF corners[4] = {cam.floorAt({-8, -40}), cam.floorAt({view.width() + 8, -40}),
                                    cam.floorAt({-8, view.height() + 8}),
                                    cam.floorAt({view.width() + 8, view.height() + 8})};
        double minX = corners[0].x(), maxX = minX, minZ = corners[0].y(), maxZ = minZ;
        for (const QPointF &c : corners) {
            minX = std::min(minX, c.x());
            maxX = std::max(maxX, c.x());
            minZ = std::min(minZ, c.y());
            maxZ = std::max(maxZ, c.y());
        }
        const double g = std::max((maxX - minX) / (W + 2 * kWorldRoom), (maxZ - minZ) / (D + 2 * kWorldRoom));
        if (g > 1) {
            cam.zoom *= g * 1.002;
        } else {
            const auto shift = [](double lo, double hi, double size) {
                if (lo < -kWorldRoom)
                    return -kWorldRoom - lo;
                if (hi > size + kWorldRoom)
                    return size + kWorldRoom - hi;
                return 0.0;
            };
            const double dx = shift(minX, maxX, W), dz = shift(minZ, maxZ, D);
            if (dx == 0 && dz == 0)
                break;
            cam.focus += QPointF(dx, dz);
        }
        changed = true;
    }
    return changed;
}

double CameraRig::flightSeconds(double dist)
{
    return std::clamp(0.55 + 0.03 * dist, 0.55, 1.1);
}

double CameraRig::dip(double dist, double u)
{
    return dist > 2 ? std::min(0.04 * dist, 0.45) * std::sin(M_PI * u) : 0;
}

void CameraRig::flyTo(QPointF to, double zoom)
{
    const double dist = pointDistance(cam.focus, to);
    flight = CamFlight{cam.focus, to, flightSeconds(dist), flightClock, cam.zoom, zoom};
    targetPan = to;
    targetZoom = zoom;
}

bool CameraRig::settled() const
{
    return !flight && std::abs(cam.yaw - targetYaw) <= 0.0001 && std::abs(cam.pitch - targetPitch) <= 0.0001
        && std::abs(cam.zoom - targetZoom) <= 0.001 && pointDistance(cam.focus, targetPan) <= 0.001;
}

bool CameraRig::step(double dt, const CameraWorld &world, QSizeF view)
{
    dt = std::clamp(dt, 0.0, 0.05);
    flightClock += dt;
    if (!flight) {
        if (settled())
            return false;
        const double k = 1 - std::exp(-8 * dt);
        cam.yaw += (targetYaw - cam.yaw) * k;
        cam.pitch += (targetPitch - cam.pitch) * k;
        cam.zoom += (targetZoom - cam.zoom) * k;
        cam.focus += (targetPan - cam.focus) * k;
        if (keepInWorld(world, view)) {
            targetZoom = std::max(targetZoom, cam.zoom);
            targetPan = cam.focus;
        }
        return true;
    }
    const CamFlight &f = *flight;
    const double u = std::clamp((flightClock - f.start) / f.duration, 0.0, 1.0);
    const double e = u < 0.5 ? 4 * u * u * u : 1 - std::pow(2 - 2 * u, 3) / 2;
    const double d = dip(pointDistance(f.from, f.to), u);
    cam.focus = f.from + (f.to - f.from) * e;
    cam.zoom = (f.fromZoom + (f.toZoom - f.fromZoom) * e) * (1 - d);
    if (u >= 1)
        flight.reset();
    keepInWorld(world, view);
    return true;
}

std::pair<double, double> CameraRig::zoomBounds() const
{
    const double top = std::max(kMaxUserZoom, cam.zoom);
    return {std::min(minZoom, top), top};
}

void CameraRig::zoomAbout(QPointF screen, double zoom, const CameraWorld &world, QSizeF view)
{
    prepFor(view);
    const QPointF before = cam.floorAt(screen);
    const auto [lo, hi] = zoomBounds();
    cam.zoom = std::clamp(zoom, lo, hi);
    prepFor(view);
    moveBy(before - cam.floorAt(screen), world, view);
}

void CameraRig::moveBy(QPointF by, const CameraWorld &world, QSizeF view)
{
    const QPointF to = cam.focus + by;
    cam.focus = {std::clamp(to.x(), -3.0, world.house.width() + 3), std::clamp(to.y(), -3.0, world.house.height() + 3)};
    keepInWorld(world, view);
    targetPan = cam.focus;
    targetZoom = cam.zoom;
}

void CameraRig::holdHere()
{
    flight.reset();
    targetPan = cam.focus;
    targetZoom = cam.zoom;
}

} // namespace vek
