#include "vek_office/screens/inbox/work_cards.h"

#include "vek_office/core/base/times.h"
#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/md.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/status_pill.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace vek {

namespace {

const QString kSep = QString(QChar(0x1e));

QString statusOfAgent(const VekStore &store, const QString &id)
{
    const AgentState *state = store.agents.find(id);
    return state ? state->status : QStringLiteral("idle");
}

QString activityOf(const VekStore &store, const QString &id)
{
    const AgentState *state = store.agents.find(id);
    return state ? state->activity : QString();
}

QHBoxLayout *buttonRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    return row;
}

// The last row of a card of failed work: the button that runs it again on the left, then
// "Убрать", which clears the errors, and the further buttons. Gives "Убрать".
QPushButton *failedWorkRow(QVBoxLayout *column, QPushButton *again, std::function<void()> clear,
                           std::initializer_list<QPushButton *> further = {})
{
    auto *row = buttonRow();
    QPushButton *clearButton = cardButton(QStringLiteral("Убрать"), std::nullopt, ButtonKind::text);
    row->addWidget(again);
    row->addStretch();
    row->addWidget(clearButton);
    for (QPushButton *button : further)
        row->addWidget(button);
    column->addLayout(row);
    QObject::connect(clearButton, &QPushButton::clicked, clearButton, std::move(clear));
    return clearButton;
}

// Sends a task's text to its agent again under the label "Повтор"; a refusal is toasted
// while the card is still there.
QCoro::Task<> askAgain(QPointer<QWidget> card, VekStore &store, QString agentId, QString text)
{
    const std::optional<QString> label = QStringLiteral("Повтор");
    const std::optional<QString> error = co_await store.ask(agentId, text, label);
    if (card && error)
        toast(*error);
}

// A rounded panel behind the task page's text (tinted) and result (card colour).
class Panel final : public QWidget {
public:
    Panel(QWidget *child, bool tinted) : m_tinted(tinted)
    {
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(14, 12, 14, 12);
        box->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_tinted ? Qt::NoPen : QPen(c.line, 1));
        painter.setBrush(m_tinted ? c.surface2 : c.surface);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    bool m_tinted;
};

} // namespace

QString taskLabel(const VekStore &store, const VekTask &task, bool page)
{
    QString label;
    if (task.external) {
        label = QStringLiteral("Чат Claude");
        if (!task.chatTitle.isEmpty())
            label += QStringLiteral(" «") + task.chatTitle + QStringLiteral("»");
    } else if (task.from == QLatin1String("you")) {
        label = QStringLiteral("Задача");
    } else {
        label = QStringLiteral("Задача от ") + store.nameOf(task.from);
    }
    return page ? label : label + QLatin1Char(':');
}

// ---------------------------------------------------------------------------------------

WorkCard::WorkCard(VekStore &store, const Staff &staff, QWidget *parent)
    : RefreshingCard(store, [this] { openChat(this, this->store(), m_staff.id); }, parent),
      m_staff(staff)
{
    m_who = new WhoRow(store, staff);
    column()->addWidget(m_who);
    m_pill = new StatusPill(QStringLiteral("working"));
    column()->addWidget(m_pill, 0, Qt::AlignLeft);
    m_task = new CtxLine(QString(), QString());
    column()->addWidget(m_task);
    m_time = new ClampText(QString(), nunito(12.5, 700), 1);
    m_time->setTone(ClampText::Tone::muted);
    column()->addWidget(m_time);
    auto *row = buttonRow();
    m_chat = cardButton(QStringLiteral("Открыть чат"), icons::chatDots, ButtonKind::text);
    m_stop = cardButton(QStringLiteral("Стоп"), icons::stopCircle, ButtonKind::text);
    row->addWidget(m_chat);
    row->addStretch();
    row->addWidget(m_stop);
    column()->addLayout(row);
    connect(m_chat, &QPushButton::clicked, this, [this] { openChat(this, this->store(), m_staff.id); });
    connect(m_stop, &QPushButton::clicked, this, [this] { this->store().stop(m_staff.id); });
    refresh();
}

