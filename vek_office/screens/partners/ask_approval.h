#pragma once

// One ask of a partner office that waits for the owner: who asks whom for what and how
// it will reach them, with "Отказать", "Разрешить" and "Всегда разрешать" (allow, and
// lend the addressee to the partner for good). Shown on the partners page, the partner
// office page and in the inbox.
//
// What is lent is read from the store when the lending is sent, never from the record
// the card was built with: a member the owner took back meanwhile stays taken back.

#include "vek_office/core/records/partner_models.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/keyed_list.h"

#include <qcorotask.h>

class QLabel;
class QPushButton;

namespace vek {

class AskApproval final : public RefreshingCard {
    Q_OBJECT
public:
    AskApproval(VekStore &store, const PartnerOffice &partnerOffice, const PartnerAsk &partnerAsk,
                QWidget *parent = nullptr);

    // The card of an ask in a keyed list: key "pa" and the ask's rid.
    static KeyedList::Entry entry(VekStore &store, const PartnerOffice &partnerOffice, const PartnerAsk &partnerAsk);

    void set(const PartnerOffice &partnerOffice, const PartnerAsk &partnerAsk);
    void refresh() override;

    // The plain decision.
    QCoro::Task<> _decide(bool ok);
    // Allows the ask and lends the addressee to the partner, after a question.
    QCoro::Task<> _always();

    bool busy() const { return m_busy; }
    QString titleText() const;
    QString bodyText() const;
    QString routeText() const;
    QPushButton *refuseButton() const { return m_refuse; }
    QPushButton *allowButton() const { return m_allow; }
    // Hidden for an ask to the director.
    QPushButton *alwaysButton() const { return m_always; }
    // Its whole text (the button cuts it to one line).
    QString alwaysText() const { return m_alwaysText; }

    // The addressee's name: the own staff member's, else the id.
    QString addressee() const;

private:
    void showAsk();
    void setBusy(bool busy);

    PartnerOffice m_partner;
    PartnerAsk m_ask;
    bool m_busy = false;
    QString m_alwaysText;
    QLabel *m_title;
    QLabel *m_text;
    QLabel *m_route;
    QPushButton *m_refuse;
    QPushButton *m_allow;
    QPushButton *m_always;
};

} // namespace vek
