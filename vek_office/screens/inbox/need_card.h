#pragma once

// The inbox card of an agent that waits for the owner's yes: what it asks, an optional
// comment, "Да, делай" and "Нет" sent as ordinary chat messages, "Уже решено" and the chat.
//
// The answer is sent before the card says so: while the message goes out the card is
// busy; a refused message is toasted and the card keeps asking. The sent note belongs to
// the task it answered: when the agent's latest done task changes (it took the answer,
// finished and asked again between two refreshes), the card asks again with an empty
// comment.

#include "vek_office/screens/inbox/inbox_parts.h"
#include "vek_office/screens/page_kit/cards.h"

#include <qcorotask.h>

class QPlainTextEdit;

namespace vek {

class VoiceTextField;

class NeedCard final : public RefreshingCard {
    Q_OBJECT
public:
    NeedCard(VekStore &store, const Staff &staff, QWidget *parent = nullptr);

    void setStaff(const Staff &staff);
    void refresh() override;

    // The texts the answers send, for the questions and the comment (trimmed).
    static QString yesText(const QStringList &questions, const QString &comment);
    static QString noText(const QString &comment);
    // What stands under the name when the result has no marked questions: its last three
    // non-blank lines joined with spaces and cut to 260 characters.
    static QString fallbackText(const std::optional<QString> &result);

    QCoro::Task<> yes();
    QCoro::Task<> no();
    void settled();

    bool answered() const { return m_sent.has_value(); }
    std::optional<QString> sentNote() const { return m_sent; }
    bool busy() const { return m_busy; }
    QStringList questions() const { return m_questions; }
    QString plainText() const;
    // The comment field and its text editor.
    VoiceTextField *commentField() const { return m_comment; }
    QPlainTextEdit *comment() const;
    QPushButton *yesButton() const { return m_yes; }
    QPushButton *noButton() const { return m_no; }
    QPushButton *settledButton() const { return m_settled; }
    QPushButton *chatButton() const { return m_chat; }
    bool showsTaskLine() const;

private:
    QCoro::Task<> answer(QString text, QString label, QString note);
    QString commentText() const;
    void show(bool asking);

    Staff m_staff;
    QStringList m_questions;
    std::optional<QString> m_taskId;     // the done task the card shows
    std::optional<QString> m_answeredId; // the task the sent note answered
    std::optional<QString> m_sent;
    bool m_busy = false;
    QString m_shownKey; // what the asking view shows, to skip unchanged refreshes

    QWidget *m_asking;
    WhoRow *m_who;
    QWidget *m_blocks;
    ClampText *m_plain;
    CtxLine *m_task;
    VoiceTextField *m_comment;
    QPushButton *m_yes;
    QPushButton *m_no;
    QPushButton *m_settled;
    QPushButton *m_chat;
    CloseX *m_close;
    QWidget *m_done;
    ClampText *m_note;
};

} // namespace vek
