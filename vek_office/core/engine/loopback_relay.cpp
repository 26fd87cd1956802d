#include "vek_office/core/engine/loopback_relay.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace vek {

namespace {

QByteArray randomPath()
{
    quint64 words[2];
    QRandomGenerator::system()->fillRange(words, 2);
    return "/m/" + QByteArray::number(words[0], 16) + QByteArray::number(words[1], 16);
}

// The headers of the engine's answer that a player needs, passed on as they came.
constexpr const char *kPassed[] = {"content-type", "content-length", "content-range", "accept-ranges",
                                   "last-modified", "etag"};

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 502:
        return "Bad Gateway";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

} // namespace


// Everything that serves the player: the listening socket, the engine client and the
// connections. It lives on the relay's thread from listen() to shutdown().
class LoopbackRelay::Server final : public QObject {
public:
    Server(QUrl upstream, Headers headers, QByteArray path, Limits limits)
        : upstream(std::move(upstream))
        , headers(std::move(headers))
        , path(std::move(path))
        , limits(limits)
    {
    }

    // The port listened on; 0 when none could be opened.
    quint16 listen();
    void probe(LoopbackRelay *relay, quint64 id);
    // Ends every connection and request, then hands this object back to home.
    void shutdown(QThread *home);

    // The engine's file as this relay asks it, with the engine's headers.
    QNetworkRequest upstreamRequest() const
    {
        QNetworkRequest request(upstream);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        // Bytes as stored: a compressed answer would not match its own length and ranges.
        request.setRawHeader("accept-encoding", "identity");
        return request;
    }

    const QUrl upstream;
    const Headers headers;
    const QByteArray path;
    const Limits limits;
    QTcpServer *tcp = nullptr;
    QNetworkAccessManager *network = nullptr;
    std::atomic<int> open{0};
};

// One player connection: reads its request head, asks the engine, streams the answer
// back, then closes. The socket owns it.
class LoopbackRelay::Connection final : public QObject {
public:
    Connection(Server *server, QTcpSocket *socket)
        : QObject(socket)
        , m_server(server)
        , m_socket(socket)
    {
        ++m_server->open;
        connect(socket, &QTcpSocket::readyRead, this, &Connection::readHead);
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::pump);
        connect(socket, &QTcpSocket::disconnected, this, &Connection::gone);
        m_answer.setSingleShot(true);
        m_stall.setSingleShot(true);
        connect(&m_answer, &QTimer::timeout, this, &Connection::answerLate);
        connect(&m_stall, &QTimer::timeout, this, &Connection::stalled);
    }
    ~Connection() override
    {
        dropReply();
        --m_server->open;
    }

private:
    void readHead()
    {
        if (m_asked)
            return; // a second request on this connection is not read: it closes after the answer
        m_head += m_socket->readAll();
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_head.size() > headLimit)
                answerPlain(400);
            return;
        }
        m_asked = true;
        const QList<QByteArray> lines = m_head.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        if (first.size() != 3) {
            answerPlain(400);
            return;
        }
        const QByteArray method = first[0];
        QByteArray target = first[1];
        if (const qsizetype query = target.indexOf('?'); query >= 0)
            target.truncate(query);
        if (target != m_server->path) {
            answerPlain(404);
            return;
        }
        if (method != "GET" && method != "HEAD") {
            answerPlain(405);
            return;
        }
        m_headOnly = method == "HEAD";

        QNetworkRequest request = m_server->upstreamRequest();
        static const QRegularExpression rangeForm(QStringLiteral("^bytes=\\d*-\\d*(,\\s*\\d*-\\d*)*$"));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0 || line.left(colon).trimmed().toLower() != "range")
                continue;
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (rangeForm.match(QString::fromLatin1(value)).hasMatch())
                request.setRawHeader("range", value);
        }
        QNetworkAccessManager *network = m_server->network;
        m_reply = m_headOnly ? network->head(request) : network->get(request);
        // Read no further ahead than the player takes.
        m_reply->setReadBufferSize(socketBacklog / 2);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &Connection::writeHead);
        connect(m_reply, &QNetworkReply::readyRead, this, &Connection::fed);
        connect(m_reply, &QNetworkReply::finished, this, &Connection::pump);
        m_answer.start(m_server->limits.answerMs);
    }

    void writeHead()
    {
        if (m_headSent || !m_reply)
            return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        m_headSent = true;
        m_answer.stop();
        m_stall.start(m_server->limits.stallMs);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status.toInt()) + ' ' + reason(status.toInt()) + "\r\n";
        for (const char *name : kPassed) {
            if (m_reply->hasRawHeader(name))
                head += QByteArray(name) + ": " + m_reply->rawHeader(name) + "\r\n";
        }
        head += "connection: close\r\n\r\n";
        m_socket->write(head);
    }

    // The engine gave more bytes.
    void fed()
    {
        if (m_headSent)
            m_stall.start(m_server->limits.stallMs);
        pump();
    }

    void pump()
    {
        if (!m_reply)
            return;
        writeHead();
        if (!m_headSent) {
            if (m_reply->isFinished()) {
                dropReply();
                answerPlain(502); // no answer from the engine at all
            }
            return;
        }
        while (m_reply->bytesAvailable() > 0 && m_socket->bytesToWrite() < socketBacklog)
            m_socket->write(m_reply->read(64 * 1024));
        if (m_reply->isFinished() && m_reply->bytesAvailable() == 0) {
            const bool broken = m_reply->error() != QNetworkReply::NoError
                && m_reply->error() < QNetworkReply::ProxyConnectionRefusedError; // transport, not an HTTP status
            dropReply();
            if (broken)
                m_socket->abort(); // a cut answer must look cut to the player
            else
                m_socket->disconnectFromHost();
        }
    }

    // No answer head within its limit: the player hears so at once.
    void answerLate()
    {
        if (m_headSent || !m_reply)
            return;
        dropReply();
        answerPlain(504);
    }

    // Nothing from the engine for a while. A player that has not taken what it was given
    // is the slow one (paused, say): that is no stall. One that waits with nothing to read
    // gets the answer cut, so a reading player never waits on the engine for long.
    void stalled()
    {
        if (!m_reply)
            return;
        if (m_socket->bytesToWrite() > 0 || m_reply->bytesAvailable() > 0) {
            m_stall.start(m_server->limits.stallMs);
            return;
        }
        dropReply();
        m_socket->abort();
    }

    void dropReply()
    {
        m_answer.stop();
        m_stall.stop();
        if (!m_reply)
            return;
        m_reply->disconnect(this); // its abort below says nothing more to this connection
        if (m_reply->error() == QNetworkReply::NoError && !m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }

    void answerPlain(int status)
    {
        m_asked = true;
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status)
                        + "\r\ncontent-length: 0\r\nconnection: close\r\n\r\n");
        m_socket->disconnectFromHost();
    }

    void gone()
    {
        // The player closed (a seek opens a new connection): stop fetching for this one.
        dropReply();
        m_socket->deleteLater();
    }

    Server *m_server;
    QTcpSocket *m_socket;
    QNetworkReply *m_reply = nullptr;
    QTimer m_answer;
    QTimer m_stall;
    QByteArray m_head;
    bool m_asked = false;
    bool m_headOnly = false;
    bool m_headSent = false;
};

