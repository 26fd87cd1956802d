#include "vek_office/screens/partners/guest_sheet.h"

#include "vek_office/core/base/quotes.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/partners/open_partners.h"
#include "vek_office/widgets/bottom_sheet.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/toast.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

// A message box: the surface with a line-coloured border, or (mine) the channel's colour
// at 12 % with a border at 50 %. Its text can be selected.
class Bubble final : public QWidget {
public:
    Bubble(const QString &text, std::optional<QColor> tint)
        : m_tint(tint)
    {
        setObjectName(QStringLiteral("bubble"));
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(12, 10, 12, 10);
        QLabel *label = textLabel(text, nunito(14.5, 600), Tone::ink, true);
        label->setObjectName(QStringLiteral("bubbleText"));
        box->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_tint ? withAlpha(*m_tint, 0.5) : c.line, 1.5));
        p.setBrush(m_tint ? withAlpha(*m_tint, 0.12) : c.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
    }

private:
    std::optional<QColor> m_tint;
};

QPushButton *tall(QPushButton *button, int height)
{
    button->setMinimumHeight(height);
    return button;
}

} // namespace

QColor GuestSheet::channelColor(const QString &channel)
{
    if (channel == QLatin1String("Telegram"))
        return QColor(0x2A, 0xAB, 0xEE);
    if (channel == QStringLiteral("Партнёр"))
        return QColor(0xFF, 0x6A, 0x2B);
    return QColor(0x25, 0xD3, 0x66);
}

QString GuestSheet::statusLine(const Visitor &visitor, const QString &agentName)
{
    if (visitor.state == QLatin1String("talking"))
        return agentName + QStringLiteral(" пишет ответ…");
    if (visitor.state == QLatin1String("waiting"))
        return visitor.draftId ? QStringLiteral("Ответ ждёт твоего «да»") : agentName + QStringLiteral(" готовит ответ");
    return QStringLiteral("Только что написал(а)");
}

GuestSheet::GuestSheet(VekStore &store, Visitor visitor, QWidget *context, QWidget *parent)
    : QWidget(parent), m_store(store), m_visitor(std::move(visitor)), m_context(context),
      m_status(textLabel(QString(), nunito(14, 700)))
{
    setObjectName(QStringLiteral("GuestSheet"));
    const QColor channel = channelColor(m_visitor.ch);
    const QString agent = agentName();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *dot = new QWidget;
    dot->setFixedSize(12, 12);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(channel.name()));
    head->addWidget(dot, 0, Qt::AlignVCenter);
    auto *who = new ElidedLabel;
    who->setObjectName(QStringLiteral("who"));
    who->setFont(nunito(17, 800));
    who->setFullText(m_visitor.name + QStringLiteral(" · ") + m_visitor.ch);
    head->addWidget(who, 1);
    column->addLayout(head);

    m_status->setObjectName(QStringLiteral("status"));
    m_status->setText(statusLine(m_visitor, agent));
    const bool waiting = m_visitor.state == QLatin1String("waiting");
    VekTheme::follow(m_status, [this, waiting] {
        const VekColors &c = VekTheme::vek(m_status);
        VekTheme::setTextColor(m_status, waiting ? c.amber : c.muted);
    });
    column->addWidget(m_status);

    if (!m_visitor.text.isEmpty()) {
        column->addWidget(textLabel(QStringLiteral("Написал(а)"), nunito(13, 700), Tone::muted));
        column->addWidget(new Bubble(m_visitor.text, std::nullopt));
    }

    const auto sendButton = [this](QPushButton *button, const char *name) {
        button->setObjectName(QString::fromLatin1(name));
        m_sending << button;
        return button;
    };
    if (m_visitor.draftId) {
        column->addWidget(textLabel(QStringLiteral("Ответ, который предлагает ") + agent, nunito(13, 700), Tone::muted));
        const QString draft = m_visitor.draftText.value_or(QString());
        column->addWidget(new Bubble(draft.isEmpty() ? QStringLiteral("(только файлы)") : draft, channel));
        if (m_visitor.draftFiles >= 1) {
            QLabel *files = textLabel(QStringLiteral("+ файлов: %1").arg(m_visitor.draftFiles), nunito(13, 700), Tone::muted);
            files->setObjectName(QStringLiteral("files"));
            column->addWidget(files);
        }
        const QString replyId = *m_visitor.draftId;
        const QString name = m_visitor.name;

        m_fixBox = new QWidget;
        auto *fixColumn = new QVBoxLayout(m_fixBox);
        fixColumn->setContentsMargins(0, 0, 0, 0);
        fixColumn->setSpacing(8);
        m_fix = new VoiceTextField(QStringLiteral("Что поправить в ответе"), 2, 5);
        m_fix->setObjectName(QStringLiteral("fix"));
        fixColumn->addWidget(m_fix);
        QPushButton *sendFix = sendButton(tall(cardButton(QStringLiteral("Отправить правки")), 48), "sendFix");
        fixColumn->addWidget(sendFix);
        connect(sendFix, &QPushButton::clicked, this, [this, replyId, name, agent] {
            say(QStringLiteral("Черновик ") + replyId + QStringLiteral(" пока не отправляй. Поправь ответ клиенту ") + name +
                    QStringLiteral(": ") + m_fix->text().trimmed() + QStringLiteral("\nЗамени текст и снова спроси «да»."),
                QStringLiteral("Поправить ответ"), QStringLiteral("Правки ушли: ") + agent + QStringLiteral(" перепишет ответ"));
        });
        m_fixBox->hide();
        column->addWidget(m_fixBox);

        m_replyButtons = new QWidget;
        auto *replyColumn = new QVBoxLayout(m_replyButtons);
        replyColumn->setContentsMargins(0, 0, 0, 0);
        replyColumn->setSpacing(6);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        QPushButton *yes = sendButton(tall(new QPushButton(QStringLiteral("Да, отправить")), 48), "yes");
        yes->setCursor(Qt::PointingHandCursor);
        fillButton(yes, [channel](const VekColors &) { return channel; }, [](const VekColors &) { return QColor(Qt::white); });
        QPushButton *fix = sendButton(tall(cardButton(QStringLiteral("Поправить"), std::nullopt, ButtonKind::outlined), 48), "edit");
        row->addWidget(yes, 1);
        row->addWidget(fix, 1);
        replyColumn->addLayout(row);
        QPushButton *no = sendButton(cardButton(QStringLiteral("Не отправлять"), std::nullopt, ButtonKind::text), "no");
        QFont bold = no->font();
        bold.setBold(true);
        no->setFont(bold);
        replyColumn->addWidget(no);
        column->addWidget(m_replyButtons);
        const QString yesText = m_visitor.draftYes.value_or(QString());
        connect(yes, &QPushButton::clicked, this, [this, yesText, name] {
            say(yesText, QStringLiteral("Да, отправить"), QStringLiteral("Ответ уходит: ") + name);
        });
        connect(fix, &QPushButton::clicked, this, [this] { startEditing(); });
        connect(no, &QPushButton::clicked, this, [this, replyId] {
            say(QStringLiteral("Не отправляй черновик ") + replyId + QStringLiteral("."), QStringLiteral("Не отправлять"),
                QStringLiteral("Ответ не уйдёт"));
        });
    } else if (m_visitor.state == QLatin1String("new")) {
        m_hint = new VoiceTextField(QStringLiteral("Подсказать ") + agent + QStringLiteral(", что ответить"), 1, 4);
        m_hint->setObjectName(QStringLiteral("hint"));
        column->addWidget(m_hint);
        QPushButton *pass = sendButton(tall(cardButton(QStringLiteral("Передать")), 48), "pass");
        column->addWidget(pass);
        connect(pass, &QPushButton::clicked, this, [this, agent] {
            const QString hint = m_hint->text().trimmed();
            if (hint.isEmpty())
                return;
            say(QStringLiteral("Клиент ") + m_visitor.name + QStringLiteral(" (") + m_visitor.ch +
                    QStringLiteral(") написал: ") + quoted(m_visitor.text) + QStringLiteral(". Подготовь ему ответ: ") + hint,
                QStringLiteral("Ответ клиенту"), agent + QStringLiteral(" готовит ответ"));
        });
    }

    QPushButton *chat = tall(cardButton(QStringLiteral("Чат с ") + agent, icons::chatDots, ButtonKind::outlined), 46);
    chat->setObjectName(QStringLiteral("chat"));
    column->addWidget(chat);
    connect(chat, &QPushButton::clicked, this, [this] {
        if (m_sheet)
            m_sheet->finish(QVariant());
        QWidget *from = m_context ? m_context.data() : static_cast<QWidget *>(this);
        openChat(from, m_store, m_visitor.agent);
    });
    setBusy(false);
}

