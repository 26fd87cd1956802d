#pragma once

// Cam: the orthographic orbit camera of the painted office.
//
// Scene coordinates: x along the office's width, z along its depth, y the height above the
// office floor. The camera looks at its focus (a floor point shown at the viewport's centre)
// from a yaw around the vertical axis and a pitch (0 horizontal, pi/2 straight down); zoom is
// screen pixels per world unit.
//
// Mind the argument orders: p(x, y, z) takes the height second; the painter's shortcut
// P(x, z, y) and dir(x, z, y) take it last.
//
// The projection reads only the per-frame values that prep() fills; call prep() after any
// change of the angles or the viewport and before projecting.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QMarginsF>

namespace vek {

class Cam {
public:
    double yaw = 0.7853981633974483;
    double pitch = 0.6154797;
    double zoom = 10;
    QPointF focus{0, 0}; // floor point (x, z) shown at the centre
    QSizeF viewport{0, 0};
    double lift = 0; // added to every height; set around the parts one storey lower

    // Filled by prep().
    double sinYaw = 0, cosYaw = 1;
    double sinPitch = 0, cosPitch = 1;
    double cx = 0, cy = 0;

    // The largest zoom the office view allows; fit never goes beyond it.
    static constexpr double kMaxZoom = 90;

    void prep();

    // Screen point of the world point at floor position (x, z) and height y.
    QPointF p(double x, double y, double z) const
    {
        const double dx = x - focus.x();
        const double dz = z - focus.y();
        return {cx + (dx * cosYaw - dz * sinYaw) * zoom,
                cy + ((dx * sinYaw + dz * cosYaw) * sinPitch - (y + lift) * cosPitch) * zoom};
    }
    // Screen vector of the world direction (x along x, z along z, y up).
    QPointF dir(double x, double z, double y) const
    {
        return {(x * cosYaw - z * sinYaw) * zoom, ((x * sinYaw + z * cosYaw) * sinPitch - y * cosPitch) * zoom};
    }
    // The floor point (x, z) at height 0 under a screen point; the lift is not counted.
    QPointF floorAt(QPointF screen) const;
    // Where a screen point of this camera at another zoom and focus lies now (every point of
    // the world moves so, the view scaled about the viewport's centre and shifted).
    QPointF fromView(QPointF screen, double atZoom, QPointF atFocus) const
    {
        const QPointF centre(cx, cy);
        const QPointF shift = atFocus - focus;
        const QPointF moved((shift.x() * cosYaw - shift.y() * sinYaw) * zoom,
                            (shift.x() * sinYaw + shift.y() * cosYaw) * sinPitch * zoom);
        return centre + (screen - centre) * (zoom / atZoom) + moved;
    }
    // Depth of a floor point for the item pass: larger is nearer the viewer.
    double depth(double x, double z) const { return x * sinYaw + z * cosYaw; }

    struct Fit {
        QPointF focus;
        double zoom = 0;
    };
    // The focus and zoom that show the floor rectangle rect (left x0, top z0, right x1,
    // bottom z1) in the viewport less the insets, for the given angles; head is the room
    // kept for things that stand up to that height. The zoom never exceeds kMaxZoom.
    static Fit fit(const QRectF &rect, QSizeF viewport, QMarginsF insets, double yaw, double pitch,
                   double head = 2.4, double margin = 0.9);
};

} // namespace vek
