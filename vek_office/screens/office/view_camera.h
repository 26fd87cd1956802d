#pragma once

// CameraRig: the office view's camera and where it is heading.
//
// The camera eases toward its targets (yaw, pitch, zoom, pan) exponentially, or follows a
// timed flight with a dip of the zoom on long ways. The fit puts the targets on the
// department in focus or the whole house; keepInWorld stops the camera from seeing more
// than 117 floor units around the house. Everything here is pure arithmetic on the camera
// and a few facts of the office (CameraWorld), so the tests drive it without a window.

#include "vek_office/office/camera.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>

namespace vek {

// What the camera reads of the office.
struct CameraWorld {
    QSizeF house;                    // the house with partner floors (W, D)
    QSizeF floor;                    // the floor the fit frames: the office, or the house when shared
    double sideRoom = 0;             // sum of (width + 5) of the partner offices beside it
    std::optional<QRectF> focusZone; // the focused department's zone, when one is fitted
    bool surroundings = true;        // the office style's "outside" is not "none"
    double sheetInset = 0;           // height of the furnishing sheet over the view
};

struct CamFlight {
    QPointF from;
    QPointF to;
    double duration = 0; // seconds
    double start = 0;    // flight clock at the start
    double fromZoom = 0;
    double toZoom = 0;
};

class CameraRig {
public:
    static constexpr double kIsoPitch = 0.6154797;
    static constexpr double kIsoYaw = 0.7853981633974483;
    static constexpr double kTopPitch = 1.5707963267948966;
    static constexpr double kMaxUserZoom = 90;

    Cam cam;
    double targetYaw = kIsoYaw;
    double targetPitch = kIsoPitch;
    double targetZoom = 10;
    QPointF targetPan{0, 0};
    double minZoom = 4;
    std::optional<CamFlight> flight;
    double flightClock = 0;

    // Fits the targets to the view (top: the plan view); snap puts the camera there at once.
    void retarget(const CameraWorld &world, QSizeF view, QMarginsF insets, bool top, bool snap);
    // Pulls the camera back until it sees no more than the world; whether it changed it.
    bool keepInWorld(const CameraWorld &world, QSizeF view);
    void flyTo(QPointF to, double zoom);
    // One frame of dt seconds (clamped to 0..0.05); whether the camera moved.
    bool step(double dt, const CameraWorld &world, QSizeF view);
    bool settled() const;

    // The zoom range of one wheel, pinch or key step: never beyond 90 unless the camera
    // already is (a fit or a pick may go up to 95), and never below minZoom unless the
    // fit's minimum lies above that top.
    std::pair<double, double> zoomBounds() const;
    // Zooms to zoom (clamped) keeping the floor point under screen where it is.
    void zoomAbout(QPointF screen, double zoom, const CameraWorld &world, QSizeF view);
    // Pans by a floor vector inside [-3, W + 3] x [-3, D + 3]; the targets follow.
    void moveBy(QPointF by, const CameraWorld &world, QSizeF view);
    // Stops a flight where it is; the targets stay on the camera.
    void holdHere();

    // Flight length and dip for a way of dist floor units at progress u (0..1).
    static double flightSeconds(double dist);
    static double dip(double dist, double u);

private:
    void prepFor(QSizeF view);
};

} // namespace vek
