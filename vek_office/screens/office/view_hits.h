#pragma once

// Hit tests of the office view: pure functions of the camera, the last frame's tap targets
// (SceneState) and the office's seats, desks and items. Nothing here paints or changes
// the office; the view decides what a hit means.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/records/models.h"
#include "vek_office/core/records/partner_models.h"
#include "vek_office/gui/icons.h"
#include "vek_office/office/camera.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace vek {

class VekStore;
class SceneOffice;
struct SceneState;

// What a tap on the scene hits while nobody is picked, in the order they are tried.
struct TapHit {
    enum Kind { nothing, closeBubble, bubble, guest, partner, pet, staff, dept, unfocus };
    Kind kind = nothing;
    QString id;  // agent, partner shape, staff or department id
    QString key; // the bubble's key
    std::optional<Visitor> visitor;
};

// Staff are picked by touch only from this zoom on (11.5 with a focused department); the
// floor tiles show from the same zoom.
bool closeUp(double zoom, bool focused);

// The staff member under a point: the nearest of the seated figures' body, head and
// name label within max(16 for a mouse or 30, 1.1 x zoom) pixels.
std::optional<QString> staffAt(const Cam &cam, const VekStore &store, QPointF point, bool mouse);

// The target of a tap with nobody picked. cam must be prepared.
TapHit tapHit(const Cam &cam, const VekStore &store, const SceneOffice &office, const SceneState &hits,
              QPointF point, bool mouse, const std::optional<QString> &focus);
// The topmost visitor under a point.
std::optional<Visitor> guestAt(const SceneState &hits, QPointF point);

// A floor tile that leads to a screen.
struct Hotspot {
    QString id; // "videos", "hooks", "trends", "stats", "money"
    QString label;
    double x = 0;
    double z = 0;
    IconData icon;
};

// The hotspots of the office in the order videos, hooks, trends, stats, money; none while a
// partner office is viewed. quarterTurned: the plan view turned a quarter.
QList<Hotspot> hotspots(const VekStore &store, bool quarterTurned);
// The topmost hotspot (the last in the list) whose centre, projected at height 0.05, lies
// within 24 px.
std::optional<QString> hotspotAt(const Cam &cam, const QList<Hotspot> &spots, QPointF point);
// The free floor spot nearest to the agent's desk, away from desks and from chosen spots.
std::optional<QPointF> freeSpot(const VekStore &store, const QString &agentId, QList<QPointF> &chosen);

// Footprint (width, depth, height) of a department item map, or none for an unknown kind.
struct Footprint {
    double w = 1, d = 1, h = 1;
};
std::optional<Footprint> itemSize(const Json &item);
// The item's centre on the floor: the department's corner plus "x" and "z" (1 each when
// missing or not numbers).
QPointF itemCentre(const Dept &dept, const Json &item);
// Screen boxes of an item or desk number (below 1000 an item, 1000 + i a desk).
std::optional<QRectF> itemRect(const Cam &cam, const VekStore &store, const QString &deptId, int number);
std::optional<QRectF> deskScreen(const Cam &cam, const VekStore &store, const QString &staffId);
// The topmost item or desk of the department under the point (flat things lose 100 in depth).
std::optional<int> itemAt(const Cam &cam, const VekStore &store, const QString &deptId, QPointF point);

// [v]: the nearest integer, halves away from zero.
double roundAway(double v);

// The straight distance between two points of the view.
double distance(QPointF a, QPointF b);

} // namespace vek
