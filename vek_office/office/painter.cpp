#include "vek_office/office/painter.h"

#include "vek_office/office/cache_key.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/night.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vek {

OfficePainter::NightMode OfficePainter::nightMode = OfficePainter::NightMode::atPaint;
bool OfficePainter::useCaches = true;
bool OfficePainter::overlays = true;

OfficePainter::OfficePainter(Cam &camera, const VekColors &colors, std::optional<QString> focus,
                             const SceneOffice &office, std::optional<QString> picked)
    : office(office)
    , cam(camera)
    , focus(std::move(focus))
    , colors(colors)
    , picked(std::move(picked))
{
    // The shared stroke paint: round caps, mitre joins.
    m_pen.setCapStyle(Qt::RoundCap);
    m_pen.setJoinStyle(Qt::MiterJoin);
}

void OfficePainter::paint(QPainter &canvas, QSizeF size, std::optional<QRectF> area)
{
    _paint(size, 1, [&](qsizetype) { return FramePart{&canvas, area}; });
}

void OfficePainter::paintParts(QSizeF size, qsizetype count, const std::function<FramePart(qsizetype)> &part)
{
    if (count > 0)
        _paint(size, count, part);
}

void OfficePainter::_fillGround()
{
    const QPaintDevice *device = c->device();
    const double ratio = device->devicePixelRatioF();
    c->save();
    c->resetTransform();
    c->setCompositionMode(QPainter::CompositionMode_Source);
    c->fillRect(QRectF(0, 0, device->width() / ratio, device->height() / ratio), *ground);
    c->restore();
}

void OfficePainter::sortByDepth(Items &items)
{
    // A total order: NaN depths go last, equal depths keep their order.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return partOrder(a.depth, b.depth) < 0; });
}

int OfficePainter::partOrder(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return int(std::isnan(a)) - int(std::isnan(b));
    if (a != b)
        return a < b ? -1 : 1;
    return int(std::signbit(b)) - int(std::signbit(a)); // −0 before +0
}

void OfficePainter::beginNight(QSizeF size)
{
    if (!night)
        return;
    if (nightMode == NightMode::atPaint) {
        m_tint = true;
        return;
    }
    // The reference: everything into a layer of its own, then every pixel through the matrix.
    const double ratio = pixelRatio();
    m_nightLayer = std::make_unique<QImage>(QSize(int(std::ceil(size.width() * ratio)),
                                                  int(std::ceil(size.height() * ratio))),
                                            QImage::Format_ARGB32_Premultiplied);
    m_nightLayer->setDevicePixelRatio(ratio);
    m_nightLayer->fill(Qt::transparent);
    m_nightPainter = std::make_unique<QPainter>(m_nightLayer.get());
    m_nightPainter->setRenderHints(c->renderHints());
    m_frameCanvas = c;
    c = m_nightPainter.get();
}

void OfficePainter::endNight()
{
    m_tint = false;
    if (!m_nightPainter)
        return;
    m_nightPainter->end();
    m_nightPainter.reset();
    c = m_frameCanvas;
    nightPass(*m_nightLayer);
    c->drawImage(QPointF(0, 0), *m_nightLayer);
    m_nightLayer.reset();
}

