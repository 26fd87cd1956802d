#include "vek_office/screens/office/names_page.h"

#include "vek_office/screens/navigator.h"
#include "vek_office/screens/office/office_parts.h"
#include "vek_office/screens/office/open_office.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/enter_key.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

namespace vek {

namespace {

QLineEdit *input(const QString &label, const QString &text, const QString &hint = {})
{
    auto *edit = new QLineEdit(text);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint.isEmpty() ? label : hint);
    edit->setToolTip(label);
    return edit;
}

// A field with its small label above it.
QWidget *labelled(const QString &label, QLineEdit *edit)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *title = new QLabel(label);
    title->setFont(nunito(12.5, 700));
    column->addWidget(title);
    column->addWidget(edit);
    return box;
}

} // namespace

NamesPage::NamesPage(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , StoreView(store)
    , m_name(input(QStringLiteral("Название"), store.officeName))
    , m_short(input(QStringLiteral("Коротко"), store.shortName, QStringLiteral("для вкладок и альбома в Фото")))
    , m_save(new BusyButton(QStringLiteral("Сохранить"), icons::check, ButtonKind::filled, 0, BusyButton::Busy::icon))
    , m_barSave(new BusyButton(QStringLiteral("Сохранить"), std::nullopt, ButtonKind::text))
{
    setObjectName(QStringLiteral("NamesPage"));
    const PageFrame frame = buildPageFrame(this, QStringLiteral("Офис и имена"), FrameLook::form(680));
    QVBoxLayout *column = frame.column;
    m_barSave->setObjectName(QStringLiteral("barSave"));
    connect(m_barSave, &QPushButton::clicked, this, [this] { _save(); });
    m_barSave->setMinimumWidth(m_barSave->sizeHint().width()); // keeps its width under the spinner
    frame.actions->addWidget(m_barSave);
    auto *note = new QLabel(QStringLiteral("Меняются только подписи. Папки, права, история задач и чаты остаются. Новое "
                                           "имя сотрудник узнает со следующей задачи."));
    note->setWordWrap(true);
    column->addWidget(note);
    column->addWidget(sectionHeader(QStringLiteral("Офис")));
    column->addWidget(labelled(QStringLiteral("Название"), m_name));
    column->addWidget(labelled(QStringLiteral("Коротко"), m_short));
    // The inputs are made once, from the office as it is when the page opens.
    for (const auto &[id, dept] : store.depts) {
        column->addSpacing(14);
        auto *head = new QHBoxLayout;
        head->addWidget(new ColourMark(QColor::fromRgba(dept.color), 12, false));
        QLineEdit *deptEdit = input(QStringLiteral("Отдел"), dept.name);
        deptEdit->setStyleSheet(VekTheme::fontRule(16, 800));
        m_depts.insert(id, deptEdit);
        head->addWidget(labelled(QStringLiteral("Отдел"), deptEdit), 1);
        column->addLayout(head);
        for (const Staff &s : store.staff) {
            if (s.dept != id)
                continue;
            auto *row = new QHBoxLayout;
            row->setContentsMargins(22, 0, 0, 0);
            row->addWidget(new StaffAvatar(&store.staffDirectory(), s, 36));
            QLineEdit *name = input(QStringLiteral("Имя"), s.name);
            QLineEdit *role = input(QStringLiteral("Роль"), s.role);
            m_names.insert(s.id, name);
            m_roles.insert(s.id, role);
            row->addWidget(labelled(QStringLiteral("Имя"), name), 4);
            row->addWidget(labelled(QStringLiteral("Роль"), role), 6);
            column->addLayout(row);
        }
    }
    // Members of no listed department still have their names.
    for (const Staff &s : store.staff) {
        if (m_names.contains(s.id))
            continue;
        auto *row = new QHBoxLayout;
        QLineEdit *name = input(QStringLiteral("Имя"), s.name);
        QLineEdit *role = input(QStringLiteral("Роль"), s.role);
        m_names.insert(s.id, name);
        m_roles.insert(s.id, role);
        row->addWidget(new StaffAvatar(&store.staffDirectory(), s, 36));
        row->addWidget(labelled(QStringLiteral("Имя"), name), 4);
        row->addWidget(labelled(QStringLiteral("Роль"), role), 6);
        column->addLayout(row);
    }
    column->addSpacing(14);
    m_save->setObjectName(QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, [this] { _save(); });
    setSubmitButton(this, m_save);
    column->addWidget(m_save);
    column->addStretch(1);
    followStore(this);
}

void NamesPage::refresh()
{
    // While the request runs both buttons are disabled; the title bar's shows a spinner
    // in place of its label.
    m_save->setBusy(m_busy);
    m_barSave->setBusy(m_busy);
}

NamesPage::Changes NamesPage::changes() const
{
    Changes out;
    Json depts = Json::object();
    for (const auto &[id, dept] : store().depts) {
        const QLineEdit *edit = m_depts.value(id);
        if (!edit)
            continue; // came after the page opened: the page has no field for it
        const QString text = edit->text().trimmed();
        if (text != dept.name)
            depts[toStd(id)] = toStd(text);
    }
    Json staff = Json::object();
    for (const Staff &s : store().staff) {
        const QLineEdit *name = m_names.value(s.id);
        const QLineEdit *role = m_roles.value(s.id);
        if (!name || !role)
            continue;
        const QString newName = name->text().trimmed();
        const QString newRole = role->text().trimmed();
        if (newName != s.name || newRole != s.role)
            staff[toStd(s.id)] = Json{{"name", toStd(newName)}, {"role", toStd(newRole)}};
    }
    if (!depts.empty())
        out.depts = depts;
    if (!staff.empty())
        out.staff = staff;
    if (const QString name = m_name->text().trimmed(); name != store().officeName)
        out.name = name;
    if (const QString shortName = m_short->text().trimmed(); shortName != store().shortName)
        out.shortName = shortName;
    return out;
}

QCoro::Task<> NamesPage::_save()
{
    if (m_busy)
        co_return;
    const Changes change = changes();
    QPointer<NamesPage> self(this);
    if (change.empty()) {
        if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
            nav->pop();
        co_return;
    }
    m_busy = true;
    refresh();
    VekStore &office = store();
    const std::optional<QString> error =
        co_await office.renameWorkspace(change.name, change.shortName, change.depts, change.staff);
    if (!self)
        co_return;
    m_busy = false;
    refresh();
    toast(error ? *error : QStringLiteral("Сохранено"));
    if (!error)
        if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
            nav->pop();
}

void openOfficeNames(QWidget *context, VekStore &store)
{
    if (Navigator *nav = navigatorFor(context))
        nav->push(new NamesPage(store));
}

} // namespace vek
