#pragma once

// "Партнёры": the partner offices linked with this office, the partners' asks that wait
// for the owner, an invitation (a code and a link to show, copy or share) and the entry of
// a partner's code with the choice of where the two offices stand. Opened with a code (a
// partner link), the page starts the entry by itself once it is first shown.

#include "vek_office/core/records/partner_models.h"
#include "vek_office/screens/store_view.h"

#include <QWidget>
#include <qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vek {

class BottomSheet;
class KeyedList;
class VekStore;

// The code-and-layout question: the code (as the field ends up) and the chosen layout.
struct LayoutAnswer {
    QString layout;
    QString code;
};

class PartnersPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    PartnersPage(VekStore &store, std::optional<QString> code = std::nullopt, QWidget *parent = nullptr);

    const std::optional<QString> &code() const { return m_code; }

    QCoro::Task<> _invite();
    // Asks for a code (the given one, else one found on the clipboard) and a layout, then
    // links the offices.
    QCoro::Task<> _accept(QString code = QString());
    // The sheet that shows an invitation.
    BottomSheet *_showCode(const QString &code, const QString &link);
    // The sheet of an invitation not accepted yet.
    BottomSheet *_pending(const PartnerOffice &partner);
    // The code-and-layout dialog over context; none when cancelled.
    static QCoro::Task<std::optional<LayoutAnswer>> _askLayout(QWidget *context, QString code, QString title);

    bool busy() const { return m_busy; }
    QPushButton *inviteButton() const { return m_invite; }
    QPushButton *enterButton() const { return m_enter; }
    KeyedList *waitingCards() const { return m_waiting; }
    bool cloudWarningShown() const;
    bool emptyShown() const;
    // The partner rows as shown: title and subtitle, and whether the subtitle is amber.
    struct RowShown {
        QString title;
        QString subtitle;
        bool amber = false;
        bool linked = false;
    };
    QList<RowShown> rows() const { return m_rowsShown; }
    // What a tap on the row of that partner does.
    void tapPartner(const QString &partnerId);

protected:
    void refresh() override;
    void showEvent(QShowEvent *event) override;

private:
    void setBusy(bool busy);

    std::optional<QString> m_code;
    bool m_busy = false;
    bool m_shownOnce = false;
    QLabel *m_cloud;
    QPushButton *m_invite;
    QPushButton *m_enter;
    QLabel *m_waitingHeading;
    KeyedList *m_waiting;
    QLabel *m_empty;
    QVBoxLayout *m_rowsBox;
    QString m_rowsSig;
    QList<RowShown> m_rowsShown;
};

} // namespace vek
