#include "vek_office/screens/human/human_chat.h"

#include "vek_office/core/base/times.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/human/human_blocks.h"
#include "vek_office/screens/human/human_page.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

// One message: a rounded bubble at most 520 wide, the owner's on the right in the ink
// colour, the executor's on the left; the text selectable, the time under it.
class Bubble final : public QWidget {
public:
    Bubble() : m_text(new QLabel), m_time(new QLabel), m_body(new QWidget)
    {
        m_text->setTextFormat(Qt::PlainText);
        m_text->setWordWrap(true);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_text->setFont(nunito(15, 600));
        m_time->setFont(nunito(11.5, 700));
        auto *inner = new QVBoxLayout(m_body);
        inner->setContentsMargins(14, 10, 14, 8);
        inner->setSpacing(3);
        inner->addWidget(m_text);
        inner->addWidget(m_time);
        m_body->setMaximumWidth(520);
        m_body->installEventFilter(this);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 0, 0, 0);
        VekTheme::follow(this, [this] { restyle(); });
    }
    void set(const HumanMsg &message)
    {
        const bool mine = message.from == QLatin1String("you");
        const bool first = m_row->count() == 0;
        if (first || mine != m_mine) {
            while (m_row->count() > 0)
                delete m_row->takeAt(0);
            if (mine)
                m_row->addStretch(1);
            m_row->addWidget(m_body, 100);
            if (!mine)
                m_row->addStretch(1);
        }
        m_mine = mine;
        m_kind = message.kind.has_value();
        m_message = message;
        m_text->setText(message.text);
        m_time->setText(clock(message.at));
        restyle();
    }
    bool same(const HumanMsg &m) const
    {
        return m.from == m_message.from && m.text == m_message.text && m.at == m_message.at && m.kind == m_message.kind;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_body && event->type() == QEvent::Paint) {
            const VekColors &c = VekTheme::vek(this);
            QPainter painter(m_body);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF box = QRectF(m_body->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QColor fill = c.surface, frame = c.line;
            if (m_mine)
                fill = frame = c.ink;
            else if (m_kind)
                fill = frame = withAlpha(c.status(u"done"), 0.12);
            painter.setPen(QPen(frame, 1));
            painter.setBrush(fill);
            painter.drawRoundedRect(box, 16, 16);
        }
        return false;
    }

private:
    void restyle()
    {
        const VekColors &c = VekTheme::vek(this);
        VekTheme::setTextColor(m_text, m_mine ? c.surface : c.ink);
        VekTheme::setTextColor(m_time, withAlpha(m_mine ? c.surface : c.muted, 0.7));
        m_body->update();
    }

    QLabel *m_text;
    QLabel *m_time;
    QWidget *m_body;
    QHBoxLayout *m_row;
    bool m_mine = false;
    bool m_kind = false;
    HumanMsg m_message;
};

} // namespace

class HumanChatList final : public QWidget {
public:
    HumanChatList() : m_column(new QVBoxLayout(this))
    {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(8);
    }
    // Brings the bubbles up to the messages: changed ones in place, new ones added at the
    // end, the rest removed.
    void set(const QList<HumanMsg> &messages)
    {
        const qsizetype n = messages.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (i < m_bubbles.size()) {
                if (!m_bubbles[i]->same(messages[i]))
                    m_bubbles[i]->set(messages[i]);
                continue;
            }
            auto *bubble = new Bubble;
            bubble->set(messages[i]);
            m_column->addWidget(bubble);
            m_bubbles.append(bubble);
        }
        while (m_bubbles.size() > n) {
            Bubble *gone = m_bubbles.takeLast();
            m_column->removeWidget(gone);
            gone->deleteLater();
        }
    }
    qsizetype count() const { return m_bubbles.size(); }

private:
    QVBoxLayout *m_column;
    QList<Bubble *> m_bubbles;
};

HumanChatSection::HumanChatSection(HumanRequestPage &page) : m_page(page)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    m_chatLabel = new HumanSectionLabel;
    column->addWidget(m_chatLabel);
    m_chatEmpty = textLabel(QStringLiteral("Пока пусто."), nunito(14, 600), Tone::muted);
    column->addWidget(m_chatEmpty);
    m_messages = new HumanChatList;
    column->addWidget(m_messages);
    auto *input = new QHBoxLayout;
    input->setSpacing(8);
    input->addWidget(m_page.chatField(), 1);
    auto *sendButton = new QPushButton;
    sendButton->setObjectName(QStringLiteral("send"));
    sendButton->setToolTip(QStringLiteral("Отправить"));
    sendButton->setAccessibleName(QStringLiteral("Отправить"));
    sendButton->setFixedSize(48, 48);
    sendButton->setCursor(Qt::PointingHandCursor);
    sendButton->setIconSize(QSize(20, 20));
    VekTheme::follow(sendButton, [sendButton] {
        const VekColors &c = VekTheme::vek(sendButton);
        QIcon icon(AppIcon::pixmap(icons::arrowUp, 20, c.surface, 2, sendButton->devicePixelRatioF()));
        icon.addPixmap(AppIcon::pixmap(icons::arrowUp, 20, c.muted, 2, sendButton->devicePixelRatioF()), QIcon::Disabled);
        sendButton->setIcon(icon);
    });
    input->addWidget(sendButton, 0, Qt::AlignBottom);
    m_page.holdWhileBusy(sendButton);
    connect(sendButton, &QPushButton::clicked, this, [this] { m_page.send(); });
    column->addLayout(input);
}

void HumanChatSection::refresh(const HumanRequest &request)
{
    const Person *person = nullptr;
    for (const Person &p : m_page.store().people) {
        if (p.id == request.personId) {
            person = &p;
            break;
        }
    }
    m_chatLabel->set(QStringLiteral("Переписка с ") + request.personName,
                     person && !person->invited ? QStringLiteral("Исполнитель не приглашён в кабинет и этих сообщений не "
                                                                 "увидит. Ссылка: «Мои люди» → значок ссылки.")
                                                : QString());
    m_chatEmpty->setVisible(request.chat.isEmpty());
    m_messages->set(request.chat);

    // Marks what is on screen as read: one mark per unread count; once the engine has
    // lowered the count to 0, a later unread message is marked again.
    if (request.unread <= 0) {
        m_readMarked = 0;
    } else if (request.unread != m_readMarked) {
        m_readMarked = int(request.unread);
        VekStore *storePtr = &m_page.store();
        const QString id = m_page.requestId();
        QMetaObject::invokeMethod(
            this,
            [storePtr, id] {
                storePtr->humanDo(HumanOp::read, Json{{"id", toStd(id)}});
            },
            Qt::QueuedConnection);
    }
}

} // namespace vek
