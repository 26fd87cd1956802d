#pragma once

// Dictation's outside world for tests: a speech-recognition service on 127.0.0.1 that
// records what each connection sent, a microphone fed by hand, a wake lock that records
// its calls, and an engine that hands out numbered recognition keys.

#include "fake_http.h"
#include "manual_clock.h"

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/engine/api.h"
#include "vek_office/core/platform/microphone.h"
#include "vek_office/core/platform/wake_lock.h"

#include <QList>
#include <QObject>
#include <QWebSocketServer>

#include <memory>
#include <mutex>
#include <string>

class QWebSocket;

namespace vektest {

class FakeRecognizer : public QObject {
    Q_OBJECT
public:
    struct Message {
        bool text;
        QByteArray data;
    };
    struct Client {
        QWebSocket *socket;
        QList<Message> got;
    };

    FakeRecognizer();
    QString url() const;
    void reply(qsizetype client, const vek::Json &doc);
    qsizetype received(qsizetype client) const { return client < clients.size() ? clients[client].got.size() : -1; }
    // Answers the last connection with final words and the end of the recognition.
    void finish(const QString &words);

    QList<Client> clients;

private:
    QWebSocketServer m_server;
};

class FakeMicrophone final : public vek::Microphone {
    Q_OBJECT
public:
    using Microphone::Microphone;
    QCoro::Task<bool> requestPermission() override;
    bool start() override;
    void stop() override { running = false; }
    void feed(const QByteArray &pcm);

    bool allowed = true;
    bool works = true;
    bool running = false;
};

class FakeWakeLock final : public vek::WakeLock {
public:
    void hold(bool on) override { calls.append(on); }
    QList<bool> calls;
};

// An engine that hands out numbered recognition keys, or a fixed answer, maybe late.
class FakeVoiceEngine {
public:
    explicit FakeVoiceEngine(const QString &serviceUrl);
    // A client of this engine; each office token makes another office.
    vek::VekApi client(const QString &office) const { return vek::VekApi(m_server.baseUrl(), office); }
    int calls() const { return m_server.count("/api/voice/token"); }
    void setUrl(const QString &url);
    void setAnswer(const vek::Json &answer);
    void setDelay(int ms);
    // Holds the token replies from now on until the gate opens (or the engine stops).
    std::shared_ptr<ReplyGate> hold();

private:
    FakeHttpServer m_server;
    std::mutex m_mutex;
    std::string m_url;
    vek::Json m_answer;
    int m_delayMs = 0;
    std::shared_ptr<ReplyGate> m_gate;
    int m_issued = 0;
};

// One test case's voice on the manual clock: the recognition service, an engine on an
// office of its own (so no token carries over), the microphone factory and the wake lock,
// installed while the rig lives.
struct VoiceRig {
    VoiceRig(ManualClock &clock, const QString &office);
    ~VoiceRig();
    VoiceRig(const VoiceRig &) = delete;
    VoiceRig &operator=(const VoiceRig &) = delete;

    std::unique_ptr<ClockScope> scope;
    std::unique_ptr<FakeRecognizer> service;
    std::unique_ptr<FakeVoiceEngine> engine;
    FakeMicrophone *mic = nullptr; // the last one made
    FakeWakeLock wake;
};

} // namespace vektest
