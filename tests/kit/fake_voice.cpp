#include "fake_voice.h"

#include "vek_office/core/account/voice.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QWebSocket>

namespace vektest {

FakeRecognizer::FakeRecognizer()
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

QString FakeRecognizer::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1/stt").arg(m_server.serverPort());
}

void FakeRecognizer::reply(qsizetype client, const vek::Json &doc)
{
    clients[client].socket->sendTextMessage(QString::fromStdString(doc.dump()));
}

void FakeRecognizer::finish(const QString &words)
{
    vek::Json tokens = vek::Json::array();
    if (!words.isEmpty())
        tokens.push_back(vek::Json{{"text", words.toStdString()}, {"is_final", true}});
    reply(clients.size() - 1, vek::Json{{"tokens", tokens}, {"finished", true}});
}

QCoro::Task<bool> FakeMicrophone::requestPermission()
{
    co_return allowed;
}

bool FakeMicrophone::start()
{
    running = works;
    return works;
}

void FakeMicrophone::feed(const QByteArray &pcm)
{
    if (running)
        Q_EMIT chunk(pcm);
}

FakeVoiceEngine::FakeVoiceEngine(const QString &serviceUrl)
    : m_url(serviceUrl.toStdString())
{
    m_server.route("POST", "/api/voice/token", [this](const Recorded &) {
        std::lock_guard lock(m_mutex);
        Reply reply = Reply::json(QByteArray::fromStdString(
            m_answer.is_null()
                ? vek::Json{{"apiKey", "key" + std::to_string(++m_issued)}, {"url", m_url}, {"model", "stt-rt"}}.dump()
                : m_answer.dump()));
        reply.delayHeadMs = m_delayMs;
        reply.gate = m_gate;
        return reply;
    });
}

void FakeVoiceEngine::setUrl(const QString &url)
{
    std::lock_guard lock(m_mutex);
    m_url = url.toStdString();
}

void FakeVoiceEngine::setAnswer(const vek::Json &answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = answer;
}

void FakeVoiceEngine::setDelay(int ms)
{
    std::lock_guard lock(m_mutex);
    m_delayMs = ms;
}

std::shared_ptr<ReplyGate> FakeVoiceEngine::hold()
{
    std::lock_guard lock(m_mutex);
    m_gate = std::make_shared<ReplyGate>();
    return m_gate;
}

VoiceRig::VoiceRig(ManualClock &clock, const QString &office)
    : scope(std::make_unique<ClockScope>(&clock)), service(std::make_unique<FakeRecognizer>()),
      engine(std::make_unique<FakeVoiceEngine>(service->url()))
{
    vek::Voice::setEngine(engine->client(office));
    vek::Microphone::setFactory([this](QObject *parent) { return mic = new FakeMicrophone(parent); });
    vek::WakeLock::install(&wake);
}

VoiceRig::~VoiceRig()
{
    vek::Voice::setEngine(std::nullopt);
    vek::Microphone::setFactory({});
    vek::WakeLock::install(nullptr);
    service.reset();
    // The dropped clients' connections must close before the engine's server stops.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    engine.reset();
    scope.reset();
}

} // namespace vektest