void OfficePainter::_paint(QSizeF size, qsizetype count, const std::function<FramePart(qsizetype)> &part)
{
    enterPart(part(0));
    const FrameSetup frame = startFrame(size);
    if (const PartnerOffice *viewed = office.viewedPartner()) {
        paintPartnerFloor(*viewed, count, part, frame.t);
        return;
    }
    ownOffice = true;
    m_keysKept = carryKeys(frame);
    // The still items belong to a view (see StillCache).
    _stillFrame();
    // The background's key, and what the frame draws in it: made once for all the parts.
    FrameKeys &keys = sceneState().frameKeys;
    if (keys.background.isEmpty())
        keys.background = backgroundKey(frame);
    const QString key = keys.background;
    const CatPose pose = Cat::at(office, frame.t);
    bool partial = false;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            enterPart(part(i));
        partial = partial || m_area;
        bareWalls = office.artMode();
        // The ground colour under the scene, unless the background picture covers it. By
        // day a picture this frame makes is made first: an opaque one spares the fill (at
        // night it is made under the night's tint, which begins after the fill).
        if (ground && !night)
            _backAhead(size, key, backDraw(frame), !bareWalls);
        if (ground && !_backCovers(size, key))
            _fillGround();
        beginNight(size);
        paintBackground(size, key, frame, i == 0);
        // The items are made once, the first part drawn (or already by comingAreas for this
        // time); every part draws those in it.
        if (i == 0 && m_coming && m_coming->t == frame.t && m_keysKept) {
            m_ground = m_carried.ground;
            headlights = m_coming->headlights;
            m_itemsCarried = true;
            _carsMove();
        } else if (i == 0) {
            makeItems(pose, frame);
        }
        m_coming.reset();
        // The labels and the visitors' tags come with the drawing of their items.
        m_labels.clear();
        m_guestTags.clear();
        drawItems(m_pass, i == 0);
        if (i == count - 1)
            _motion(pose, frame.t);
        endNight();
        paintOverlays(m_labels, m_guestTags, pose, frame);
    }
    m_area.reset();
    m_mainFrame = false;
    // A part of the frame uses only the still pictures in it: the others stay.
    if (!partial)
        dropUnusedStills();
}

void OfficePainter::enterPart(const FramePart &part)
{
    // Each part starts on its own canvas; what its drawing leaves for taps is its own.
    SceneState &g = sceneState();
    c = part.canvas;
    m_area = part.area;
    c->setRenderHint(QPainter::Antialiasing, true);
    g.bubbleHits.clear();
    g.guestHits.clear();
}

OfficePainter::FrameSetup OfficePainter::setupFrame(QSizeF size)
{
    night = office.isNight();
    cam.viewport = size;
    cam.prep();
    FrameSetup frame;
    frame.t = at ? *at : office.now();
    m_t = frame.t;
    frame.house = saneHouse(office.houseSize());
    frame.W = frame.house.width();
    frame.D = frame.house.height();
    const double threshold = focus ? 11.5 : 16;
    m_lod = cam.zoom < threshold ? 0 : cam.zoom < 30 ? 1 : 2;
    frame.lod = m_lod;
    compact = cam.zoom < 20;
    // The own office stands one storey up on a larger partner's floor.
    frame.floor = office.floorPartner();
    if (frame.floor && frame.floor->upperThan(office.size()))
        frame.floor = nullptr;
    frame.lift = frame.floor ? -3.4 : 0;
    return frame;
}

OfficePainter::FrameSetup OfficePainter::startFrame(QSizeF size)
{
    SceneState &g = sceneState();
    const FrameSetup frame = setupFrame(size);
    g.partnerHits.clear();
    g.artHits.clear();
    headlights.clear();
    m_tags.clear();
    m_ground.clear();
    m_itemsCarried = false;
    m_backKeys.reset();
    m_nightFrame.reset();
    motion = {};
    m_mainFrame = true;
    // The scene's pictures are found before anything is keyed by them (the pass only reads
    // their headers).
    if (Furn::available().isEmpty())
        Furn::load();
    // The pictures this frame draws stay in their caches whatever their budgets.
    Furn::nextFrame();
    g.filtered.nextFrame();
    g.still.moving.nextFrame();
    return frame;
}

