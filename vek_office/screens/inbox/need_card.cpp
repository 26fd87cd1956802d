#include "vek_office/screens/inbox/need_card.h"

#include "vek_office/core/store/store.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace vek {

NeedCard::NeedCard(VekStore &store, const Staff &staff, QWidget *parent)
    : RefreshingCard(store, {}, parent), m_staff(staff), m_asking(new QWidget), m_done(new QWidget)
{
    auto *asking = new QVBoxLayout(m_asking);
    asking->setContentsMargins(0, 0, 0, 0);
    asking->setSpacing(10);
    m_who = new WhoRow(store, staff);
    m_who->keepClearRight(CloseX::side - CloseX::overhang - 14 + 4);
    asking->addWidget(m_who);
    m_blocks = new QWidget;
    auto *blocks = new QVBoxLayout(m_blocks);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(6);
    asking->addWidget(m_blocks);
    m_plain = new ClampText(QString(), nunito(14.5, 600), 0);
    asking->addWidget(m_plain);
    m_task = new CtxLine(QStringLiteral("по задаче:"), QString());
    asking->addWidget(m_task);
    m_comment = new VoiceTextField(QStringLiteral("Комментарий к ответу (необязательно)"), 1, 3, m_asking);
    asking->addWidget(m_comment);

    auto *answers = new QHBoxLayout;
    answers->setSpacing(8);
    m_yes = cardButton(QStringLiteral("Да, делай"), icons::check);
    m_no = cardButton(QStringLiteral("Нет"), icons::close, ButtonKind::outlined);
    answers->addWidget(m_yes, 1);
    answers->addWidget(m_no, 1);
    asking->addLayout(answers);

    auto *more = new QHBoxLayout;
    m_settled = cardButton(QStringLiteral("Уже решено"), std::nullopt, ButtonKind::text);
    m_chat = cardButton(QStringLiteral("Чат"), icons::chatDots, ButtonKind::text);
    more->addWidget(m_settled);
    more->addStretch();
    more->addWidget(m_chat);
    asking->addLayout(more);
    column()->addWidget(m_asking);

    auto *done = new QHBoxLayout(m_done);
    done->setContentsMargins(0, 0, 0, 0);
    done->setSpacing(8);
    auto *check = new AppIcon(icons::checkCircle, 20);
    VekTheme::follow(check, [check] { check->setColor(VekTheme::vek(check).green); });
    m_note = new ClampText(QString(), nunito(15, 800), 0);
    done->addWidget(check, 0, Qt::AlignTop);
    done->addWidget(m_note, 1);
    column()->addWidget(m_done);
    m_done->hide();

    m_close = addCloseX([this] { settled(); });
    connect(m_yes, &QPushButton::clicked, this, [this] { yes(); });
    connect(m_no, &QPushButton::clicked, this, [this] { no(); });
    connect(m_settled, &QPushButton::clicked, this, [this] { settled(); });
    connect(m_chat, &QPushButton::clicked, this, [this] { openChat(this, this->store(), m_staff.id); });
    refresh();
}

void NeedCard::setStaff(const Staff &staff)
{
    m_staff = staff;
    refresh();
}

QString NeedCard::yesText(const QStringList &questions, const QString &comment)
{
    QString text = QStringLiteral("Да, подтверждаю");
    if (!questions.isEmpty())
        text += QStringLiteral(": ") + questions.join(QStringLiteral("; "));
    text += QStringLiteral(". Делай.");
    if (!comment.isEmpty())
        text += QLatin1Char('\n') + comment;
    return text;
}

QString NeedCard::noText(const QString &comment)
{
    QString text = QStringLiteral("Нет, не делай этого");
    text += comment.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + comment;
    return text + QStringLiteral(" Предложи другой вариант.");
}

QString NeedCard::fallbackText(const std::optional<QString> &result)
{
    if (!result)
        return {};
    QStringList kept;
    const QStringList lines = result->split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend() && kept.size() < 3; ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            kept.prepend(line);
    }
    return _short(kept.join(QLatin1Char(' ')), 260);
}