quint16 LoopbackRelay::Server::listen()
{
    tcp = new QTcpServer(this);
    network = new QNetworkAccessManager(this);
    tcp->setMaxPendingConnections(16);
    connect(tcp, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = tcp->nextPendingConnection())
            new Connection(this, socket);
    });
    return tcp->listen(QHostAddress::LocalHost, 0) ? tcp->serverPort() : 0;
}

void LoopbackRelay::Server::probe(LoopbackRelay *relay, quint64 id)
{
    QNetworkRequest request = upstreamRequest();
    request.setRawHeader("range", "bytes=0-0");
    QNetworkReply *reply = network->get(request);
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    // The relay outlives this call and every answer to it: its destructor waits for
    // shutdown(), which ends this request first.
    const auto settle = [relay, id, reply, answered = std::make_shared<bool>(false)](int status) {
        if (std::exchange(*answered, true))
            return;
        QMetaObject::invokeMethod(relay, [relay, id, status] { relay->settleProbe(id, status); }, Qt::QueuedConnection);
        reply->disconnect();
        if (reply->error() == QNetworkReply::NoError && !reply->isFinished())
            reply->abort();
        reply->deleteLater();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, settle] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            settle(status.toInt());
    });
    connect(reply, &QNetworkReply::finished, this, [reply, settle] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        settle(status.isValid() ? status.toInt() : 502);
    });
    connect(limit, &QTimer::timeout, this, [settle] { settle(504); });
    limit->start(limits.probeMs);
}

void LoopbackRelay::Server::shutdown(QThread *home)
{
    // The sockets go with the listening one, their connections with them, then the
    // engine's requests.
    delete tcp;
    tcp = nullptr;
    delete network;
    network = nullptr;
    moveToThread(home);
}

LoopbackRelay::LoopbackRelay(QUrl upstream, Headers headers, QObject *parent)
    : LoopbackRelay(std::move(upstream), std::move(headers), Limits(), parent)
{
}

LoopbackRelay::LoopbackRelay(QUrl upstream, Headers headers, Limits limits, QObject *parent)
    : QObject(parent)
    , m_path(randomPath())
    , m_thread(new QThread)
    , m_server(new Server(std::move(upstream), std::move(headers), m_path, limits))
{
    m_thread->setObjectName(QStringLiteral("loopback relay"));
    m_server->moveToThread(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(m_server, [this] { m_port = m_server->listen(); }, Qt::BlockingQueuedConnection);
}

LoopbackRelay::~LoopbackRelay()
{
    QMetaObject::invokeMethod(m_server, [this] { m_server->shutdown(thread()); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_server;
    delete m_thread;
}

bool LoopbackRelay::listening() const
{
    return m_port != 0;
}

QUrl LoopbackRelay::url() const
{
    if (!listening())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(QString::fromLatin1(m_path));
    return url;
}

int LoopbackRelay::openConnections() const
{
    return m_server->open;
}

QCoro::Task<int> LoopbackRelay::probe()
{
    Latch<int> answer;
    QObject watch;
    // A relay that goes first answers as an engine that never did.
    connect(this, &QObject::destroyed, &watch, [answer]() mutable { answer.resolve(502); });
    const quint64 id = ++m_probeCount;
    m_probes.insert(id, answer);
    QMetaObject::invokeMethod(m_server, [server = m_server, relay = this, id] { server->probe(relay, id); });
    co_return co_await answer;
}

void LoopbackRelay::settleProbe(quint64 id, int status)
{
    if (auto found = m_probes.find(id); found != m_probes.end()) {
        Latch<int> answer = *found;
        m_probes.erase(found);
        answer.resolve(status);
    }
}

} // namespace vek
