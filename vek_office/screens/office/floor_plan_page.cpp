#include "vek_office/screens/office/floor_plan_page.h"

#include "vek_office/screens/office/dept_card.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/toggles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

namespace vek {

namespace {

const QColor roomInk = QColor::fromRgba(0xFF23252Bu);
constexpr int handleSide = 28;

// Halves away from zero, as the engine's zones are whole units.
int whole(qreal v)
{
    return int(std::round(v));
}

} // namespace

FloorPlanPage::FloorPlanPage(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_hint(new QLabel)
    , m_plan(new FloorPlan(this))
    , m_bar(new QProgressBar)
    , m_switch(new VekSwitch)
    , m_tidy(new QPushButton(QStringLiteral("Выровнять")))
    , m_undo(new QPushButton(QStringLiteral("Отменить")))
{
    setObjectName(QStringLiteral("FloorPlanPage"));
    QVBoxLayout *column = buildPageFrame(this, QStringLiteral("План комнат"), FrameLook::form(900)).column;
    m_hint->setWordWrap(true);
    m_hint->setFont(nunito(14, 600));
    column->addWidget(m_hint);
    m_plan->setMinimumHeight(260);
    column->addWidget(m_plan, 1);
    m_bar->setRange(0, 0);
    m_bar->setFixedHeight(2);
    m_bar->setTextVisible(false);
    column->addWidget(m_bar);
    auto *switchRow = new QHBoxLayout;
    auto *switchLabel = new QLabel(QStringLiteral("Open space без зон"));
    switchLabel->setFont(nunito(15, 700));
    switchRow->addWidget(switchLabel, 1);
    switchRow->addWidget(m_switch);
    column->addLayout(switchRow);
    connect(m_switch, &VekSwitch::flipRequested, this,
            [this](bool on) { _do(officeOperation(OfficeOp::openspace, {{"on", on}})); });
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_tidy, m_undo}) {
        setButtonKind(button, ButtonKind::outlined);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    connect(m_tidy, &QPushButton::clicked, this, [this] { _do(officeOperation(OfficeOp::tidy)); });
    connect(m_undo, &QPushButton::clicked, this, [this] { _do(officeOperation(OfficeOp::undo)); });
    followStore(this);
}

bool FloorPlanPage::_open() const
{
    const std::shared_ptr<const Json> style = store().style();
    if (!style || !style->is_object())
        return false;
    const auto it = style->find("open");
    return it != style->end() && it->is_boolean() && it->get<bool>();
}

void FloorPlanPage::refresh()
{
    const bool open = _open();
    m_hint->setText(open ? QStringLiteral("Open space: все в одном зале. Чтобы двигать комнаты, верни отделы.")
                         : QStringLiteral("Тяни комнату, за уголок меняй размер. Брось на другую, чтобы поменять "
                                          "местами."));
    m_bar->setVisible(busy);
    m_switch->setOn(open);
    for (QWidget *w : {static_cast<QWidget *>(m_switch), static_cast<QWidget *>(m_tidy),
                       static_cast<QWidget *>(m_undo)})
        w->setEnabled(!busy);
    m_plan->update();
}

void FloorPlanPage::_take(const QString &id, bool byHandle)
{
    picked = id;
    resize = byHandle;
    offset = {};
    m_plan->update();
}

void FloorPlanPage::moveBy(QPointF delta)
{
    offset += delta;
    m_plan->update();
}

QRectF FloorPlanPage::_rect(const Dept &dept, qreal scale) const
{
    const QRectF zone(dept.x, dept.y, dept.w, dept.h);
    if (!picked || *picked != dept.id || !(scale > 0))
        return zone;
    const int dx = whole(offset.x() / scale);
    const int dz = whole(offset.y() / scale);
    if (resize)
        return {dept.x, dept.y, std::clamp(dept.w + dx, 5.0, 30.0), std::clamp(dept.h + dz, 7.0, 30.0)};
    const qreal x = dept.x + dx;
    const qreal z = dept.y + dz;
    return {x > 0 ? x : 0, z > 0 ? z : 0, dept.w, dept.h};
}

void FloorPlanPage::_drop(const Dept &dept, qreal scale)
{
    const QRectF r = _rect(dept, scale);
    const bool wasResize = resize;
    // Whole units moved: a room already outside the size limits, let go where it was,
    // would otherwise come back clamped and be sent as a change.
    const bool moved = std::abs(whole(offset.x() / scale)) > 0 || std::abs(whole(offset.y() / scale)) > 0;
    picked.reset();
    offset = {};
    m_plan->update();
    if (!moved || r == QRectF(dept.x, dept.y, dept.w, dept.h))
        return;
    if (!wasResize) {
        for (const auto &[id, other] : store().depts) {
            if (id != dept.id && other.contains(r.center())) {
                _do(officeOperation(OfficeOp::swap, {{"a", toStd(dept.id)}, {"b", toStd(id)}}));
                return;
            }
        }
    }
    _do(officeOperation(OfficeOp::zone, {{"dept", toStd(dept.id)},
                                         {"x", whole(r.left())},
                                         {"y", whole(r.top())},
                                         {"w", whole(r.width())},
                                         {"h", whole(r.height())}}));
}

QCoro::Task<> FloorPlanPage::_do(Json operation)
{
    if (busy)
        co_return;
    busy = true;
    refresh();
    QPointer<FloorPlanPage> self(this);
    VekStore &office = store();
    const std::optional<QString> error = co_await office.officeOp(std::move(operation));
    if (!self)
        co_return;
    busy = false;
    refresh();
    if (error)
        toast(*error);
}

QSizeF FloorPlanPage::planSize() const
{
    qreal w = 0;
    qreal d = 0;
    for (const auto &[id, dept] : store().depts) {
        w = std::max(w, dept.x + dept.w);
        d = std::max(d, dept.y + dept.h);
    }
    return {w + 3, d + 11};
}

qreal FloorPlanPage::scaleFor(QSizeF area) const
{
    const QSizeF plan = planSize();
    return std::max(0.0, std::min((area.width() - 24) / plan.width(), area.height() / plan.height()));
}

QString FloorPlanPage::handleLabel(const Dept &dept)
{
    return QStringLiteral("Размер: ") + dept.name;
}

QString FloorPlanPage::headcount(const QString &deptId) const
{
    int n = 0;
    for (const Staff &s : store().staff)
        if (s.dept == deptId && !store().isFired(s.id))
            ++n;
    return QString::number(n) + QStringLiteral(" чел.");
}

FloorPlan::FloorPlan(FloorPlanPage *page)
    : m_page(page)
{
    setObjectName(QStringLiteral("plan"));
}

qreal FloorPlan::scale() const
{
    return m_page->scaleFor(size());
}

QPointF FloorPlan::origin() const
{
    const QSizeF plan = m_page->planSize() * scale();
    return {(width() - plan.width()) / 2, (height() - plan.height()) / 2};
}

QStringList FloorPlan::order() const
{
    QStringList ids = m_page->store().depts.keys();
    if (m_page->picked && ids.removeOne(*m_page->picked))
        ids.append(*m_page->picked);
    return ids;
}

void FloorPlan::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    const qreal s = scale();
    if (!(s > 0))
        return;
    const QPointF o = origin();
    const bool open = m_page->_open();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.line, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(o, m_page->planSize() * s));
    for (const QString &id : order()) {
        const Dept *dept = m_page->store().depts.find(id);
        const QRectF f = m_page->_rect(*dept, s);
        const QRectF r(o.x() + f.x() * s, o.y() + f.y() * s, f.width() * s, f.height() * s);
        const bool picked = m_page->picked == id;
        const qreal radius = open ? 0 : 6;
        p.setPen(picked ? QPen(c.accent, 2.5) : QPen(QColor(0, 0, 0, qRound(0.26 * 255)), 1));
        p.setBrush(withAlpha(QColor::fromRgba(dept->color), picked ? 0.95 : 0.8));
        p.drawRoundedRect(r, radius, radius);
        // Two lines, shrunk to fit, never enlarged.
        const QString name = shortDeptName(dept->name);
        const QString count = m_page->headcount(id);
        QFont font = nunito(14, 800);
        const QFontMetricsF m(font);
        const qreal need = std::max(m.horizontalAdvance(name), m.horizontalAdvance(count));
        const qreal fit = std::min({1.0, (r.width() - 8) / std::max(1.0, need), (r.height() - 4) / (2 * m.height())});
        if (fit > 0.05) {
            p.save();
            p.translate(r.center());
            p.scale(fit, fit);
            p.setPen(roomInk);
            p.setFont(font);
            p.drawText(QRectF(-need / 2 - 2, -m.height(), need + 4, m.height()), Qt::AlignCenter, name);
            p.drawText(QRectF(-need / 2 - 2, 0, need + 4, m.height()), Qt::AlignCenter, count);
            p.restore();
        }
        if (!open) {
            // The handle's arrow points south-east: the north-east arrow turned a quarter.
            p.save();
            p.translate(r.right() - handleSide / 2.0, r.bottom() - handleSide / 2.0);
            p.rotate(90);
            paintIcon(p, icons::arrowUpRight, QRectF(-9, -9, 18, 18), roomInk);
            p.restore();
        }
    }
}

void FloorPlan::mousePressEvent(QMouseEvent *event)
{
    if (m_page->busy || m_page->_open() || event->button() != Qt::LeftButton)
        return;
    const qreal s = scale();
    const QPointF o = origin();
    const QStringList ids = order();
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        const Dept *dept = m_page->store().depts.find(*it);
        const QRectF r(o.x() + dept->x * s, o.y() + dept->y * s, dept->w * s, dept->h * s);
        const QRectF handle(r.right() - handleSide, r.bottom() - handleSide, handleSide, handleSide);
        const QPointF at = event->position();
        if (handle.contains(at) || r.contains(at)) {
            m_page->_take(*it, handle.contains(at));
            m_last = at;
            return;
        }
    }
}

void FloorPlan::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_page->picked)
        return;
    m_page->moveBy(event->position() - m_last);
    m_last = event->position();
}

void FloorPlan::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_page->picked)
        return;
    m_page->moveBy(event->position() - m_last);
    if (const Dept *dept = m_page->store().depts.find(*m_page->picked)) {
        const Dept copy = *dept;
        m_page->_drop(copy, scale());
    }
}

} // namespace vek