void WorkCard::setStaff(const Staff &staff)
{
    m_staff = staff;
    refresh();
}

QString WorkCard::timeLine() const
{
    return m_time->isHidden() ? QString() : m_time->text();
}

void WorkCard::refresh()
{
    const VekStore &s = store();
    const QString status = statusOfAgent(s, m_staff.id);
    const QString activity = activityOf(s, m_staff.id);
    const std::optional<QString> pillText =
        status == QLatin1String("working") && !activity.isEmpty() ? std::optional<QString>(activity) : std::nullopt;
    const std::optional<VekTask> task =
        s.lastTask(m_staff.id, {QStringLiteral("running"), QStringLiteral("queued")});
    QString label, text, time;
    if (task) {
        label = taskLabel(s, *task, false);
        text = _short(task->text, 300);
        time = task->status == QLatin1String("queued")
                   ? withAgo(QStringLiteral("в очереди"), task->createdAt, u" ")
                   : withAgo(QStringLiteral("начал(а)"), task->startedAt.value_or(task->createdAt), u" ");
    }
    const bool stoppable = !(task && task->external);
    const QString key = QStringList{m_staff.name, m_staff.role, status, pillText.value_or(QStringLiteral("\x01")),
                                    label, text, time, stoppable ? QStringLiteral("s") : QString()}
                            .join(kSep);
    if (key == m_shownKey)
        return;
    countRebuild();
    m_shownKey = key;
    m_who->set(m_staff);
    m_pill->setStatus(status, pillText);
    m_task->set(label, text);
    m_task->setVisible(task.has_value());
    m_time->setText(time);
    m_time->setVisible(task.has_value());
    m_stop->setVisible(stoppable);
}

// ---------------------------------------------------------------------------------------

ErrorCard::ErrorCard(VekStore &store, const Staff &staff, QWidget *parent)
    : RefreshingCard(store, {}, parent), m_staff(staff)
{
    m_who = new WhoRow(store, staff);
    column()->addWidget(m_who);
    m_text = new ClampText(QString(), nunito(14.5, 600), 0);
    column()->addWidget(m_text);
    m_task = new CtxLine(QStringLiteral("по задаче:"), QString());
    column()->addWidget(m_task);
    m_retry = cardButton(QStringLiteral("Повторить"), icons::refresh);
    m_chat = cardButton(QStringLiteral("Чат"), std::nullopt, ButtonKind::text);
    m_clear = failedWorkRow(column(), m_retry, [this] { this->store().clearErrors(m_staff.id); }, {m_chat});
    connect(m_retry, &QPushButton::clicked, this, [this] { retry(); });
    connect(m_chat, &QPushButton::clicked, this, [this] { openChat(this, this->store(), m_staff.id); });
    refresh();
}

void ErrorCard::setStaff(const Staff &staff)
{
    m_staff = staff;
    refresh();
}

QString ErrorCard::errorText() const
{
    return m_text->text();
}

void ErrorCard::refresh()
{
    m_failed = store().lastTask(m_staff.id, {QStringLiteral("error")});
    const QString text = _short(m_failed && m_failed->result ? *m_failed->result
                                                              : QStringLiteral("Последний ответ закончился ошибкой."),
                                260);
    const QString task = m_failed ? _short(m_failed->text, 120) : QString();
    const QString key = QStringList{m_staff.name, m_staff.role, text, task, m_failed ? QStringLiteral("f") : QString()}
                            .join(kSep);
    if (key == m_shownKey)
        return;
    countRebuild();
    m_shownKey = key;
    m_who->set(m_staff);
    m_text->setText(text);
    m_task->setText(task);
    m_task->setVisible(m_failed.has_value());
    m_retry->setVisible(m_failed.has_value());
}

QCoro::Task<> ErrorCard::retry()
{
    if (!m_failed)
        co_return;
    co_await askAgain(QPointer<QWidget>(this), store(), m_staff.id, m_failed->text);
}

