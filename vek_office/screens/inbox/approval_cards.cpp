#include "vek_office/screens/inbox/approval_cards.h"

#include "vek_office/core/base/times.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace vek {

namespace {

const QString kSomeone = QStringLiteral("Сотрудник");

QLabel *selectable(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(nunito(15, 700));
    return label;
}

ClampText *smallBold(const QString &text, QWidget *parent)
{
    return new ClampText(text, nunito(12.5, 800), 1, parent);
}

ClampText *smallMuted(const QString &text, int lines, QWidget *parent)
{
    auto *label = new ClampText(text, nunito(13, 600), lines, parent);
    label->setTone(ClampText::Tone::muted);
    return label;
}

void setBusy(std::initializer_list<QWidget *> controls, bool busy)
{
    for (QWidget *control : controls)
        if (control)
            control->setEnabled(!busy);
}

// Awaits a decision and toasts its outcome. A decided request leaves its list at once, so
// its card may be gone by then: the confirmation is shown all the same. An error is shown
// only while the card is still there to be used again.
template <typename Card>
QCoro::Task<> report(QPointer<Card> card, QCoro::Task<std::optional<QString>> decision, QString confirmation)
{
    const std::optional<QString> error = co_await std::move(decision);
    if (error && !card)
        co_return;
    if (card)
        card->refresh();
    toast(error ? *error : confirmation);
}

// The asking member's row at the top of an inbox card: made when first needed (clear of
// the card's close button when it has one), then updated; hidden while the office does
// not know the member.
void showAsker(VekStore &store, QVBoxLayout *column, WhoRow *&who, bool known, const Staff &staff,
               const QString &subtitle, bool clearOfClose)
{
    if (!known) {
        if (who)
            who->hide();
        return;
    }
    if (!who) {
        who = new WhoRow(store, staff, subtitle);
        if (clearOfClose)
            who->keepClearRight(CloseX::side - CloseX::overhang - 14 + 4);
        column->insertWidget(0, who);
    } else {
        who->set(staff, subtitle);
    }
    who->show();
}

} // namespace

QString permConfirmation(PermScope scope, const QString &name, bool chat)
{
    switch (scope) {
    case PermScope::always:
        return QStringLiteral("Готово: офис больше не спрашивает. ") + name + QStringLiteral(" продолжает");
    case PermScope::agent:
        return QStringLiteral("Разрешено, ") + name + QStringLiteral(" продолжает");
    case PermScope::all:
        return (chat ? QStringLiteral("Разрешено, ") : QStringLiteral("Разрешено всем, ")) + name +
               QStringLiteral(" продолжает");
    case PermScope::deny:
        return QStringLiteral("Не разрешено");
    case PermScope::close:
        break;
    }
    return QStringLiteral("Закрыто");
}

QString trashConfirmation(bool yes, const TrashRequest &request, bool chat)
{
    if (chat)
        return yes ? QStringLiteral("Файл в Корзине компьютера") : QStringLiteral("Файл остался на месте");
    return yes ? QStringLiteral("Перенесено в Корзину: ") + request.rel : QStringLiteral("Удаление отклонено");
}

// ---------------------------------------------------------------------------------------
// The inbox permission card

