#include "vek_office/screens/office/office_view.h"

#include "vek_office/core/store/store.h"
#include "vek_office/office/scene_state.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include <cmath>

namespace vek {

namespace {

bool isMouse(const QPointerEvent *event)
{
    const QInputDevice::DeviceType type = event->device() ? event->device()->type() : QInputDevice::DeviceType::Mouse;
    return type == QInputDevice::DeviceType::Mouse || type == QInputDevice::DeviceType::TouchPad;
}

} // namespace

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

} // namespace vek
