#pragma once

// The page of one request to a human contractor ("Заявка человеку"). While the request is
// a draft the owner writes the task, chooses the person, picks the files of the package,
// has the engine pack it and copies the message for the executor; afterwards the page
// follows the request through delivery, review, payment and closing, with the
// conversation with the executor.
//
// The page owns the typing, the store owns the request: the page never changes a request
// itself. Every change goes to the engine through VekStore::humanDo, whose reply replaces
// the stored request; the page reads the request afresh (humanById) at every refresh. Its
// nine editors are made once and filled once from the first version of the request it
// sees; later versions change the texts, ticks and sections around them, never what the
// owner typed.
//
// The page composes a section per stage, each a widget of its own that places the page's
// editors and asks the page to act: the form (human_form.h), waiting for the executor
// (human_waiting.h), the review (human_review.h), the closed request (human_closed.h) and
// the conversation (human_chat.h).

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/records/human_texts.h"
#include "vek_office/core/records/partner_models.h"
#include "vek_office/core/store/engine_ops.h"
#include "vek_office/screens/store_view.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vek {

class ElidedLabel;
class EmptyState;
class HumanChatSection;
class HumanClosedSection;
class HumanFormSection;
class HumanMessageCard;
class HumanPill;
class HumanReviewSection;
class HumanWaitingSection;
class VoiceTextField;

class HumanRequestPage final : public QWidget, public StoreView {
    Q_OBJECT
public:
    HumanRequestPage(VekStore &store, const QString &id, QWidget *parent = nullptr);
    ~HumanRequestPage() override;

    const QString &requestId() const { return m_id; }
    // The current request, looked up in the store.
    std::optional<HumanRequest> r() const;
    bool editable() const;

    // The form as the engine takes it: id, title, what, tried, doneWhen, due, price (as
    // typed), personId and the files with their ticks, in this order.
    Json form() const;
    // Whether the form differs from the request (texts exactly, person, tick by tick).
    bool dirty(const HumanRequest &request) const;
    bool dirty() const;
    bool busy() const { return m_busy; }
    bool filled() const { return m_filled; }
    int readMarked() const;
    const QList<HumanFile> &files() const { return m_files; }
    const QString &personId() const { return m_personId; }

    // Sends the form as an update when the request is editable and changed; true when
    // nothing needed saving or the save went through.
    QCoro::Task<bool> save();
    // The one way an operation reaches the engine: busy while it runs, the body starting
    // with the id, the form saved first when asked (a failed save stops it), the error or
    // the success text toasted while the page lives.
    // Completes with whether the engine took it.
    QCoro::Task<bool> run(HumanOp op, Json body, std::optional<QString> ok = std::nullopt, bool saveFirst = false);
    // Saves, then asks the engine to add the typed path to the package.
    QCoro::Task<> addFile();
    // Sends the typed message to the executor.
    QCoro::Task<> send();
    // The page is being closed: starts the save of what is unsaved, not awaited.
    void leaving();

    // What is shown, for tests and pictures.
    bool notFound() const;
    // The section shown, or none while the request is not found.
    std::optional<HumanSection> section() const;
    QString title() const;
    QString pillText() const;
    QString headLine() const;

    // The editors and controls, for tests and pictures.
    QLineEdit *titleField() const { return m_title; }
    VoiceTextField *whatField() const { return m_what; }
    VoiceTextField *triedField() const { return m_tried; }
    VoiceTextField *doneWhenField() const { return m_doneWhen; }
    QLineEdit *dueField() const { return m_due; }
    QLineEdit *priceField() const { return m_price; }
    VoiceTextField *reworkField() const { return m_reworkNote; }
    QLineEdit *addPathField() const { return m_addPath; }
    VoiceTextField *chatField() const { return m_chatInput; }
    // The person chips in list order, and "Добавить" after them.
    QList<QAbstractButton *> personChips() const;
    QList<QCheckBox *> fileTicks() const;
    // Finds a button of the page by its text; nullptr when none is shown.
    QPushButton *button(const QString &text) const;
    // The texts of the page's labels that are shown, in order (tests read sections by them).
    QStringList shownTexts() const;

    // Chooses a person as a tap on their chip does.
    void choosePerson(const QString &personId);

    // What the sections ask of the page.
    // The message card of the form and of the waiting section.
    HumanMessageCard *messageCard();
    // A button of a section that is disabled while an operation runs.
    void holdWhileBusy(QPushButton *button);
    void copyMessage(const QString &text);
    // Asks, then cancels the request; the form closes the page after it.
    void confirmCancel(bool closeAfter);
    // Asks, then marks the request paid.
    void confirmPaid();

protected:
    void refresh() override;

private:
    void build();

    void fill(const HumanRequest &request);
    // Takes the files of a reply, with the ticks changed since the request left (tick
    // number since) put back on top.
    void takeFiles(const HumanRequest &request, int since);
    // The owner ticked a file of the package on or off.
    void tickFile(const QString &path, bool on);
    void setBusy(bool busy);
    void say(const QString &text);

    void refreshHead(const HumanRequest &request);

    QString m_id;
    // The typing.
    QLineEdit *m_title;
    VoiceTextField *m_what;
    VoiceTextField *m_tried;
    VoiceTextField *m_doneWhen;
    QLineEdit *m_due;
    QLineEdit *m_price;
    VoiceTextField *m_reworkNote;
    QLineEdit *m_addPath;
    VoiceTextField *m_chatInput;
    QString m_personId;
    QList<HumanFile> m_files;
    // Ticks the owner changed while an update was on its way, numbered in order.
    struct Tick {
        int seq;
        QString path;
        bool on;
    };
    QList<Tick> m_tickLog;
    int m_tickSeq = 0;
    int m_updates = 0; // updates and packs on their way
    bool m_busy = false;
    bool m_filled = false;
    QString m_shownStatus;

    // The frame.
    ElidedLabel *m_pageTitle = nullptr;
    EmptyState *m_notFound = nullptr;
    QWidget *m_content = nullptr;
    HumanPill *m_pill = nullptr;
    ElidedLabel *m_head = nullptr;
    QList<QPushButton *> m_sending; // disabled while busy

    // The sections.
    HumanFormSection *m_form = nullptr;
    HumanWaitingSection *m_waiting = nullptr;
    HumanReviewSection *m_review = nullptr;
    HumanClosedSection *m_closed = nullptr;
    HumanChatSection *m_chat = nullptr;
    QWidget *m_waitCancel = nullptr;
};

} // namespace vek
