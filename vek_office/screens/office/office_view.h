#pragma once

// OfficeView: the interactive painted office in the office tab.
//
// The view owns the camera (CameraRig), one frame image and a FrameTicker. The scene is
// painted into the image only when the repaint counter rises; the overlays (floor tiles,
// the ring menu, the arrange buttons) are child buttons above it, so they are reachable
// with Tab and by their labels and their animation never paints the scene again.
//
// The frame loop has three regimes: running on every display frame (window focused, or the
// camera moving), pulsing (window visible but not focused: one repaint, then a sleep of
// 100 ms while someone works, else 250 ms), stopped (tab not selected, window hidden or
// minimised). A frame, focused or a pulse, repaints only around what moves in the last
// frame (the frame says where), keeping the rest of the image, when nothing else changed
// since (the camera, the office, the input, the night); something that moved elsewhere
// makes it paint the whole frame. Whatever the regime, once the last
// painted frame holds nothing that moves by itself the loop sleeps until that frame says it
// next changes (the resting pet's next leg, a bubble's end; night comes on the hour), or
// until the office, the camera, the size or the input change. A store change or any input
// wakes it only while it may run.
//
// Input: mouse, touchpad pinch, wheel and keys become camera moves, picks, drags and the
// callbacks below; what a tap means is the office tab's business.
//
// The view's files: the frame loop and painting (office_view.cpp), pointer, wheel and keys
// (view_input.cpp), the ring menu and the floor tiles (view_ring.cpp), dragging items, desks
// and wall pictures (view_arrange.cpp), the overlay buttons (view_buttons.h).

#include "vek_office/core/base/clock.h"
#include "vek_office/core/records/models.h"
#include "vek_office/gui/icons.h"
#include "vek_office/office/camera.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/scene_office.h"
#include "vek_office/screens/office/office_kinds.h"
#include "vek_office/screens/office/view_camera.h"
#include "vek_office/screens/office/view_hits.h"

#include <QImage>
#include <QMarginsF>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace vek {

class VekStore;
class FrameTicker;
class PieButton;
class FloorTile;
class HandButton;

// Where one ring button stands (the layout, before its animation).
struct RingSpot {
    QPointF centre;
    double width = 0;
    int stagger = 0; // ms
    QString key;     // group and position
};

class OfficeView final : public QWidget {
    Q_OBJECT
public:
    explicit OfficeView(VekStore &store, QWidget *parent = nullptr);
    ~OfficeView() override;

    static constexpr int kTickMs = 15;

    // What the office tab gives the view; each callback may stay empty.
    struct Hooks {
        std::function<void(const QString &agentId)> onBubble;
        std::function<void(const std::optional<QString> &deptId)> onFocus;
        std::function<void(const QString &hotspotId)> onHotspot;
        std::function<void(const Visitor &)> onGuest;
        std::function<void(const QString &deptId)> onArrangeDone;
        std::function<QList<PieItem>(const QString &staffId, std::function<void()> close)> ringItems;
        std::function<void(const std::optional<QString> &staffId)> onPick;
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Inputs; a change of mode, focus or insets, or a refit, fits the camera again.
    void setMode(OfficeMode mode);
    void setFocusDept(std::optional<QString> deptId);
    void setInsets(QMarginsF insets);
    void refit();
    void setRingBottom(double px);
    OfficeMode mode() const { return m_mode; }
    const std::optional<QString> &focusDept() const { return m_focus; }

    // The tab is selected: the loop may run.
    void setAnimating(bool on);
    bool animating() const { return m_animating; }
    // The ticker runs (the loop is neither sleeping nor stopped).
    bool ticking() const;
    // A wake-up after an idle sleep is pending.
    bool sleeping() const { return m_wakeAlarm != nullptr; }
    // Nothing in the last painted frame moves by itself.
    bool still() const { return m_still; }

    CameraRig &rig() { return m_rig; }
    Cam &camera() { return m_rig.cam; }
    // Scene repaints asked for, and frames painted (tests).
    int repaints() const { return m_repaint; }
    int frames() const { return m_frames; }
    // Frames painted only where things move.
    int partialFrames() const { return m_partials; }
    // The parts of the view the frame asked for repaints (none: all of it), until it is
    // painted.
    const std::optional<QList<QRect>> &nextParts() const { return m_pulseParts; }
    // What of the view the next frame in parts repaints and asks to be shown again: its
    // parts.
    const QRegion &nextRegion() const { return m_pulseRegion; }
    const QImage &frame() const { return m_frame; }
    // Where the frames painted since the last call changed the frame (view coordinates).
    QRegion takeChanged() { return std::exchange(m_changed, QRegion()); }

    // Picking a staff member: the camera flies to the head and the ring opens.
    const std::optional<QString> &picked() const { return m_picked; }
    void pick(const QString &staffId);
    void unpick(bool back = true);
    // The ring's layout for the present camera (empty when nothing is picked).
    QList<RingSpot> ringLayout(const QList<PieItem> &items) const;
    QList<Hotspot> hotspots() const;
    bool tilesShown() const;

