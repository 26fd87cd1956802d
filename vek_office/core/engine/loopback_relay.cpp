#include "vek_office/core/engine/loopback_relay.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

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
    default:
        return "Status";
    }
}

} // namespace

// One player connection: reads its request head, asks the engine, streams the answer
// back, then closes. The socket owns it.
class LoopbackRelay::Connection final : public QObject {
public:
    Connection(LoopbackRelay *relay, QTcpSocket *socket)
        : QObject(socket)
        , m_relay(relay)
        , m_socket(socket)
    {
        ++m_relay->m_open;
        connect(socket, &QTcpSocket::readyRead, this, &Connection::readHead);
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::pump);
        connect(socket, &QTcpSocket::disconnected, this, &Connection::gone);
    }
    ~Connection() override
    {
        if (m_reply) {
            m_reply->abort();
            m_reply->deleteLater();
        }
        if (m_relay)
            --m_relay->m_open;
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
        if (!m_relay || target != m_relay->m_path) {
            answerPlain(404);
            return;
        }
        if (method != "GET" && method != "HEAD") {
            answerPlain(405);
            return;
        }
        m_headOnly = method == "HEAD";

        QNetworkRequest request(m_relay->m_upstream);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : std::as_const(m_relay->m_headers))
            request.setRawHeader(name, value);
        // Bytes as stored: a compressed answer would not match its own length and ranges.
        request.setRawHeader("accept-encoding", "identity");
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
        m_reply = m_headOnly ? m_relay->m_network->head(request) : m_relay->m_network->get(request);
        // Read no further ahead than the player takes.
        m_reply->setReadBufferSize(socketBacklog / 2);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &Connection::writeHead);
        connect(m_reply, &QNetworkReply::readyRead, this, &Connection::pump);
        connect(m_reply, &QNetworkReply::finished, this, &Connection::pump);
    }

    void writeHead()
    {
        if (m_headSent || !m_reply)
            return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        m_headSent = true;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status.toInt()) + ' ' + reason(status.toInt()) + "\r\n";
        for (const char *name : kPassed) {
            if (m_reply->hasRawHeader(name))
                head += QByteArray(name) + ": " + m_reply->rawHeader(name) + "\r\n";
        }
        head += "connection: close\r\n\r\n";
        m_socket->write(head);
    }

    void pump()
    {
        if (!m_reply)
            return;
        writeHead();
        if (!m_headSent) {
            if (m_reply->isFinished())
                answerPlain(502); // no answer from the engine at all
            return;
        }
        while (m_reply->bytesAvailable() > 0 && m_socket->bytesToWrite() < socketBacklog)
            m_socket->write(m_reply->read(64 * 1024));
        if (m_reply->isFinished() && m_reply->bytesAvailable() == 0) {
            const bool broken = m_reply->error() != QNetworkReply::NoError
                && m_reply->error() < QNetworkReply::ProxyConnectionRefusedError; // transport, not an HTTP status
            m_reply->deleteLater();
            m_reply = nullptr;
            if (broken)
                m_socket->abort(); // a cut answer must look cut to the player
            else
                m_socket->disconnectFromHost();
        }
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
        m_socket->deleteLater();
    }

    QPointer<LoopbackRelay> m_relay;
    QTcpSocket *m_socket;
    QNetworkReply *m_reply = nullptr;
    QByteArray m_head;
    bool m_asked = false;
    bool m_headOnly = false;
    bool m_headSent = false;
};

LoopbackRelay::LoopbackRelay(QUrl upstream, Headers headers, QObject *parent)
    : QObject(parent)
    , m_upstream(std::move(upstream))
    , m_headers(std::move(headers))
    , m_path(randomPath())
    , m_server(new QTcpServer(this))
    , m_network(new QNetworkAccessManager(this))
{
    m_server->setMaxPendingConnections(16);
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            new Connection(this, socket);
    });
}

LoopbackRelay::~LoopbackRelay()
{
    // Connections end with their sockets, which the server owns.
    m_server->close();
}

bool LoopbackRelay::listening() const
{
    return m_server->isListening();
}

QUrl LoopbackRelay::url() const
{
    if (!listening())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server->serverPort());
    url.setPath(QString::fromLatin1(m_path));
    return url;
}

int LoopbackRelay::openConnections() const
{
    return m_open;
}

} // namespace vek