std::optional<QList<QRectF>> OfficePainter::comingAreas(QSizeF size, double ratio)
{
    // Only a frame that carries what stands from the last one can tell before it is painted.
    if (!sameOffice || !m_carried.valid || office.viewedPartner() || office.arrangeDept())
        return std::nullopt;
    // A part of the frame that covers nothing: what moves reports where it stands and draws
    // nothing. The tap targets stay as the last frame left them.
    SceneState &g = sceneState();
    // Set aside meanwhile: a copy kept would be copied whole when the visitors add theirs.
    auto guestHits = std::exchange(g.guestHits, {});
    // Its canvas is kept: a painter begun on an image costs more than all the rest.
    if (!m_probe || m_probe->image.devicePixelRatio() != ratio) {
        m_probe.reset();
        m_probe = std::make_unique<Probe>();
        m_probe->image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        m_probe->image.setDevicePixelRatio(ratio);
        m_probe->canvas.begin(&m_probe->image);
    }
    c = &m_probe->canvas;
    m_area = QRectF();
    const FrameSetup frame = setupFrame(size);
    headlights.clear();
    motion = {};
    m_mainFrame = true;
    std::optional<QList<QRectF>> areas;
    m_keysKept = carryKeys(frame);
    if (m_keysKept) {
        const CatPose pose = Cat::at(office, frame.t);
        makeItems(pose, frame);
        // The desks and the visitors tell where they move as they are drawn; the cars are
        // placed as they are made, the pet after the pass.
        m_labels.clear();
        m_guestTags.clear();
        for (const Item *item : std::as_const(m_pass))
            if (!item->bounds && (item->tag.startsWith(u"station:") || item->tag.startsWith(u"guest:")))
                item->draw();
        if (overlays)
            _guestTags(m_guestTags, frame.lod);
        _motion(pose, frame.t);
        if (motion.bounded) {
            areas = motion.areas;
            m_coming = Coming{frame.t, headlights};
        }
    }
    c = nullptr;
    m_area.reset();
    m_mainFrame = false;
    g.guestHits = std::move(guestHits);
    return areas;
}

void OfficePainter::paintPartnerFloor(const PartnerOffice &viewed, qsizetype count,
                                      const std::function<FramePart(qsizetype)> &part, double t)
{
    // A viewed partner floor is the whole frame.
    m_mainFrame = false;
    m_carried = Carried();
    motion.moveAnywhere(); // the partner's floor is not followed part by part
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            enterPart(part(i));
        if (ground)
            _fillGround();
        _partnerFloorScene(viewed, t);
    }
    m_area.reset();
}

bool OfficePainter::carryKeys(const FrameSetup &frame)
{
    // What the keys read besides the office's records: compared as raw values.
    CacheKey stamp(u"frame:");
    stamp << cam.yaw << cam.pitch << cam.zoom << cam.focus.x() << cam.focus.y() << cam.lift << cam.viewport.width()
          << cam.viewport.height() << pixelRatio() << int(dark()) << int(night) << colors.accent.rgba() << frame.lod
          << int(office.artMode()) << int(sceneState().heldArt.has_value()) << Furn::available().size()
          << quintptr(&office) << int(focus.has_value()) << focus.value_or(QString());
    // This painter's own last frame read the same: what it made of the office still holds,
    // whatever other painters did to the shared keys in between.
    const bool same = sameOffice && m_stamp == stamp.text();
    m_stamp = stamp.text();
    FrameKeys &keys = sceneState().frameKeys;
    if (!sameOffice || keys.stamp != m_stamp) {
        keys = FrameKeys();
        keys.stamp = m_stamp;
    }
    return same;
}

QString OfficePainter::backgroundKey(const FrameSetup &frame) const
{
    return (office.artMode() ? QStringLiteral("bare|") : QStringLiteral("all|")) + (focus ? *focus : QStringLiteral("null"))
           + QLatin1Char('|') + QString::number(frame.lod) + QLatin1Char('|') + QString::number(colors.accent.rgba())
           + QLatin1Char('|') + _deptsStamp() + QLatin1Char('|') + _partnersStamp(frame.floor);
}

std::function<void()> OfficePainter::backDraw(const FrameSetup &frame)
{
    return [this, frame] {
        cam.lift = frame.lift;
        _outsideBack(frame.W, frame.D);
        _sideOffices(frame.t);
        cam.lift = 0;
        _base(frame.lod, frame.house, frame.floor, frame.W, frame.D);
    };
}

void OfficePainter::paintBackground(QSizeF size, const QString &key, const FrameSetup &frame, bool first)
{
    // The ground, the partner offices beside us and our building come from one picture;
    // the partners' tap targets are made afresh every frame. With the picture tab open the
    // building's picture leaves the pictures out and they are drawn over it (one may be
    // dragged).
    _cached(size, key, backDraw(frame), !bareWalls);
    if (first) {
        sceneState().partnerHits.clear();
        hitsOnly = true;
        cam.lift = frame.lift;
        _sideOffices(frame.t);
        cam.lift = 0;
        hitsOnly = false;
    }
    if (bareWalls)
        _wallArt(frame.W, frame.D);
    bareWalls = false;
}

