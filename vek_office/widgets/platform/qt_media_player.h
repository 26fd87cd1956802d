#pragma once

#include "vek_office/widgets/platform/media_player.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace vek {

class Alarm;

// The desktop's player on Qt Multimedia. Qt picks a media back-end when the first player
// is made; selectBackend() (called at start-up) asks for FFmpeg, the one a fresh Debian
// has every library of, unless QT_MEDIA_BACKEND already names another.
class QtMediaPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    explicit QtMediaPlayer(QObject *parent = nullptr);
    ~QtMediaPlayer() override;

    static void selectBackend();

    void load(const QUrl &source, bool soundOnly) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 ms) override;

    State state() const override { return m_state; }
    qint64 position() const override;
    qint64 duration() const override;
    qreal buffered() const override;
    QString error() const override { return m_error; }
    QSize videoSize() const override;
    QWidget *makeVideoView(QWidget *parent) override;

private:
    void setState(State state);
    void fail(const QString &text);
    void onStatus();
    void armLimit();

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_sound = nullptr;
    QVideoSink *m_sink = nullptr;
    QPointer<Alarm> m_limit;
    State m_state = State::empty;
    QString m_error;
};

// Draws the frames of a video sink, scaled to fit and centred on black.
class VideoFrameView final : public QWidget {
    Q_OBJECT
public:
    explicit VideoFrameView(QWidget *parent = nullptr);
    void setFrame(const QImage &frame);
    const QImage &frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_frame;
};

} // namespace vek