    // The dispatch of a tap at a view point (mouse: a mouse or touchpad click).
    void tapAt(QPointF point, bool mouse);
    // The desktop's application state changed (also called by the app's own signal).
    void onLifecycle(Qt::ApplicationState state);

    // Width of a one-line ring label (weight 800), measured once per label and size.
    static double textWidth(const QString &label, double size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CameraWorld world() const;
    void retarget(bool snap);
    void markDirty();
    void wakeUp();
    void sleepFor(std::optional<qint64> ms, void (OfficeView::*then)() = &OfficeView::wakeUp);
    // How long the last painted frame stays as it is (ms).
    qint64 stillFor() const;
    void updateShown();
    void tick(qint64 elapsedUs);
    void draw(qint64 elapsedUs);
    // Asks for the next frame: only around what moves (pulseParts) when it can, else whole.
    void repaintScene();
    // Where a frame repaints and shows again (m_pulseRegion): a few rectangles over where
    // the moving things stood in the last frame and where they will stand in this one, when
    // they are all known and nothing else changed since; none for the whole frame.
    std::optional<QList<QRect>> pulseParts();
    // The kept painter paints frames in these colours, focus and pick.
    bool keepsPainter(const VekColors &colors) const;
    // Paints the scene into the frame image, whole or only inside parts (the rest kept from
    // the last paint); false when something moved outside them or nothing moves any more
    // (a frame to sleep on is painted whole).
    bool paintScene(const std::optional<QList<QRect>> &parts);
    // The frame's pixels under a rectangle of the view, as an image of format sharing them,
    // and where they start in the view; null when none.
    QImage framePart(const QRect &area, QPointF *origin,
                     QImage::Format format = QImage::Format_ARGB32_Premultiplied);
    std::array<double, 8> camState() const;
    bool busy() const;
    void zoomBy(QPointF at, double factor);
    void panBy(QPointF from, QPointF to);
    void cameraTouched();
    void updateCursor(QPointF at);
    void updateAccessibleName();
    void syncOverlays();
    void syncRing();
    void syncTiles();
    void syncHands();
    // Arranging
    bool arrangePress(QPointF point);
    bool sheetPointer(QEvent *event);
    bool onSheet(QPointF global) const;
    QPointF wallPoint(bool back, double at) const;
    bool artDown(QPointF point);
    void artMove(QPointF point);
    void artEnd();
    void grab(const QString &deptId, int number, QPointF point);
    void dragMove(QPointF point);
    void dragEnd();
    QList<QPointF> handButtons(const QString &deptId, int number) const;
    void nudge(QPointF by);
    void arrangeAction(int index);

    VekStore &m_store;
    StoreOffice m_office;
    Hooks m_hooks;
    CameraRig m_rig;
    QImage m_frame;
    // The painter of the last frame, kept for the frames in parts that follow it: while
    // only the time moves it keeps what it made of the office.
    std::unique_ptr<OfficePainter> m_painter;
    bool m_opaque = false; // every pixel of the frame is opaque (its ground colour is)
    FrameTicker *m_ticker;
    QPointer<Alarm> m_wakeAlarm;

    OfficeMode m_mode = OfficeMode::iso;
    std::optional<QString> m_focus;
    QMarginsF m_insets;
    double m_ringBottom = 0;
    QSizeF m_viewSize;
    bool m_fitted = false;

    bool m_animating = false;
    bool m_visible = true; // the application is not hidden or suspended
    bool m_focused = true; // the window is active
    bool m_shown = false;
    bool m_dirty = true;
    qint64 m_lastElapsed = 0;
    qint64 m_lastDraw = 0;
    bool m_tickerStarted = false;
    int m_repaint = 0;
    int m_painted = -1;
    int m_frames = 0;
    // The last painted frame: nothing in it moves by itself, and when (device ms) it next
    // changes by itself.
    bool m_still = false;
    std::optional<qint64> m_changeAt;
    // The moving things' places in the last painted frame, when all known; whether the
    // scene was touched (markDirty) since the last whole frame, and the camera it had.
    std::optional<QList<QRect>> m_moved;
    bool m_touched = true;
    std::array<double, 8> m_paintedCam{};
    bool m_paintedNight = false;
    std::optional<QList<QRect>> m_pulseParts;
    QRegion m_pulseRegion; // the parts as one region
    int m_partials = 0;
    QRegion m_changed;

    // Gestures
    std::optional<QPointF> m_downAt;
    QPointF m_lastMove;
    qint64 m_downTime = 0;
    bool m_grabbed = false;
    bool m_panning = false;

    // Pick
    std::optional<QString> m_picked;
    std::optional<QString> m_floorView;
    std::optional<QPointF> m_returnPan;
    double m_returnZoom = 10;
    QList<PieButton *> m_ring;

    // Tiles and arranging
    QList<FloorTile *> m_tiles;
    QList<HandButton *> m_hands;
    struct Drag {
        QPointF offset;
        int number = 0;
    };
    std::optional<Drag> m_drag;
    bool m_keyNudge = false;
    bool m_sheetDrag = false;
    struct ArtDrag {
        QPointF offset;
        int pin = 0;
    };
    std::optional<ArtDrag> m_artDrag;
};

} // namespace vek
