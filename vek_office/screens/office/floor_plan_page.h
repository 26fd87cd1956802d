#pragma once

// The floor plan: the departments' rooms from above. A room is dragged to free floor (its
// zone moves), onto another room (the two swap) or resized by its corner; the office can
// turn into one open space, be tidied, and the last change undone. Every change is one
// operation sent to the engine; the plan shows the stored zones until the engine's new
// office arrives.

#include "vek_office/core/store/store.h"
#include "vek_office/screens/store_view.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vek {

class FloorPlan;
class VekSwitch;

class FloorPlanPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit FloorPlanPage(VekStore &store, QWidget *parent = nullptr);

    // The plan's state: the room being dragged, whether by its handle, the pointer's
    // movement since the drag began (logical px), an operation on its way.
    std::optional<QString> picked;
    bool resize = false;
    bool busy = false;
    QPointF offset;

    bool _open() const;
    void _take(const QString &id, bool resize);
    void moveBy(QPointF delta);
    // Where the room shows, in floor units, at scale px per unit.
    QRectF _rect(const Dept &dept, qreal scale) const;
    // Ends the drag: sends a swap or a zone when the room moved by a whole unit.
    void _drop(const Dept &dept, qreal scale);
    // Sends one operation (dropped while another is on its way).
    QCoro::Task<> _do(Json operation);

    // The plan's size in floor units (W, D) and the scale for an area of that many pixels.
    QSizeF planSize() const;
    qreal scaleFor(QSizeF area) const;
    static QString handleLabel(const Dept &dept);
    // "<n> чел." of a department.
    QString headcount(const QString &deptId) const;

    QLabel *hint() const { return m_hint; }
    FloorPlan *plan() const { return m_plan; }
    VekSwitch *openSwitch() const { return m_switch; }
    QPushButton *tidyButton() const { return m_tidy; }
    QPushButton *undoButton() const { return m_undo; }
    QProgressBar *busyBar() const { return m_bar; }

protected:
    void refresh() override;

private:
    QLabel *m_hint;
    FloorPlan *m_plan;
    QProgressBar *m_bar;
    VekSwitch *m_switch;
    QPushButton *m_tidy;
    QPushButton *m_undo;
};

// The drawn plan: rooms at their rectangles, the picked one on top; drags on bodies and
// handles.
class FloorPlan final : public QWidget {
    Q_OBJECT
public:
    explicit FloorPlan(FloorPlanPage *page);
    qreal scale() const;
    // The plan area's top-left corner within the widget.
    QPointF origin() const;
    // The department ids in drawing order (the picked room last).
    QStringList order() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    FloorPlanPage *m_page;
    QPointF m_last;
};

} // namespace vek