void OfficePainter::makeItems(const CatPose &pose, const FrameSetup &frame)
{
    m_timed.clear();
    // Arranging marks pulse with the time: made every frame.
    m_itemsCarried = m_carried.valid && m_keysKept && !office.arrangeDept();
    if (m_itemsCarried) {
        m_ground = m_carried.ground;
        if (m_carried.cars > 0) {
            _cars(m_timed, m_carried.cars, frame.W, frame.D, frame.t);
            _lifted(m_timed, 0, frame.lift);
            placeTimed(0, m_carried.carsAt);
        }
        for (const Carried::Guests &g : std::as_const(m_carried.guests)) {
            const qsizetype from = m_timed.size();
            _guests(*g.staff, g.seat, m_timed, m_guestTags, frame.t);
            placeTimed(from, g.at);
        }
    } else {
        m_carried = Carried();
        m_bubbleLooks.clear();
        Items &items = m_carried.items;
        m_timedOut = &m_timed;
        _decor(items, frame.lod);
        const qsizetype near = items.size(), lights = headlights.size();
        _outsideNear(items, frame.W, frame.D, frame.t);
        _lifted(items, near, frame.lift, lights);
        _lifted(m_timed, 0, frame.lift, lights);
        placeTimed(0, m_carried.carsAt);
        _deptItems(items, frame.lod);
        addStations(items, m_labels, &m_guestTags, frame.lod, frame.t);
        m_timedOut = nullptr;
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i].order = 2 * i;
        sortByDepth(items);
        m_carried.ground = m_ground;
        m_carried.valid = true;
    }
    _carsMove();
    const double t = frame.t;
    m_timed.append({cam.depth(pose.x, pose.z), QStringLiteral("cat"), [this, pose, t] { _cat(pose, t); }, _petBox(pose)});
    placeTimed(m_timed.size() - 1, m_carried.items.size());
    // The moving items sorted (a few: by insertion, which keeps equal ones in making order),
    // then merged with the standing ones; an equal depth goes by making order.
    const auto before = [](const Item &a, const Item &b) {
        const int o = partOrder(a.depth, b.depth);
        return o < 0 || (o == 0 && a.order < b.order);
    };
    for (qsizetype i = 1; i < m_timed.size(); ++i)
        for (qsizetype j = i; j > 0 && before(m_timed[j], m_timed[j - 1]); --j)
            m_timed.swapItemsAt(j, j - 1);
    const Items &standing = m_carried.items;
    m_pass.clear();
    m_pass.reserve(standing.size() + m_timed.size());
    qsizetype a = 0, b = 0;
    while (a < standing.size() || b < m_timed.size()) {
        if (b == m_timed.size() || (a < standing.size() && before(standing[a], m_timed[b])))
            m_pass.append(&standing[a++]);
        else
            m_pass.append(&m_timed[b++]);
    }
}

void OfficePainter::placeTimed(qsizetype from, qsizetype at)
{
    for (qsizetype i = from; i < m_timed.size(); ++i)
        m_timed[i].order = 2 * at + 1;
}

void OfficePainter::paintOverlays(const QList<Label> &labels, const QList<GuestTag> &tags, const CatPose &pose,
                                  const FrameSetup &frame)
{
    // In their own colours, over the night's tint.
    if (!overlays)
        return;
    if (night)
        _nightLights(frame.W, frame.D);
    _flights(frame.t);
    _catBubble(pose, frame.t);
    if (frame.lod > 0) {
        for (const Label &label : labels)
            if (!label.above)
                _label(label, frame.lod);
        _bubbles(labels, frame.lod);
    }
    _guestTags(tags, frame.lod);
}

void OfficePainter::dropUnusedStills()
{
    StillCache &still = sceneState().still;
    for (auto it = still.entries.begin(); it != still.entries.end();) {
        if (still.used.contains(it.key())) {
            ++it;
        } else {
            still.bytes -= it->image.sizeInBytes();
            it = still.entries.erase(it);
        }
    }
}

