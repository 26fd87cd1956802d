#include "vek_office/screens/office/staff_list.h"

#include "vek_office/screens/office/office_parts.h"
#include "vek_office/widgets/product_icon.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/status_pill.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace vek {

namespace {

QString statusLabel(const QString &status)
{
    static const QHash<QString, QString> labels{{QStringLiteral("idle"), QStringLiteral("свободен")},
                                                {QStringLiteral("queued"), QStringLiteral("в очереди")},
                                                {QStringLiteral("working"), QStringLiteral("работает")},
                                                {QStringLiteral("needs"), QStringLiteral("ждёт твоего «да»")},
                                                {QStringLiteral("error"), QStringLiteral("ошибка")},
                                                {QStringLiteral("done"), QStringLiteral("готово")}};
    return labels.value(status, status);
}

} // namespace

QString StaffList::_line(VekStore &store, const Staff &staff)
{
    if (store.isFired(staff.id))
        return QStringLiteral("уволен(а) · можно вернуть");
    const AgentState &agent = store.agent(staff.id);
    if (agent.status == u"working" && !agent.activity.isEmpty())
        return agent.activity;
    if (agent.status == u"idle")
        return staff.role;
    return statusLabel(agent.status) + QStringLiteral(" · ") + staff.role;
}

bool StaffList::lineMuted(VekStore &store, const Staff &staff)
{
    return store.isFired(staff.id) || store.agent(staff.id).status == u"idle";
}

namespace {

const QFont &rowNameFont()
{
    static const QFont font = nunito(15, 800);
    return font;
}

const QFont &rowLineFont()
{
    static const QFont font = nunito(13, 600);
    return font;
}

} // namespace

StaffRow::StaffRow(VekStore &store, const Staff &staff, bool divider, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_id(staff.id)
    , m_divider(divider)
    , m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(staff.name);
    setFixedHeight(rowHeight);
    refresh();
}

void StaffRow::dress()
{
    if (m_avatar)
        return;
    const Staff *staff = m_store.staffById(m_id);
    if (!staff)
        return;
    m_avatar = new StaffAvatar(&m_store.staffDirectory(), *staff, 44, false, this);
    m_product = new ProductIcon(&m_store.staffDirectory(), *staff, 30, this);
    m_avatar->setGeometry(QRect(QPoint(12, (rowHeight - 44) / 2), m_avatar->sizeHint()));
    const QSize product = m_product->sizeHint();
    m_product->setGeometry(QRect(QPoint(12 + 44 + 10, (rowHeight - product.height()) / 2), product));
    m_avatar->show();
    m_product->show();
}

bool StaffRow::refresh()
{
    const Staff *staff = m_store.staffById(m_id);
    if (!staff)
        return false;
    const QString line = StaffList::_line(m_store, *staff);
    const bool fired = m_store.isFired(m_id);
    const QString status = m_store.statusOf(m_id);
    const QString key = staff->name + u'\n' + line + u'\n' + status + (fired ? QStringLiteral("!") : QString()) +
                        (VekTheme::vek(this).dark ? QStringLiteral("d") : QStringLiteral("l"));
    if (key == m_lineKey)
        return false;
    m_lineKey = key;
    ++m_updates;
    m_name = staff->name;
    m_line = line;
    setToolTip(line);
    const VekColors &c = VekTheme::vek(this);
    m_lineColour = StaffList::lineMuted(m_store, *staff) ? c.muted : c.status(status);
    if (fired != m_faded) {
        m_faded = fired;
        if (fired) {
            auto *fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(0.45);
            setGraphicsEffect(fade);
        } else {
            setGraphicsEffect(nullptr);
        }
    }
    if (m_avatar) {
        m_avatar->refresh();
        m_product->refresh();
    }
    update();
    return true;
}