QString GuestSheet::agentName() const
{
    const Staff *staff = m_store.staffById(m_visitor.agent);
    return staff ? staff->name : QStringLiteral("менеджер");
}

QString GuestSheet::statusText() const
{
    return m_status->text();
}

VoiceTextField *GuestSheet::field() const
{
    if (m_editing)
        return m_fix;
    return m_hint;
}

QPushButton *GuestSheet::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void GuestSheet::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *button : std::as_const(m_sending))
        button->setEnabled(!busy);
    if (QPushButton *yes = button(QStringLiteral("yes")))
        yes->setEnabled(!busy && !m_visitor.draftYes.value_or(QString()).isEmpty());
}

void GuestSheet::startEditing()
{
    m_editing = true;
    m_replyButtons->hide();
    m_fixBox->show();
    m_fix->editor()->setFocus();
}

void GuestSheet::say(const QString &text, const QString &label, const QString &success)
{
    _say(text, label, success);
}

QCoro::Task<> GuestSheet::_say(QString text, QString label, QString success)
{
    QPointer<GuestSheet> self(this);
    setBusy(true);
    VekStore &store = m_store;
    const QString agent = m_visitor.agent;
    const std::optional<QString> tag = label;
    QCoro::Task<VekStore::AskOutcome> sending = store.askTold(agent, text, tag);
    const VekStore::AskOutcome outcome = co_await std::move(sending);
    if (!self)
        co_return;
    setBusy(false);
    switch (outcome.fate) {
    case VekStore::AskFate::refused:
        toast(outcome.error.value_or(QString()));
        co_return;
    case VekStore::AskFate::queued:
        toast(outcome.note.value_or(QStringLiteral("Офис сейчас не на связи: передам, как только он вернётся")));
        break;
    case VekStore::AskFate::dropped:
        toast(QStringLiteral("Это уже отправлено"));
        break;
    case VekStore::AskFate::sent:
        toast(success);
        break;
    }
    if (m_sheet)
        m_sheet->finish(QVariant());
}

BottomSheet *showGuestSheet(QWidget *context, VekStore &store, const Visitor &visitor)
{
    auto *content = new GuestSheet(store, visitor, context);
    BottomSheet *sheet = BottomSheet::open(context, content, {.title = {}, .maxShare = 1.0, .padding = QMargins(18, 0, 18, 14)});
    content->setSheet(sheet);
    return sheet;
}

} // namespace vek
