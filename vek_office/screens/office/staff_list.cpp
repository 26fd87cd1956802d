#include "vek_office/screens/office/staff_list.h"

#include "vek_office/screens/office/office_parts.h"
#include "vek_office/widgets/app_icon.h"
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

StaffRow::StaffRow(VekStore &store, const Staff &staff, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_id(staff.id)
    , m_onTap(std::move(onTap))
    , m_avatar(new StaffAvatar(&store.staffDirectory(), staff, 44))
    , m_product(new ProductIcon(&store.staffDirectory(), staff, 30))
    , m_name(new QLabel)
    , m_line(new QLabel)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(staff.name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(m_avatar);
    row->addWidget(m_product);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    for (QLabel *label : {m_name, m_line}) {
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(30);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(label);
    }
    m_name->setFont(nunito(15, 800));
    m_line->setFont(nunito(13, 600));
    row->addLayout(texts, 1);
    row->addWidget(new AppIcon(icons::chevronRight, 18, std::nullopt));
    refresh();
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
    const QFontMetrics metrics(m_name->font());
    m_name->setText(staff->name);
    m_line->setText(line);
    m_line->setToolTip(line);
    const VekColors &c = VekTheme::vek(this);
    VekTheme::setTextColor(m_line, StaffList::lineMuted(m_store, *staff) ? c.muted : c.status(status));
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
    m_avatar->refresh();
    m_product->refresh();
    return true;
}

QString StaffRow::lineText() const
{
    return m_line->text();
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
    setStyleSheet(QStringLiteral("QScrollArea#staffList, QScrollArea#staffList > QWidget {background: transparent;}"));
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
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("staffListContent"));
    content->setStyleSheet(QStringLiteral("QWidget#staffListContent {background: transparent;}"));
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
            if (!first) {
                auto *divider = new QFrame;
                divider->setFrameShape(QFrame::HLine);
                divider->setContentsMargins(108, 0, 0, 0);
                divider->setFixedHeight(1);
                auto *indent = new QHBoxLayout;
                indent->setContentsMargins(108, 0, 0, 0);
                indent->addWidget(divider);
                rowBox->addLayout(indent);
            }
            first = false;
            const QString staffId = s.id;
            auto *row = new StaffRow(m_store, s, [this, staffId] {
                if (m_onOpen)
                    m_onOpen(staffId);
            });
            m_rows.insert(staffId, row);
            rowBox->addWidget(row);
        }
        if (first)
            rows->setMinimumHeight(12);
        column->addWidget(new VekCard(rows, QMargins()));
    }
    column->addStretch(1);
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    setWidget(content);
    verticalScrollBar()->setValue(scroll);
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
