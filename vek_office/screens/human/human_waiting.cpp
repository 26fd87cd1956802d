#include "vek_office/screens/human/human_waiting.h"

#include "vek_office/core/base/times.h"
#include "vek_office/screens/human/human_blocks.h"
#include "vek_office/screens/human/human_page.h"
#include "vek_office/screens/human/human_parts.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

HumanWaitingSection::HumanWaitingSection(HumanRequestPage &page) : m_page(page)
{
    QVBoxLayout *column = humanSectionColumn(this, 10);
    m_statusCard = new TintCard([](const VekColors &c) { return c.status(u"working"); }, 0.10);
    m_statusText = textLabel(QString(), nunito(15, 700));
    m_statusCard->column()->addWidget(m_statusText);
    column->addWidget(m_statusCard);
    m_waitWhat = new HumanReadBlock(QStringLiteral("Что сделать"));
    m_waitFix = new HumanReadBlock(QStringLiteral("Что поправить"));
    column->addWidget(m_waitWhat);
    column->addWidget(m_waitFix);
    m_waitMessage = m_page.messageCard();
    column->addWidget(m_waitMessage);
    auto *when = new TintCard([](const VekColors &c) { return c.surface; }, 1.0);
    m_whenTitle = textLabel(QString(), nunito(15, 800));
    m_whenText = textLabel(QString(), nunito(14, 600), Tone::muted);
    m_inboxPath = textLabel(QString(), nunito(12.5, 600), Tone::muted, true);
    m_inboxPath->setObjectName(QStringLiteral("inbox"));
    QPushButton *reveal = humanButton(QStringLiteral("Открыть папку «сдано»"), std::nullopt, ButtonKind::outlined);
    m_page.holdWhileBusy(reveal);
    connect(reveal, &QPushButton::clicked, this, [this] { m_page.run(HumanOp::reveal, Json{{"what", "in"}}); });
    when->column()->addWidget(m_whenTitle);
    when->column()->addWidget(m_whenText);
    when->column()->addWidget(m_inboxPath);
    when->column()->addWidget(reveal, 0, Qt::AlignLeft);
    column->addWidget(when);
}

void HumanWaitingSection::refresh(const HumanRequest &request)
{
    const bool done = request.guestDone.has_value();
    m_statusCard->setVisible(request.takenAt.has_value() || done);
    if (done) {
        m_statusCard->setColor([](const VekColors &c) { return c.status(u"needs"); }, 0.10);
        m_statusText->setText(request.personName + QStringLiteral(" говорит, что готово") +
                              (request.guestDone->isEmpty() ? QString() : QStringLiteral(": ") + *request.guestDone) +
                              QStringLiteral(". Положи файл в папку «сдано», и офис отдаст его на проверку."));
    } else if (request.takenAt) {
        m_statusCard->setColor([](const VekColors &c) { return c.status(u"working"); }, 0.10);
        m_statusText->setText(
            withAgo(request.personName + QStringLiteral(" взял задачу в работу"), *request.takenAt, u" ") + QLatin1Char('.'));
    }
    m_waitWhat->set(request.what);
    const bool rework = request.status == QLatin1String("rework");
    m_waitFix->set(rework ? request.reworkNote.value_or(QString()) : QString());
    m_waitMessage->setVisible(!request.message.isEmpty());
    m_waitMessage->set(rework ? QStringLiteral("Сообщение о доработке") : QStringLiteral("Сообщение исполнителю"),
                       request.message, request.folder.has_value());
    m_whenTitle->setText(QStringLiteral("Когда ") + request.personName + QStringLiteral(" пришлёт файл"));
    m_whenText->setText(QStringLiteral("Положи его в папку «сдано» этой заявки на компьютере с офисом. Офис заметит файл сам, отдаст на "
                                       "проверку") +
                        (request.video || !request.project.isEmpty() ? QStringLiteral(", а ролик поставит в кинозал")
                                                                     : QString()) +
                        QLatin1Char('.'));
    m_inboxPath->setText(request.inbox.value_or(QString()));
    m_inboxPath->setVisible(request.inbox.has_value());
}

} // namespace vek
