#include "vek_office/screens/office/custom_dept_page.h"

#include "vek_office/core/base/quotes.h"
#include "vek_office/core/engine/api.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/office/open_office.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/enter_key.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/vek_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vek {

namespace {

constexpr qint64 proposeMs = 150'000;
constexpr qint64 createMs = 30'000;

QString roleOf(const Json &entry)
{
    if (!entry.is_object())
        return {};
    const auto it = entry.find("role");
    return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString textOf(const Json &entry, const char *key)
{
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Posts body and expects an object back: the answer, or the owner's text of the failure.
QCoro::Task<std::pair<Json, std::optional<QString>>> postForObject(VekApi api, QString path, Json body, qint64 ms)
{
    try {
        Json answer = co_await api.post(path, body, ms);
        if (!answer.is_object())
            throw VekApiError(QStringLiteral("Сервер ответил непонятно"));
        co_return std::pair<Json, std::optional<QString>>{std::move(answer), std::nullopt};
    } catch (...) {
        co_return std::pair<Json, std::optional<QString>>{Json::object(), failureText(std::current_exception())};
    }
}

QLabel *fieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(nunito(13.5, 700));
    return label;
}

} // namespace

bool CustomDeptPage::sameRole(const Json &a, const Json &b)
{
    return roleOf(a).toLower() == roleOf(b).toLower();
}

bool CustomDeptPage::addUnique(QList<Json> &roles, const Json &entry)
{
    for (const Json &held : roles)
        if (sameRole(held, entry))
            return false;
    roles.append(entry);
    return true;
}

CustomDeptPage::CustomDeptPage(VekStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_name(new QLineEdit)
    , m_about(new QPlainTextEdit)
    , m_role(new QLineEdit)
    , m_propose(new QPushButton)
    , m_create(new QPushButton)
    , m_empty(new QLabel(QStringLiteral("Подбери по описанию или впиши роли сам, по одной.")))
    , m_cards(new QVBoxLayout)
{
    setObjectName(QStringLiteral("CustomDeptPage"));
    QVBoxLayout *column = buildPageFrame(this, QStringLiteral("Свой отдел"), FrameLook::form(720)).column;
    auto *intro = new QLabel(QStringLiteral("Любой отдел под твоё дело: назови его, опиши, чем он занимается, и выбери "
                                            "сотрудников. В офисе появится комната с людьми, а на компьютере — папка "
                                            "отдела с его инструкцией."));
    intro->setWordWrap(true);
    intro->setFont(nunito(14, 600));
    column->addWidget(intro);
    column->addWidget(fieldLabel(QStringLiteral("Название отдела")));
    m_name->setPlaceholderText(QStringLiteral("Например: Юристы"));
    m_name->setAccessibleName(QStringLiteral("Название отдела"));
    column->addWidget(m_name);
    column->addWidget(fieldLabel(QStringLiteral("Чем занимается")));
    m_about->setPlaceholderText(QStringLiteral("Например: договоры с клиентами, проверка контрактов, претензии"));
    m_about->setAccessibleName(QStringLiteral("Чем занимается"));
    const int line = QFontMetrics(m_about->font()).lineSpacing();
    m_about->setFixedHeight(2 * line + 18);
    connect(m_about, &QPlainTextEdit::textChanged, this, [this, line] {
        const int lines = std::clamp(int(m_about->document()->size().height()), 2, 5);
        m_about->setFixedHeight(lines * line + 18);
    });
    column->addWidget(m_about);

    auto *heading = new QHBoxLayout;
    auto *staffTitle = new QLabel(QStringLiteral("Сотрудники"));
    staffTitle->setFont(nunito(17, 800));
    heading->addWidget(staffTitle, 1);
    setButtonKind(m_propose, ButtonKind::outlined);
    m_propose->setObjectName(QStringLiteral("propose"));
    connect(m_propose, &QPushButton::clicked, this, [this] { _propose(); });
    heading->addWidget(m_propose);
    column->addLayout(heading);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);
    m_cards->setSpacing(8);
    column->addLayout(m_cards);

    auto *adder = new QHBoxLayout;
    m_role->setPlaceholderText(QStringLiteral("Роль сотрудника, например: Юрист по договорам"));
    m_role->setAccessibleName(QStringLiteral("Роль сотрудника"));
    adder->addWidget(m_role, 1);
    auto *add = new QPushButton;
    add->setObjectName(QStringLiteral("addRole"));
    add->setToolTip(QStringLiteral("Добавить"));
    add->setAccessibleName(QStringLiteral("Добавить"));
    // Tonal: the accent's tint under an ink plus.
    add->setCursor(Qt::PointingHandCursor);
    fillButton(
        add, [](const VekColors &c) { return withAlpha(c.accent, 0.2); }, [](const VekColors &c) { return c.ink; },
        icons::plus);
    connect(add, &QPushButton::clicked, this, &CustomDeptPage::_addRole);
    // Return in the role adds it; in the name it creates the department.
    setSubmitButton(m_role, add);
    adder->addWidget(add);
    column->addLayout(adder);
    m_create->setObjectName(QStringLiteral("create"));
    connect(m_create, &QPushButton::clicked, this, [this] { _create(); });
    setSubmitButton(this, m_create);
    column->addSpacing(8);
    column->addWidget(m_create);
    column->addStretch(1);
    showRoles();
}

void CustomDeptPage::showRoles()
{
    m_propose->setText(m_proposing ? QStringLiteral("Подбираю…") : QStringLiteral("Подобрать по описанию"));
    m_propose->setIcon(m_proposing ? QIcon() : AppIcon::pixmap(icons::people, 18, VekTheme::vek(this).ink));
    m_propose->setEnabled(!m_proposing);
    m_create->setText(m_roles.isEmpty() ? QStringLiteral("Создать отдел")
                                        : QStringLiteral("Создать отдел · %1 чел.").arg(m_roles.size()));
    m_create->setIcon(m_creating ? QIcon() : AppIcon::pixmap(icons::personPlus, 18, VekTheme::vek(this).surface));
    m_create->setEnabled(!m_creating);
    m_empty->setVisible(m_roles.isEmpty());
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_roles.size(); ++i) {
        const Json &entry = m_roles.at(i);
        auto *body = new QWidget;
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        const QString badge = textOf(entry, "badge");
        auto *mark = new QLabel(badge.isEmpty() ? QStringLiteral("•") : badge);
        mark->setTextFormat(Qt::PlainText);
        mark->setFixedWidth(30);
        row->addWidget(mark);
        auto *texts = new QVBoxLayout;
        auto *title = new QLabel(roleOf(entry));
        title->setTextFormat(Qt::PlainText);
        title->setFont(nunito(15, 800));
        texts->addWidget(title);
        if (const QString why = textOf(entry, "why"); !why.isEmpty()) {
            auto *note = new QLabel(why);
            note->setTextFormat(Qt::PlainText);
            note->setWordWrap(true);
            texts->addWidget(note);
        }
        row->addLayout(texts, 1);
        auto *remove = new QPushButton;
        remove->setToolTip(QStringLiteral("Убрать"));
        remove->setAccessibleName(QStringLiteral("Убрать"));
        setButtonKind(remove, ButtonKind::text);
        remove->setIcon(AppIcon::pixmap(icons::close, 18, VekTheme::vek(this).muted));
        connect(remove, &QPushButton::clicked, this, [this, i] { removeRole(i); });
        row->addWidget(remove);
        m_cards->addWidget(new VekCard(body, QMargins(12, 10, 8, 10)));
    }
}

