#include "vek_office/screens/office/office_view.h"

#include "vek_office/core/records/furn_art.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/scene_state.h"
#include "vek_office/screens/office/frame_ticker.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGestureEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointingDevice>
#include <QRegion>
#include <QResizeEvent>
#include <QWheelEvent>

#include <qcorotask.h>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

constexpr QRgb kDarkInk = 0xFF1D1B18;

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Details and furnishing stand over the head with the dangerous actions.
bool isTopLabel(const QString &label)
{
    return label == QStringLiteral("Подробнее") || label == QStringLiteral("Обставить");
}

bool isMouse(const QPointerEvent *event)
{
    const QInputDevice::DeviceType type = event->device() ? event->device()->type() : QInputDevice::DeviceType::Mouse;
    return type == QInputDevice::DeviceType::Mouse || type == QInputDevice::DeviceType::TouchPad;
}

QRegion region(const QList<QRect> &rects)
{
    QRegion all;
    for (const QRect &r : rects)
        all += r;
    return all;
}

// The parts a pulse paints: two rectangles are joined when their joint rectangle adds
// less than a part costs of its own (each part goes through the frame's items again).
// Parts may overlap: each is painted whole.
QList<QRect> joinParts(QList<QRect> parts)
{
    constexpr qint64 kPartCost = 20'000; // pixels (measured on the sample office)
    const auto area = [](const QRect &r) { return qint64(r.width()) * r.height(); };
    parts.removeIf([](const QRect &r) { return r.isEmpty(); });
    for (bool joined = true; joined;) {
        joined = false;
        for (qsizetype i = 0; i < parts.size() && !joined; ++i)
            for (qsizetype j = i + 1; j < parts.size() && !joined; ++j) {
                const QRect both = parts[i] | parts[j];
                if (area(both) - area(parts[i]) - area(parts[j]) < kPartCost) {
                    parts[i] = both;
                    parts.removeAt(j);
                    joined = true;
                }
            }
    }
    return parts;
}

void shadowedShape(QPainter &p, const QPainterPath &shape, const QColor &fill, const QPen &border)
{
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 18));
        p.drawPath(shape.translated(0, 1 + i));
    }
    p.setBrush(fill);
    p.setPen(border);
    p.drawPath(shape);
}

