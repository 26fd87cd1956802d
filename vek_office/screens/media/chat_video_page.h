#pragma once

#include "vek_office/widgets/platform/media_player.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vek {

class LoopbackRelay;
class MediaBar;
class VekStore;

// A video file of the engine's computer, played on black. Connected directly, the player
// streams the file through a loopback relay that adds the engine's authorisation; through
// the cloud relay, the engine first prepares a light copy, which is fetched in parts with
// progress and played from this computer. Three states: preparing, playing, failed (with a
// retry).
class ChatVideoPage final : public QWidget {
    Q_OBJECT
public:
    ChatVideoPage(VekStore &store, QString path, QString title, QWidget *parent = nullptr);
    ~ChatVideoPage() override;

    enum class Shown { preparing, playing, failed };
    Shown shown() const;

    // One attempt to get the video playing: on opening and by the retry button.
    void open();

    // What the page shows (tests read them).
    std::optional<QString> status() const { return m_status; }
    std::optional<QString> error() const { return m_error; }
    std::optional<double> progress() const { return m_progress; }
    QString preparingText() const;
    bool relayNoteShown() const;
    MediaPlayer *player() const { return m_player; }
    MediaBar *bar() const { return m_bar; }

    static QString failedText();
    static QString relayNote();

Q_SIGNALS:
    // After every change of what the page shows.
    void changed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Progress;
    class Ring;
    class Screen;

    void rebuild();
    void releasePlayer();
    void togglePlay();

    VekStore &m_store;
    QString m_path;
    MediaBar *m_bar;
    QStackedWidget *m_states;
    // failed
    QLabel *m_errorLabel;
    QPushButton *m_retry;
    // playing
    Screen *m_screen;
    QWidget *m_video = nullptr;
    QLabel *m_position;
    Progress *m_bar2;
    QLabel *m_duration;
    // preparing
    Ring *m_ring;
    QLabel *m_statusLabel;
    QLabel *m_note;

    QPointer<MediaPlayer> m_player;
    QPointer<LoopbackRelay> m_relay;
    std::optional<QString> m_status;
    std::optional<QString> m_error;
    std::optional<double> m_progress;
    int m_attempt = 0;
};

} // namespace vek
