#pragma once

// The ledger of the payments page: what was spent this month, the monthly and yearly
// payments with their due dates, where the money went this year and month by month; the
// owner confirms that a subscription was paid or cancelled, adds an expense by hand and
// copies the ledger as a table. Every change goes through VekStore::payAct, whose reply
// is the whole payments document; the section hands it on with document().

#include "vek_office/core/base/json_read.h"

#include <QDateTime>
#include <QSet>
#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace vek {

class VekStore;

class LedgerSection final : public QWidget {
    Q_OBJECT
public:
    explicit LedgerSection(VekStore &store, QWidget *parent = nullptr);

    // Shows a ledger map (an empty one when the document has none); the same map again
    // changes nothing.
    void setLedger(const Json &ledger);

    // Opens the add dialog; a saved document goes out with document().
    QCoro::Task<> _add();
    // Asks, then sends the subscription's "paid" or "stop".
    QCoro::Task<> _confirm(Json sub, QString action);

    // The confirmation's title and text.
    static std::pair<QString, QString> confirmTexts(const Json &sub, const QString &action);
    // The second line of a subscription and whether it is overdue.
    static QString subLine(const Json &sub);

    // Subscriptions whose call is under way (their buttons are disabled).
    bool subBusy(const QString &key) const { return m_busy.contains(key); }
    QStringList texts() const;
    QPushButton *button(const QString &name) const;

Q_SIGNALS:
    void document(const vek::Json &document);

private:
    void rebuild();

    VekStore &m_store;
    Json m_ledger = Json(nullptr);
    QSet<QString> m_busy;
    QVBoxLayout *m_column;
};

// The body of an added expense, keys in the engine's order.
Json addBody(const QString &what, const QString &shop, const QString &amount, const QString &currency,
             const QString &period, const QDateTime &paidAt);

// The add dialog: completes with the saved payments document, or none when closed.
QCoro::Task<std::optional<Json>> addExpense(QWidget *context, VekStore &store);

} // namespace vek