// Shows an error text that a store command returned, while the view still exists.
QCoro::Task<> toastError(QPointer<QWidget> view, QCoro::Task<std::optional<QString>> task)
{
    const std::optional<QString> error = co_await std::move(task);
    if (view && error)
        toast(*error);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Overlay buttons: real widgets, so they take Tab and are read by their labels.

// One ring-menu button: springs out of the head when the camera lands, folds back when it
// flies again.
class PieButton final : public QAbstractButton {
public:
    PieButton(const PieItem &item, QWidget *parent)
        : QAbstractButton(parent)
    {
        setItem(item);
        setCursor(Qt::PointingHandCursor);
        resize(200, 60);
    }
    void setItem(const PieItem &item)
    {
        m_item = item;
        setText(item.label);
        setAccessibleName(item.label);
    }
    const PieItem &item() const { return m_item; }

    // Moves toward shown (1) or folded (0).
    void aim(bool settled, int stagger)
    {
        const double end = settled ? 1 : 0;
        if (end == m_to)
            return;
        const qint64 now = Clock::get()->nowMs();
        m_from = value(now);
        m_to = end;
        m_start = now;
        m_ms = settled ? 260 + stagger : 120;
    }
    double value(qint64 now) const
    {
        const double t = m_ms > 0 ? std::clamp(double(now - m_start) / m_ms, 0.0, 1.0) : 1.0;
        double e;
        if (m_to >= m_from) {
            const double c1 = 1.70158, c3 = c1 + 1; // ease-out-back
            e = 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
        } else {
            e = t * t * t; // ease-in
        }
        return m_from + (m_to - m_from) * e;
    }
    bool moving(qint64 now) const { return now < m_start + m_ms; }

    void place(QPointF centre, QPointF anchor, double width)
    {
        m_width = width;
        const double v = value(Clock::get()->nowMs());
        m_v = v;
        const QPointF at = anchor + (centre - anchor) * std::clamp(v, 0.0, 1.2);
        move(QPoint(int(std::round(at.x() - 100)), int(std::round(at.y() - 30))));
        setAttribute(Qt::WA_TransparentForMouseEvents, v < 0.6);
        update();
    }

protected:
    bool hitButton(const QPoint &pos) const override { return box().contains(pos); }
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        const double v = std::clamp(m_v, 0.0, 1.0);
        if (v <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(v);
        const QPointF mid(100, 30);
        p.translate(mid);
        p.scale(0.4 + 0.6 * v, 0.4 + 0.6 * v);
        p.translate(-mid);
        const QRectF b = box();
        const QColor bg = m_item.primary ? c.accent : m_item.danger ? c.red : c.surface;
        const QColor fg = m_item.primary || m_item.danger ? QColor::fromRgba(kDarkInk) : c.ink;
        QPainterPath shape;
        shape.addRoundedRect(b, 22, 22);
        shadowedShape(p, shape, bg, QPen(QColor::fromRgba(kDarkInk), 1.6));
        if (hasFocus()) {
            p.setPen(QPen(c.ink, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(b.adjusted(-3, -3, 3, 3), 24, 24);
        }
        const double icon = m_item.primary ? 20 : 17;
        const double left = b.left() + (m_item.primary ? 12 : 10);
        paintIcon(p, m_item.icon, QRectF(left, b.center().y() - icon / 2, icon, icon), fg, 1.8);
        p.setPen(fg);
        p.setFont(nunito(m_item.primary ? 14.5 : 13, 800));
        const QRectF textBox(left + icon + 6, b.top(), b.right() - 14 - (left + icon + 6), b.height());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(m_item.label, Qt::ElideRight, int(textBox.width())));
    }

private:
    QRectF box() const
    {
        const double h = (m_item.primary ? 20 : 17) + 18;
        return QRectF(100 - m_width / 2, 30 - h / 2, m_width, h);
    }

    PieItem m_item;
    double m_from = 0, m_to = 0, m_v = 0, m_width = 100;
    qint64 m_start = 0;
    qint64 m_ms = 0;
};

// A hotspot tile lying on the floor in perspective.
class FloorTile final : public QAbstractButton {
public:
    explicit FloorTile(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }
    // Lays the tile on the floor; a tile that stays as it was is not painted again.
    void show(const Hotspot &spot, int badge, const Cam &cam)
    {
        const QPointF o = cam.p(spot.x - 0.7, 0.02, spot.z - 0.7);
        const QPointF u = cam.p(spot.x + 0.7, 0.02, spot.z - 0.7) - o;
        const QPointF v = cam.p(spot.x - 0.7, 0.02, spot.z + 0.7) - o;
        QTransform map(u.x() / 100, u.y() / 100, v.x() / 100, v.y() / 100, o.x(), o.y());
        const QRect bounds = map.mapRect(QRectF(0, 0, 100, 100)).toAlignedRect().adjusted(-2, -2, 2, 2);
        map *= QTransform::fromTranslate(-bounds.x(), -bounds.y());
        const bool same = isVisible() && spot.id == m_spot.id && spot.label == m_spot.label
                          && spot.icon.data() == m_spot.icon.data() && badge == m_badge && map == m_map
                          && bounds == geometry();
        if (same)
            return;
        m_spot = spot;
        m_badge = badge;
        setText(spot.label);
        setAccessibleName(badge > 0 ? spot.label + QStringLiteral(": ") + QString::number(badge) : spot.label);
        m_map = map;
        setGeometry(bounds);
        QWidget::show();
        update();
    }
    const QTransform &map() const { return m_map; }
    int badge() const { return m_badge; }
    const QString &id() const { return m_spot.id; }

protected:
    bool hitButton(const QPoint &pos) const override
    {
        bool ok = false;
        const QPointF box = m_map.inverted(&ok).map(QPointF(pos));
        return ok && QRectF(0, 0, 100, 100).contains(box);
    }
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(m_map, true);
        const bool hot = m_badge > 0;
        QColor fill = hot ? c.accent : c.surface;
        if (!hot)
            fill.setAlphaF(0.92);
        QColor edge = hot ? QColor::fromRgba(kDarkInk) : c.muted;
        edge.setAlphaF(hot ? 0.5 : 0.35);
        const QColor ink = hot ? QColor::fromRgba(kDarkInk) : c.muted;
        p.setBrush(fill);
        p.setPen(QPen(edge, 3));
        p.drawRoundedRect(QRectF(1.5, 1.5, 97, 97), 14, 14);
        const QFont font = nunito(13, 800);
        const double textH = QFontMetricsF(font).height();
        const double top = 50 - (40 + 4 + textH) / 2;
        paintIcon(p, m_spot.icon, QRectF(30, top, 40, 40), ink, 1.8);
        p.setPen(ink);
        p.setFont(font);
        p.drawText(QRectF(0, top + 44, 100, textH), Qt::AlignCenter, m_spot.label);
        if (hot) {
            const QString n = QString::number(m_badge);
            const QFont chipFont = nunito(14, 800);
            const double w = std::max(24.0, QFontMetricsF(chipFont).horizontalAdvance(n) + 12);
            const QRectF chip(100 - 6 - w, 6, w, 24);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(kDarkInk));
            p.drawRoundedRect(chip, 12, 12);
            p.setPen(Qt::white);
            p.setFont(chipFont);
            p.drawText(chip, Qt::AlignCenter, n);
        }
    }

private:
    Hotspot m_spot;
    int m_badge = 0;
    QTransform m_map;
};

