#include "vek_office/screens/office/office_view.h"

#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/scene_state.h"
#include "vek_office/screens/office/frame_ticker.h"
#include "vek_office/screens/office/view_buttons.h"
#include "vek_office/widgets/theme.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// What a part of a frame costs of its own, in pixels, by day and at night, when a pixel
// costs more as it is lit (callgrind, the sample office: the focused frames by day take
// 5 % fewer instructions with 60 000 than with 20 000, at night 7 % more).
constexpr qint64 kDayPart = 60'000, kNightPart = 20'000;

QRegion region(const QList<QRect> &rects)
{
    QRegion all;
    for (const QRect &r : rects)
        all += r;
    return all;
}

// The parts a frame paints and shows: two rectangles are joined when their joint rectangle
// adds fewer pixels than partCost, what a part costs of its own (each part goes through
// the frame's items again, and is copied to the screen on its own). Parts may overlap:
// each is painted whole.
QList<QRect> joinParts(QList<QRect> parts, qint64 partCost)
{
    const auto area = [](const QRect &r) { return qint64(r.width()) * r.height(); };
    parts.removeIf([](const QRect &r) { return r.isEmpty(); });
    for (bool joined = true; joined;) {
        joined = false;
        for (qsizetype i = 0; i < parts.size(); ++i)
            for (qsizetype j = i + 1; j < parts.size();) {
                const QRect both = parts[i] | parts[j];
                if (area(both) - area(parts[i]) - area(parts[j]) < partCost) {
                    parts[i] = both;
                    parts.removeAt(j);
                    joined = true;
                    j = i + 1; // the grown part may now join those it passed
                } else {
                    ++j;
                }
            }
    }
    return parts;
}

} // namespace

