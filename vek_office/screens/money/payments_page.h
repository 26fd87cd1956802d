#pragma once

// "Оплаты": the payment requests that wait for the owner (each a payment card), the card
// that agents pay with and its limits, the ledger, and the journal of every other
// payment. The page shows the payments document of the engine (GET /api/pay and every
// POST under /api/pay/) and reloads it whenever a request comes, goes or changes status.
// Cards and journal rows are kept by request id and change in place.

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/records/partner_models.h"
#include "vek_office/screens/store_view.h"

#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vek {

class IconButton;
class KeyedList;
class LedgerSection;
class VekStore;

// One row of the journal: "<price> · <what>", the line under it, and "Отозвать" or the
// cross that removes a manual record.
class JournalRow final : public QWidget {
    Q_OBJECT
public:
    JournalRow(VekStore &store, QWidget *parent = nullptr);
    void set(const PayRequest &request, bool first);

    const PayRequest &request() const { return m_request; }
    QString title() const;
    QString line() const;
    bool lineIsWarning() const { return m_warning; }
    QPushButton *revokeButton() const { return m_revoke; }
    QAbstractButton *removeButton() const;
    // How many times any row changed what it shows (the benchmark counts rebuilds).
    static quint64 rebuilds();

    QCoro::Task<> _revoke();
    QCoro::Task<> _removeManual();

Q_SIGNALS:
    // The engine's new payments document after a removal.
    void document(const vek::Json &document);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VekStore &m_store;
    PayRequest m_request;
    QString m_shown;
    bool m_first = true;
    bool m_warning = false;
    QLabel *m_title;
    QLabel *m_line;
    QPushButton *m_revoke;
    IconButton *m_remove;
};

class PaymentsPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    explicit PaymentsPage(VekStore &store, QWidget *parent = nullptr);

    QCoro::Task<> _load();
    // The signature of the store's payment list: ids and statuses.
    QString _sig() const;
    // Opens the card settings and shows the saved document.
    QCoro::Task<> _edit();
    // Shows a document the engine sent (after the settings, the ledger or a removal).
    void showDocument(const Json &document);

    // The card tile's title and subtitle for the document's settings.
    static QString tileTitle(const Json &settings);
    static QString tileSubtitle(const Json &settings);

    // Loads started since the page opened (tests and the benchmark count them).
    int loadsStarted() const { return m_loads; }
    // How many loads came back, those a newer document left unused too.
    int loadsBack() const { return m_loadsBack; }

    enum class State { progress, error, document };
    State state() const;
    const std::optional<Json> &document() const { return m_document; }
    KeyedList *cards() const { return m_cards; }
    KeyedList *journal() const { return m_journal; }
    LedgerSection *ledger() const { return m_ledger; }
    QString tileTitleShown() const;
    QString tileSubtitleShown() const;
    bool journalEmpty() const;

protected:
    void refresh() override;

private:
    void rebuild();
    void fillJournal();

    std::optional<Json> m_document;
    std::optional<QString> m_error;
    QString m_sig;
    int m_loads = 0;
    int m_loadsBack = 0;
    quint64 m_turn = 0; // raised by each load and by each document an action brings
    QStackedWidget *m_stack;
    QVBoxLayout *m_errorBox;
    KeyedList *m_cards;
    QLabel *m_tileTitle;
    QLabel *m_tileSubtitle;
    LedgerSection *m_ledger;
    KeyedList *m_journal;
    QWidget *m_journalCard;
    QLabel *m_journalEmpty;
    QList<PayRequest> m_journalShown;
    QString m_staffShown;
};

// The card settings: name, last four digits and the limits per currency. Completes with
// the saved payments document, or none when closed.
QCoro::Task<std::optional<Json>> editCardSettings(QWidget *context, VekStore &store, Json document);

} // namespace vek