// One of the four round buttons around the item being arranged.
class HandButton final : public QAbstractButton {
public:
    HandButton(IconData icon, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
    {
        resize(54, 54);
    }
    void set(const QString &label, QColor colour, double grow, QPointF centre)
    {
        setText(label);
        setAccessibleName(label);
        m_colour = colour;
        m_grow = grow;
        move(QPoint(int(std::round(centre.x() - 27)), int(std::round(centre.y() - 27))));
        QWidget::show();
        update();
    }
    void setIcon(IconData icon) { m_icon = icon; }

protected:
    bool hitButton(const QPoint &pos) const override { return distance(QPointF(pos), QPointF(27, 27)) < 29; }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = std::min(27.0, (46 + m_grow) / 2);
        QPainterPath circle;
        circle.addEllipse(QPointF(27, 27), r - 1.5, r - 1.5);
        shadowedShape(p, circle, m_colour, QPen(Qt::white, 3));
        paintIcon(p, m_icon, QRectF(15, 15, 24, 24), Qt::white, 1.8);
        if (hasFocus()) {
            p.setPen(QPen(VekTheme::vek(this).ink, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(27, 27), r + 1, r + 1);
        }
    }

private:
    IconData m_icon;
    QColor m_colour;
    double m_grow = 0;
};

// ---------------------------------------------------------------------------------------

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
        update(region(*m_pulseParts));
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

// Presses on the office while the furnishing sheet edits a department: a press on one of
// the department's items (not on the sheet itself, by the sheet's own geometry) hides the
// sheet, drags the item, and closes the sheet on release. Whether the event was taken.
bool OfficeView::sheetPointer(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF at = mapFromGlobal(mouse->globalPosition());
    if (m_artDrag) {
        if (type == QEvent::MouseMove)
            artMove(at);
        else if (type == QEvent::MouseButtonRelease)
            artEnd();
        return true;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && m_store.artMode && m_shown
        && !onSheet(mouse->globalPosition()) && artDown(at))
        return true;
    if (m_sheetDrag) {
        if (type == QEvent::MouseMove) {
            dragMove(at);
        } else if (type == QEvent::MouseButtonRelease) {
            m_sheetDrag = false;
            if (m_store.closeFurnish)
                m_store.closeFurnish();
            m_store.setFurnishHidden(false);
            dragEnd();
        }
        return true;
    }
    const std::optional<QString> dept = m_store.furnishingDept;
    if (type != QEvent::MouseButtonPress || mouse->button() != Qt::LeftButton || !dept || m_drag || !m_shown
        || !rect().contains(at.toPoint()))
        return false;
    if (onSheet(mouse->globalPosition()))
        return false;
    m_rig.cam.viewport = m_viewSize;
    m_rig.cam.prep();
    if (dept == m_store.arrangeDept && m_store.arrangeItem) {
        const QList<QPointF> hands = handButtons(*dept, *m_store.arrangeItem);
        for (int i = 1; i < hands.size(); ++i)
            if (distance(hands[i], at) < 29)
                return false;
    }
    const std::optional<int> n = itemAt(m_rig.cam, m_store, *dept, at);
    if (!n)
        return false;
    m_sheetDrag = true;
    m_store.setFurnishHidden(true);
    grab(*dept, *n, at);
    return true;
}

bool OfficeView::onSheet(QPointF global) const
{
    const BottomSheet *sheet = BottomSheet::topmost(this);
    const QWidget *panel = sheet ? sheet->panel() : nullptr;
    return panel && QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()).contains(global.toPoint());
}

// ---------------------------------------------------------------------------------------
// Wall art: pictures hang at height 1.82 on the back wall (along x) or the left wall
// (along z), 0.672 in front of the walls' inner faces.

QPointF OfficeView::wallPoint(bool back, double at) const
{
    return back ? m_rig.cam.p(at, 1.82, -0.672) : m_rig.cam.p(-0.672, 1.82, at);
}

bool OfficeView::artDown(QPointF point)
{
    if (m_artDrag || !rect().contains(point.toPoint()))
        return false;
    const QList<ArtHit> &hits = sceneState().artHits;
    for (auto it = hits.crbegin(); it != hits.crend(); ++it) {
        if (!it->rect.adjusted(-8, -8, 8, 8).contains(point))
            continue;
        m_rig.cam.viewport = m_viewSize;
        m_rig.cam.prep();
        m_artDrag = ArtDrag{point - wallPoint(it->back, it->at), it->pin};
        m_grabbed = true;
        const QList<Furn::ArtPin> pins = Furn::artPins(m_office.style());
        sceneState().draggedArt = it->pin < pins.size() ? std::optional<QString>(pins[it->pin].id) : std::nullopt;
        const Json *hung = member(m_office.style(), "art");
        sceneState().heldArt = hung ? *hung : Json();
        m_store.artDragStart();
        m_store.setFurnishHidden(true);
        markDirty();
        return true;
    }
    return false;
}

void OfficeView::artMove(QPointF point)
{
    if (!m_artDrag)
        return;
    m_rig.cam.viewport = m_viewSize;
    m_rig.cam.prep();
    const QPointF p = point - m_artDrag->offset;
    const ArtWalls walls = sceneState().artWalls;
    std::optional<std::pair<bool, double>> best;
    double bestD = 0;
    for (const bool back : {true, false}) {
        if ((back ? m_rig.cam.cosYaw : m_rig.cam.sinYaw) <= 0.02)
            continue;
        const QPointF o = wallPoint(back, 0), v = wallPoint(back, 1) - o;
        const double vv = QPointF::dotProduct(v, v);
        if (vv < 0.000001)
            continue;
        const double h = std::clamp(QPointF::dotProduct(p - o, v) / vv, 0.1, back ? walls.back : walls.left);
        const double d = distance(p, wallPoint(back, h));
        if (!best || d < bestD) {
            best = std::make_pair(back, h);
            bestD = d;
        }
    }
    if (!best)
        return;
    const double at = roundAway(10 * best->second) / 10;
    const QList<Furn::ArtPin> pins = Furn::artPins(m_office.style());
    if (m_artDrag->pin < 0 || m_artDrag->pin >= pins.size())
        return;
    const Furn::ArtPin &pin = pins[m_artDrag->pin];
    if (pin.back == best->first && pin.at == at)
        return;
    m_store.dragArtTo(m_artDrag->pin, best->first, at);
    markDirty();
}