OfficeView::OfficeView(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_office(store)
    , m_ticker(FrameTicker::create(this))
{
    setObjectName(QStringLiteral("officeView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    grabGesture(Qt::PinchGesture);
    connect(m_ticker, &FrameTicker::tick, this, &OfficeView::tick);
    connect(&store, &VekStore::changed, this, [this] {
        if (!m_fitted && !m_store.depts.isEmpty() && !m_viewSize.isEmpty()) {
            retarget(true);
            m_fitted = true;
        }
        if (m_store.floorView != m_floorView) {
            m_floorView = m_store.floorView;
            unpick(false);
        }
        updateAccessibleName();
        if (m_picked && !m_store.deskSeats.contains(*m_picked))
            syncRing();
        markDirty();
    });
    connect(&Furn::ready(), &Notifier::changed, this, &OfficeView::markDirty);
    // A sleeping office paints the new palette too.
    VekTheme::follow(this, [this] { markDirty(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &OfficeView::onLifecycle);
    // Every pointer event of the app wakes a sleeping office (also over sheets).
    qApp->installEventFilter(this);
    updateAccessibleName();
}

OfficeView::~OfficeView()
{
    qApp->removeEventFilter(this);
}

void OfficeView::updateAccessibleName()
{
    int active = 0;
    for (const Staff &s : m_store.staff)
        active += m_store.isFired(s.id) ? 0 : 1;
    setAccessibleName(QStringLiteral("Офис. Сотрудников: %1. Чтобы выбрать сотрудника из списка, включи вид «Список».")
                          .arg(active));
}

// ---------------------------------------------------------------------------------------
// Inputs

void OfficeView::setMode(OfficeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The tab drops its pick with a mode change; the ring goes with it, in place.
    unpick(false);
    retarget(false);
}

void OfficeView::setFocusDept(std::optional<QString> deptId)
{
    if (deptId == m_focus)
        return;
    m_focus = std::move(deptId);
    retarget(false);
}

void OfficeView::setInsets(QMarginsF insets)
{
    if (insets == m_insets)
        return;
    m_insets = insets;
    retarget(false);
}

void OfficeView::refit()
{
    retarget(false);
}

void OfficeView::setRingBottom(double px)
{
    m_ringBottom = px;
    syncRing();
}

CameraWorld OfficeView::world() const
{
    CameraWorld w;
    w.house = m_store.houseSize();
    const QList<const PartnerOffice *> side = m_store.sidePartners();
    w.floor = side.isEmpty() && !m_store.floorPartner() ? m_store.size : w.house;
    w.sideRoom = OfficePainter::sideRoom(m_office);
    if (!m_store.viewedPartner() && m_focus)
        if (const Dept *d = m_store.depts.find(*m_focus))
            w.focusZone = QRectF(d->x, d->y, d->w, d->h);
    const Json &style = m_office.style();
    const auto outside = style.is_object() ? style.find("outside") : style.end();
    w.surroundings = !(style.is_object() && outside != style.end() && outside->is_string()
                       && outside->get<std::string>() == "none");
    w.sheetInset = m_store.sheetInset;
    return w;
}

void OfficeView::retarget(bool snap)
{
    if (m_store.depts.isEmpty())
        return;
    m_rig.retarget(world(), m_viewSize, m_insets, m_mode == OfficeMode::top, snap);
    markDirty();
}

// ---------------------------------------------------------------------------------------
// The frame loop

void OfficeView::setAnimating(bool on)
{
    m_animating = on;
    updateShown();
}

bool OfficeView::ticking() const
{
    return m_ticker->running();
}

void OfficeView::onLifecycle(Qt::ApplicationState state)
{
    m_visible = state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended;
    m_focused = state == Qt::ApplicationActive;
    updateShown();
}

void OfficeView::updateShown()
{
    const QWidget *top = window();
    m_shown = m_animating && m_visible && isVisible() && !(top && top->isMinimized());
    if (m_shown)
        markDirty();
    else
        sleepFor(std::nullopt);
}

void OfficeView::markDirty()
{
    m_dirty = true;
    m_touched = true;
    wakeUp();
}

void OfficeView::sleepFor(std::optional<qint64> ms, void (OfficeView::*then)())
{
    m_ticker->stop();
    if (m_wakeAlarm)
        m_wakeAlarm->deleteLater();
    m_wakeAlarm = nullptr;
    if (ms) {
        m_wakeAlarm = Clock::get()->alarm(*ms, this);
        connect(m_wakeAlarm, &Alarm::rang, this, then);
    }
}

qint64 OfficeView::stillFor() const
{
    const qint64 now = Clock::get()->nowMs();
    // Night comes and goes on a full hour of the local time.
    const qint64 hour = 3'600'000;
    qint64 wait = hour - QDateTime::fromMSecsSinceEpoch(now).time().msecsSinceStartOfDay() % hour;
    if (m_changeAt)
        wait = std::min(wait, *m_changeAt - now);
    return std::max<qint64>(1, wait);
}

void OfficeView::wakeUp()
{
    if (m_wakeAlarm)
        m_wakeAlarm->deleteLater();
    m_wakeAlarm = nullptr;
    if (!m_shown || m_ticker->running())
        return;
    m_lastElapsed = 0;
    // A restarted ticker counts from zero again: its first frame is painted at once. The
    // first start keeps the throttle from zero, like any other frame.
    if (m_tickerStarted)
        m_lastDraw = -kTickMs * 1000;
    m_tickerStarted = true;
    m_ticker->start();
}

bool OfficeView::busy() const
{
    const double now = m_store.now();
    for (const Flight &f : m_store.flights)
        if (now - f.start < 1.4)
            return true;
    for (const Staff &s : m_store.staff)
        if (!m_store.isFired(s.id) && m_office.agent(s.id).status != QLatin1String("idle"))
            return true;
    return false;
}

void OfficeView::tick(qint64 elapsedUs)
{
    const double dt = double(elapsedUs - m_lastElapsed) / 1e6;
    m_lastElapsed = elapsedUs;
    const bool inFlight = m_rig.flight.has_value();
    const bool unsettled = m_rig.step(dt, world(), m_viewSize);
    const qint64 now = Clock::get()->nowMs();
    const bool ringMoving = std::any_of(m_ring.cbegin(), m_ring.cend(), [now](PieButton *b) { return b->moving(now); });
    if (!inFlight) {
        if (unsettled || m_dirty || ringMoving) {
            m_dirty = false;
        } else if (m_still && m_painted == m_repaint) {
            // The frame on screen stays as it is: sleep until it changes, then paint it.
            sleepFor(stillFor(), &OfficeView::markDirty);
            return;
        } else if (!m_focused) {
            repaintScene();
            sleepFor(busy() ? 100 : 250);
            return;
        }
    }
    draw(elapsedUs);
}

void OfficeView::draw(qint64 elapsedUs)
{
    if (elapsedUs < m_lastDraw || elapsedUs - m_lastDraw >= kTickMs * 1000) {
        m_lastDraw = elapsedUs;
        repaintScene();
    }
}

void OfficeView::repaintScene()
{
    ++m_repaint;
    m_pulseParts = pulseParts();
    if (m_pulseParts)
        update(m_pulseRegion);
    else
        update();
    syncOverlays();
}

// ---------------------------------------------------------------------------------------
// Widget events

void OfficeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_viewSize = QSizeF(size());
    // The scene's picture caches hold about what a few frames of this size draw.
    setSceneBudgets((QSizeF(size()) * devicePixelRatioF()).toSize());
    if (!m_store.depts.isEmpty()) {
        retarget(!m_fitted);
        m_fitted = true;
    }
    markDirty();
}

void OfficeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWidget *top = window(); top && top != this)
        top->installEventFilter(this);
    updateShown();
}

void OfficeView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateShown();
}

bool OfficeView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType() && sheetPointer(event))
        return true;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::NativeGesture:
        if (m_shown && !ticking())
            markDirty();
        break;
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == window())
            updateShown();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}


