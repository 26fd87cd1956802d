#pragma once

// The cards that decide an agent's permission request or deletion request: the full
// inbox forms (PermCard, TrashCard) and the compact chat forms (ChatPerm, ChatTrash).
//
// A request is answered once. Whether its decision is on the way belongs to the request,
// not to a card: the store keeps the ids being decided (VekStore::permsDeciding,
// trashDeciding), and every card of that request, in the inbox and in the chat, shows
// busy while it is there. A card never removes itself; it leaves its list when the store
// no longer lists the request as pending, and after a failure it is usable again.

#include "vek_office/core/records/partner_models.h"
#include "vek_office/core/store/engine_ops.h"
#include "vek_office/gui/palette.h"
#include "vek_office/screens/inbox/inbox_parts.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/store_view.h"

#include <QPointer>
#include <qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vek {

class AppIcon;

// The confirmation toasts. name is the asking staff member's name: empty for an unknown
// one in the inbox, "Сотрудник" in the chat.
QString permConfirmation(PermScope scope, const QString &name, bool chat);
QString trashConfirmation(bool yes, const TrashRequest &request, bool chat);

// The inbox card of a permission request.
class PermCard final : public RefreshingCard {
    Q_OBJECT
public:
    PermCard(VekStore &store, const PermRequest &request, QWidget *parent = nullptr);

    void setRequest(const PermRequest &request);
    const PermRequest &request() const { return m_request; }
    void refresh() override;
    bool busy() const;

    // The one decision action, for any scope.
    QCoro::Task<> _go(PermScope scope);

    QPushButton *alwaysButton() const { return m_always; }
    QPushButton *agentButton() const { return m_agent; }
    QPushButton *allButton() const { return m_all; }
    QPushButton *denyButton() const { return m_deny; }
    CloseX *closeButton() const { return m_close; }
    WhoRow *who() const { return m_who; }
    QString whatText() const;

private:
    struct View {
        bool known = false;
        Staff staff;
        QString subtitle, what, rule, task;
        bool busy = false;
        bool operator==(const View &o) const
        {
            return known == o.known && staff.id == o.staff.id && staff.name == o.staff.name &&
                   staff.role == o.staff.role && subtitle == o.subtitle && what == o.what && rule == o.rule &&
                   task == o.task && busy == o.busy;
        }
    };
    View view() const;

    PermRequest m_request;
    std::optional<View> m_shown;
    WhoRow *m_who = nullptr;
    QLabel *m_what;
    ClampText *m_rule;
    CtxLine *m_task;
    QPushButton *m_always;
    QPushButton *m_agent;
    QPushButton *m_all;
    QPushButton *m_deny;
    CloseX *m_close;
};

// The inbox card of a deletion request.
class TrashCard final : public RefreshingCard {
    Q_OBJECT
public:
    TrashCard(VekStore &store, const TrashRequest &request, QWidget *parent = nullptr);

    void setRequest(const TrashRequest &request);
    const TrashRequest &request() const { return m_request; }
    void refresh() override;
    bool busy() const;

    QCoro::Task<> _go(bool yes);

    QPushButton *deleteButton() const { return m_yes; }
    QPushButton *keepButton() const { return m_no; }
    WhoRow *who() const { return m_who; }
    QString kindLine() const;
    QString pathText() const;

private:
    struct View {
        bool known = false;
        Staff staff;
        QString subtitle, kind, rel, reason;
        bool busy = false;
        bool operator==(const View &o) const
        {
            return known == o.known && staff.id == o.staff.id && staff.name == o.staff.name &&
                   staff.role == o.staff.role && subtitle == o.subtitle && kind == o.kind && rel == o.rel &&
                   reason == o.reason && busy == o.busy;
        }
    };
    View view() const;

    TrashRequest m_request;
    std::optional<View> m_shown;
    WhoRow *m_who = nullptr;
    ClampText *m_kind;
    QLabel *m_rel;
    CtxLine *m_reason;
    QPushButton *m_yes;
    QPushButton *m_no;
};

// What the chat's compact request cards share: a rounded block tinted with one colour of
// the palette, a title over the request's main line, a row of buttons, and the name of
// the staff member who asks. A card follows the store by itself.
class ChatRequestCard : public QWidget, public StoreView {
public:
    QString titleText() const;
    QString bodyText() const;

protected:
    // The block is filled with tint at fill opacity and edged with it at line opacity.
    ChatRequestCard(VekStore &store, QColor VekColors::*tint, qreal fill, qreal line, QWidget *parent);
    // The staff member's name, or "Сотрудник" for one the office does not know.
    QString nameOf(const QString &agentId) const;
    // The buttons in one row, from the left.
    void addButtonRow(std::initializer_list<QPushButton *> buttons);
    void paintEvent(QPaintEvent *event) override;

    QVBoxLayout *m_column;
    ClampText *m_title;
    ClampText *m_body;

private:
    QColor VekColors::*m_tint;
    qreal m_fill;
    qreal m_line;
};

// The chat's compact card of a permission request.
class ChatPerm final : public ChatRequestCard {
    Q_OBJECT
public:
    ChatPerm(VekStore &store, const PermRequest &request, QWidget *parent = nullptr);

    void setRequest(const PermRequest &request);
    const PermRequest &request() const { return m_request; }
    bool busy() const;

    // always, all or deny.
    QCoro::Task<> _go(PermScope scope);

    QPushButton *alwaysButton() const { return m_always; }
    QPushButton *onlyThisButton() const { return m_all; }
    QPushButton *denyButton() const { return m_deny; }
    void refresh() override;

private:
    PermRequest m_request;
    AppIcon *m_icon;
    ClampText *m_note;
    QPushButton *m_always;
    QPushButton *m_all;
    QPushButton *m_deny;
};

// The chat's compact card of a deletion request.
class ChatTrash final : public ChatRequestCard {
    Q_OBJECT
public:
    ChatTrash(VekStore &store, const TrashRequest &request, QWidget *parent = nullptr);

    void setRequest(const TrashRequest &request);
    const TrashRequest &request() const { return m_request; }
    bool busy() const;

    QCoro::Task<> _go(bool yes);

    QPushButton *deleteButton() const { return m_yes; }
    QPushButton *keepButton() const { return m_no; }
    void refresh() override;

private:
    TrashRequest m_request;
    ClampText *m_reason;
    ClampText *m_note;
    QPushButton *m_yes;
    QPushButton *m_no;
};

} // namespace vek