// ---------------------------------------------------------------------------------------

BrokenCard::BrokenCard(VekStore &store, const VekTask &task, QWidget *parent)
    : RefreshingCard(store, {}, parent), m_task(task)
{
    Staff nobody;
    m_who = new WhoRow(store, nobody, QString());
    column()->addWidget(m_who);
    m_text = new ClampText(QString(), nunito(14.5, 600), 0);
    column()->addWidget(m_text);
    m_again = cardButton(QStringLiteral("Запустить снова"), icons::refresh, ButtonKind::outlined);
    m_clear = failedWorkRow(column(), m_again, [this] { this->store().clearErrors(m_task.agentId); });
    connect(m_again, &QPushButton::clicked, this, [this] { again(); });
    refresh();
}

void BrokenCard::setTask(const VekTask &task)
{
    m_task = task;
    refresh();
}

QString BrokenCard::text() const
{
    return m_text->text();
}

void BrokenCard::refresh()
{
    const Staff *member = store().staffById(m_task.agentId);
    const QString subtitle = withAgo(QStringLiteral("задача прервана"), m_task.createdAt);
    const QString text = _short(m_task.text, 220);
    const QString key = member ? QStringList{member->name, member->role, subtitle, text}.join(kSep) : QString();
    if (key == m_shownKey && !m_shownKey.isNull())
        return;
    countRebuild();
    m_shownKey = key.isNull() ? QStringLiteral("") : key;
    setVisible(member != nullptr);
    if (!member)
        return;
    m_who->set(*member, subtitle);
    m_text->setText(text);
}

QCoro::Task<> BrokenCard::again()
{
    co_await askAgain(QPointer<QWidget>(this), store(), m_task.agentId, m_task.text);
}

// ---------------------------------------------------------------------------------------

DoneCard::DoneCard(VekStore &store, const VekTask &task, QWidget *parent)
    : RefreshingCard(store, [this] { open(); }, parent), m_task(task)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_avatar = new StaffAvatar(&store.staffDirectory(), Staff(), 40, false);
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    m_name = new ClampText(QString(), nunito(15, 800), 1);
    m_claude = new ClampText(QStringLiteral("· Claude"), nunito(12.5, 800), 1);
    m_claude->setTone(ClampText::Tone::muted);
    m_claude->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_mark = new AppIcon(icons::checkCircle, 16);
    m_time = new ClampText(QString(), nunito(12.5, 700), 1);
    m_time->setTone(ClampText::Tone::muted);
    m_time->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The name, "· Claude" and the mark follow each other; the clock keeps the right end.
    line->addWidget(m_name);
    line->addWidget(m_claude);
    line->addWidget(m_mark, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addWidget(m_time);
    texts->addLayout(line);
    m_result = new ClampText(QString(), nunito(14, 600), 3);
    texts->addWidget(m_result);
    row->addLayout(texts, 1);
    column()->addLayout(row);
    VekTheme::follow(m_mark, [this] {
        const VekColors &c = VekTheme::vek(m_mark);
        m_mark->setColor(m_withResult ? c.green : c.muted);
    });
    refresh();
}

void DoneCard::setTask(const VekTask &task)
{
    m_task = task;
    refresh();
}

QString DoneCard::nameLine() const
{
    return m_claude->isHidden() ? m_name->text() : m_name->text() + QLatin1Char(' ') + m_claude->text();
}

QString DoneCard::timeText() const
{
    return m_time->text();
}

QString DoneCard::resultText() const
{
    return m_result->text();
}