void OfficeView::paintEvent(QPaintEvent *event)
{
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (m_frame.size() != pixels || m_frame.devicePixelRatio() != ratio) {
        m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(ratio);
        m_painted = -1;
        m_moved.reset();
    }
    if (m_painted != m_repaint) {
        const std::optional<QList<QRect>> parts =
            m_painted == m_repaint - 1 ? std::exchange(m_pulseParts, std::nullopt) : std::nullopt;
        // The hour may have struck since the parts were chosen.
        const bool sameNight = m_paintedNight == m_office.isNight();
        if (parts && sameNight && paintScene(parts)) {
            ++m_partials;
            m_changed += m_pulseRegion;
        } else {
            if (parts)
                update(); // something moved elsewhere: the whole frame, on the whole view
            paintScene(std::nullopt);
            m_changed = rect();
        }
        m_painted = m_repaint;
        ++m_frames;
    }
    // Only what the event asks for, one rectangle at a time: within a rectangle the raster
    // engine blends the pixels at once, while a clip of many rectangles sends them through
    // its span functions and threads.
    // The frame is opaque where its ground colour is: shown as such, its pixels are copied
    // instead of blended.
    const QImage::Format format = m_opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    QPainter canvas(this);
    for (const QRect &r : event->region()) {
        QPointF at;
        const QImage shown = framePart(r, &at, format);
        if (shown.isNull())
            continue;
        canvas.setClipRect(r);
        canvas.drawImage(at, shown);
    }
}

QImage OfficeView::framePart(const QRect &area, QPointF *origin, QImage::Format format)
{
    const double ratio = m_frame.devicePixelRatio();
    const QRect pixels = QRect(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                               QPoint(int(std::ceil((area.right() + 1) * ratio)) - 1,
                                      int(std::ceil((area.bottom() + 1) * ratio)) - 1))
                             .intersected(m_frame.rect());
    if (pixels.isEmpty())
        return QImage();
    const qsizetype line = m_frame.bytesPerLine();
    QImage part(m_frame.bits() + pixels.top() * line + pixels.left() * 4, pixels.width(), pixels.height(), line,
                format);
    part.setDevicePixelRatio(ratio);
    *origin = QPointF(pixels.topLeft()) / ratio;
    return part;
}

std::array<double, 8> OfficeView::camState() const
{
    const Cam &c = m_rig.cam;
    return {c.yaw, c.pitch, c.zoom, c.focus.x(), c.focus.y(), c.lift, m_viewSize.width(), m_viewSize.height()};
}

bool OfficeView::keepsPainter(const VekColors &colors) const
{
    return m_painter && m_painter->colors == colors && m_painter->focus == m_focus && m_painter->picked == m_picked;
}