void OfficeView::artEnd()
{
    if (!m_artDrag)
        return;
    m_artDrag.reset();
    sceneState().draggedArt.reset();
    sceneState().heldArt.reset();
    m_store.setFurnishHidden(false);
    markDirty();
    toastError(this, m_store.dragArtEnd());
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
            m_changed += region(*parts);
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

std::optional<QList<QRect>> OfficeView::pulseParts() const
{
    // Night comes and goes at a full hour without a change of the office: that frame is
    // painted whole.
    if (!m_moved || m_touched || camState() != m_paintedCam || m_paintedNight != m_office.isNight())
        return std::nullopt;
    // Room for what moves between two pulses.
    const int pad = int(std::ceil(0.6 * m_rig.cam.zoom)) + 6;
    QList<QRect> parts;
    for (const QRect &r : *m_moved)
        parts.append(r.adjusted(-pad, -pad, pad, pad) & rect());
    parts = joinParts(parts);
    // What moves only out of view (the pet walking outside it) is followed by whole frames:
    // an empty part would paint nothing, and nobody would see it come back.
    if (parts.isEmpty())
        return std::nullopt;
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
    OfficePainter painter(m_rig.cam, colors, m_focus, m_office, m_picked);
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
    return motion.moving && m_moved && (region(*m_moved) - region(*parts)).isEmpty();
}

// ---------------------------------------------------------------------------------------
// Pointer input

void OfficeView::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    m_downAt = at;
    m_lastMove = at;
    m_downTime = qint64(event->timestamp());
    m_grabbed = false;
    m_panning = false;
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton && m_store.arrangeDept)
        m_grabbed = arrangePress(at);
    updateCursor(at);
}

void OfficeView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (m_drag) {
        dragMove(at);
    } else if (event->buttons() & (Qt::LeftButton | Qt::MiddleButton)) {
        if (!m_panning && (!m_downAt || distance(*m_downAt, at) > 8 || (event->buttons() & Qt::MiddleButton)))
            m_panning = true;
        if (m_panning && distance(m_lastMove, at) >= 0.5) {
            panBy(m_lastMove, at);
            m_lastMove = at;
        }
    }
    updateCursor(at);
}

void OfficeView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (m_drag) {
        m_downAt.reset();
        dragEnd();
        updateCursor(at);
        return;
    }
    const std::optional<QPointF> down = std::exchange(m_downAt, std::nullopt);
    const bool click = down && event->button() == Qt::LeftButton && !m_panning && distance(*down, at) <= 8
        && qint64(event->timestamp()) - m_downTime <= 600;
    m_panning = false;
    if (!click || m_grabbed)
        return;
    m_rig.cam.viewport = m_viewSize;
    m_rig.cam.prep();
    if (tilesShown())
        if (auto id = hotspotAt(m_rig.cam, hotspots(), at)) {
            if (m_hooks.onHotspot)
                m_hooks.onHotspot(*id);
            return;
        }
    tapAt(at, isMouse(event));
    updateCursor(at);
}

void OfficeView::wheelEvent(QWheelEvent *event)
{
    const double dy = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 120.0 * 100;
    if (dy == 0)
        return;
    // Scrolling up zooms in, as the wheel's delta is positive away from the owner.
    zoomBy(event->position(), std::exp(dy / 300));
    event->accept();
}

bool OfficeView::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *g = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(g->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomBy(mapFromGlobal(pinch->centerPoint()), pinch->scaleFactor());
            g->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        auto *g = static_cast<QNativeGestureEvent *>(event);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            zoomBy(g->position(), 1 + g->value());
            return true;
        }
    }
    return QWidget::event(event);
}

void OfficeView::cameraTouched()
{
    m_rig.holdHere();
    if (m_picked)
        unpick(false);
}

void OfficeView::zoomBy(QPointF at, double factor)
{
    cameraTouched();
    m_rig.zoomAbout(at, m_rig.cam.zoom * factor, world(), m_viewSize);
    markDirty();
}

void OfficeView::panBy(QPointF from, QPointF to)
{
    cameraTouched();
    m_rig.cam.viewport = m_viewSize;
    m_rig.cam.prep();
    m_rig.moveBy(m_rig.cam.floorAt(from) - m_rig.cam.floorAt(to), world(), m_viewSize);
    markDirty();
}

void OfficeView::updateCursor(QPointF at)
{
    m_rig.cam.viewport = m_viewSize;
    m_rig.cam.prep();
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (m_drag || m_panning) {
        shape = Qt::ClosedHandCursor;
    } else if (m_store.arrangeDept && itemAt(m_rig.cam, m_store, *m_store.arrangeDept, at)) {
        shape = Qt::OpenHandCursor;
    } else {
        const TapHit hit = tapHit(m_rig.cam, m_store, m_office, sceneState(), at, true, m_focus);
        if (hit.kind != TapHit::nothing && hit.kind != TapHit::unfocus)
            shape = Qt::PointingHandCursor;
    }
    if (cursor().shape() != shape)
        setCursor(shape);
}

