#pragma once

// The card of one payment request that waits for the owner: what an agent wants to buy,
// where, for how much, how often and why, with the owner's answers: allow the agent to
// pay, pay on the seller's page oneself, refuse, or report that it is already paid. It is
// shown on the payments page, in the inbox and in the chat.
//
// A request is answered once: whether its answer is on the way belongs to the request
// (VekStore::payDeciding), so every card of it shows busy, wherever it is. Money never
// goes in one click: "Разрешить" asks first, naming the price, the purchase, the shop and
// the period. Only http and https pages are opened, and a page on another site than the
// request names is pointed out on the card.

#include "vek_office/core/records/partner_models.h"
#include "vek_office/core/store/engine_ops.h"
#include "vek_office/screens/page_kit/cards.h"

#include <qcorotask.h>

class QLabel;
class QPushButton;

namespace vek {

class StaffAvatar;

class PayCard final : public RefreshingCard {
    Q_OBJECT
public:
    PayCard(VekStore &store, const PayRequest &request, QWidget *parent = nullptr);

    void setRequest(const PayRequest &request);
    const PayRequest &request() const { return m_request; }
    void refresh() override;

    // The answer of the request is on its way (from this card or another).
    bool busy() const;
    // The payment page was opened from this card.
    bool opened() const { return m_opened; }

    // Sends the answer and toasts the outcome.
    QCoro::Task<> _go(PayAction action);
    // Asks before allowing the agent to pay, then sends "approve".
    QCoro::Task<> _approve();
    // Asks before reporting the payment done, then sends "paid".
    QCoro::Task<> _confirmPaid();
    // Opens the seller's payment page in the system's browser.
    void _open();

    // The texts of the card's lines, for tests.
    QString headerText() const;
    QString shopText() const;
    QString periodText() const;
    QString warningText() const;   // empty when there is none
    QString hostWarning() const;   // empty when the page is on the named site
    QPushButton *approveButton() const { return m_approve; }
    QPushButton *payButton() const { return m_pay; }
    QPushButton *declineButton() const { return m_decline; }
    QPushButton *alreadyButton() const { return m_already; }
    QPushButton *paidButton() const { return m_paid; }

    // The confirmation texts.
    static QString approveQuestion(const PayRequest &request);
    static QString paidQuestion(const PayRequest &request);
    // The toast after a successful answer.
    static QString doneText(PayAction action, const PayRequest &request);

private:
    void show(const PayRequest &request);

    PayRequest m_request;
    bool m_opened = false;
    StaffAvatar *m_avatar = nullptr;
    QLabel *m_header;
    QLabel *m_price;
    QLabel *m_what;
    QLabel *m_shop;
    QLabel *m_period;
    QLabel *m_why;
    QLabel *m_warn;
    QLabel *m_hostWarn;
    QPushButton *m_approve;
    QPushButton *m_pay;
    QPushButton *m_decline;
    QPushButton *m_already;
    QPushButton *m_paid;
    QString m_shownAvatar;
    QString m_view;
};

} // namespace vek
