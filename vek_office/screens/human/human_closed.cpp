#include "vek_office/screens/human/human_closed.h"

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/human/human_blocks.h"
#include "vek_office/screens/human/human_page.h"
#include "vek_office/screens/human/human_parts.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/widgets/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

HumanClosedSection::HumanClosedSection(HumanRequestPage &page) : m_page(page)
{
    QVBoxLayout *column = humanSectionColumn(this, 10);
    m_payCard = new TintCard([](const VekColors &c) { return c.accent; }, 0.12);
    m_payTitle = new QLabel;
    m_payTitle->setTextFormat(Qt::PlainText);
    m_payTitle->setWordWrap(true);
    m_payTitle->setFont(display(22));
    m_payPerson = textLabel(QString(), nunito(15, 700));
    m_payCard->column()->addWidget(m_payTitle);
    m_payCard->column()->addWidget(m_payPerson);
    m_payCard->column()->addWidget(textLabel(QStringLiteral("Офис сам не платит. Переведи исполнителю и отметь здесь."),
                                             nunito(14, 600), Tone::muted));
    QPushButton *paid = humanButton(QStringLiteral("Оплатил"), icons::check);
    paid->setObjectName(QStringLiteral("paid"));
    m_page.holdWhileBusy(paid);
    connect(paid, &QPushButton::clicked, this, [this] { m_page.confirmPaid(); });
    m_payCard->column()->addWidget(paid);
    column->addWidget(m_payCard);
    m_closedWhat = new HumanReadBlock(QStringLiteral("Что сделать"));
    m_closedDone = new HumanReadBlock(QStringLiteral("Готово, когда"));
    m_closedResult = new HumanReadBlock(QStringLiteral("Сдано"));
    column->addWidget(m_closedWhat);
    column->addWidget(m_closedDone);
    column->addWidget(m_closedResult);
    m_acceptedLine = textLabel(QString(), nunito(14, 700), Tone::muted);
    column->addWidget(m_acceptedLine);
}

void HumanClosedSection::refresh(const HumanRequest &request)
{
    const bool accepted = request.status == QLatin1String("accepted");
    m_payCard->setVisible(accepted);
    if (accepted) {
        m_payTitle->setText(QStringLiteral("К оплате") + (request.price.isEmpty() ? QString() : QStringLiteral(": ") + request.price));
        QString who = request.personName;
        for (const Person &person : m_page.store().people) {
            if (person.id == request.personId && !person.contact.isEmpty()) {
                who += QStringLiteral(" · ") + person.contact;
                break;
            }
        }
        m_payPerson->setText(who);
        m_payPerson->setVisible(!who.isEmpty());
    }
    m_closedWhat->set(request.what);
    m_closedDone->set(request.doneWhen);
    QStringList names;
    for (const Json &entry : request.result) {
        const Json *name = member(entry, "name");
        names << (name ? textFormOf(*name) : QString());
    }
    m_closedResult->set(names.join(QLatin1Char('\n')));
    m_acceptedLine->setText(request.round > 0 ? QStringLiteral("Принято с %1-го раза").arg(request.round) : QString());
    m_acceptedLine->setVisible(request.round > 0);
}

} // namespace vek