PermCard::PermCard(VekStore &store, const PermRequest &request, QWidget *parent)
    : RefreshingCard(store, {}, parent), m_request(request)
{
    auto *block = new TintBlock(QStringLiteral("needs"), 0.12);
    block->column()->addWidget(smallBold(QStringLiteral("Хочет выполнить"), block));
    m_what = selectable(block);
    block->column()->addWidget(m_what);
    m_rule = new ClampText(QString(), nunito(13.5, 600), 0, block);
    block->column()->addWidget(m_rule);
    column()->addWidget(block);

    m_task = new CtxLine(QStringLiteral("задача:"), QString());
    column()->addWidget(m_task);

    m_always = cardButton(QStringLiteral("Разрешать всё, больше не спрашивать"));
    column()->addWidget(m_always);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_agent = cardButton(QString());
    fillButton(
        m_agent, [](const VekColors &c) { return c.accent; }, [](const VekColors &c) { return c.onAccent; }, icons::key);
    m_agent->setIconSize(QSize(18, 18));
    m_all = cardButton(QStringLiteral("Всем"), std::nullopt, ButtonKind::outlined);
    m_deny = cardButton(QStringLiteral("Нет"), std::nullopt, ButtonKind::text);
    // The allow button may be cut; its natural width must not push the others out.
    m_agent->setMinimumWidth(60);
    m_agent->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_all->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(m_agent, 3);
    row->addWidget(m_all, 2);
    row->addWidget(m_deny, 0);
    column()->addLayout(row);

    m_close = addCloseX([this] { _go(PermScope::close); });
    connect(m_always, &QPushButton::clicked, this, [this] { _go(PermScope::always); });
    connect(m_agent, &QPushButton::clicked, this, [this] { _go(PermScope::agent); });
    connect(m_all, &QPushButton::clicked, this, [this] { _go(PermScope::all); });
    connect(m_deny, &QPushButton::clicked, this, [this] { _go(PermScope::deny); });
    refresh();
}

void PermCard::setRequest(const PermRequest &request)
{
    m_request = request;
    refresh();
}

bool PermCard::busy() const
{
    return store().permsDeciding.contains(m_request.id);
}

QString PermCard::whatText() const
{
    return m_what->text();
}

PermCard::View PermCard::view() const
{
    View v;
    if (const Staff *member = store().staffById(m_request.agentId)) {
        v.known = true;
        v.staff = *member;
        v.subtitle = withAgo(QStringLiteral("просит разрешение"), m_request.at);
    }
    v.what = m_request.what;
    v.rule = m_request.rule;
    v.task = m_request.taskText;
    v.busy = busy();
    return v;
}

void PermCard::refresh()
{
    View v = view();
    if (m_shown && *m_shown == v)
        return;
    countRebuild();
    showAsker(store(), column(), m_who, v.known, v.staff, v.subtitle, true);
    m_what->setText(v.what);
    m_rule->setText(QStringLiteral("Правило: ") + v.rule);
    m_task->setText(v.task);
    m_task->setVisible(!v.task.isEmpty());
    setElidedText(m_agent, v.known ? QStringLiteral("Разрешить — ") + v.staff.name : QStringLiteral("Разрешить"));
    setBusy({m_always, m_agent, m_all, m_deny, m_close}, v.busy);
    m_shown = std::move(v);
}

QCoro::Task<> PermCard::_go(PermScope scope)
{
    if (busy())
        co_return;
    const Staff *member = store().staffById(m_request.agentId);
    const QString confirmation = permConfirmation(scope, member ? member->name : QString(), false);
    // The store marks the request as being decided before its first wait.
    QCoro::Task<std::optional<QString>> decision = store().decidePerm(m_request, scope);
    refresh();
    co_await report(QPointer<PermCard>(this), std::move(decision), confirmation);
}

// ---------------------------------------------------------------------------------------
// The inbox deletion card

TrashCard::TrashCard(VekStore &store, const TrashRequest &request, QWidget *parent)
    : RefreshingCard(store, {}, parent), m_request(request)
{
    auto *block = new TintBlock(QStringLiteral("error"), 0.10);
    m_kind = smallBold(QString(), block);
    block->column()->addWidget(m_kind);
    m_rel = selectable(block);
    block->column()->addWidget(m_rel);
    column()->addWidget(block);

    m_reason = new CtxLine(QStringLiteral("зачем:"), QString());
    column()->addWidget(m_reason);
    column()->addWidget(smallMuted(QStringLiteral("Уйдёт в Корзину компьютера, оттуда можно вернуть."), 0, this));

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_yes = cardButton(QStringLiteral("Удалить"));
    fillButton(
        m_yes, [](const VekColors &c) { return c.red; }, [](const VekColors &) { return QColor(Qt::white); },
        icons::trash);
    m_yes->setIconSize(QSize(18, 18));
    m_no = cardButton(QStringLiteral("Не удалять"), std::nullopt, ButtonKind::outlined);
    row->addWidget(m_yes, 1);
    row->addWidget(m_no, 1);
    column()->addLayout(row);

    connect(m_yes, &QPushButton::clicked, this, [this] { _go(true); });
    connect(m_no, &QPushButton::clicked, this, [this] { _go(false); });
    refresh();
}

