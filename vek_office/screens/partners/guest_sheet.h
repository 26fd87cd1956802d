#pragma once

// The sheet of a client at the reception (a messenger's visitor or a partner's): who
// wrote what, what the staff member who answers them is doing, the reply they propose,
// and short instructions to that staff member: prepare a reply with the owner's hint,
// send the proposed reply, do not send it, or correct it. Each instruction is a task sent
// through the store's asking road; the sheet tells apart an instruction sent, one that
// waits for the office to be back, and a repeat that was already sent.

#include "vek_office/core/records/partner_models.h"
#include "vek_office/widgets/bottom_sheet.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

class QLabel;
class QPushButton;

namespace vek {

class VekStore;
class VoiceTextField;

class GuestSheet final : public QWidget {
    Q_OBJECT
public:
    GuestSheet(VekStore &store, Visitor visitor, QWidget *context, QWidget *parent = nullptr);

    // The channel's colour: WhatsApp, Telegram and partner have their own; any other
    // channel takes WhatsApp's.
    static QColor channelColor(const QString &channel);
    // The status line for the visitor and the agent's name.
    static QString statusLine(const Visitor &visitor, const QString &agentName);

    // The staff member's name, else "менеджер".
    QString agentName() const;
    // Sends an instruction to the visitor's agent and tells the outcome.
    QCoro::Task<> _say(QString text, QString label, QString success);

    void setSheet(BottomSheet *sheet) { m_sheet = sheet; }
    bool busy() const { return m_busy; }
    bool editing() const { return m_editing; }
    QString statusText() const;
    // The field shown (the hint or the correction), or nullptr.
    VoiceTextField *field() const;
    QPushButton *button(const QString &name) const;

private:
    void setBusy(bool busy);
    void startEditing();
    void say(const QString &text, const QString &label, const QString &success);

    VekStore &m_store;
    Visitor m_visitor;
    QPointer<QWidget> m_context;
    QPointer<BottomSheet> m_sheet;
    bool m_busy = false;
    bool m_editing = false;
    QLabel *m_status;
    VoiceTextField *m_hint = nullptr;
    VoiceTextField *m_fix = nullptr;
    QWidget *m_replyButtons = nullptr;
    QWidget *m_fixBox = nullptr;
    QList<QPushButton *> m_sending;
};

} // namespace vek
