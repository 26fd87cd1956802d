#pragma once

// Everything of the scene that outlives a frame, in one place: the tap targets of the last
// frame, the background picture and its keys, the still-item pictures, the text cache, the
// tinted and darkened copies of pictures, the traffic and the picture being dragged.
// sceneState() is the one instance; resetScene() empties it (tests start from it).

#include "vek_office/core/records/partner_models.h"
#include "vek_office/office/guest_places.h"
#include "vek_office/office/laid_text.h"
#include "vek_office/office/picture_cache.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace vek {

// A speech bubble: its rectangle grown by 4 px, and its close button's centre, or
// (-1000000, -1000000) when it has none.
struct BubbleHit {
    QString agentId;
    QString key;
    QRectF rect;
    QPointF close{-1000000, -1000000};
};

struct GuestHit {
    QRectF rect;
    Visitor visitor;
};

// "partner:<id>" for a partner office's outline, "pstaff:<id>:<desk key>" for one of its staff.
struct PartnerHit {
    QPainterPath path;
    QString key;
};

// A picture on a wall: its pin in the style's art list, the wall, its place along it.
struct ArtHit {
    int pin = 0;
    bool back = true;
    double at = 0;
    QRectF rect;
};

// The largest picture positions on the back and the left wall.
struct ArtWalls {
    double back = 10;
    double left = 10;
    friend bool operator==(const ArtWalls &, const ArtWalls &) = default;
};

// The background picture (ground layer and building) and what it was made from.
struct BackCache {
    QImage image; // device pixels
    bool opaque = false; // every pixel of image is: it is copied onto the frame, not blended
    std::optional<QString> key;
    std::optional<QString> viewKey;
    double zoom = 0;
    QPointF center;
    QList<ArtHit> art;
    ArtWalls walls;
    std::optional<QString> lastKey;
};

// Pictures of the items that do not move under a still camera. They belong to one view
// (every camera value, the palette, night and the picture count) and are made on its
// second frame; a frame of another view drops them, unless only zoom and focus moved: then
// a picture made near this zoom is shown scaled and shifted, and one made too far from it
// is made again. Entries a frame did not use are dropped at its end.
struct StillCache {
    struct Entry {
        QImage image;
        QPointF at; // logical top-left on the frame
        double zoom = 0; // the zoom, focus and level of detail of the view it was made in
        QPointF focus;
        int lod = 0;
    };
    // How this frame uses them: not at all (the first frame of a view), one to one (the
    // view has not moved), or scaled (only zoom and focus have moved).
    enum class Mode { live, exact, zooming };
    Mode mode = Mode::live;

    QString viewKey;   // the previous frame's view
    QString baseKey;   // the same without its zoom and focus
    QHash<QString, Entry> entries;
    // The bytes of entries, kept within budget: an item whose picture would pass it is drawn
    // live instead.
    qsizetype bytes = 0;
    qsizetype budget = 24 * 1024 * 1024;
    QSet<QString> used;
    // Pictures of moving things by their look (at: the top-left in device pixels from the
    // anchor); kept for the whole view, within a budget.
    PictureCache<Entry> moving{8 * 1024 * 1024};
};

// The cars: the lanes' positions by size and cars per lane, and the scene time of the last
// step. Only the first painter at a new scene time moves them.
struct TrafficState {
    QHash<QString, QList<QList<double>>> lanes;
    double t = std::numeric_limits<double>::quiet_NaN();
};

// The night lights of one view lit into a layer (night_lights.cpp): for each device row
// its span, and in the span each pixel's channel gains (8.8 fixed, in the pixel's byte
// order) and the lamps' light screened over them.
struct NightLightCache {
    struct Row {
        int y = 0, x0 = 0, x1 = 0;
        qsizetype at = 0; // the span's first pixel in gains and lamps
    };
    QByteArray key;
    QByteArray lastKey;
    bool opaque = false; // every pixel under the lights was opaque when it was made
    QList<Row> rows;
    std::vector<quint16> gains;
    std::vector<quint32> lamps;
};

// The keys a frame makes from the office's records, kept for the next frame of a view that
// only the time moved (OfficePainter::sameOffice): with the camera, the palette, night and
// the picture count they were made under (stamp), and the background's content key.
struct FrameKeys {
    QString stamp;
    QString background;
    // The view keys by what they start with (and whether the wall pictures were left out).
    QHash<QString, QString> views;
    // What the visitors' places read of each department (guests.cpp).
    QHash<QString, QByteArray> rooms;
};

struct SceneState {
    // Tap targets of the last frame, read by the office view between frames.
    QList<BubbleHit> bubbleHits;
    QList<GuestHit> guestHits;
    QList<PartnerHit> partnerHits;
    QList<ArtHit> artHits;
    ArtWalls artWalls;

    // The picture id of the wall art being dragged (set by the office view).
    std::optional<QString> draggedArt;
    // The office style's "art" list as it was when that drag began (null without one): the
    // windows keep the places they had meanwhile, so the building's picture stands.
    std::optional<Json> heldArt;

    BackCache back;
    StillCache still;
    NightLightCache nightLights;
    FrameKeys frameKeys;
    // Laid-out texts by content and style; emptied whole when it passes 500 entries.
    QHash<QString, std::shared_ptr<const LaidText>> texts;
    // Night-tinted, darkened and shrunk copies of pictures, by picture and filter, within a
    // budget.
    PictureCache<CachedPicture> filtered{16 * 1024 * 1024};
    // Visitor places by everything they depend on (guests.cpp); emptied whole past 200.
    QHash<QByteArray, std::shared_ptr<const GuestSpots>> guestSpots;
    // Wall pattern paths by pattern and face length; emptied whole past 40 entries.
    QHash<QString, QPainterPath> patterns;
    TrafficState traffic;
};

// The bytes each picture cache of the scene holds (benchmarks and tests).
struct SceneBytes {
    qsizetype background = 0; // the background picture
    qsizetype still = 0;      // the still items' pictures
    qsizetype moving = 0;     // the pictures of moving things
    qsizetype filtered = 0;   // tinted, darkened and shrunk copies
    qsizetype pictures = 0;   // the decoded scene pictures (Furn)
    qsizetype nightLights = 0;
    qsizetype total() const { return background + still + moving + filtered + pictures + nightLights; }
};

SceneState &sceneState();
SceneBytes sceneBytes();
// Sizes the picture caches' budgets for a frame of that many device pixels.
void setSceneBudgets(QSize framePixels);
// Empties all of it, puts the director id back to "tavo" and forgets the scene pictures.
void resetScene();

} // namespace vek