void OfficeView::tapAt(QPointF point, bool mouse)
{
    if (m_grabbed)
        return;
    m_rig.cam.viewport = m_viewSize;
    m_rig.cam.prep();
    if (m_picked) {
        if (auto guest = guestAt(sceneState(), point)) {
            unpick(true);
            if (m_hooks.onGuest)
                m_hooks.onGuest(*guest);
            return;
        }
        const auto who = staffAt(m_rig.cam, m_store, point, true);
        if (who && who != m_picked)
            pick(*who);
        else
            unpick(true);
        return;
    }
    const TapHit hit = tapHit(m_rig.cam, m_store, m_office, sceneState(), point, mouse, m_focus);
    switch (hit.kind) {
    case TapHit::nothing:
        break;
    case TapHit::closeBubble:
        m_store.closeBubble(hit.id, hit.key);
        markDirty();
        break;
    case TapHit::bubble:
        if (m_hooks.onBubble)
            m_hooks.onBubble(hit.id);
        break;
    case TapHit::guest:
        if (m_hooks.onGuest)
            m_hooks.onGuest(*hit.visitor);
        break;
    case TapHit::partner:
        if (m_hooks.onHotspot)
            m_hooks.onHotspot(hit.id);
        break;
    case TapHit::pet:
        m_store.meow();
        markDirty();
        break;
    case TapHit::staff:
        pick(hit.id);
        break;
    case TapHit::dept:
        if (m_hooks.onFocus)
            m_hooks.onFocus(hit.id);
        break;
    case TapHit::unfocus:
        if (m_hooks.onFocus)
            m_hooks.onFocus(std::nullopt);
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Keys: Esc, + and -, arrows, R, Delete, Enter

void OfficeView::keyPressEvent(QKeyEvent *event)
{
    const std::optional<QString> dept = m_store.arrangeDept;
    const bool selected = dept && m_store.arrangeItem;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const int key = event->key();
    QPointF arrow;
    if (key == Qt::Key_Left)
        arrow = {-1, 0};
    else if (key == Qt::Key_Right)
        arrow = {1, 0};
    else if (key == Qt::Key_Up)
        arrow = {0, -1};
    else if (key == Qt::Key_Down)
        arrow = {0, 1};
    if (!arrow.isNull()) {
        if (selected)
            nudge(arrow);
        else
            panBy(centre, centre - arrow * 60);
        return;
    }
    switch (key) {
    case Qt::Key_Escape:
        if (m_picked)
            unpick(true);
        else if (selected)
            m_store.setArrange(dept);
        else
            QWidget::keyPressEvent(event);
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(centre, std::exp(100.0 / 300));
        return;
    case Qt::Key_Minus:
        zoomBy(centre, std::exp(-100.0 / 300));
        return;
    case Qt::Key_R:
        if (selected)
            arrangeAction(1);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (selected)
            arrangeAction(3);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (dept)
            arrangeAction(2);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void OfficeView::keyReleaseEvent(QKeyEvent *event)
{
    if (m_keyNudge && !event->isAutoRepeat()) {
        m_keyNudge = false;
        dragEnd();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------
// Picking and the ring

void OfficeView::pick(const QString &staffId)
{
    const auto seat = m_store.deskSeats.constFind(staffId);
    if (seat == m_store.deskSeats.cend() || !(m_viewSize.width() > 0 && m_viewSize.height() > 0))
        return;
    if (!m_picked) {
        m_returnPan = m_rig.targetPan;
        m_returnZoom = m_rig.targetZoom;
    }
    m_picked = staffId;
    if (m_hooks.onPick)
        m_hooks.onPick(m_picked);
    const QPointF head(seat->x(), seat->y() - 0.05);
    const double sp = std::sin(m_rig.targetPitch);
    const double c = sp > 0.05 ? std::cos(m_rig.targetPitch) * 2.07 / sp : 0;
    const double s = std::min(m_viewSize.width() - m_insets.left() - m_insets.right(),
                              m_viewSize.height() - m_insets.top() - m_insets.bottom());
    const double zoom = std::clamp(s / 6.2, 38.0, 95.0);
    m_rig.flyTo(QPointF(head.x() - std::sin(m_rig.targetYaw) * c, head.y() - std::cos(m_rig.targetYaw) * c), zoom);
    qDeleteAll(m_ring);
    m_ring.clear();
    syncRing();
    markDirty();
}

void OfficeView::unpick(bool back)
{
    if (!m_picked)
        return;
    m_picked.reset();
    if (m_hooks.onPick)
        m_hooks.onPick(std::nullopt);
    if (back && m_returnPan)
        m_rig.flyTo(*m_returnPan, m_returnZoom);
    m_returnPan.reset();
    qDeleteAll(m_ring);
    m_ring.clear();
    markDirty();
}

double OfficeView::textWidth(const QString &label, double size)
{
    static QHash<QString, double> widths;
    const QString key = QString::number(size) + QLatin1Char('|') + label;
    auto found = widths.constFind(key);
    if (found == widths.cend())
        found = widths.insert(key, QFontMetricsF(nunito(size, 800)).horizontalAdvance(label));
    return *found;
}

QList<RingSpot> OfficeView::ringLayout(const QList<PieItem> &items) const
{
    QList<RingSpot> out;
    if (!m_picked)
        return out;
    const auto seat = m_store.deskSeats.constFind(*m_picked);
    if (seat == m_store.deskSeats.cend())
        return out;
    Cam cam = m_rig.cam;
    cam.viewport = m_viewSize;
    cam.prep();
    const QPointF anchor = cam.p(seat->x(), 2.07, seat->y() - 0.05);
    const double W = m_viewSize.width(), H = m_viewSize.height();
    const bool wide = W >= 700;
    const double maxW = wide ? 196 : std::min((W - 24) / 2, 196.0);
    const double e = 0.95 * cam.zoom;
    const double g = wide ? e + 40 : std::min(e + 24, W / 2 - 8);
    const auto widthOf = [&](const PieItem &item) {
        return std::min(maxW, item.primary ? 53 + textWidth(item.label, 14.5) : 48 + textWidth(item.label, 13));
    };
    QList<int> side, topRow, rest;
    for (int i = 0; i < items.size(); ++i) {
        const PieItem &it = items[i];
        if (it.danger || isTopLabel(it.label))
            topRow.append(i);
        else if (it.primary)
            side.append(i);
        else
            rest.append(i);
    }
    const double bottomLimit = H - m_ringBottom - 26;
    const auto clampCentre = [&](QPointF c, double w) {
        return QPointF(std::clamp(c.x(), w / 2 + 8, std::max(w / 2 + 8, W - 8 - w / 2)),
                       std::clamp(c.y(), m_insets.top() + 24, std::max(m_insets.top() + 24, bottomLimit)));
    };
    const auto add = [&](const QString &group, int pos, QPointF c, double w) {
        out.append({clampCentre(c, w), w, int(out.size()) * 35, group + QLatin1Char('/') + QString::number(pos)});
    };
    for (int k = 0; k < side.size(); ++k) {
        const double w = widthOf(items[side[k]]);
        add(QStringLiteral("side"), k, QPointF(k == 0 ? anchor.x() - w / 2 - g : anchor.x() + w / 2 + g, anchor.y()), w);
    }
    double T = -8;
    for (int i : topRow)
        T += widthOf(items[i]) + 8;
    double x = anchor.x() - T / 2;
    for (int k = 0; k < topRow.size(); ++k) {
        const double w = widthOf(items[topRow[k]]);
        add(QStringLiteral("top"), k, QPointF(x + w / 2, anchor.y() - e - 34), w);
        x += w + 8;
    }
    const int n = int(rest.size());
    if (wide) {
        for (int j = 0; j < n; ++j) {
            const double th = n == 1 ? M_PI / 2 : 0.35 + j * (M_PI - 0.7) / (n - 1);
            add(QStringLiteral("rest"), j,
                QPointF(anchor.x() + std::cos(th) * (150 + e), anchor.y() + std::sin(th) * (e + 60) + 10),
                widthOf(items[rest[j]]));
        }
    } else {
        QList<QList<int>> rows;
        QList<double> rowW;
        for (int i : rest) {
            const double w = widthOf(items[i]);
            if (rows.isEmpty() || rowW.last() + 8 + w > W - 16) {
                rows.append(QList<int>{i});
                rowW.append(w);
            } else {
                rows.last().append(i);
                rowW.last() += 8 + w;
            }
        }
        const double v = anchor.y() + e + 40;
        const double lift = rows.isEmpty() ? 0 : std::max(0.0, v + 48 * (rows.size() - 1) - bottomLimit);
        int pos = 0;
        for (int k = 0; k < rows.size(); ++k) {
            double rx = W / 2 - rowW[k] / 2;
            for (int i : rows[k]) {
                const double w = widthOf(items[i]);
                add(QStringLiteral("rest"), pos++, QPointF(rx + w / 2, v + 48 * k - lift), w);
                rx += w + 8;
            }
        }
    }
    return out;
}

void OfficeView::syncRing()
{
    if (!m_picked || !m_hooks.ringItems) {
        qDeleteAll(m_ring);
        m_ring.clear();
        return;
    }
    const QString who = *m_picked;
    const QPointer<OfficeView> self(this);
    std::function<void()> close = [self] {
        if (self)
            self->unpick(true);
    };
    const QList<PieItem> items = m_hooks.ringItems(who, close);
    QList<RingSpot> spots = ringLayout(items);
    if (spots.isEmpty()) {
        for (PieButton *b : m_ring)
            b->hide();
        return;
    }
    // Order: side, top, rest, as the layout lists them; match the items to the spots.
    QList<int> order;
    for (const QString &group : {QStringLiteral("side"), QStringLiteral("top"), QStringLiteral("rest")})
        for (int i = 0; i < items.size(); ++i) {
            const PieItem &it = items[i];
            const bool top = it.danger || isTopLabel(it.label);
            const QString g = top ? QStringLiteral("top") : it.primary ? QStringLiteral("side") : QStringLiteral("rest");
            if (g == group)
                order.append(i);
        }
    while (m_ring.size() > order.size())
        delete m_ring.takeLast();
    Cam cam = m_rig.cam;
    cam.viewport = m_viewSize;
    cam.prep();
    const QPointF seat = m_store.deskSeats.value(who);
    const QPointF anchor = cam.p(seat.x(), 2.07, seat.y() - 0.05);
    const bool settled = !m_rig.flight;
    for (int k = 0; k < order.size(); ++k) {
        PieItem item = items[order[k]];
        const std::function<void()> own = item.action;
        item.action = [self, own] {
            if (self)
                self->m_grabbed = false;
            if (own)
                own();
        };
        if (k >= m_ring.size()) {
            auto *button = new PieButton(item, this);
            connect(button, &QAbstractButton::clicked, this, [button] {
                if (button->item().action)
                    button->item().action();
            });
            m_ring.append(button);
            button->show();
        } else {
            m_ring[k]->setItem(item);
        }
        m_ring[k]->setObjectName(QStringLiteral("ring:") + spots[k].key);
        m_ring[k]->aim(settled, spots[k].stagger);
        m_ring[k]->place(spots[k].centre, anchor, spots[k].width);
        m_ring[k]->show();
    }
}

// ---------------------------------------------------------------------------------------
// Floor tiles

bool OfficeView::tilesShown() const
{
    return closeUp(m_rig.cam.zoom, m_focus.has_value());
}

QList<Hotspot> OfficeView::hotspots() const
{
    const bool turned = m_mode == OfficeMode::top && m_viewSize.height() > 1.1 * m_viewSize.width();
    return vek::hotspots(m_store, turned);
}

void OfficeView::syncTiles()
{
    const QList<Hotspot> spots = tilesShown() ? hotspots() : QList<Hotspot>();
    while (m_tiles.size() > spots.size())
        delete m_tiles.takeLast();
    m_rig.cam.viewport = m_viewSize;
    m_rig.cam.prep();
    for (int i = 0; i < spots.size(); ++i) {
        if (i >= m_tiles.size()) {
            auto *tile = new FloorTile(this);
            connect(tile, &QAbstractButton::clicked, this, [this, tile] {
                m_grabbed = false;
                if (m_hooks.onHotspot)
                    m_hooks.onHotspot(tile->id());
            });
            m_tiles.append(tile);
        }
        const QString &id = spots[i].id;
        int badge = 0;
        if (id == QLatin1String("videos"))
            badge = m_store.pendingVideos();
        else if (id == QLatin1String("hooks"))
            badge = m_store.openHookSets();
        else if (id == QLatin1String("stats"))
            badge = m_store.newStats() ? 1 : 0;
        m_tiles[i]->setObjectName(QStringLiteral("tile:") + id);
        m_tiles[i]->show(spots[i], badge, m_rig.cam);
    }
    // The tiles lie under every other overlay, a later tile over an earlier one where two
    // overlap (the click path picks the same one).
    for (qsizetype i = m_tiles.size() - 1; i >= 0; --i)
        m_tiles[i]->lower();
}

void OfficeView::syncOverlays()
{
    syncTiles();
    syncHands();
    if (m_picked)
        syncRing();
}

// ---------------------------------------------------------------------------------------
// Arranging

QList<QPointF> OfficeView::handButtons(const QString &deptId, int number) const
{
    Cam cam = m_rig.cam;
    cam.viewport = m_viewSize;
    cam.prep();
    const auto box = itemRect(cam, m_store, deptId, number);
    if (!box || m_viewSize.isEmpty())
        return {};
    const double W = m_viewSize.width(), H = m_viewSize.height();
    const double top = m_insets.top() + 31;
    const auto fit = [&](QPointF p) {
        return QPointF(std::clamp(p.x(), 31.0, std::max(31.0, W - 31)),
                       std::clamp(p.y(), top, std::max(top, H - m_insets.bottom() - 31)));
    };
    return {fit({box->right() + 33, box->center().y()}), fit({box->left() - 33, box->center().y()}),
            fit({box->center().x(), box->top() - 33}), fit({box->center().x(), box->bottom() + 33})};
}

bool OfficeView::arrangePress(QPointF point)
{
    const QString dept = *m_store.arrangeDept;
    const std::optional<int> sel = m_store.arrangeItem;
    m_rig.cam.viewport = m_viewSize;
    m_rig.cam.prep();
    if (sel) {
        const QList<QPointF> hands = handButtons(dept, *sel);
        if (!hands.isEmpty()) {
            if (distance(hands[0], point) < 29) {
                grab(dept, *sel, point);
                return true;
            }
            for (int i = 1; i < 4; ++i)
                if (distance(hands[i], point) < 29)
                    return false; // the button's own click acts
            const auto box = itemRect(m_rig.cam, m_store, dept, *sel);
            if (box && box->adjusted(-16, -16, 16, 16).contains(point)) {
                grab(dept, *sel, point);
                return true;
            }
        }
    }
    if (const auto n = itemAt(m_rig.cam, m_store, dept, point)) {
        grab(dept, *n, point);
        return true;
    }
    return false;
}

void OfficeView::grab(const QString &deptId, int number, QPointF point)
{
    const Dept *dept = m_store.depts.find(deptId);
    if (!dept)
        return;
    const std::optional<QString> desk = number >= VekStore::kDeskHandle ? m_store.deskAt(deptId, number) : std::nullopt;
    const QList<const Json *> items = m_store.deptItems(deptId);
    if (!desk && (number < 0 || number >= items.size()))
        return;
    if (m_store.arrangeDept != deptId || m_store.arrangeItem != number)
        m_store.setArrange(deptId, number);
    QPointF origin;
    if (desk)
        origin = m_store.deskSeats.value(*desk);
    else
        origin = itemCentre(*dept, *m_store.deptItems(deptId)[number]);
    m_rig.cam.viewport = m_viewSize;
    m_rig.cam.prep();
    m_drag = Drag{m_rig.cam.floorAt(point) - origin, number};
    m_grabbed = true;
    m_store.dragItem = number;
    m_store.dragItemStart();
    markDirty();
}

// Puts the dragged item or desk at floor point p (its centre or seat), on the half-unit grid.
static void placeAt(VekStore &store, const QString &deptId, int number, QPointF p)
{
    const Dept *dept = store.depts.find(deptId);
    if (!dept)
        return;
    if (number < VekStore::kDeskHandle) {
        const QList<const Json *> items = store.deptItems(deptId);
        if (number < 0 || number >= items.size())
            return;
        const Footprint f = itemSize(*items[number]).value_or(Footprint{});
        const double x = std::clamp(roundAway(2 * (p.x() - dept->x)) / 2, f.w / 2 + 0.1,
                                    std::max(f.w / 2 + 0.1, dept->w - f.w / 2 - 0.1));
        const double z = std::clamp(roundAway(2 * (p.y() - dept->y)) / 2, f.d / 2 + 0.1,
                                    std::max(f.d / 2 + 0.1, dept->h - f.d / 2 - 0.1));
        const QPointF now = itemCentre(*dept, *items[number]) - QPointF(dept->x, dept->y);
        if (now.x() == x && now.y() == z)
            return;
        store.dragItemTo(deptId, number, x, z);
        return;
    }
    const auto who = store.deskAt(deptId, number);
    if (!who || !store.deskSeats.contains(*who))
        return;
    const double bx = roundAway(2 * (p.x() - dept->x)), bz = roundAway(2 * (p.y() - dept->y));
    const QPointF seat = store.deskSeats.value(*who);
    if (std::abs(seat.x() - (dept->x + bx / 2)) < 0.01 && std::abs(seat.y() - (dept->y + bz / 2)) < 0.01)
        return;
    store.dragDeskTo(*who, bx / 2, bz / 2);
}

void OfficeView::dragMove(QPointF point)
{
    if (!m_drag || !m_store.arrangeDept)
        return;
    m_rig.cam.viewport = m_viewSize;
    m_rig.cam.prep();
    placeAt(m_store, *m_store.arrangeDept, m_drag->number, m_rig.cam.floorAt(point) - m_drag->offset);
    markDirty();
}

void OfficeView::nudge(QPointF by)
{
    const QString dept = *m_store.arrangeDept;
    const int number = *m_store.arrangeItem;
    const Dept *d = m_store.depts.find(dept);
    if (!d)
        return;
    QPointF origin;
    if (number >= VekStore::kDeskHandle) {
        const auto who = m_store.deskAt(dept, number);
        if (!who)
            return;
        origin = m_store.deskSeats.value(*who);
    } else {
        const QList<const Json *> items = m_store.deptItems(dept);
        if (number < 0 || number >= items.size())
            return;
        origin = itemCentre(*d, *items[number]);
    }
    if (!m_keyNudge) {
        m_keyNudge = true;
        m_drag = Drag{QPointF(), number};
        m_store.dragItem = number;
        m_store.dragItemStart();
    }
    placeAt(m_store, dept, number, origin + by * 0.5);
    markDirty();
}

void OfficeView::dragEnd()
{
    if (!m_drag)
        return;
    const int number = m_drag->number;
    m_drag.reset();
    markDirty();
    if (!m_store.arrangeDept)
        return;
    const QString dept = *m_store.arrangeDept;
    m_store.dragItem.reset();
    const auto who = number >= VekStore::kDeskHandle ? m_store.deskAt(dept, number) : std::nullopt;
    toastError(this, who ? m_store.deskEnd(*who) : m_store.dragItemEnd(dept));
}

void OfficeView::arrangeAction(int index)
{
    const std::optional<QString> dept = m_store.arrangeDept;
    if (!dept)
        return;
    if (index == 2) {
        m_store.setArrange(std::nullopt);
        if (m_hooks.onArrangeDone)
            m_hooks.onArrangeDone(*dept);
        return;
    }
    const std::optional<int> number = m_store.arrangeItem;
    if (!number)
        return;
    const auto who = *number >= VekStore::kDeskHandle ? m_store.deskAt(*dept, *number) : std::nullopt;
    if (*number >= VekStore::kDeskHandle && !who)
        return;
    if (index == 1)
        toastError(this, who ? m_store.rotateDesk(*who) : m_store.rotateItem(*dept, *number));
    else if (index == 3)
        toastError(this, who ? m_store.resetDesk(*who) : m_store.removeItem(*dept, *number));
}

void OfficeView::syncHands()
{
    const std::optional<QString> dept = m_store.arrangeDept;
    const QList<QPointF> spots = dept && m_store.arrangeItem ? handButtons(*dept, *m_store.arrangeItem) : QList<QPointF>();
    if (spots.isEmpty()) {
        for (HandButton *b : m_hands)
            b->hide();
        return;
    }
    if (m_hands.isEmpty()) {
        const IconData icons[4] = {icons::move, icons::refresh, icons::check, icons::trash};
        for (int i = 0; i < 4; ++i) {
            auto *b = new HandButton(icons[i], this);
            b->setObjectName(QStringLiteral("hand:%1").arg(i));
            if (i > 0)
                connect(b, &QAbstractButton::clicked, this, [this, i] { arrangeAction(i); });
            m_hands.append(b);
        }
    }
    const VekColors &c = VekTheme::vek(this);
    const bool desk = *m_store.arrangeItem >= VekStore::kDeskHandle;
    const double t = m_store.now();
    const double pulse = m_drag ? 1 : 0.5 + 0.5 * std::sin(6 * t);
    QColor handColour = c.accent;
    handColour.setAlphaF(m_drag ? 1 : 0.75 + 0.25 * pulse);
    m_hands[0]->set(QStringLiteral("Переместить руками"), handColour, m_drag ? 6 : 6 * pulse, spots[0]);
    m_hands[1]->set(QStringLiteral("Повернуть"), QColor::fromRgba(0xFF55606E), 0, spots[1]);
    m_hands[2]->set(QStringLiteral("Готово"), QColor::fromRgba(0xFF2FA75A), 0, spots[2]);
    m_hands[3]->setIcon(desk ? icons::undo : icons::trash);
    m_hands[3]->set(desk ? QStringLiteral("Вернуть на место") : QStringLiteral("Убрать"),
                    QColor::fromRgba(desk ? 0xFF55606E : 0xFFD9453B), 0, spots[3]);
    m_hands[0]->setAttribute(Qt::WA_TransparentForMouseEvents); // a press there grabs
}

} // namespace vek
