#pragma once

// One linked partner office and everything the owner settles with it: the partner's asks
// that wait, the partner's staff (a tap sends one of them an ask), the asks both ways with
// their messages, where the partner's office stands, how the partner reaches this office,
// whether each ask needs the owner's yes, the own staff lent to the partner, and the end
// of the partnership. The page shows the store's record of the partner and follows it;
// every change goes to the engine, whose reply refreshes the record.
//
// Giving a partner direct access (no yes asked, or the route "Напрямую") is asked first,
// and the lending applies the owner's ticks and unticks to the list as the store holds it
// when it is saved, so a member taken back meanwhile is not lent again.

#include "vek_office/core/records/partner_models.h"
#include "vek_office/screens/store_view.h"

#include <QWidget>
#include <qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vek {

class KeyedList;
class LayoutPick;
class SegmentedControl;
class TitledRow;
class VekStore;
class VekSwitch;

// One ask with its heading, its status in words and colour, its text and its messages.
class AskThread final : public QWidget {
    Q_OBJECT
public:
    AskThread(const PartnerAsk &ask, const QString &heading, QWidget *parent = nullptr);

    QString heading() const;
    QString status() const;
    QStringList messages() const;
};

class PartnerOfficePage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    PartnerOfficePage(VekStore &store, QString partnerId, QWidget *parent = nullptr);

    // Asks one of the partner's staff to do something: a dialog for the text, then the
    // ask; completes when cancelled or after the reply.
    static QCoro::Task<> ask(QWidget *context, VekStore &store, PartnerOffice partner, PartnerStaff staff);

    // The partner as the store holds it now, or none.
    std::optional<PartnerOffice> partner() const;

    QCoro::Task<> _remove();
    QCoro::Task<> _lend();
    // A setting's change, sent without waiting on the page; a failure is toasted.
    QCoro::Task<> _setting(Json body);
    void _pickLayout(const QString &value);
    QCoro::Task<> _pickRoute(QString value);
    QCoro::Task<> _flipApprove(bool on);

    bool closedShown() const;
    KeyedList *waitingCards() const { return m_waiting; }
    // The staff rows as shown: name, subtitle, and whether the subtitle is in the working colour.
    struct StaffShown {
        QString name;
        QString subtitle;
        bool lentToMe = false;
    };
    QList<StaffShown> staffShown() const { return m_staffShown; }
    QList<AskThread *> threads() const;
    LayoutPick *layoutPick() const { return m_layout; }
    SegmentedControl *routeControl() const { return m_route; }
    VekSwitch *approveSwitch() const { return m_approve; }
    QString lentText() const;
    // What a tap on a staff row does.
    void tapStaff(const QString &staffId);

protected:
    void refresh() override;

private:
    void fillStaff(const PartnerOffice &partner);
    void fillThreads(const PartnerOffice &partner);

    QString m_id;
    QLabel *m_title;
    QWidget *m_body;
    QLabel *m_closed;
    QLabel *m_waitingHeading;
    KeyedList *m_waiting;
    QVBoxLayout *m_staffBox;
    QVBoxLayout *m_threadsBox;
    LayoutPick *m_layout;
    SegmentedControl *m_route;
    VekSwitch *m_approve;
    TitledRow *m_lent;
    QString m_staffSig;
    QString m_threadsSig;
    QList<StaffShown> m_staffShown;
};

} // namespace vek
