#pragma once

#include "vek_office/core/engine/api.h"
#include "vek_office/core/base/json_read.h"

#include <QByteArrayList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace vek {

class Alarm;
class Gate;
class Microphone;

// Dictation: records 16 kHz mono audio while the owner holds the microphone open, streams
// it over a websocket to a speech-recognition service and collects the recognised words.
// The service's address and key come at run time from the engine or, when the engine has
// none, from the cloud's voice-token function. While it listens, the screen stays awake.
class Voice : public QObject {
    Q_OBJECT
public:
    explicit Voice(QObject *parent = nullptr);
    ~Voice() override;

    // The engine client the store currently uses, for every Voice; none while there is no
    // connection. A recognition token from one office is never used for another.
    static void setEngine(std::optional<VekApi> engine);
    // Fetches a recognition token ahead of the first dictation, when there is an engine.
    static void warm();

    // Opens a dictation: true when the microphone runs; false with error() set otherwise.
    QCoro::Task<bool> start();
    // Ends the dictation gracefully and answers the words.
    QCoro::Task<QString> stop();
    // Drops the dictation and its text at once.
    void cancel();
    // Releases everything; the object stays inert afterwards.
    void dispose();

    bool listening() const { return m_listening; }
    // The microphone level for the dictation bar, 0 to 12.
    double level() const { return m_level; }
    // The last failure for the screen to show once; the screen clears it.
    std::optional<QString> error() const { return m_error; }
    void clearError() { m_error.reset(); }
    // The final text then the interim text, whitespace runs made single spaces, trimmed.
    QString words() const;

    // Called with the words when the time cap ends a dictation.
    std::function<void(QString)> onAutoStop;

    static constexpr qint64 capMs = 600'000;
    static constexpr qint64 tokenReuseMs = 480'000;
    static constexpr qint64 connectLimitMs = 8'000;
    static constexpr qint64 cloudLimitMs = 20'000;
    static constexpr qint64 stopConnectLimitMs = 10'000;
    static constexpr qint64 stopReplyLimitMs = 6'000;
    static constexpr qsizetype bufferLimitBytes = 960'000;

Q_SIGNALS:
    // Any visible change but the level.
    void changed();
    void levelChanged(double level);

private:
    struct Connection;

    QCoro::Task<> connectTo(int gen, bool fresh);
    void onChunk(const QByteArray &pcm);
    void onLevel(double dbfs);
    void onReply(const std::shared_ptr<Connection> &connection, const QString &message);
    void broken(int gen, const QString &text);
    void stopRecording();
    void closeSocket();
    void completeDone();
    void fail(const QString &text);
    void notify();
    void sendEnd();

    Microphone *m_recorder = nullptr;
    bool m_listening = false;
    double m_level = 0;
    std::optional<QString> m_error;
    QString m_final;
    QString m_interim;
    QWebSocket *m_socket = nullptr;
    QMetaObject::Connection m_audioSub;
    QMetaObject::Connection m_levelSub;
    QMetaObject::Connection m_failSub;
    std::shared_ptr<Connection> m_live; // the connection whose messages are heard
    QPointer<Gate> m_done;
    QPointer<Gate> m_connecting;
    QPointer<Alarm> m_cap;
    bool m_wakeOn = false;
    QByteArrayList m_buffer;
    qsizetype m_buffered = 0;
    bool m_gotReply = false;
    int m_gen = 0;
    bool m_stopping = false;
    bool m_endSent = false;
    bool m_disposed = false;
};

} // namespace vek
