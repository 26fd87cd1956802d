#pragma once

// The chat with one agent: its log (a painted list of messages and step groups), the
// requests that wait for the owner, the agent's status strips and the composer, with
// pictures, a file and dictation. A view is bound to one agent for its whole life:
// another agent gets a fresh view (a new load, an empty composer, nothing unfolded).
//
// The view holds what the owner is composing and does the work; its parts show it: the
// header (chat_header.h), the log (chat_log.h), the quick chips (chat_chip_row.h) and the
// composer (chat_composer.h).

#include "vek_office/core/records/models.h"
#include "vek_office/screens/chat/chat_composer.h"
#include "vek_office/screens/chat/open_chat.h"
#include "vek_office/screens/store_view.h"
#include "vek_office/widgets/platform/pickers.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace vek {

class CardShelf;
class ChatChipRow;
class ChatHeader;
class ChatLog;
class ComposerField;
class ContextBar;
class RecentPhoto;
class RecentPhotoChip;
class Voice;
class VoiceBar;

class ChatView final : public QWidget, public StoreView {
    Q_OBJECT
public:
    // asPage adds "Назад" for a chat pushed above the root; startVoice starts voice input
    // after the first frame; pictures (local picture files) wait to go with the first
    // message.
    ChatView(VekStore &store, const QString &agentId, bool asPage = false, bool startVoice = false,
             const QStringList &pictures = {}, QWidget *parent = nullptr);
    ~ChatView() override;

    const QString &agentId() const { return m_agentId; }
    bool startsVoice() const { return m_startVoice; }

    static constexpr int maxPictures = 10;
    static constexpr int pictureWidth = 2400;
    static constexpr int pictureQuality = 92;

    // -- the parts, for the tests and the app's other screens
    ChatLog *log() const { return m_log; }
    QPlainTextEdit *composer() const;
    bool loading() const { return m_loading; }
    std::optional<QString> loadError() const { return m_loadError; }
    const QList<QByteArray> &pictures() const { return m_pics; }
    const std::optional<AttachedFile> &file() const { return m_file; }
    std::optional<double> progress() const { return m_progress; }
    bool busy() const { return m_busy; }
    bool sending() const { return m_sending; }
    Voice &voice() const { return *m_voice; }
    VoiceBar *voiceBar() const { return m_voiceBar; }
    // The identity keys of the inline request cards, in order.
    QStringList cardKeys() const;
    // The quick chips' labels, in order (the browser chip first when it shows).
    QStringList chipLabels() const;
    // The header's status line and whether the model chip shows.
    QString statusLine() const;
    bool modelChipShown() const;
    bool workingStripShown() const;
    bool errorStripShown() const;
    // What the bottom shows: "composer", "voice", "fired" or "none".
    QString bottom() const;
    // The menu's items in order (their texts).
    QStringList menuItems();
    // Runs the menu item with that text (as a click on it would).
    void runMenuItem(const QString &text);

    // -- the owner's actions
    // The one entry point of every send: the composer with its pictures and file, or a
    // given text alone (a quick chip) with its label. A second send while one runs is
    // dropped.
    QCoro::Task<> send(std::optional<QString> text = std::nullopt, std::optional<QString> label = std::nullopt);
    // Loads the log; also "Повторить".
    QCoro::Task<> load();
    void attachFile(const PickedFile &picked);
    void addPictures(const QList<QByteArray> &pictures);
    QCoro::Task<> attach();
    QCoro::Task<> addFromPicker();
    // Takes the offered newest picture into the message and opens it for marks.
    QCoro::Task<> addRecent();
    RecentPhoto *photo() const { return m_photo; }
    RecentPhotoChip *photoChip() const;
    QCoro::Task<> markPicture(int index);
    void removePicture(int index);
    void zoomPicture(const QString &markerPath);
    void repeatTask();
    // Dictation.
    QCoro::Task<> micStart();
    QCoro::Task<> micPause();
    QCoro::Task<> micSend();
    void micCancel();
    // Puts recognised words into the composer after what it holds.
    void joinWords(const QString &words);

protected:
    void refresh() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Stops dictation for pause or send: the words heard, or nothing when a stop already
    // runs or the view went away meanwhile.
    QCoro::Task<std::optional<QString>> stopListening();

    // The builders of the constructor, top to bottom.
    QWidget *buildHeader(bool asPage);
    QWidget *buildLog(QWidget *page);
    QWidget *buildWorkingStrip(QWidget *page);
    QWidget *buildCardShelf(QWidget *page);
    QWidget *buildErrorStrip(QWidget *page);
    QWidget *buildChipRow(QWidget *page);
    // The fired note, the dictation bar and the composer.
    void buildBottom(QWidget *page, QVBoxLayout *column);
    void followVoice();

    void refreshHeader(const Staff &member, const AgentState &state, bool fired);
    void refreshLog(bool fired);
    void refreshEmpty(const Staff &member);
    void refreshStrips(const Staff &member, const AgentState &state, bool fired);
    void refreshCards(bool fired);
    void refreshChips(const AgentState &state, bool fired);
    // The chip row shows while it has chips or the newest picture is offered.
    bool photoOffered() const;
    void showChipRow();
    void refreshBottom(bool fired, const Staff &member);
    void refreshComposer();
    QCoro::Task<> sendNow(std::optional<QString> text, std::optional<QString> label);
    // Asks with a dialog; onYes runs when the owner confirms.
    void confirm(const QString &title, const QString &text, const QString &confirmLabel, std::function<void()> onYes);
    void showMenu();
    void takeVoiceError();

    QString m_agentId;
    bool m_startVoice;
    bool m_asPage;

    // state
    bool m_loading = true;
    std::optional<QString> m_loadError;
    QList<QByteArray> m_pics;
    std::optional<AttachedFile> m_file;
    std::optional<double> m_progress;
    bool m_busy = false;
    bool m_sending = false;
    bool m_voiceStopping = false;
    bool m_shownOnce = false;
    quint64 m_seenRevision = ~quint64(0);
    bool m_seenRunning = false;
    bool m_seenUnsaved = false;
    QString m_emptySignature;
    QStringList m_cardOrder;
    QHash<QString, QPointer<QWidget>> m_cards;
    Voice *m_voice;

    // widgets
    QStackedWidget *m_pages;
    ChatHeader *m_header;
    ContextBar *m_context;
    QWidget *m_rule;
    QStackedWidget *m_logArea;
    QWidget *m_spinner;
    ChatLog *m_log;
    QWidget *m_empty = nullptr;
    QWidget *m_working;
    QLabel *m_workingText;
    QVBoxLayout *m_cardColumn;
    QWidget *m_cardsBox;
    CardShelf *m_cardShelf;
    QWidget *m_errorStrip;
    ChatChipRow *m_chipRow;
    RecentPhoto *m_photo;
    bool m_chipsWanted = false;
    bool m_fired = false;
    QLabel *m_firedNote;
    VoiceBar *m_voiceBar;
    ChatComposer *m_composer;
    ComposerField *m_input; // the composer's field
};

} // namespace vek