void TrashCard::setRequest(const TrashRequest &request)
{
    m_request = request;
    refresh();
}

bool TrashCard::busy() const
{
    return store().trashDeciding.contains(m_request.id);
}

QString TrashCard::kindLine() const
{
    return m_kind->text();
}

QString TrashCard::pathText() const
{
    return m_rel->text();
}

TrashCard::View TrashCard::view() const
{
    View v;
    if (const Staff *member = store().staffById(m_request.agentId)) {
        v.known = true;
        v.staff = *member;
        v.subtitle = withAgo(QStringLiteral("просит удалить"), m_request.at);
    }
    v.kind = m_request.dir ? QStringLiteral("Папка") : QStringLiteral("Файл");
    if (m_request.size)
        v.kind += QStringLiteral(" · ") + _size(*m_request.size);
    v.rel = m_request.rel;
    v.reason = m_request.reason;
    v.busy = busy();
    return v;
}

void TrashCard::refresh()
{
    View v = view();
    if (m_shown && *m_shown == v)
        return;
    countRebuild();
    showAsker(store(), column(), m_who, v.known, v.staff, v.subtitle, false);
    m_kind->setText(v.kind);
    m_rel->setText(v.rel);
    m_reason->setText(v.reason);
    m_reason->setVisible(!v.reason.isEmpty());
    setBusy({m_yes, m_no}, v.busy);
    m_shown = std::move(v);
}

QCoro::Task<> TrashCard::_go(bool yes)
{
    if (busy())
        co_return;
    const QString confirmation = trashConfirmation(yes, m_request, false);
    QCoro::Task<std::optional<QString>> decision = store().decideTrash(m_request, yes);
    refresh();
    co_await report(QPointer<TrashCard>(this), std::move(decision), confirmation);
}

// ---------------------------------------------------------------------------------------
// The chat's cards

ChatRequestCard::ChatRequestCard(VekStore &store, QColor VekColors::*tint, qreal fill, qreal line, QWidget *parent)
    : QWidget(parent), StoreView(store), m_column(new QVBoxLayout(this)),
      m_title(new ClampText(QString(), nunito(15, 800), 2)), m_body(new ClampText(QString(), nunito(14.5, 600), 3)),
      m_tint(tint), m_fill(fill), m_line(line)
{
    m_column->setContentsMargins(14, 12, 14, 12);
    m_column->setSpacing(8);
}

QString ChatRequestCard::titleText() const
{
    return m_title->text();
}

QString ChatRequestCard::bodyText() const
{
    return m_body->text();
}

QString ChatRequestCard::nameOf(const QString &agentId) const
{
    const Staff *member = store().staffById(agentId);
    return member ? member->name : kSomeone;
}

void ChatRequestCard::addButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    row->addStretch();
    m_column->addLayout(row);
}

