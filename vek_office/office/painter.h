#pragma once

// OfficePainter: one frame of the painted office. See README.md in this folder for how the
// scene is put together; in short:
//
// * A frame is a function of the office (SceneOffice, read-only) and its scene time. The
//   painter owns nothing it is given: office, camera and palette belong to the caller.
// * Order: camera; the background (ground layer, floor, zones, walls) through the
//   background picture cache; one depth-sorted pass of items (decorations, the near
//   surroundings, department furniture, personal items, workstations, visitors, the pet);
//   then the overlays in screen pixels (night lights, flights, the pet's bubble, labels and
//   bubbles, visitor tags).
// * Night: colours and pictures are tinted as they are painted (ink, pictureFor) between
//   the start of the frame and the overlays.
// * Parts of the scene plug in as members: each hook below has its own source file.

#include "vek_office/core/records/furn_art.h"
#include "vek_office/core/records/models.h"
#include "vek_office/gui/palette.h"
#include "vek_office/office/camera.h"
#include "vek_office/office/cat.h"
#include "vek_office/office/guest_places.h"
#include "vek_office/office/laid_text.h"
#include "vek_office/office/scene_office.h"
#include "vek_office/office/scene_state.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Furn {
struct FurnItem;
struct WallStyle;
} // namespace Furn