QPlainTextEdit *NeedCard::comment() const
{
    return qobject_cast<QPlainTextEdit *>(m_comment->editor());
}

QString NeedCard::commentText() const
{
    return m_comment->text().trimmed();
}

QString NeedCard::plainText() const
{
    return m_plain->isHidden() ? QString() : m_plain->text();
}

bool NeedCard::showsTaskLine() const
{
    return !m_task->isHidden();
}

void NeedCard::refresh()
{
    const NeedText need = store().needText(m_staff.id);
    const std::optional<QString> taskId = need.task ? std::optional<QString>(need.task->id) : std::nullopt;
    m_taskId = taskId;
    if (m_sent && m_answeredId != taskId) {
        // A new question of the same agent: ask again, with an empty comment.
        m_sent.reset();
        m_answeredId.reset();
        m_comment->setText(QString());
        m_shownKey.clear();
    }
    if (m_sent) {
        if (m_note->text() != *m_sent || m_done->isHidden()) {
            countRebuild();
            m_note->setText(*m_sent);
            m_asking->hide();
            m_done->show();
            m_close->hide();
        }
        return;
    }

    const QString plain = need.questions.isEmpty() ? fallbackText(need.task ? need.task->result : std::nullopt)
                                                   : QString();
    const QString taskText = need.task ? _short(need.task->text, 120) : QString();
    const QString key = QStringList{m_staff.name, m_staff.role, need.questions.join(QChar(0x1f)), plain, taskText,
                                    need.task ? QStringLiteral("t") : QString(), m_busy ? QStringLiteral("b") : QString()}
                            .join(QChar(0x1e));
    if (key == m_shownKey && !m_asking->isHidden())
        return;
    countRebuild();
    m_shownKey = key;
    m_done->hide();
    m_asking->show();
    m_close->show();
    m_who->set(m_staff);

    if (need.questions != m_questions || m_blocks->layout()->count() != need.questions.size()) {
        m_questions = need.questions;
        QLayout *blocks = m_blocks->layout();
        while (QLayoutItem *item = blocks->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        for (const QString &question : std::as_const(m_questions)) {
            auto *block = new TintBlock(QStringLiteral("needs"), 0.14);
            block->column()->addWidget(new ClampText(question, nunito(15, 800), 0, block));
            blocks->addWidget(block);
        }
    }
    m_blocks->setVisible(!m_questions.isEmpty());
    m_plain->setText(plain);
    m_plain->setVisible(m_questions.isEmpty());
    m_task->setText(taskText);
    m_task->setVisible(need.task.has_value());

    for (QWidget *control : {static_cast<QWidget *>(m_yes), static_cast<QWidget *>(m_no)})
        control->setEnabled(!m_busy);
}

QCoro::Task<> NeedCard::yes()
{
    if (m_busy || m_sent)
        co_return;
    co_await answer(yesText(m_questions, commentText()), QStringLiteral("Да"),
                    QStringLiteral("Ответ «да» отправлен: ") + m_staff.name);
}

QCoro::Task<> NeedCard::no()
{
    if (m_busy || m_sent)
        co_return;
    co_await answer(noText(commentText()), QStringLiteral("Нет"),
                    QStringLiteral("Ответ «нет» отправлен: ") + m_staff.name);
}

QCoro::Task<> NeedCard::answer(QString text, QString label, QString note)
{
    QPointer<NeedCard> self(this);
    const std::optional<QString> answeredTask = m_taskId;
    m_busy = true;
    refresh();
    const QString agentId = m_staff.id;
    const std::optional<QString> labelText = label;
    const std::optional<QString> error = co_await store().ask(agentId, text, labelText);
    if (!self)
        co_return;
    m_busy = false;
    if (error) {
        toast(*error);
        refresh();
        co_return;
    }
    m_sent = note;
    m_answeredId = answeredTask;
    refresh();
}

void NeedCard::settled()
{
    store().clearErrors(m_staff.id, true);
}

} // namespace vek