void DoneCard::refresh()
{
    const Staff *member = store().staffById(m_task.agentId);
    if (!member) {
        if (m_shownKey != QLatin1String("-")) {
            countRebuild();
            m_shownKey = QStringLiteral("-");
        }
        setVisible(false);
        return;
    }
    const bool withResult = m_task.outcome == QLatin1String("result");
    const QString time = clock(m_task.finishedAt.value_or(m_task.createdAt));
    const QString result = VekStore::oneLine(m_task.result.value_or(QString()));
    const QString key = QStringList{member->id, member->name, member->icon.value_or(QString()), time, result,
                                    withResult ? QStringLiteral("r") : QString(),
                                    m_task.external ? QStringLiteral("x") : QString()}
                            .join(kSep);
    setVisible(true);
    if (key == m_shownKey)
        return;
    countRebuild();
    m_shownKey = key;
    m_withResult = withResult;
    m_avatar->setStaff(*member);
    m_name->setText(member->name);
    m_claude->setVisible(m_task.external);
    m_mark->setIcon(withResult ? icons::checkCircle : icons::hourglass);
    const VekColors &c = VekTheme::vek(this);
    m_mark->setColor(withResult ? c.green : c.muted);
    m_time->setText(time);
    m_result->setText(result);
}

void DoneCard::open()
{
    if (Navigator *nav = navigatorFor(this))
        nav->push(new TaskPage(store(), m_task));
}

// ---------------------------------------------------------------------------------------

TaskPage::TaskPage(VekStore &store, const VekTask &task, QWidget *parent)
    : QWidget(parent), StoreView(store), m_task(task), m_title(new QLabel), m_heading(nullptr), m_result(nullptr)
{
    setObjectName(QStringLiteral("TaskPage"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto *back = new QToolButton;
    back->setToolTip(QStringLiteral("Назад"));
    back->setAccessibleName(back->toolTip());
    auto *chat = new QToolButton;
    chat->setToolTip(QStringLiteral("Открыть чат"));
    chat->setAccessibleName(chat->toolTip());
    m_chat = chat;
    VekTheme::follow(this, [back, chat, this] {
        const VekColors &c = VekTheme::vek(this);
        back->setIcon(AppIcon::pixmap(icons::arrowLeft, 22, c.ink));
        chat->setIcon(AppIcon::pixmap(icons::chatDots, 22, c.ink));
        QPalette pal = palette();
        pal.setColor(QPalette::Window, c.bg);
        setPalette(pal);
    });
    back->setIconSize(QSize(22, 22));
    chat->setIconSize(QSize(22, 22));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(nunito(19, 800));
    bar->addWidget(back);
    bar->addWidget(m_title, 1);
    bar->addWidget(chat);
    column->addLayout(bar);
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    connect(chat, &QToolButton::clicked, this, [this] { openChat(this, this->store(), m_task.agentId); });

    // The body is in its scroll area, and the area on the page, before the body is filled:
    // the area lays out what it holds at once whenever it is given a body or a parent, and
    // the result's text is then laid out only for the width it is shown at.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    auto *inner = new QVBoxLayout(body);
    inner->setContentsMargins(18, 8, 18, 24);
    inner->setSpacing(10);
    m_heading = new ClampText(QString(), nunito(13, 800), 0);
    m_heading->setTone(ClampText::Tone::muted);
    inner->addWidget(m_heading);

    auto *text = new QLabel(task.text);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFont(nunito(15.5, 600));
    inner->addWidget(new Panel(text, true));

    auto *label = new ClampText(QStringLiteral("Результат"), nunito(15, 800), 1);
    inner->addWidget(label);
    m_result = new Md(task.result ? *task.result : QStringLiteral("—"));
    inner->addWidget(new Panel(m_result, false));
    inner->addStretch();
    followStore(this);
}

QString TaskPage::title() const
{
    return m_title->text();
}

QString TaskPage::heading() const
{
    return m_heading->text();
}

bool TaskPage::hasChatButton() const
{
    return !m_chat->isHidden();
}

void TaskPage::refresh()
{
    const Staff *member = store().staffById(m_task.agentId);
    m_title->setText(member ? member->name : QStringLiteral("Задача"));
    m_chat->setVisible(member != nullptr);
    m_heading->setText(withAgo(taskLabel(store(), m_task, true), m_task.createdAt));
}

} // namespace vek
