#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <qcorotask.h>

#include <functional>

class QWidget;

namespace vek {

// One audio or video player: a local file or a network address in, play, pause, seek,
// and reports of its state, position, length and buffering; a video shows in a widget
// the player makes. The chat's audio and video see only this.
//
// A player that cannot play its source (nothing here decodes it, no media back-end, no
// sound device for a sound file) fails with a clear Russian text; one that neither loads
// nor fails within loadLimitMs fails too.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    enum class State {
        empty,   // no source
        loading, // opening the source
        ready,   // opened, not started (or stopped at the start)
        playing,
        paused,
        ended,   // played to the end; play() starts again from the start
        failed,  // error() says why
    };

    using QObject::QObject;

    // Opens a source, forgetting the previous one. A sound file needs a sound device; a
    // video plays without sound when there is none.
    virtual void load(const QUrl &source, bool soundOnly) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Stops and goes back to the start; the source stays.
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;

    virtual State state() const = 0;
    virtual qint64 position() const = 0;
    // Zero until known.
    virtual qint64 duration() const = 0;
    // How far the source has loaded, as a fraction of the whole (1 for a local file).
    virtual qreal buffered() const = 0;
    virtual QString error() const = 0;
    // The picture's size; empty for sound.
    virtual QSize videoSize() const = 0;
    // A widget that shows the picture while both it and the player live.
    virtual QWidget *makeVideoView(QWidget *parent) = 0;

    // Completes when the source has loaded (true) or failed (false).
    QCoro::Task<bool> loaded();

    static constexpr qint64 loadLimitMs = 15'000;
    // What a player says when this computer cannot play the source.
    static QString cannotPlayText();
    static QString cannotOpenText();

    using Factory = std::function<MediaPlayer *(QObject *parent)>;
    // A new player: the installed factory's, else the desktop's (Qt Multimedia).
    static MediaPlayer *make(QObject *parent);
    // Tests install a fake; an empty factory brings back the desktop's.
    static void setFactory(Factory factory);

Q_SIGNALS:
    void stateChanged();
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void bufferChanged();
};

} // namespace vek