void CustomDeptPage::removeRole(int index)
{
    if (index >= 0 && index < m_roles.size()) {
        m_roles.removeAt(index);
        showRoles();
    }
}

void CustomDeptPage::_addRole()
{
    const QString text = m_role->text().trimmed();
    if (text.isEmpty())
        return;
    addUnique(m_roles, Json{{"role", toStd(text)}});
    m_role->clear();
    showRoles();
}

QCoro::Task<> CustomDeptPage::_propose()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        toast(QStringLiteral("Сначала назови отдел"));
        co_return;
    }
    m_proposing = true;
    showRoles();
    QPointer<CustomDeptPage> self(this);
    const VekApi api = m_store.api;
    const Json body{{"name", toStd(name)}, {"about", toStd(m_about->toPlainText().trimmed())}};
    const QString path = QStringLiteral("/api/dept/propose");
    const auto [answer, failure] = co_await postForObject(api, path, body, proposeMs);
    if (!self)
        co_return;
    if (failure) {
        toast(*failure);
    } else if (const auto roles = answer.find("roles"); roles != answer.end() && roles->is_array()) {
        for (const Json &entry : *roles)
            if (!roleOf(entry).isEmpty())
                addUnique(m_roles, entry);
    }
    m_proposing = false;
    showRoles();
}

QCoro::Task<> CustomDeptPage::_create()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        toast(QStringLiteral("Назови отдел"));
        co_return;
    }
    if (m_roles.isEmpty()) {
        toast(QStringLiteral("Добавь хотя бы одного сотрудника"));
        co_return;
    }
    m_creating = true;
    showRoles();
    QPointer<CustomDeptPage> self(this);
    const VekApi api = m_store.api;
    Json roles = Json::array();
    for (const Json &entry : std::as_const(m_roles))
        roles.push_back(entry);
    const Json body{{"name", toStd(name)}, {"about", toStd(m_about->toPlainText().trimmed())}, {"roles", roles}};
    const QString path = QStringLiteral("/api/dept/add");
    const auto [answer, failure] = co_await postForObject(api, path, body, createMs);
    if (!self)
        co_return;
    if (failure) {
        m_creating = false;
        showRoles();
        toast(*failure);
        co_return;
    }
    QStringList hired;
    if (const auto list = answer.find("hired"); list != answer.end() && list->is_array())
        for (const Json &entry : *list)
            if (entry.is_object())
                hired.append(textOf(entry, "name") + QStringLiteral(" · ") + textOf(entry, "role"));
    toast(QStringLiteral("Отдел %1 в офисе: %2. Наклейки дорисуются за минуту").arg(quoted(name), hired.join(u", ")));
    Q_EMIT created();
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

void openCustomDept(QWidget *context, VekStore &store, std::function<void()> onCreated)
{
    Navigator *nav = navigatorFor(context);
    if (!nav)
        return;
    auto *page = new CustomDeptPage(store);
    QObject::connect(page, &CustomDeptPage::created, context, [onCreated] {
        if (onCreated)
            onCreated();
    });
    nav->push(page);
}

} // namespace vek
