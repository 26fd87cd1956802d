#include "vek_office/screens/office/office_view.h"

#include "vek_office/core/records/furn_art.h"
#include "vek_office/core/store/store.h"
#include "vek_office/office/scene_state.h"
#include "vek_office/screens/office/view_buttons.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QMouseEvent>

#include <qcorotask.h>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// Shows an error text that a store command returned, while the view still exists.
QCoro::Task<> toastError(QPointer<QWidget> view, QCoro::Task<std::optional<QString>> task)
{
    const std::optional<QString> error = co_await std::move(task);
    if (view && error)
        toast(*error);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Arranging on the office while the furnishing sheet is open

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