void StaffRow::paintEvent(QPaintEvent *)
{
    if (!m_avatar)
        QMetaObject::invokeMethod(this, &StaffRow::dress, Qt::QueuedConnection);
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    if (m_divider)
        p.fillRect(QRectF(dividerIndent, 0, width() - dividerIndent, 1), c.line);
    const qreal left = dividerIndent;
    const qreal right = width() - 12 - 18 - 10;
    const qreal textWidth = std::max<qreal>(0, right - left);
    const QFontMetricsF nameMetrics(rowNameFont());
    const QFontMetricsF lineMetrics(rowLineFont());
    const qreal top = (height() - nameMetrics.height() - 1 - lineMetrics.height()) / 2;
    p.setPen(c.ink);
    p.setFont(rowNameFont());
    p.drawText(QRectF(left, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(m_name, Qt::ElideRight, textWidth));
    p.setPen(m_lineColour);
    p.setFont(rowLineFont());
    p.drawText(QRectF(left, top + nameMetrics.height() + 1, textWidth, lineMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, lineMetrics.elidedText(m_line, Qt::ElideRight, textWidth));
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, icons::chevronRight, QRectF(width() - 12 - 18, height() / 2.0 - 9, 18, 18), c.ink);
}

void StaffRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

StaffList::StaffList(VekStore &store, std::function<void(const QString &)> onOpen, QWidget *parent)
    : QScrollArea(parent)
    , m_store(store)
    , m_onOpen(std::move(onOpen))
{
    setObjectName(QStringLiteral("staffList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    VekTheme::follow(this, [this] { refresh(); });
}

void StaffList::set(const std::optional<QString> &focus, int topInset, int bottomReserve)
{
    m_focus = focus;
    if (m_top != topInset || m_bottom != bottomReserve) {
        m_top = topInset;
        m_bottom = bottomReserve;
        if (widget())
            widget()->layout()->setContentsMargins(14, m_top, 14, m_bottom + 10);
    }
    refresh();
}

void StaffList::refresh()
{
    // A hidden list (the scene is shown) waits: it is brought up to date when it shows.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    QString key;
    for (const auto &[id, dept] : m_store.depts) {
        if (m_focus && id != *m_focus)
            continue;
        key += u'#' + id + u'/' + dept.name + u'/' + QString::number(dept.color, 16);
        for (const Staff &s : m_store.deptStaff(id))
            key += u'|' + s.id;
    }
    if (key != m_key || !widget()) {
        m_key = key;
        build();
        return;
    }
    for (StaffRow *row : std::as_const(m_rows))
        row->refresh();
}

void StaffList::build()
{
    ++m_builds;
    m_rows.clear();
    m_deptIds.clear();
    m_listed.clear();
    m_made = 0;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("staffListContent"));
    // The cards' corners take the colour behind them from here: the tab's backdrop.
    VekTheme::follow(content, [content] {
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, VekTheme::vek(content).bg);
        content->setPalette(palette);
    });
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, m_top, 14, m_bottom + 10);
    column->setSpacing(8);
    for (const auto &[id, dept] : m_store.depts) {
        if (m_focus && id != *m_focus)
            continue;
        m_deptIds.append(id);
        auto *head = new QHBoxLayout;
        head->setContentsMargins(4, 10, 0, 0);
        head->setSpacing(8);
        head->addWidget(new ColourMark(QColor::fromRgba(dept.color), 14, true));
        auto *name = new QLabel(dept.name);
        name->setTextFormat(Qt::PlainText);
        name->setFont(nunito(15, 800));
        head->addWidget(name, 1);
        column->addLayout(head);
        auto *rows = new QWidget;
        auto *rowBox = new QVBoxLayout(rows);
        rowBox->setContentsMargins(0, 0, 0, 0);
        rowBox->setSpacing(0);
        bool first = true;
        for (const Staff &s : m_store.deptStaff(id)) {
            m_listed.append({s.id, rowBox, first});
            first = false;
        }
        if (first)
            rows->setMinimumHeight(12);
        column->addWidget(new VekCard(rows, QMargins()));
    }
    column->addStretch(1);
    makeRows(firstRows);
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    setWidget(content);
    content->setAutoFillBackground(false); // the tab's backdrop shows through
    column->activate();
    verticalScrollBar()->setValue(scroll);
    dressSoon();
}

QList<QBoxLayout *> StaffList::makeRows(int count)
{
    // The rows of one department go into a box of their own, added to the department's
    // card whole: in a shown list it is shown once (a row shown alone would lay out every
    // row of its card again), and at once, so that the layout places it now.
    QList<QBoxLayout *> columns;
    QWidget *box = nullptr;
    const auto place = [&] {
        if (!box)
            return;
        columns.last()->addWidget(box);
        if (columns.last()->parentWidget()->isVisible())
            box->show();
        box = nullptr;
    };
    for (int n = 0; n < count && m_made < m_listed.size(); ++n, ++m_made) {
        const Listed &item = m_listed.at(m_made);
        const Staff *s = m_store.staffById(item.staffId);
        if (!s)
            continue; // gone since the build: the next refresh builds the list again
        if (columns.isEmpty() || columns.last() != item.column) {
            place();
            columns.append(item.column);
        }
        if (!box) {
            box = new QWidget;
            auto *rows = new QVBoxLayout(box);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
        }
        const QString staffId = item.staffId;
        auto *row = new StaffRow(m_store, *s, !item.first, [this, staffId] {
            if (m_onOpen)
                m_onOpen(staffId);
        });
        m_rows.insert(staffId, row);
        box->layout()->addWidget(row);
    }
    place();
    if (!filling())
        return columns;
    // The next batch in a later turn, unless a new build has come first. Its rows take
    // their places at once, the list growing to hold them (the build lays out its own), so
    // no row is drawn, or dressed, where it does not stand.
    QMetaObject::invokeMethod(
        this,
        [this, build = m_builds] {
            if (build != m_builds)
                return;
            for (QBoxLayout *column : makeRows(rowsPerBatch)) {
                column->activate();
                if (QWidget *card = column->parentWidget()->parentWidget(); card && card->layout())
                    card->layout()->activate();
            }
            QEvent grown(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(widget(), &grown);
            dressSoon();
        },
        Qt::QueuedConnection);
    return columns;
}

void StaffList::dressSoon()
{
    // Once the new rows are laid out (their layout requests come first).
    QMetaObject::invokeMethod(this, &StaffList::dressVisible, Qt::QueuedConnection);
}

void StaffList::dressVisible()
{
    QWidget *content = widget();
    if (!content || !isVisible())
        return;
    const int screen = std::max(viewport()->height(), 1);
    const QRect near(0, verticalScrollBar()->value() - screen, content->width(), 3 * screen);
    for (StaffRow *row : std::as_const(m_rows))
        if (!row->dressed() && QRect(row->mapTo(content, QPoint(0, 0)), row->size()).intersects(near))
            row->dress();
}

void StaffList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    dressSoon();
}

void StaffList::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // After whatever shows it: the office tab sets the list's focus right after.
    if (m_stale)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_stale)
                    refresh();
            },
            Qt::QueuedConnection);
    dressSoon();
}

void StaffList::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    dressVisible();
}

QStringList StaffList::rowIds() const
{
    QStringList out;
    for (const auto &[id, dept] : m_store.depts) {
        if (!m_deptIds.contains(id))
            continue;
        for (const Staff &s : m_store.deptStaff(id))
            if (m_rows.contains(s.id))
                out.append(s.id);
    }
    return out;
}

} // namespace vek
