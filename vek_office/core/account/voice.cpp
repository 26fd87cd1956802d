#include "vek_office/core/account/voice.h"

#include "vek_office/core/base/log.h"
#include "vek_office/core/base/json_parse.h"
#include "vek_office/core/account/auth.h"
#include "vek_office/core/base/clock.h"
#include "vek_office/core/account/cloud_config.h"
#include "vek_office/core/base/gate.h"
#include "vek_office/core/engine/http_call.h"
#include "vek_office/core/platform/microphone.h"
#include "vek_office/core/platform/wake_lock.h"

#include <QHostAddress>
#include <QWebSocket>

#include <algorithm>

namespace vek {

// One websocket to the recognition service, with what the error rule needs to know.
struct Voice::Connection {
    QWebSocket *socket = nullptr;
    bool isRetry = false;
    bool retried = false;
};

namespace {

// ---- the recognition token, shared by every Voice of the process

// One token request in flight; later askers wait for its answer.
struct TokenFetch {
    QString office;
    Gate done;
    std::optional<Json> answer; // none: the request failed
};

struct TokenState {
    std::optional<VekApi> engine;
    std::optional<Json> cached;
    QString cachedOffice;
    qint64 cachedAt = 0;
    std::shared_ptr<TokenFetch> fetch;
};

TokenState &tokens()
{
    static TokenState s;
    return s;
}

bool hasKey(const Json &doc)
{
    return doc.is_object() && doc.contains("apiKey");
}

Json cloudFailure()
{
    return Json{{"error", "облако не ответило"}};
}

// The voice-token cloud function's answer, for an engine that had no key.
QCoro::Task<Json> cloudToken(Json engineAnswer)
{
    const std::optional<QString> idToken = co_await VekAuth::voiceIdToken();
    if (!idToken)
        co_return engineAnswer;
    const QString address = CloudConfig::get().voiceTokenUrl;
    if (address.isEmpty())
        co_return cloudFailure();
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("authorization", "Bearer " + idToken->toUtf8());
    const HttpResult result = co_await httpCall(request, "POST", {}, Voice::cloudLimitMs);
    if (result.transportFailed())
        co_return cloudFailure();
    Json doc = parseJson(result.body.cbegin(), result.body.cend());
    co_return doc.is_object() ? doc : engineAnswer;
}

// A recognition token document of the current office; none when the request failed.
QCoro::Task<std::optional<Json>> recognitionToken(bool fresh)
{
    TokenState &s = tokens();
    if (!s.engine)
        co_return std::nullopt;
    const VekApi engine = *s.engine;
    const QString office = engine.officeKey();
    // Answers are copied out: QCoro moves from a co_returned lvalue, which would empty
    // the cache or the shared answer for the next asker.
    if (!fresh && s.cached && s.cachedOffice == office &&
        Clock::get()->nowMs() - s.cachedAt < Voice::tokenReuseMs)
        co_return std::optional<Json>(s.cached);
    if (s.fetch && s.fetch->office == office) {
        const std::shared_ptr<TokenFetch> fetch = s.fetch;
        co_await fetch->done.wait();
        co_return std::optional<Json>(fetch->answer);
    }
    auto fetch = std::make_shared<TokenFetch>();
    fetch->office = office;
    s.fetch = fetch;
    try {
        Json doc = co_await engine.post(QStringLiteral("/api/voice/token"), Json::object());
        if (!hasKey(doc))
            doc = co_await cloudToken(doc);
        // A token is kept only while its office is still the current one.
        if (hasKey(doc) && s.engine && s.engine->officeKey() == fetch->office) {
            s.cached = doc;
            s.cachedOffice = fetch->office;
            s.cachedAt = Clock::get()->nowMs();
        }
        fetch->answer = std::move(doc);
    } catch (...) {
        // The request failed; every asker hears none.
        logPassedOver(lcAccount(), "no voice token", std::current_exception());
    }
    if (s.fetch == fetch)
        s.fetch.reset();
    fetch->done.open();
    co_return std::optional<Json>(fetch->answer);
}

// The service key travels in the start frame, so only an encrypted socket may carry it;
// plain websockets are allowed to this machine alone.
bool allowedSocketUrl(const QUrl &url)
{
    if (url.scheme() == QLatin1String("wss"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("ws"))
        return false;
    return url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
}

// Opens the socket, waiting at most limitMs; true when it is connected.
QCoro::Task<bool> openSocket(QWebSocket *socket, QUrl url, qint64 limitMs)
{
    QPointer<QWebSocket> guard(socket);
    Gate settled;
    QObject::connect(socket, &QWebSocket::connected, &settled, &Gate::open);
    QObject::connect(socket, &QWebSocket::disconnected, &settled, &Gate::open);
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &settled, &Gate::open);
    socket->open(url);
    co_await settled.wait(limitMs);
    co_return guard && guard->state() == QAbstractSocket::ConnectedState;
}

Json startFrame(const Json &token)
{
    const Json languages = token.contains("languages") && !token["languages"].is_null() ? token["languages"]
                                                                                         : Json::array({"ru", "en"});
    return Json{{"api_key", token["apiKey"]},
                {"model", token.contains("model") ? token["model"] : Json()},
                {"audio_format", "pcm_s16le"},
                {"sample_rate", 16000},
                {"num_channels", 1},
                {"language_hints", languages}};
}

void dropAlarm(QPointer<Alarm> &alarm)
{
    if (alarm) {
        alarm->disconnect();
        alarm->deleteLater(); // we may be inside its own signal
    }
    alarm = nullptr;
}

} // namespace

Voice::Voice(QObject *parent)
    : QObject(parent)
    , m_recorder(Microphone::make(this))
{
    warm();
}

Voice::~Voice()
{
    dispose();
}

void Voice::setEngine(std::optional<VekApi> engine)
{
    TokenState &s = tokens();
    if (!engine || engine->officeKey() != s.cachedOffice)
        s.cached.reset();
    s.engine = std::move(engine);
}

void Voice::warm()
{
    if (tokens().engine)
        recognitionToken(false);
}

QString Voice::words() const
{
    return (m_final + m_interim).simplified();
}

QCoro::Task<bool> Voice::start()
{
    if (m_disposed)
        co_return false;
    if (m_listening)
        co_return true;
    m_error.reset();
    m_final.clear();
    m_interim.clear();
    if (!tokens().engine) {
        fail(QStringLiteral("Нет связи с офисом"));
        co_return false;
    }
    QPointer<Voice> self(this);
    const bool allowed = co_await m_recorder->requestPermission();
    if (!self || m_disposed)
        co_return false;
    if (m_listening) // another start won while permission was asked
        co_return true;
    if (!allowed) {
        fail(QStringLiteral("Нет доступа к микрофону. Разреши его в Настройках → Vek."));
        co_return false;
    }

    m_buffer.clear();
    m_buffered = 0;
    m_gotReply = false;
    m_stopping = false;
    m_endSent = false;
    ++m_gen;
    if (m_done) { // the last dictation's; whoever still waits on it goes on now
        m_done->open();
        m_done->deleteLater();
    }
    m_done = new Gate(this);

    m_audioSub = connect(m_recorder, &Microphone::chunk, this, &Voice::onChunk);
    m_levelSub = connect(m_recorder, &Microphone::level, this, &Voice::onLevel);
    // A microphone that goes away mid-dictation ends it as one that never started.
    m_failSub = connect(m_recorder, &Microphone::failed, this,
                        [this, gen = m_gen] { broken(gen, QStringLiteral("Микрофон не включился")); });
    if (!m_recorder->start()) {
        stopRecording();
        fail(QStringLiteral("Микрофон не включился"));
        co_return false;
    }

    m_cap = Clock::get()->alarm(capMs, this);
    connect(m_cap, &Alarm::rang, this, [this] {
        [](QPointer<Voice> voice) -> QCoro::Task<> {
            const QString said = co_await voice->stop();
            if (voice && voice->onAutoStop)
                voice->onAutoStop(said);
        }(this);
    });

    m_listening = true;
    notify();
    connectTo(m_gen, false);
    co_return true;
}

QCoro::Task<> Voice::connectTo(int gen, bool fresh)
{
    QPointer<Voice> self(this);
    QPointer<Gate> attempt = new Gate(this);
    m_connecting = attempt;
    // Whatever way the attempt ends, stop() may go on.
    const auto settle = [attempt] {
        if (attempt) {
            attempt->open();
            attempt->deleteLater();
        }
    };

    const std::optional<Json> token = co_await recognitionToken(fresh);
    if (!self || gen != m_gen) {
        settle();
        co_return;
    }
    if (!token) {
        broken(gen, QStringLiteral("Нет связи с офисом — голос не распознать"));
        settle();
        co_return;
    }
    if (!hasKey(*token)) {
        const QString why = token->is_object() && token->contains("error") ? textFormOf((*token)["error"])
                                                                            : QStringLiteral("нет ключа");
        broken(gen, QStringLiteral("Распознавание недоступно: ") + why);
        settle();
        co_return;
    }

    const QUrl url(token->contains("url") ? textFormOf((*token)["url"]) : QString());
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    const bool opened = allowedSocketUrl(url) && co_await openSocket(socket, url, connectLimitMs);
    if (!self) {
        settle();
        co_return;
    }
    if (!opened) {
        socket->abort();
        socket->deleteLater();
        broken(gen, QStringLiteral("Не удалось подключиться к распознаванию"));
        settle();
        co_return;
    }
    if (gen != m_gen || !m_listening) {
        socket->close();
        socket->deleteLater();
        settle();
        co_return;
    }

    socket->sendTextMessage(QString::fromStdString(startFrame(*token).dump()));
    const QByteArrayList held = m_buffer;
    for (const QByteArray &chunk : held)
        socket->sendBinaryMessage(chunk);
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connection->isRetry = fresh;
    m_socket = socket;
    m_live = connection;
    if (m_stopping && !m_endSent)
        sendEnd();
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, connection](const QString &message) { onReply(connection, message); });
    const auto ended = [this, socket] {
        if (m_socket == socket)
            completeDone();
    };
    connect(socket, &QWebSocket::disconnected, this, ended);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, ended);
    settle();
}

