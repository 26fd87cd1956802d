#include "vek_office/office/camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vek {

void Cam::prep()
{
    sinYaw = std::sin(yaw);
    cosYaw = std::cos(yaw);
    sinPitch = std::sin(pitch);
    cosPitch = std::cos(pitch);
    if (cosPitch < 1e-6)
        cosPitch = 0;
    cx = viewport.width() / 2;
    cy = viewport.height() / 2;
}

QPointF Cam::floorAt(QPointF screen) const
{
    const double a = (screen.x() - cx) / zoom;
    const double b = (screen.y() - cy) / (zoom * std::max(sinPitch, 0.05));
    return {focus.x() + a * cosYaw + b * sinYaw, focus.y() - a * sinYaw + b * cosYaw};
}

Cam::Fit Cam::fit(const QRectF &rect, QSizeF viewport, QMarginsF insets, double yaw, double pitch, double head,
                  double margin)
{
    const double sY = std::sin(yaw), cY = std::cos(yaw);
    const double sP = std::sin(pitch);
    const double cP = std::clamp(std::cos(pitch), 0.0, 1.0);
    const double hw = rect.width() / 2;
    const double hd = rect.height() / 2;
    const double across = 2 * (std::abs(cY) * hw + std::abs(sY) * hd);
    const double down = 2 * (std::abs(sY) * hw + std::abs(cY) * hd) * sP + head * cP;
    const double w = std::max(60.0, viewport.width() - insets.left() - insets.right());
    const double h = std::max(60.0, viewport.height() - insets.top() - insets.bottom());
    // An empty rectangle seen from above has nothing to measure: a division by (almost)
    // zero. The view's largest zoom is the most that can be meant.
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double byW = across > 0 ? w / across : inf;
    const double byH = down > 0 ? h / down : inf;
    double zoom = std::min(byW, byH) * margin;
    if (!(zoom <= kMaxZoom))
        zoom = kMaxZoom; // also NaN
    const double s = sP > 0.05 ? -(head * cP / 2) / sP : 0;
    return {QPointF(rect.center().x() + sY * s, rect.center().y() + cY * s), zoom};
}

} // namespace vek