void OfficePainter::_stillFrame()
{
    using Mode = StillCache::Mode;
    StillCache &still = sceneState().still;
    // No still item reads the wall pictures: moving one keeps the pictures.
    static const Json noArt;
    const QString base = _viewKey(QStringLiteral("still|"), &noArt);
    QString &view = sceneState().frameKeys.views[QStringLiteral("still|zoom")];
    if (view.isEmpty())
        view = base + QStringLiteral("|%1,%2,%3").arg(cam.zoom, 0, 'g', 17).arg(cam.focus.x(), 0, 'g', 17).arg(cam.focus.y(), 0, 'g', 17);
    // Pictures are made on the second frame of a view; another view starts them afresh,
    // unless only zoom and focus moved (zooming and panning): then pictures made at a zoom
    // near this one are shown scaled, the others made again.
    if (still.viewKey == view) {
        still.mode = Mode::exact;
    } else if (still.baseKey == base) {
        still.mode = Mode::zooming;
    } else {
        still.mode = Mode::live;
        still.entries.clear();
        still.bytes = 0;
        still.moving.clear();
    }
    still.viewKey = view;
    still.baseKey = base;
    still.used.clear();
}

void OfficePainter::addStations(Items &items, QList<Label> &labels, QList<GuestTag> *tags, int lod, double t)
{
    // With tags (the own office): no personal items and no visitors for fired staff.
    // Without (a partner's interior): personal items for everyone seated, no visitors.
    const QList<Staff> &staff = office.staff();
    const QHash<QString, QPointF> &seats = office.deskSeats();
    const double m = 3 * cam.zoom;
    const QRectF view(-m, -m, cam.viewport.width() + 2 * m, cam.viewport.height() + 2 * m);
    for (qsizetype i = 0; i < staff.size(); ++i) {
        const Staff &s = staff.at(i);
        const auto seatAt = seats.constFind(s.id);
        if (seatAt == seats.cend())
            continue;
        const QPointF seat = *seatAt;
        const bool fired = tags && office.isFired(s.id);
        if (!fired)
            _personal(s, seat, items);
        const QPointF at = P(seat.x(), seat.y() + 0.4, 0.8);
        if (!(at.x() >= view.left() && at.x() < view.right() && at.y() >= view.top() && at.y() < view.bottom()))
            continue;
        const int index = int(i);
        items.append({cam.depth(seat.x(), seat.y() + 0.5), QStringLiteral("station:") + s.id,
                      _stationItem(s, seat, index, lod, labels)});
        if (!tags || fired)
            continue;
        if (!m_timedOut) {
            _guests(s, seat, items, *tags, t);
            continue;
        }
        // The visitors move: made every frame, after their desk.
        const qsizetype from = m_timedOut->size();
        _guests(s, seat, *m_timedOut, *tags, t);
        placeTimed(from, items.size());
        m_carried.guests.append({&s, seat, items.size()});
    }
}

void OfficePainter::itemPass(Items &items)
{
    sortByDepth(items);
    QList<const Item *> pass;
    pass.reserve(items.size());
    for (const Item &item : std::as_const(items))
        pass.append(&item);
    drawItems(pass, true);
}

void OfficePainter::drawItems(const QList<const Item *> &items, bool record)
{
    drawGround();
    if (record)
        m_tags.reserve(m_tags.size() + items.size());
    for (const Item *item : items) {
        if (record)
            m_tags.append({item->tag, item->depth});
        if (item->bounds && !inArea(*item->bounds))
            continue;
        item->draw();
    }
}

void OfficePainter::drawGround()
{
    for (const std::function<void()> &draw : std::as_const(m_ground))
        draw();
}

void OfficePainter::joinFrame(const OfficePainter &main)
{
    c = main.c;
    night = main.night;
    m_tint = main.m_tint;
}

void OfficePainter::_interior(std::optional<QSizeF> size, double t)
{
    const QSizeF floorSize = size ? *size : office.size();
    const double W = floorSize.width(), D = floorSize.height();
    const int lod = cam.zoom < 16 ? 0 : cam.zoom < 30 ? 1 : 2;
    m_lod = lod;
    compact = cam.zoom < 20;
    m_t = t;
    m_ground.clear();
    _base(lod, floorSize, nullptr, W, D);

    Items items;
    QList<Label> labels;
    _decor(items, lod);
    _deptItems(items, lod);
    addStations(items, labels, nullptr, lod, t);
    itemPass(items);
    if (lod > 0)
        for (const Label &label : std::as_const(labels))
            if (!label.above)
                _label(label, lod);
}

} // namespace vek
