#pragma once

// The screening room: one studio item watched and reviewed. A video plays straight from
// the engine (through a loopback relay that adds the engine's authorisation) or, over the
// cloud relay, as a light copy fetched in parts; one still being written waits for a
// reload every 15 s. Slides show one at a time with zoom. Under the media the review
// panel: the note, frames taken from the video and marked up, approve, rework, the
// hand-off to a contractor; the bar saves the item's files to the photo library.
//
// The media once they show are room_media.h's, the player's surface player_surface.h's
// and the full screen full_video_page.h's; video_page_open.cpp opens the video.

#include "vek_office/core/records/video_item.h"
#include "vek_office/widgets/platform/media_player.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QHBoxLayout;

namespace vek {

class LoopbackRelay;
class Repeater;
class RoomScreen;
class RoomSlides;
class Spinner;
class VekStore;
class VoiceTextField;

class VideoPage final : public QWidget {
    Q_OBJECT
public:
    VideoPage(VekStore &store, VideoItem item, QWidget *parent = nullptr);
    ~VideoPage() override;

    const VideoItem &item() const { return m_item; }

    // What the media area shows, in the order the room decides it.
    enum class Media { building, preparing, failed, playing, loading, slides };
    Media media() const;
    std::optional<QString> status() const { return m_status; }
    std::optional<double> progress() const { return m_progress; }
    // The preparing line as shown ("Загружаю ролик · 25%").
    QString statusLine() const;
    // The failure as shown, and whether the retry button shows.
    QString failureText() const;
    bool retryShown() const;
    MediaPlayer *player() const { return m_player; }
    bool building() const { return m_building; }

    // Slides.
    int slide() const { return m_slide; }
    void showSlide(int index);
    QString counter() const;
    double zoom() const;

    // The review panel.
    VoiceTextField *note() const { return m_note; }
    QList<QByteArray> frames() const { return m_frames; }
    void addFrame(QByteArray png);
    void removeFrame(int index);
    bool busy() const { return m_busy; }
    QString saveTooltip() const;
    QString infoLine() const;
    QString keyChip() const;
    QPushButton *button(const QString &name) const;

    // The actions: review ("approved", "rework" or "new"), the hand-off, a frame, saving.
    QCoro::Task<> set(QString status);
    QCoro::Task<> toHuman();
    QCoro::Task<> grab();
    QCoro::Task<> download();
    // Starts the light copy again after a failure.
    void retry();
    void openFullScreen();

    static QString relayNote();

Q_SIGNALS:
    void changed();

private:
    // The builders of the constructor, top to bottom.
    QHBoxLayout *buildBar();
    QWidget *buildMedia();
    void buildPanel(QWidget *panel);
    void rebuild();
    void openVideo();
    void openDirect();
    void openLite();
    void play(const QUrl &source);
    void releasePlayer();
    void checkBuilt();
    void rebuildFrames();
    bool shown() const;

    VekStore &m_store;
    VideoItem m_item;
    bool m_building = false;
    Repeater *m_reload = nullptr;
    QPointer<MediaPlayer> m_player;
    QPointer<LoopbackRelay> m_relay;
    bool m_ready = false; // the player has loaded
    std::optional<QString> m_status;
    std::optional<double> m_progress;
    bool m_failed = false;
    std::optional<QString> m_error;
    int m_attempt = 0;
    int m_slide = 0;

    QList<QByteArray> m_frames;
    bool m_busy = false;
    bool m_grabbing = false;
    bool m_saving = false;
    bool m_closed = false;

    QLabel *m_title;
    QPushButton *m_save;
    Spinner *m_saveSpin;
    QStackedWidget *m_stack;
    QLabel *m_statusLabel;
    Spinner *m_ring;
    QLabel *m_errorLabel;
    QPushButton *m_retry;
    RoomScreen *m_screen;
    RoomSlides *m_slides;
    QLabel *m_info;
    QLabel *m_chip;
    VoiceTextField *m_note;
    QPushButton *m_grab;
    QWidget *m_frameRow;
    QHBoxLayout *m_frameBox;
    QPushButton *m_approve;
    QPushButton *m_rework;
    QPushButton *m_human;
    QPushButton *m_unmark;
};

} // namespace vek
