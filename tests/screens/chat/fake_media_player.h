#pragma once

// A media player scripted by the test: what it loads, whether the load succeeds or fails
// and when, the length it reports, and the end of playback.

#include "vek_office/widgets/platform/media_player.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace mediatest {

class FakeMediaPlayer final : public vek::MediaPlayer {
public:
    using MediaPlayer::MediaPlayer;

    // Script for the next loads.
    enum class Outcome { loads, fails, hangs };
    Outcome outcome = Outcome::loads;
    qint64 length = 5000;
    QString failure = cannotPlayText();

    void load(const QUrl &source, bool soundOnly) override
    {
        loads.append(source);
        lastSoundOnly = soundOnly;
        m_position = 0;
        m_duration = 0;
        set(State::loading);
        if (outcome == Outcome::hangs)
            return;
        if (outcome == Outcome::fails) {
            m_error = failure;
            set(State::failed);
            return;
        }
        m_duration = length;
        Q_EMIT durationChanged(length);
        set(State::ready);
    }
    void play() override
    {
        if (m_state == State::ended)
            m_position = 0;
        ++plays;
        set(State::playing);
    }
    void pause() override
    {
        ++pauses;
        if (m_state == State::playing)
            set(State::paused);
    }
    void stop() override
    {
        ++stops;
        if (m_state == State::playing || m_state == State::paused || m_state == State::ended) {
            m_position = 0;
            set(State::ready);
        }
    }
    void seek(qint64 ms) override
    {
        m_position = ms;
        Q_EMIT positionChanged(ms);
    }
    State state() const override { return m_state; }
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    qreal buffered() const override { return m_buffered; }
    QString error() const override { return m_error; }
    QSize videoSize() const override { return QSize(1280, 720); }
    QWidget *makeVideoView(QWidget *parent) override
    {
        auto *view = new QWidget(parent);
        view->setAutoFillBackground(true);
        QPalette p = view->palette();
        p.setColor(QPalette::Window, QColor(0x30, 0x50, 0x70));
        view->setPalette(p);
        return view;
    }

    // Test controls.
    void finishLoad()
    {
        m_duration = length;
        Q_EMIT durationChanged(length);
        set(State::ready);
    }
    void failNow(const QString &text)
    {
        m_error = text;
        set(State::failed);
    }
    void advance(qint64 ms)
    {
        m_position = ms;
        Q_EMIT positionChanged(ms);
    }
    void setBuffered(qreal fraction)
    {
        m_buffered = fraction;
        Q_EMIT bufferChanged();
    }
    void reachEnd()
    {
        m_position = m_duration;
        Q_EMIT positionChanged(m_position);
        set(State::ended);
    }

    QList<QUrl> loads;
    bool lastSoundOnly = false;
    int plays = 0;
    int pauses = 0;
    int stops = 0;

private:
    void set(State state)
    {
        m_state = state;
        Q_EMIT stateChanged();
    }
    State m_state = State::empty;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    qreal m_buffered = 0;
    QString m_error;
};

// Installs a factory of fake players for the test's life and keeps every one it made.
class FakePlayers {
public:
    FakePlayers()
    {
        vek::MediaPlayer::setFactory([this](QObject *parent) {
            auto *player = new FakeMediaPlayer(parent);
            player->outcome = next;
            player->length = length;
            made.append(player);
            return player;
        });
    }
    ~FakePlayers() { vek::MediaPlayer::setFactory({}); }
    FakePlayers(const FakePlayers &) = delete;
    FakePlayers &operator=(const FakePlayers &) = delete;

    FakeMediaPlayer *last() const { return made.isEmpty() ? nullptr : made.last().data(); }
    int alive() const
    {
        int n = 0;
        for (const auto &p : made)
            n += p ? 1 : 0;
        return n;
    }

    FakeMediaPlayer::Outcome next = FakeMediaPlayer::Outcome::loads;
    qint64 length = 5000;
    QList<QPointer<FakeMediaPlayer>> made;
};

} // namespace mediatest