void ChatRequestCard::paintEvent(QPaintEvent *)
{
    const QColor tint = VekTheme::vek(this).*m_tint;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(withAlpha(tint, m_fill));
    painter.setPen(QPen(withAlpha(tint, m_line), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// The chat's permission card

ChatPerm::ChatPerm(VekStore &store, const PermRequest &request, QWidget *parent)
    : ChatRequestCard(store, &VekColors::amber, 0.12, 0.5, parent), m_request(request),
      m_icon(new AppIcon(icons::key, 18)), m_note(smallMuted(QString(), 0, nullptr))
{
    setObjectName(QStringLiteral("ChatPerm"));
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(m_icon, 0, Qt::AlignTop);
    head->addWidget(m_title, 1);
    m_column->addLayout(head);
    m_column->addWidget(m_body);
    m_column->addWidget(m_note);
    m_always = cardButton(QStringLiteral("Разрешать всё, больше не спрашивать"));
    m_column->addWidget(m_always);
    m_all = cardButton(QStringLiteral("Только это"), std::nullopt, ButtonKind::outlined);
    m_deny = cardButton(QStringLiteral("Нет"), std::nullopt, ButtonKind::text);
    addButtonRow({m_all, m_deny});
    VekTheme::follow(m_icon, [this] { m_icon->setColor(VekTheme::vek(this).amber); });

    connect(m_always, &QPushButton::clicked, this, [this] { _go(PermScope::always); });
    connect(m_all, &QPushButton::clicked, this, [this] { _go(PermScope::all); });
    connect(m_deny, &QPushButton::clicked, this, [this] { _go(PermScope::deny); });
    followStore(this);
}

void ChatPerm::setRequest(const PermRequest &request)
{
    m_request = request;
    refresh();
}

bool ChatPerm::busy() const
{
    return store().permsDeciding.contains(m_request.id);
}

void ChatPerm::refresh()
{
    const QString who = nameOf(m_request.agentId);
    m_title->setText(who + QStringLiteral(" просит разрешение"));
    m_body->setText(m_request.what.isEmpty() ? m_request.rule : m_request.what);
    m_note->setText(who + QStringLiteral(" продолжит здесь же, в этом чате. Удалять файлы это не разрешает: удаление "
                                         "офис всегда спрашивает отдельно."));
    setBusy({m_always, m_all, m_deny}, busy());
}

QCoro::Task<> ChatPerm::_go(PermScope scope)
{
    if (busy())
        co_return;
    const QString confirmation = permConfirmation(scope, nameOf(m_request.agentId), true);
    QCoro::Task<std::optional<QString>> decision = store().decidePerm(m_request, scope);
    refresh();
    co_await report(QPointer<ChatPerm>(this), std::move(decision), confirmation);
}

// The chat's deletion card

ChatTrash::ChatTrash(VekStore &store, const TrashRequest &request, QWidget *parent)
    : ChatRequestCard(store, &VekColors::red, 0.08, 0.4, parent), m_request(request),
      m_reason(smallMuted(QString(), 3, nullptr)),
      m_note(smallMuted(QStringLiteral("Уйдёт в Корзину компьютера, оттуда можно вернуть."), 0, nullptr))
{
    setObjectName(QStringLiteral("ChatTrash"));
    m_column->addWidget(m_title);
    m_column->addWidget(m_body);
    m_column->addWidget(m_reason);
    m_column->addWidget(m_note);
    m_yes = cardButton(QStringLiteral("Удалить"));
    m_no = cardButton(QStringLiteral("Не удалять"), std::nullopt, ButtonKind::outlined);
    addButtonRow({m_yes, m_no});

    connect(m_yes, &QPushButton::clicked, this, [this] { _go(true); });
    connect(m_no, &QPushButton::clicked, this, [this] { _go(false); });
    followStore(this);
}

void ChatTrash::setRequest(const TrashRequest &request)
{
    m_request = request;
    refresh();
}

bool ChatTrash::busy() const
{
    return store().trashDeciding.contains(m_request.id);
}

void ChatTrash::refresh()
{
    m_title->setText(nameOf(m_request.agentId) + QStringLiteral(" просит удалить ") +
                     (m_request.dir ? QStringLiteral("папку") : QStringLiteral("файл")));
    m_body->setText(m_request.rel.isEmpty() ? m_request.path : m_request.rel);
    m_reason->setText(m_request.reason);
    m_reason->setVisible(!m_request.reason.isEmpty());
    setBusy({m_yes, m_no}, busy());
}

QCoro::Task<> ChatTrash::_go(bool yes)
{
    if (busy())
        co_return;
    const QString confirmation = trashConfirmation(yes, m_request, true);
    QCoro::Task<std::optional<QString>> decision = store().decideTrash(m_request, yes);
    refresh();
    co_await report(QPointer<ChatTrash>(this), std::move(decision), confirmation);
}

} // namespace vek