void Voice::onChunk(const QByteArray &pcm)
{
    // Audio is held until the service first answers, so a reconnection can send it again.
    if (!m_gotReply && m_buffered < bufferLimitBytes) {
        m_buffer.append(pcm);
        m_buffered += pcm.size();
    }
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->sendBinaryMessage(pcm);
}

void Voice::onLevel(double dbfs)
{
    m_level = std::clamp((dbfs + 50) / 50, 0.0, 1.0) * 12;
    Q_EMIT levelChanged(m_level);
}

void Voice::onReply(const std::shared_ptr<Connection> &connection, const QString &message)
{
    if (connection != m_live)
        return;
    const QByteArray utf8 = message.toUtf8();
    const Json doc = parseJson(utf8.cbegin(), utf8.cend());
    if (!doc.is_object())
        return;

    if (!doc.contains("error_code")) {
        if (!m_gotReply) {
            m_gotReply = true;
            m_buffer.clear();
            m_buffered = 0;
        }
        QString interim;
        if (doc.contains("tokens") && doc["tokens"].is_array()) {
            for (const Json &token : doc["tokens"]) {
                if (!token.is_object())
                    continue;
                const QString text = token.contains("text") ? textFormOf(token["text"]) : QString();
                // The service marks events in the text stream as <...>.
                if (text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>')))
                    continue;
                if (token.contains("is_final") && token["is_final"] == true)
                    m_final += text;
                else
                    interim += text;
            }
        }
        m_interim = interim;
        if (doc.contains("finished") && doc["finished"] == true)
            completeDone();
        notify();
        return;
    }

    if (!connection->isRetry && !m_gotReply && !connection->retried) {
        // A fresh token and one more try, unseen by the owner.
        connection->retried = true;
        tokens().cached.reset();
        closeSocket();
        m_endSent = false;
        connectTo(m_gen, true);
        return;
    }
    const Json &reason = doc.contains("error_message") ? doc["error_message"] : doc["error_code"];
    m_error = QStringLiteral("Распознавание: ") + textFormOf(reason);
    completeDone();
    notify();
}

QCoro::Task<QString> Voice::stop()
{
    if (!m_listening)
        co_return words();
    QPointer<Voice> self(this);
    m_stopping = true;
    dropAlarm(m_cap);
    stopRecording();

    if (QPointer<Gate> connecting = m_connecting)
        co_await connecting->wait(stopConnectLimitMs);
    if (!self)
        co_return QString();
    if (!m_listening)
        co_return words();
    if (!m_endSent && m_socket)
        sendEnd();
    if (QPointer<Gate> done = m_done)
        co_await done->wait(stopReplyLimitMs);
    if (!self)
        co_return QString();

    m_final += m_interim;
    m_interim.clear();
    closeSocket();
    m_listening = false;
    notify();
    co_return words();
}

void Voice::cancel()
{
    ++m_gen;
    m_buffer.clear();
    m_buffered = 0;
    dropAlarm(m_cap);
    stopRecording();
    closeSocket();
    completeDone();
    m_final.clear();
    m_interim.clear();
    m_listening = false;
    notify();
}

void Voice::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_gen;
    if (m_wakeOn) {
        WakeLock::get()->hold(false);
        m_wakeOn = false;
    }
    dropAlarm(m_cap);
    stopRecording();
    closeSocket();
    m_listening = false;
    blockSignals(true);
}

void Voice::broken(int gen, const QString &text)
{
    if (!m_listening || gen != m_gen)
        return;
    dropAlarm(m_cap);
    stopRecording();
    closeSocket();
    completeDone();
    fail(text);
}

void Voice::stopRecording()
{
    disconnect(m_audioSub);
    disconnect(m_levelSub);
    disconnect(m_failSub);
    m_recorder->stop();
    if (m_level != 0) {
        m_level = 0;
        Q_EMIT levelChanged(0);
    }
}

void Voice::closeSocket()
{
    m_live.reset();
    if (QWebSocket *socket = std::exchange(m_socket, nullptr)) {
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
}

void Voice::completeDone()
{
    if (m_done)
        m_done->open();
}

void Voice::sendEnd()
{
    m_endSent = true;
    m_socket->sendTextMessage(QString());
}

void Voice::fail(const QString &text)
{
    m_error = text;
    m_listening = false;
    notify();
}

void Voice::notify()
{
    if (m_listening != m_wakeOn) {
        m_wakeOn = m_listening;
        WakeLock::get()->hold(m_wakeOn);
    }
    Q_EMIT changed();
}

} // namespace vek
