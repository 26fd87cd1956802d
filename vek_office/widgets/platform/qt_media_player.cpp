#include "vek_office/widgets/platform/qt_media_player.h"

#include "vek_office/core/base/clock.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

namespace vek {

void QtMediaPlayer::selectBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

QtMediaPlayer::QtMediaPlayer(QObject *parent)
    : MediaPlayer(parent)
{
}

QtMediaPlayer::~QtMediaPlayer()
{
    if (m_player)
        m_player->stop();
}

void QtMediaPlayer::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    if (state != State::loading)
        delete m_limit;
    Q_EMIT stateChanged();
}

void QtMediaPlayer::fail(const QString &text)
{
    m_error = text;
    if (m_player)
        m_player->stop();
    setState(State::failed);
}

void QtMediaPlayer::armLimit()
{
    delete m_limit;
    m_limit = Clock::get()->alarm(loadLimitMs, this);
    connect(m_limit, &Alarm::rang, this, [this] {
        if (m_state == State::loading)
            fail(cannotPlayText());
    });
}

void QtMediaPlayer::load(const QUrl &source, bool soundOnly)
{
    m_error.clear();
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        if (m_sink)
            m_player->setVideoSink(m_sink);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtMediaPlayer::onStatus);
        connect(m_player, &QMediaPlayer::positionChanged, this, &QtMediaPlayer::positionChanged);
        connect(m_player, &QMediaPlayer::durationChanged, this, &QtMediaPlayer::durationChanged);
        connect(m_player, &QMediaPlayer::bufferProgressChanged, this, &QtMediaPlayer::bufferChanged);
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &) {
            if (error == QMediaPlayer::NoError)
                return;
            fail(error == QMediaPlayer::FormatError ? cannotPlayText() : cannotOpenText());
        });
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState playback) {
            if (m_state == State::playing && playback == QMediaPlayer::PausedState)
                setState(State::paused);
        });
    }
    setState(State::loading);
    armLimit();
    if (!m_player->isAvailable()) {
        fail(cannotPlayText());
        return;
    }
    // Qt's players crash without a sound device when told to use one: sound goes out only
    // where there is a device, and a sound file without one cannot play at all.
    const bool hasDevice = !QMediaDevices::defaultAudioOutput().isNull();
    if (hasDevice && !m_sound) {
        m_sound = new QAudioOutput(this);
        m_player->setAudioOutput(m_sound);
    }
    if (soundOnly && !hasDevice) {
        m_player->setSource(QUrl());
        fail(cannotPlayText());
        return;
    }
    m_player->setSource(source);
}

void QtMediaPlayer::onStatus()
{
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::BufferingMedia:
        if (m_state == State::loading)
            setState(State::ready);
        break;
    case QMediaPlayer::EndOfMedia:
        if (m_state != State::failed)
            setState(State::ended);
        break;
    case QMediaPlayer::InvalidMedia:
        fail(cannotPlayText());
        break;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::StalledMedia:
        break;
    }
}

void QtMediaPlayer::play()
{
    if (!m_player || m_state == State::empty || m_state == State::loading || m_state == State::failed)
        return;
    if (m_state == State::ended)
        m_player->setPosition(0);
    m_player->play();
    setState(State::playing);
}

void QtMediaPlayer::pause()
{
    if (m_state != State::playing)
        return;
    m_player->pause();
    setState(State::paused);
}

void QtMediaPlayer::stop()
{
    if (!m_player || m_state == State::empty || m_state == State::loading || m_state == State::failed)
        return;
    m_player->stop();
    setState(State::ready);
}

void QtMediaPlayer::seek(qint64 ms)
{
    if (m_player && m_state != State::failed)
        m_player->setPosition(std::max<qint64>(0, ms));
}

qint64 QtMediaPlayer::position() const
{
    return m_player ? m_player->position() : 0;
}

qint64 QtMediaPlayer::duration() const
{
    return m_player ? m_player->duration() : 0;
}

qreal QtMediaPlayer::buffered() const
{
    if (!m_player)
        return 0;
    if (m_player->source().isLocalFile())
        return 1;
    return std::clamp<qreal>(m_player->bufferProgress(), 0, 1);
}

QSize QtMediaPlayer::videoSize() const
{
    return m_sink ? m_sink->videoSize() : QSize();
}

QWidget *QtMediaPlayer::makeVideoView(QWidget *parent)
{
    auto *view = new VideoFrameView(parent);
    if (!m_sink) {
        m_sink = new QVideoSink(this);
        if (m_player)
            m_player->setVideoSink(m_sink);
    }
    connect(m_sink, &QVideoSink::videoFrameChanged, view, [view](const QVideoFrame &frame) {
        view->setFrame(frame.toImage());
    });
    return view;
}

VideoFrameView::VideoFrameView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoFrameView::setFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void VideoFrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}

} // namespace vek