std::optional<QList<QRect>> OfficeView::pulseParts()
{
    // Night comes and goes at a full hour without a change of the office: that frame is
    // painted whole.
    if (!m_moved || m_touched || camState() != m_paintedCam || m_paintedNight != m_office.isNight()
        || !keepsPainter(VekTheme::vek(this)))
        return std::nullopt;
    // The frame changes where the moving things were and where they will be: the kept
    // painter tells the latter at the time the frame is then painted at.
    m_painter->at = m_office.now();
    m_painter->sameOffice = true;
    const std::optional<QList<QRectF>> coming = m_painter->comingAreas(m_viewSize, devicePixelRatioF());
    if (!coming)
        return std::nullopt;
    QList<QRect> parts = *m_moved;
    for (const QRectF &r : *coming)
        if (const QRect in = r.toAlignedRect() & rect(); !in.isEmpty())
            parts.append(in);
    // What moves only out of view (the pet walking outside it) is followed by whole frames:
    // an empty part would paint nothing, and nobody would see it come back.
    if (parts.isEmpty())
        return std::nullopt;
    parts = joinParts(parts, m_paintedNight ? kNightPart : kDayPart);
    m_pulseRegion = region(parts);
    return parts;
}

bool OfficeView::paintScene(const std::optional<QList<QRect>> &parts)
{
    const VekColors &colors = VekTheme::vek(this);
    m_opaque = colors.bg.alpha() == 255;
    m_rig.cam.viewport = m_viewSize;
    // A part is painted through an image over those pixels of the frame: its edges cut the
    // drawing as the frame's do, with no clip that would send fills down slower paths. The
    // painter leaves out what lies outside the part.
    // One painter paints all the parts: what a frame makes before it draws is made once.
    // Parts follow a frame of the same office: its painter paints them while it was made
    // for these colours, focus and pick.
    if (!parts || !keepsPainter(colors))
        m_painter = std::make_unique<OfficePainter>(m_rig.cam, colors, m_focus, m_office, m_picked);
    OfficePainter &painter = *m_painter;
    painter.ground = colors.bg;
    // Parts are painted only while nothing but the time moved since the last frame.
    painter.sameOffice = parts.has_value();
    if (parts) {
        QList<std::pair<QImage, QPointF>> images;
        QList<QRectF> areas;
        for (const QRect &r : *parts) {
            QPointF origin;
            QImage part = framePart(r, &origin);
            if (!part.isNull()) {
                images.append({part, origin});
                areas.append(QRectF(r));
            }
        }
        // Each part is laid in the ground colour just before it is painted: parts may overlap.
        std::optional<QPainter> canvas;
        painter.paintParts(QSizeF(size()), images.size(), [&](qsizetype i) {
            canvas.reset();
            auto &[image, origin] = images[i];
            canvas.emplace(&image);
            canvas->translate(-origin);
            return OfficePainter::FramePart{&*canvas, areas.at(i)};
        });
    } else {
        QPainter canvas(&m_frame);
        painter.paint(canvas, QSizeF(size()));
    }
    const FrameMotion &motion = painter.motion;
    m_still = !motion.moving;
    m_changeAt.reset();
    if (motion.changeIn)
        m_changeAt = Clock::get()->nowMs() + qint64(std::ceil(*motion.changeIn * 1000)) + 1;
    m_moved.reset();
    if (motion.bounded) {
        // What moves out of view changes nothing.
        QList<QRect> moved;
        for (const QRectF &r : std::as_const(motion.areas))
            if (const QRect in = r.toAlignedRect() & rect(); !in.isEmpty())
                moved.append(in);
        m_moved = moved;
    }
    if (!parts) {
        m_touched = false;
        m_paintedCam = camState();
        m_paintedNight = m_office.isNight();
        return true;
    }
    // Each moving thing stands within one part (the parts join whole boxes).
    return motion.moving && m_moved && std::all_of(m_moved->cbegin(), m_moved->cend(), [&parts](const QRect &r) {
               return std::any_of(parts->cbegin(), parts->cend(), [&r](const QRect &part) { return part.contains(r); });
           });
}

} // namespace vek
