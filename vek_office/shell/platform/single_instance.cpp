#include "vek_office/shell/platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace vek {

namespace {

QString socketName(const QString &key)
{
    // The runtime folder is private to the user (0700); without one the name falls back
    // to the shared temporary folder, guarded by the server's user-only access.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QLatin1Char('/') + key + QStringLiteral(".sock");
    return key + QLatin1Char('-') + qEnvironmentVariable("USER", QStringLiteral("user"));
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_name(socketName(key))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOver(const QString &link, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(link.toUtf8() + '\n');
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return sent;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // A socket left behind by a start that crashed: nobody answers on it (handOver
        // failed before we got here), so it can go.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            delete server;
            return false;
        }
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
            readMessage(socket);
        }
    });
    return true;
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessage)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(maxMessage + 1).trimmed();
    socket->disconnectFromServer();
    if (line.size() > maxMessage)
        return;
    Q_EMIT activated();
    if (line.isEmpty())
        return;
    const QUrl link(QString::fromUtf8(line), QUrl::StrictMode);
    if (link.isValid())
        Q_EMIT linkReceived(link);
}

} // namespace vek
