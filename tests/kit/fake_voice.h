#pragma once

// Dictation's outside world for tests: a speech-recognition service on 127.0.0.1, an
// engine that hands out its keys, a scripted microphone and a wake lock that records.

#include "fake_http.h"

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/engine/api.h"
#include "vek_office/core/platform/microphone.h"
#include "vek_office/core/platform/wake_lock.h"

#include <QHostAddress>
#include <QList>
#include <QWebSocket>
#include <QWebSocketServer>
#include <qcorotask.h>

#include <mutex>
#include <string>

namespace vektest {

// A recognition service that records what each connection sent.
class FakeRecognizer : public QObject {
public:
    struct Message {
        bool text;
        QByteArray data;
    };
    struct Client {
        QWebSocket *socket;
        QList<Message> got;
    };

    FakeRecognizer()
        : m_server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *s = m_server.nextPendingConnection()) {
                const qsizetype i = clients.size();
                clients.append(Client{s, {}});
                connect(s, &QWebSocket::textMessageReceived, this,
                        [this, i](const QString &m) { clients[i].got.append(Message{true, m.toUtf8()}); });
                connect(s, &QWebSocket::binaryMessageReceived, this,
                        [this, i](const QByteArray &m) { clients[i].got.append(Message{false, m}); });
            }
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/stt").arg(m_server.serverPort()); }
    void reply(qsizetype client, const vek::Json &doc) { clients[client].socket->sendTextMessage(QString::fromStdString(doc.dump())); }
    qsizetype received(qsizetype client) const { return client < clients.size() ? clients[client].got.size() : -1; }

    QList<Client> clients;

private:
    QWebSocketServer m_server;
};

class FakeMicrophone final : public vek::Microphone {
public:
    using Microphone::Microphone;
    QCoro::Task<bool> requestPermission() override { co_return allowed; }
    bool start() override
    {
        running = works;
        return works;
    }
    void stop() override { running = false; }
    void feed(const QByteArray &pcm)
    {
        if (running)
            Q_EMIT chunk(pcm);
    }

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
    explicit FakeVoiceEngine(const QString &serviceUrl)
        : m_url(serviceUrl.toStdString())
    {
        m_server.route("POST", "/api/voice/token", [this](const Recorded &) {
            std::lock_guard lock(m_mutex);
            Reply reply = Reply::json(QByteArray::fromStdString(
                m_answer.is_null() ? vek::Json{{"apiKey", "key" + std::to_string(++m_issued)}, {"url", m_url}, {"model", "stt-rt"}}.dump()
                                   : m_answer.dump()));
            reply.delayHeadMs = m_delayMs;
            return reply;
        });
    }
    // A client of this engine; each office token makes another office.
    vek::VekApi client(const QString &office) const { return vek::VekApi(m_server.baseUrl(), office); }
    int calls() const { return m_server.count("/api/voice/token"); }
    void setUrl(const QString &url)
    {
        std::lock_guard lock(m_mutex);
        m_url = url.toStdString();
    }
    void setAnswer(const vek::Json &answer)
    {
        std::lock_guard lock(m_mutex);
        m_answer = answer;
    }
    void setDelay(int ms)
    {
        std::lock_guard lock(m_mutex);
        m_delayMs = ms;
    }

private:
    FakeHttpServer m_server;
    std::mutex m_mutex;
    std::string m_url;
    vek::Json m_answer;
    int m_delayMs = 0;
    int m_issued = 0;
};

} // namespace vektest