namespace vek {

struct CarPicture;

// A colour as the scene's tables write it, 0xAARRGGBB.
inline QColor rgba(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// A named-argument pack of _sprite.
struct SpriteOpts {
    double fit = 1;
    bool flip = false;
    double grow = 1;
    double lift = 0;
    double squash = 1;
    std::optional<double> topY;
    // Draws in the picture's own pixel space beneath it: (dark, picture width).
    std::function<void(bool, double)> under;
    double y0 = 0;
};

// What of a frame changes by itself, filled while the frame is painted: moving when
// something drawn changes with the scene time alone (a working desk, the walking pet, a car,
// a visitor, a flight, a pulsing mark); else, when known, in how many seconds the picture
// next changes by itself (the resting pet's next leg, the end of a bubble or of a meow).
// A still frame with no next change stays as it is until the office or the camera changes.
struct FrameMotion {
    bool moving = false;
    std::optional<double> changeIn; // seconds after the frame's scene time
    // Where the moving things stand (screen rectangles, logical pixels) while bounded: the
    // next frame differs from this one only there and where they stand then.
    QList<QRectF> areas;
    bool bounded = true;

    // Those of the areas whose things move only within them (a working desk): the next
    // frame differs there and nowhere near them.
    QList<QRectF> places;

    // Each thing tells where it stands once, however many parts of the frame draw it.
    void moveIn(const QRectF &area)
    {
        moving = true;
        if (!areas.contains(area))
            areas.append(area);
    }
    // A thing that moves only within area.
    void moveWithin(const QRectF &area)
    {
        moveIn(area);
        if (!places.contains(area))
            places.append(area);
    }
    // Something that changes a little by itself without counting as moving (the resting
    // pet's slow tail): its place is painted again with every frame that is painted.
    void stirIn(const QRectF &area) { areas.append(area); }
    void moveAnywhere()
    {
        moving = true;
        bounded = false;
    }
    void changeAfter(double seconds)
    {
        seconds = seconds > 0 ? seconds : 0;
        if (!changeIn || seconds < *changeIn)
            changeIn = seconds;
    }
    // Adds what another painting of the same frame found (one of its parts).
    void join(const FrameMotion &other)
    {
        moving = moving || other.moving;
        areas += other.areas;
        places += other.places;
        bounded = bounded && other.bounded;
        if (other.changeIn)
            changeAfter(*other.changeIn);
    }
};

class OfficePainter {
public:
    // How long a hand-off's dot flies from one desk to the other (seconds).
    static constexpr double flightSeconds = 1.3;

    // One entry of the depth-sorted pass. depth is x·sinYaw + z·cosYaw of the thing's
    // floor reference point (larger is nearer); tag names it in the frame's tag list
    // ("station:<id>", "decor:plant", "cat"). bounds, when known, holds every pixel the
    // item draws (screen rectangle, logical pixels): a frame painted in part skips the
    // items whose bounds miss that part. Items without bounds are always drawn.
    struct Item {
        Item() = default;
        Item(double depth, QString tag, std::function<void()> draw, std::optional<QRectF> bounds = std::nullopt)
            : depth(depth)
            , tag(std::move(tag))
            , draw(std::move(draw))
            , bounds(bounds)
        {
        }
        double depth = 0;
        QString tag;
        std::function<void()> draw;
        std::optional<QRectF> bounds;
        // Its place in making order, which decides between equal depths (set by the frame).
        qsizetype order = 0;
    };
    using Items = QList<Item>;

    // A queued staff label: drawn after the pass.
    struct Label {
        const Staff *staff = nullptr;
        QPointF at; // screen anchor
        bool above = false;
    };

    // A queued visitor tag: a point 1.95 units above the visitor; last marks the newest
    // visitor of its staff member; walking, that the visitor walks (the tag goes along).
    struct GuestTag {
        QPointF at;
        Visitor visitor;
        bool last = false;
        bool walking = false;
    };

    using SpriteOpts = vek::SpriteOpts;

    // How night is painted: tinted at the paint (the scene's way), or by the per-pixel
    // pass over a layer (the reference the tests compare with).
    enum class NightMode { atPaint, perPixel };
    static NightMode nightMode;
    // False draws the background and the still items live every frame: the cold frame
    // that a warm one must equal (tests and measurements).
    static bool useCaches;
    // False leaves the overlays out: the scene alone, as the two ways of painting the night
    // must agree on it (the night lights' colour dodge would magnify their rounding).
    static bool overlays;

    OfficePainter(Cam &camera, const VekColors &colors, std::optional<QString> focus, const SceneOffice &office,
                  std::optional<QString> picked = std::nullopt);

    // One frame on canvas, whose logical size is size. With area (logical pixels of the
    // frame) only that part of the frame is to come out right: what lies wholly outside it
    // may be left out. The canvas then needs to hold only the area (see OfficeView).
    void paint(QPainter &canvas, QSizeF size, std::optional<QRectF> area = std::nullopt);
    // One part of a frame: the canvas it is painted on and its area, as paint takes them.
    struct FramePart {
        QPainter *canvas = nullptr;
        std::optional<QRectF> area;
    };
    // One frame in count parts, each painted as paint paints its area; part(i) gives the
    // i-th canvas just before it is painted. What a frame makes before it draws (its keys,
    // the items and their order, the moving things' places) is made once for all of them.
    void paintParts(QSizeF size, qsizetype count, const std::function<FramePart(qsizetype)> &part);
    // Whether a thing within bounds shows in the part of the frame being painted.
    bool inArea(const QRectF &bounds) const { return !m_area || bounds.intersects(*m_area); }
    // This painter's office (a partner's) as a full interior on the current canvas c.
    void _interior(std::optional<QSizeF> size, double t);
    // Draws into the frame that main is painting: its canvas, night and tint.
    void joinFrame(const OfficePainter &main);
    // The frame's ground colour: when set, each part is laid in it before it is painted
    // (the canvas need not be cleared), unless the background picture covers it.
    std::optional<QColor> ground;
    // Set by a view when nothing of the office changed since its last frame, only the time:
    // the keys made from the office's records are then those that frame made, when the
    // camera, the palette, night and the pictures are the same too.
    bool sameOffice = false;
    // The scene time of the frames this painter paints; none: the office's time as each
    // frame starts. A view that asks where the moving things will stand (comingAreas) pins
    // it, so that the frame it then paints is the one it asked about.
    std::optional<double> at;
    // Where the moving things of the next frame stand (screen rectangles, logical pixels),
    // worked out before it is painted, as its paint will report them in motion.areas:
    // what stands is carried from the last frame, the cars, the visitors and the pet are
    // made for the time and asked where they draw; nothing is drawn. None when the next
    // frame makes its items afresh or something moves where it cannot be placed. ratio is
    // the pixel ratio of the frame to come (the visitors' pictures are decoded for it).
    std::optional<QList<QRectF>> comingAreas(QSizeF size, double ratio);
    // Draws what the items' makers left lying flat on the floor (rugs, the arranging marks
    // and grid): the first thing of the item pass, in every part of a frame.
    void drawGround();

    // What the frame drew: (tag, depth) of every item of the pass, in drawing order.
    const QList<std::pair<QString, double>> &tags() const { return m_tags; }
    // Whether the last frame drew the items an earlier frame of this painter made: what
    // stands in the office is made once while only the time moves (see sameOffice); the
    // cars, the visitors and the pet are made every frame.
    bool itemsCarried() const { return m_itemsCarried; }
    int lod() const { return m_lod; }

    const SceneOffice &office;
    Cam &cam;
    std::optional<QString> focus;
    VekColors colors;
    std::optional<QString> picked;

    QPainter *c = nullptr;
    bool compact = false;
    bool night = false;
    QPainterPath scratch;
    // A car's headlight lights a disc of the road this far ahead of it, this wide (floor
    // units), drawn at this height.
    static constexpr double headlightAhead = 3.9, headlightRadius = 1.9, headlightHeight = -0.47;
    // A car's headlight: its floor point and the lift it was drawn at.
    struct Headlight {
        Headlight(QPointF at = {}, double lift = 0) : at(at), lift(lift) {}
        QPointF at;
        double lift = 0;
        friend bool operator==(const Headlight &, const Headlight &) = default;
    };
    QList<Headlight> headlights;
    // What of the last frame changes by itself (frame_motion.cpp adds what the parts do not
    // report themselves).
    FrameMotion motion;

    // -----------------------------------------------------------------------------------
    // Colours and projection (primitives.cpp)

    // The dark theme darkens scene colours (not at night: the night tint does).
    QColor k(const QColor &colour) const;
    QColor k(quint32 argb) const { return k(QColor::fromRgba(argb)); }
    bool dark() const { return colors.dark && !night; }
    // Painted pictures may be used: the style allows them and the view is not edge-on.
    bool _art() const;
    QPointF P(double x, double z, double y = 0) const { return cam.p(x, y, z); }
    // The colour as it reaches the canvas: night-tinted while the night phase runs.
    // Everything drawn on c directly must pass its colours through it.
    QColor ink(const QColor &colour) const;
    // A picture as it reaches the canvas: tinted at night, darkened by veil when given.
    QImage pictureFor(const QImage &image, std::optional<QColor> veil = std::nullopt) const;
    // pictureFor's picture shrunk smoothly to size (logical pixels) on the device, made once
    // while the view stands still: the raster engine shrinking a large picture on every frame
    // costs far more than turning a small one. While the view moves, the picture as it is.
    QImage pictureAt(const QImage &image, QSizeF size) const;
    // A picture smoothly scaled to pixels (device pixels) and mirrored when flip, at the
    // pixel ratio, made once and kept with the filtered copies.
    QImage pictureSized(const QImage &image, QSize pixels, bool flip, double ratio) const;

    // -----------------------------------------------------------------------------------
    // Shapes (primitives.cpp)

    void fill(const QColor &colour);                      // the shared fill paint
    void stroke(const QColor &colour, double widthPx);    // the shared stroke paint
    // Fills a convex polygon (at most 72 points) in the colour fill() set, straight into the
    // canvas's image when its state allows (see raster_fill.h); false when the caller must
    // draw it through the painter.
    bool _fillDirect(const QPointF *points, int count);
    // Strokes the closed polyline of count points (a floor circle's) width pixels wide in the
    // colour stroke() set, straight into the canvas's image as _fillDirect fills; false when
    // the caller must stroke it through the painter.
    bool _ringDirect(const QPointF *points, int count, double width);
    // An inked colour as a direct fill writes it: premultiplied, the painter's opacity in.
    quint32 _directColour(QColor inked) const;
    void _ball(double x, double z, const QColor &colour, double y, double r, double squash = 1);
    void _softDot(QPointF centre, const QColor &colour, double r, double blur,
                  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
    // The soft disc worked out in device pixels (centre, radius R) and blitted: the colour
    // up to stop × R, fading to clear at R. _softDot's way on a raster canvas.
    void _softDisc(QPointF centre, double R, const QColor &colour, double stop, QPainter::CompositionMode mode);
    void _limb(QPointF a, QPointF b, const QColor &colour, double width);
    // A segment with round ends, width pixels across, as one filled polygon: it looks like
    // a round-capped stroke but skips the general stroker and the flattening of curves.
    void _capsule(QPointF a, QPointF b, double width, const QColor &colour);
    // A thin line over a wider faint band along the same segment, both with round ends:
    // one pass over the band's pixels on a raster canvas, else two capsules.
    void _glowLine(QPointF a, QPointF b, double bandWidth, const QColor &band, double lineWidth,
                   const QColor &line);
    void _floorCircle(double x, double z, const QColor &colour, double r, double y,
                      std::optional<double> strokeWidth = std::nullopt);
    void _floorQuad(double x0, double z0, double x1, double z1, const QColor &colour, double y = 0);
    void _poly4(QPointF a, QPointF b, QPointF cc, QPointF d, const QColor &colour);
    void _quadZ(const QColor &colour, double z, double x0, double x1, double y0, double y1);
    void _quadX(const QColor &colour, double x, double z0, double z1, double y0, double y1);
    void _box(const QColor &colour, double x, double z, double w, double h, double d, double yc);
    void _onPlane(QPointF o, QPointF u, QPointF v, const std::function<void()> &draw, double s);
    bool _sprite(const QString &name, double x, double z, double w, double d, const SpriteOpts &opts = {});
    void _floorTex(const Json &id, std::optional<QColor> tint, double x0, double z0, double x1, double z1, double y);
    // rect with its corners on whole device pixels of the canvas (halves up); none unless the
    // canvas is a raster one that only moves and scales (the same both ways).
    std::optional<QRectF> _onPixels(const QRectF &rect) const;
    // Where _sprite puts a picture of that size (before flipping); none when it would not draw.
    std::optional<QRectF> _spriteRect(QSizeF picture, double x, double z, double w, double d,
                                      const SpriteOpts &opts) const;
    std::optional<QRectF> _spriteRect(const QImage &image, double x, double z, double w, double d,
                                      const SpriteOpts &opts) const
    {
        return _spriteRect(QSizeF(image.size()), x, z, w, d, opts);
    }

    // A laid-out text from the process-wide cache (lines and lineHeight are not part of
    // the key: the first layout of a text and style is kept).
    std::shared_ptr<const LaidText> _tp(const QString &text, const TextStyle &style, int lines = 1,
                                        double maxW = 0);
    // Draws a laid-out text in its colour through ink; onPlane marks text drawn under a
    // plane's transform (name plates).
    void text(const LaidText &laid, QPointF topLeft, bool onPlane = false);

    // -----------------------------------------------------------------------------------
    // Background picture cache (back_cache.cpp)

    void _cached(QSizeF size, const QString &contentKey, const std::function<void()> &draw, bool hits = false);
    void _rough(QSizeF size, const std::function<void()> &draw, double ratio);
    QString _deptsStamp() const;
    // Everything of the partner offices beside us (and of a floor partner) that their
    // pixels depend on.
    QString _partnersStamp(const PartnerOffice *floor) const;
    // draw on a fresh transparent picture of size at ratio (c points at it meanwhile).
    QImage _render(QSizeF size, double ratio, const std::function<void()> &draw);
    // The view key of a content key: its level-of-detail field dropped, the view added.
    // With art the office style is named with that "art" list in place of its own (a null
    // one leaves it out).
    QString _viewKey(const QString &contentKey, const Json *art = nullptr) const;
    double pixelRatio() const;

    // -----------------------------------------------------------------------------------
    // Still items (still_cache.cpp)

    // Draws something that does not move while the camera is still: from a picture made
    // on an earlier frame of the same view (while zooming or panning, of a view near it),
    // else live. key must name everything the drawing reads; bounds is its screen rectangle
    // (logical pixels, anything outside is cut).
    void _still(const QString &key, const QRectF &bounds, const std::function<void()> &draw);
    // Draws something that keeps its look while it moves (a car along its road), its anchor
    // (a screen point) on a whole device pixel: live, or from a picture of this view made
    // once per key, blitted at the anchor (while zooming, one made near this zoom, scaled
    // about the anchor). bounds: its screen rectangle (logical pixels). A thing sized in
    // screen pixels (a speech bubble: not zooms) keeps its picture at every zoom.
    void _moving(const QString &key, QPointF anchor, const QRectF &bounds, const std::function<void()> &draw,
                 bool zooms = true);
    // The same for a thing whose strength pulses: draw(a) draws it at strength a; the
    // picture holds it at full strength and is shown at alpha.
    void _moving(const QString &key, QPointF anchor, const QRectF &bounds, double alpha,
                 const std::function<void(double)> &draw, bool zooms = true);
    // _floorCircle and _softDot of a look that stays while they move and pulse: through
    // _moving, drawn in colour at alpha times its own.
    void _cachedCircle(double x, double z, const QColor &colour, double alpha, double r, double y,
                       std::optional<double> strokeWidth = std::nullopt);
    void _cachedDot(QPointF centre, const QColor &colour, double alpha, double r, double blur,
                    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
    // _glow through _moving: a glow lying on the floor that moves (a headlight's).
    void _cachedGlow(double x, double z, const QColor &colour, double height, double radius, double opacity,
                     QPainter::CompositionMode mode = QPainter::CompositionMode_Screen);
    // The screen rectangle around a world box (x, z the floor centre, w, d, y0..y1).
    QRectF _screenBox(double x, double z, double w, double d, double y0, double y1) const;

    // -----------------------------------------------------------------------------------
    // Hooks of the frame, one source file each.

    // floor.cpp: the floor layer (slab, floor, zones, walls, floor texts).
    void _base(int lod, QSizeF house, const PartnerOffice *lower, double w, double d);
    // outside.cpp: the ground layer and the near layer of the surroundings.
    void _outsideBack(double w, double d);
    void _outsideNear(Items &items, double w, double d, double t);
    // partner_scene.cpp: partner offices beside the building and on another storey.
    void _sideOffices(double t);
    void _partnerFloorScene(const PartnerOffice &partner, double t);
    // Items from from on (and the headlights from lightsFrom on) are drawn lift lower.
    void _lifted(Items &items, qsizetype from, double lift, qsizetype lightsFrom = 0);
    bool _partnerRich(const PartnerOffice &partner, double x0, double t, std::optional<QSizeF> shell = std::nullopt);
    void _partnerPlan(const PartnerOffice &partner, double x0, double t, std::optional<QSizeF> shell = std::nullopt);
    void _partnerDesk(const PartnerOffice &partner, const PartnerStaff &member, double x, double z, double t);
    void _storey(QSizeF size, const QColor &wall, const QString &name);
    // The room the partner offices beside the building take on its left: each one's drawn
    // width and a gap of 5 (a plan drawn from the partner record as wide as one drawn from
    // its mirror store).
    static double sideRoom(const SceneOffice &office);
    double _leftShift() const { return sideRoom(office); }
    // The tap targets of a partner office and of one of its staff.
    void partnerHit(const PartnerOffice &partner, double x0, QSizeF size);
    void staffHit(const PartnerOffice &partner, const QString &deskKey, QPointF at);
    // Set while the partner offices only publish their tap targets (their pixels come from
    // the background picture).
    bool hitsOnly = false;
    // A building size held to what the scene can lay out (1 .. 400 each way).
    static QSizeF saneHouse(QSizeF size);

    // -----------------------------------------------------------------------------------
    // The surroundings (outside_gen.cpp: placements, pure and computed once per key)

    struct ParkTree {
        double x = 0, z = 0, s = 1;
        qint64 seed = 0;
    };
    // A house, a tower or (height -1) a lawn, centred on (x, z) with a w by d footprint.
    struct Block {
        double x = 0, z = 0, w = 0, d = 0, height = 0;
        qint64 seed = 0;
    };
    // code = side + 4·ring (side 0 behind, 1 left, 2 in front, 3 right of the building).
    struct Plot {
        int code = 0;
        double centre = 0;
        int index = 0;
    };
    struct PlotPlan {
        double F = 13, p0 = 4, p1 = 10.5, s = 1;
    };
    // S is the left shift.
    static const QList<ParkTree> &_parkTrees(bool back, double W, double D, double S);
    static const QList<Block> &_cityFill(bool towers, bool back, double W, double D, double S);
    // The far rows behind and left of the building: houses, or towers.
    static const QList<Block> &_farRows(bool towers, double W, double D, double S);
    static const QList<QPointF> &_river(double W);
    static const QList<Plot> &_plots(double W, double D, double S);
    static QPointF _plotPt(int code, double centre, double u, double t, double W, double D, double S);
    static PlotPlan _plotPlan(int code);

    // outside.cpp: shared routines, ground and near layer
    bool _seen(double x, double z, double r, double top) const;
    bool _outArt(const QString &name, double x, double z, double w, double d, bool flip = false, double squash = 1,
                 const std::function<void(bool, double)> &under = {});
    void _ground(const QString &image, double x0, double z0, double x1, double z1, double y, double tile, quint32 flat,
                 bool circle = false);
    void _groundBand(const QString &image, const QList<QPointF> &points, quint32 flat, double half, double y,
                     double tile);
    void _tree(double x, double z, double s, qint64 seed);
    void _pine(double x, double z, double s, qint64 seed);
    void _house(qint64 seed, double x, double z, double w, double d, double H);
    void _tower(qint64 seed, double x, double z, double w, double d, double H);
    void _rock(double x, double z, double s);
    // Kerbs and lane markings of the two roads that cross at the front right corner.
    void _roadMarks(double W, double D);
    // A still object of the surroundings: through the still pictures, key naming it whole.
    void _stillOut(const QString &key, double x, double z, double r, double top, const std::function<void()> &draw);
    // The screen rectangle of such an object: its picture holds nothing outside it.
    QRectF _outBox(double x, double z, double r, double top) const;
    // cottages.cpp: the village
    void _cottagesBack(double W, double D);
    QRectF _plotRect(int code, double centre, double u0, double t0, double u1, double t1, double W, double D) const;
    bool _plotSeen(int code, double centre, double W, double D) const;
    using PlotItems = QList<std::pair<double, std::function<void()>>>;
    void _plotItems(PlotItems &list, int code, double centre, int index, double W, double D);
    // traffic.cpp: the lanes' car positions advanced to t (process-wide), and one car.
    using Lanes = QList<QList<double>>;
    static Lanes _traffic(int n, double W, double D, double t);
    // n cars per lane as items of the pass.
    void _cars(Items &items, int n, double W, double D, double t);
    // The near layer's cars, n a lane: into the frame's list of moving items while the
    // frame makes its items (m_timedOut), else into items.
    void _nearCars(Items &items, int n, double W, double D, double t);
    // One car at p along its lane: its shadow, wheels and body each through pictures of
    // their looks (_moving), on the car's point.
    void _car(bool alongX, const QColor &colour, bool forward, int model, double x, double z, double p);
    // The screen rectangle a car's pictures are cut to.
    QRectF _carBox(bool alongX, double x, double z) const;
    // A car's picture as the frame draws it: where it stands (rect, logical pixels, before
    // it is mirrored), the decoded picture, its table of wheels.
    struct CarArt {
        const CarPicture *picture = nullptr;
        QImage image;
        QSize full; // the full picture's size
        QRectF rect;
        bool flip = false;
        // From the table's pixels to the screen, the picture standing in on.
        QTransform frame(const QRectF &on) const;
        // Where wheel i draws, in the table's pixels.
        QRectF wheelArea(int i) const;
    };
    std::optional<CarArt> _carArt(bool alongX, bool forward, int model, double x, double z) const;
    // The flat car of boxes, where there is no picture.
    void _carBody(bool alongX, const QColor &colour, double x, double z);
    // One wheel of a car picture, and its rim, in the picture's pixels (box: cx, cy, rx, ry).
    void _wheel(const double *box, bool model3, bool dark, double slope, double spin);
    void _wheelRim(const double *box, bool model3, bool dark, double slope, double spin);
    // The wheel's shapes in its frame: a disc, a ring of a width, and the points of a circle
    // (at most kWheelPoints, the other way round when reversed), filled by _wheelFill
    // straight into a raster canvas where it can (the points mapped in place; false when
    // the painter is to fill them).
    static constexpr int kWheelPoints = 96;
    void _wheelDisc(QPointF at, double r, const QBrush &brush);
    void _wheelRing(double r, const QColor &colour, double width);
    int _wheelCircle(QPointF *points, QPointF at, double r, bool reversed = false) const;
    bool _wheelFill(QPointF *points, int count);
    // decor.cpp: decorations and plants.
    void _decor(Items &items, int lod);
    // dept_items.cpp: department furniture items and personal items beside desks.
    void _deptItems(Items &items, int lod);
    void _personal(const Staff &staff, QPointF seat, Items &items);
    // desk_scene.cpp: one workstation; queues the staff member's label.
    void _station(const Staff &staff, QPointF seat, int index, int lod, QList<Label> &labels, double t);
    // The same as an item's drawing, for every part of a frame and every frame this painter
    // paints at the frame's time (m_t): what the desk looks like is worked out on its first
    // drawing, only what moves follows the time.
    std::function<void()> _stationItem(const Staff &staff, QPointF seat, int index, int lod, QList<Label> &labels);
    // The desk of a style with its keyboard, mug and pens (desk), or the chair of a style
    // (not desk), of a plain member's workstation at the origin: the furnishing cards.
    void _seatPart(bool desk, const QString &style);
    // guests.cpp: the visitors at a staff member and their tags.
    void _guests(const Staff &staff, QPointF seat, Items &items, QList<GuestTag> &tags, double t);
    // The places of a staff member's visitors, kept while the department's furniture and
    // desks, the seat, the count and the yaw stay the same.
    std::shared_ptr<const GuestSpots> _guestSpots(const Staff &staff, QPointF seat, int count);
    // One visitor: its picture when loaded, else the vector figure holding a phone.
    void _guest(const Visitor &visitor, double x, double z, QPointF facing, int i, double t, int look, bool seated,
                bool walking);
    // Where one visitor stands in a frame and what its drawing covers, worked out once for
    // all the parts of the frame (and for comingAreas, which only asks where it moves).
    struct GuestFigure {
        Visitor visitor;
        double x = 0, z = 0;
        QPointF facing;
        int i = 0;
        double t = 0;
        bool seated = false;
        QString picture; // the picture's name; empty: the vector figure
        QSizeF full;     // the full picture's size, whose pixels place it (the one drawn may be smaller)
        QTransform placed; // the picture's foot point, hop, rocking and mirroring
        qint64 tiltStep = 0; // the rocking, in steps of the sticker's kept pictures
        bool mirrored = false;
        QRectF rect;       // the picture in the placed axes
        QPointF phone;     // the picture's phone, where it glows
        QRectF hit;        // the tap target: the picture without the rocking and the mirroring
        QRectF moves;      // where it moves
        QRectF covers;     // everything it draws
    };
    GuestFigure _guestFigure(const Visitor &visitor, double x, double z, QPointF facing, int i, double t, int look,
                             bool seated, bool walking) const;
    // Tells where the visitor moves, and draws it when it shows in the part being painted.
    void _guestDraw(const GuestFigure &figure);
    // The vector figure; the picture (looked up for the canvas's pixel ratio).
    void _guestVector(const GuestFigure &figure);
    void _guestSticker(const GuestFigure &figure, const QImage &picture);
    // The shadow and the pulsing ring in the channel's colour under a standing visitor.
    void _guestRing(double x, double z, const QColor &channel, double r, double t, int i);
    // One tag; returns where it drew.
    QRectF _guestTag(QPointF at, const Visitor &visitor, int detail, int more = 0);
    // A visitor tag's texts and its picture's key, by what they read: every part of every
    // frame asks for the tags, whether they show in it or not.
    struct TagText {
        QString name, ch, text, state;
        bool full = false;
        int more = 0;
        bool operator==(const TagText &) const = default;
        friend size_t qHash(const TagText &t, size_t seed = 0)
        {
            return qHashMulti(seed, t.name, t.ch, t.text, t.state, t.full, t.more);
        }
    };
    struct TagLook {
        QString key;
        std::shared_ptr<const LaidText> title, first, second;
    };
    TagLook _guestTagLook(const Visitor &visitor, const QColor &colour, bool full, int more);
    // The frame's visitor tags: from zoom 45 every visitor (the newest in full), below it
    // one short tag a staff member with the count of the others.
    void _guestTags(const QList<GuestTag> &tags, int lod);
    // cat.cpp: the pet and its bubble.
    void _cat(const CatPose &pose, double t);
    void _dog(const CatPose &pose, double t);
    // The pet in a look of its figure (petLook), from the picture of that look.
    void _pet(const CatPose &pose, double t, bool dog);
    // Where the pet's figure draws (its pictures are cut to it).
    QRectF _petFigureBox(const CatPose &pose) const;
    // Draws a figure's parts in order, 1.5 times its size about the pet's floor point.
    void _petFigure(const CatPose &pose, const PetFigure &figure, const QColor &shadow, double shadowR);
    void _catBubble(const CatPose &pose, double t);
    // overlays.cpp: night lights, hand-off flights, labels and speech bubbles.
    void _nightLights(double w, double d);
    // night_lights.cpp: one light of the night, the room's (x, z: the floor's w and d; the
    // floor grown by 0.7 with the back wall up to 3) or a glow lying on the floor.
    struct NightLight {
        bool room = false;
        double x = 0, z = 0, height = 0, radius = 0, opacity = 1;
        quint32 colour = 0;
        QPainter::CompositionMode mode = QPainter::CompositionMode_Screen;
    };
    // The lights under the headlights, in drawing order: the room and the departments in
    // colour dodge, then the desks' lamps in screen.
    QList<NightLight> _lights(double w, double d) const;
    void _light(const NightLight &light, QPainter::CompositionMode mode);
    // Lights the frame from the cached lit layer of the frame's lights (m_nightFrame); false
    // when it cannot (see night_lights.cpp) and they are to be drawn live.
    bool _litLayer();
    void _flights(double t);
    void _label(const Label &label, int lod);
    void _bubbles(const QList<Label> &labels, int lod);

    // -----------------------------------------------------------------------------------
    // Workstations (desk_scene.cpp) and the marks over them (labels.cpp)

    // The working monitor's colour: a hue drifting between green-cyan and blue.
    QColor _workHue(int index, double t, double cc = 0) const;
    // The activity waves around a working monitor; Q maps desk axes (a, h, b) to the screen.
    void _monitorWaves(const std::function<QPointF(double, double, double)> &Q, int index, double t);
    // The icon on the monitor's back, size units square on the plane (centre, across, down).
    void _monitorLogo(const Staff &staff, QPointF centre, QPointF across, QPointF down, double size);
    // The staff icon in rect: the decoded icon image, else a letter tile.
    void _icon(const Staff &staff, const QRectF &rect, std::optional<QString> iconId = std::nullopt,
               double radius = 0.28);
    // One speech bubble over a label's anchor; its rectangle (without the tail).
    QRectF _bubble(const Label &label, const QString &text, bool highlight, bool close = true);
    // What a staff member's bubble says, worked out from the office (the time decides only
    // whether a finished task's bubble still shows), with its laid-out text and picture key.
    struct BubbleLook {
        enum class Kind { none, work, needs, done } kind = Kind::none;
        QString text;  // as shown
        QString key;   // the closed bubbles' key
        qint64 finishedAt = 0;
        std::shared_ptr<const LaidText> laid;
        QString picture;
    };
    BubbleLook _bubbleLook(const Staff &staff) const;
    QRectF _bubble(const Label &label, BubbleLook &look, bool highlight, bool close);
    static QPointF _closeAt(const QRectF &rect) { return {rect.right() - 3, rect.top() + 1}; }
    // overlays.cpp: a radial glow lying flat on the floor at (x, z, height), radius in units.
    void _glow(double x, double z, const QColor &colour, double height, double radius, double opacity,
               QPainter::CompositionMode mode = QPainter::CompositionMode_Screen);
    // Tests: when set, every workstation part drawn live is named here in drawing order.
    QStringList *partLog = nullptr;

    // desk_name.cpp: a staff member's name plate on a plane of the scene. centre is the
    // plate's screen centre, across and down the screen vectors of one unit along the text
    // and downward; fired writes the empty-seat text; maxW is in scene units.
    void _deskName(const Staff &staff, QPointF centre, QPointF across, QPointF down, bool fired, double maxW);

    // floor.cpp: a department's name on its floor, and the office's plate on the back wall.
    void _deptFloorText(const Dept &dept, bool far, double alpha);
    void _sign(double a);
    // The office style's "open" is true: one open floor without rooms.
    bool _openPlan() const;

    // walls.cpp: the back and left walls with their patterns, windows and pictures.
    void _walls(double a, double b);
    // Window centres along the back wall (x) and the left wall (z), around the director's room.
    std::pair<QList<double>, QList<double>> _windowCentres(double a, double b) const;
    void _wallFace(bool back, const Furn::WallStyle &style, const QList<double> &windows, const QString &kind,
                   const QList<std::pair<double, QString>> &pictures, double start, double end);
    // The pattern's path for a face of length len (face units), from the process-wide
    // cache; none for "plain".
    static std::optional<QPainterPath> _pattern(const QString &pattern, double len);
    // The brick pattern's mortar (its _pattern path), lines width units wide: courses and
    // joints as bars that do not overlap, filled straight into the frame. False where the
    // canvas does not allow it (the path is stroked then).
    bool _brickMortar(const QPainterPath &pattern, const QColor &colour, double width);
    void _window(const QString &kind, int seed, double x);
    // The scenery hash: the one randomness of the scene, in [0, 1).
    static double _h(qint64 n);
    // The surroundings: the style's "outside" as text, "city" when missing.
    QString _outKind() const;

    // wall_art.cpp: pictures on the walls.
    struct PlacedArt {
        double at = 0;
        bool back = true;
        int i = 0;
        QString id;
    };
    QList<PlacedArt> _layArt(const QList<Furn::ArtPin> &pins, const QList<double> &backWindows,
                             const QList<double> &leftWindows, double a, double b) const;
    // The pictures' tap targets and the walls' lengths for the office view.
    void _artTargets(const QList<PlacedArt> &art, double a, double b) const;
    // walls.cpp: the pictures over a building drawn bare (bareWalls), with their targets.
    void _wallArt(double a, double b);
    // Draws on the back or left wall's inner face, in face units.
    void _onFace(bool back, const std::function<void()> &draw);
    QRectF _artRect(bool back, double at) const;
    void _painting(const QString &id, bool mirrored, double x);

    // decor.cpp: one potted plant as an item.
    void _plant(Items &items, double x, double z, double size);
    // furn_draw.cpp: one decoration standing at (x, z), and a rug flat on the floor.
    void _furn(const Furn::FurnItem &item, double x, double z, bool turned);
    void _rug(const QString &id, double x, double z, double w, double d, const QColor &deptColour);
    void _rugShapes(const QString &id, double x, double z, double w, double d, const QColor &deptColour);

    // Only the painter of the own office publishes the wall pictures' tap targets.
    bool ownOffice = false;
    // The building is drawn without its pictures (the picture tab is open: they are drawn
    // over it, one of them dragged).
    bool bareWalls = false;

    // Sorts items by depth, stably and totally (NaN depths last).
    static void sortByDepth(Items &items);
    // The order of two depths: negative, zero or positive; NaN after every number, −0
    // before +0. Parts of a small figure sorted by it (stably) are drawn back to front.
    static int partOrder(double a, double b);

    // frame_motion.cpp: the frame's motion from the office (flights, the pet, the
    // furnishing marks).
    void _motion(const CatPose &pose, double t);
    // Where the pet in a pose draws (its meow's bubble is an overlay).
    QRectF _petBox(const CatPose &pose) const;
    // The cars in view move within their items' bounds, their headlights' glows within a
    // box each (m_timed and headlights, left by _cars).
    void _carsMove();

private:
    // What a frame works with, settled at its start.
    struct FrameSetup {
        double t = 0; // the scene time
        QSizeF house;
        double W = 0, D = 0; // the house's width and depth
        int lod = 0;
        const PartnerOffice *floor = nullptr; // the larger partner whose storey we stand on
        double lift = 0;                      // -3.4 on that storey
    };
    // One frame in parts. Its steps, in order: startFrame; a viewed partner's floor instead
    // of everything else (paintPartnerFloor); then each part: the ground colour, the night
    // begins, the background (paintBackground), the items (made once: makeItems; drawItems), the night
    // ends, the overlays (paintOverlays); at the end the still pictures the frame did not
    // use are dropped.
    void _paint(QSizeF size, qsizetype count, const std::function<FramePart(qsizetype)> &part);
    // The part's canvas and area become the painter's.
    void enterPart(const FramePart &part);
    // The camera prepared, the time, the house, the level of detail and the lift; what the
    // last frame left emptied.
    FrameSetup startFrame(QSizeF size);
    // What startFrame settles from the camera and the office alone (the time at `at`).
    FrameSetup setupFrame(QSizeF size);
    void paintPartnerFloor(const PartnerOffice &viewed, qsizetype count,
                           const std::function<FramePart(qsizetype)> &part, double t);
    // The background picture's content key.
    QString backgroundKey(const FrameSetup &frame) const;
    // Keeps the shared frame keys when sameOffice holds and the rest they read is the same
    // (else starts them afresh); true when this painter's last frame read the same, so that
    // what it made of the office still holds.
    bool carryKeys(const FrameSetup &frame);
    QString m_stamp; // what the last frame's keys read besides the office's records
    // The items comingAreas made for the next frame (m_pass), at its time, with the
    // headlights of its cars: that frame draws them.
    struct Coming {
        double t = 0;
        QList<Headlight> headlights;
    };
    std::optional<Coming> m_coming;
    // The canvas comingAreas gives the frame's things (they draw nothing on it).
    struct Probe {
        QImage image;
        QPainter canvas;
    };
    std::unique_ptr<Probe> m_probe;
    // The background (ground layer, partners beside us, the building) through its
    // picture, the partners' tap targets (first part), the wall pictures over a bare
    // building (bareWalls).
    void paintBackground(QSizeF size, const QString &key, const FrameSetup &frame, bool first);
    // The items of the pass in drawing order (m_pass): decorations, the near surroundings
    // (lifted), the departments' furniture, the workstations with their visitors, the pet.
    // What stands is kept from the last frame when only the time moved (m_carried); what
    // moves by itself is made afresh and merged in where making them all would sort it.
    void makeItems(const CatPose &pose, const FrameSetup &frame);
    // The moving items from from on come in making order after the first at standing ones.
    void placeTimed(qsizetype from, qsizetype at);
    // The overlays in their own colours: night lights, flights, the pet's bubble, labels
    // and bubbles, visitor tags.
    void paintOverlays(const QList<Label> &labels, const QList<GuestTag> &tags, const CatPose &pose,
                       const FrameSetup &frame);
    // Still pictures that the frame did not use are dropped.
    void dropUnusedStills();
    // Sorts the items and draws them (after what lies flat on the floor).
    void itemPass(Items &items);
    // Draws sorted items in the part being painted, after the ground; record lists their
    // tags.
    void drawItems(const QList<const Item *> &items, bool record);
    // Decides how this frame uses the still-item pictures (StillCache::mode).
    void _stillFrame();
    // The workstation of every seated staff member in view, with its personal items and
    // (given tags) its visitors.
    void addStations(Items &items, QList<Label> &labels, QList<GuestTag> *tags, int lod, double t);
    void beginNight(QSizeF size);
    void endNight();

    QPen m_pen;
    std::optional<QRectF> m_area; // the part of the frame being painted; none: all of it
    int m_lod = 0;
    double m_t = 0;
    bool m_tint = false;   // the night phase is running with tint at the paint
    bool m_mainFrame = false; // this frame may use the still-item pictures
    QList<std::pair<QString, double>> m_tags;
    // What lies flat on the floor, made with the items (drawGround).
    QList<std::function<void()>> m_ground;
    // What the items of the pass made from the office alone: sorted by depth and making
    // order, with what lies flat and where the moving things come in making order (the
    // cars after the near layer's standing things, a staff member's visitors after the
    // desk, the pet last). Their drawings read the frame's time from m_t.
    struct Carried {
        bool valid = false;
        Items items;
        QList<std::function<void()>> ground;
        int cars = 0; // a lane
        qsizetype carsAt = 0;
        struct Guests {
            const Staff *staff = nullptr;
            QPointF seat;
            qsizetype at = 0;
        };
        QList<Guests> guests;
    };
    Carried m_carried;
    Items m_timed;                  // the frame's moving items, sorted
    QList<const Item *> m_pass;     // all of them in drawing order
    QList<Label> m_labels;          // queued by the desks as the part draws them
    QList<GuestTag> m_guestTags;    // queued by the visitors as the part draws them
    Items *m_timedOut = nullptr;    // while the frame makes its items: where the moving ones go
    bool m_keysKept = false;        // this frame reads what the last one read (carryKeys)
    QHash<QString, BubbleLook> m_bubbleLooks; // by staff id, while the items are carried
    QHash<TagText, TagLook> m_tagLooks; // while the painter lives
    bool m_itemsCarried = false;
    // The background's view and full keys for a content key, made once a frame (while
    // m_mainFrame).
    struct BackKeys {
        QString content, view, full;
    };
    std::optional<BackKeys> m_backKeys;
    // The night lights of the frame and their lit layer's key (for a layer of keySize), made
    // by the first part that draws them.
    struct NightFrame {
        QList<NightLight> lights;
        QByteArray key;
        QSize keySize;
    };
    std::optional<NightFrame> m_nightFrame;
    const BackKeys &_backKeys(const QString &contentKey);
    // Makes the background picture of these keys with draw (the frame's own picture).
    void _makeBack(QSizeF size, const BackKeys &keys, const std::function<void()> &draw, bool hits);
    // Makes now the background picture _cached would make later on this frame, so that
    // _backCovers knows before the ground is filled; true when it made one.
    bool _backAhead(QSizeF size, const QString &contentKey, const std::function<void()> &draw, bool hits);
    // What the background picture draws (paintBackground).
    std::function<void()> backDraw(const FrameSetup &frame);
    // Whether the background picture of this content key will be copied opaque over the
    // whole canvas.
    bool _backCovers(QSizeF size, const QString &contentKey);
    // Lays the ground colour over the whole canvas.
    void _fillGround();
    // The per-pixel night layer and the frame's canvas behind it.
    std::unique_ptr<QImage> m_nightLayer;
    std::unique_ptr<QPainter> m_nightPainter;
    QPainter *m_frameCanvas = nullptr;
};

} // namespace vek
