#include "vek_office/shell/platform/single_instance.h"

#include "vek_office/core/base/clock.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vek {

namespace {

// The user at the other end of a local socket; none when the system does not say.
std::optional<uint> peerUser(const QLocalSocket &socket)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return std::nullopt;
    return uint(cred.uid);
}

// Closes a caller's connection without reading on.
void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
    , m_peerUid(uint(getuid()))
{
}

SingleInstance::~SingleInstance() = default;

std::optional<QString> SingleInstance::privateFolder(const QString &path, uint uid)
{
    const QByteArray local = QFile::encodeName(path);
    if (mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    struct stat info {};
    // lstat: a link to a folder, even one of ours, is not the folder.
    if (lstat(local.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid
        || (info.st_mode & 077) != 0)
        return std::nullopt;
    return path;
}

QString SingleInstance::serverName() const
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const uint uid = uint(getuid());
    std::optional<QString> folder = runtime.isEmpty() ? std::nullopt : privateFolder(runtime, uid);
    if (!folder)
        folder = privateFolder(QDir::tempPath() + QStringLiteral("/vekmora-%1").arg(uid), uid);
    if (!folder)
        return {};
    return *folder + QLatin1Char('/') + m_key + QStringLiteral(".sock");
}

bool SingleInstance::samePeer(const QLocalSocket &socket) const
{
    return peerUser(socket) == m_peerUid;
}

bool SingleInstance::handOver(const QString &link, int timeoutMs)
{
    const QString name = serverName();
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!samePeer(socket)) {
        socket.abort();
        return false;
    }
    QByteArray message = link.toUtf8();
    if (message.size() > maxMessage)
        message.clear(); // too long to be a link of ours: only show the window
    socket.write(message + '\n');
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
    const QString name = serverName();
    if (name.isEmpty())
        return false;
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        // A socket left behind by a start that crashed: nobody answers on it (handOver
        // failed before we got here), so it can go.
        QLocalServer::removeServer(name);
        if (!server->listen(name)) {
            delete server;
            return false;
        }
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    return true;
}

void SingleInstance::accept(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!samePeer(*socket)) {
        drop(socket);
        return;
    }
    // The buffer holds one message and its line end; a caller that says nothing more
    // within the time is cut off.
    socket->setReadBufferSize(maxMessage + 2);
    Alarm *silence = Clock::get()->alarm(silenceMs, socket);
    connect(silence, &Alarm::rang, socket, [socket] { drop(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    readMessage(socket);
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessage)
            drop(socket);
        return;
    }
    const QByteArray text = socket->readLine().trimmed();
    if (text.size() > maxMessage) {
        drop(socket); // too long: dropped whole, never cut to a shorter link
        return;
    }
    socket->disconnectFromServer();
    Q_EMIT activated();
    if (text.isEmpty())
        return;
    const QUrl link(QString::fromUtf8(text), QUrl::StrictMode);
    if (link.isValid())
        Q_EMIT linkReceived(link);
}

} // namespace vek
