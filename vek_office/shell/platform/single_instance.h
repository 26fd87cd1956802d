#pragma once

// One running Vekmora per user. The first start listens on a local socket; a later start
// (the desktop opening a "vekmora:" link, or the owner starting the program again) hands
// its link, or only a wish to be shown, to the running one and quits.
//
// The socket lives in a folder only the user can enter: the private runtime folder where
// there is a usable one, else a folder of our own in the temporary folder, made 0700 and
// checked to be a real folder of this user that no one else may open. Both ends check
// that the other is the same user, so no other account can pass links in or take them.

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace vek {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // key names the instance; tests use keys of their own.
    explicit SingleInstance(const QString &key = QStringLiteral("vekmora"), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Passes link (empty: just show the window) to a running instance; true when one
    // took it. A link longer than maxMessage is dropped: the running one is only shown.
    // Blocks for at most timeoutMs; meant for start-up, before the event loop.
    bool handOver(const QString &link, int timeoutMs = 1500);
    // Becomes the running instance. False when the socket cannot be made.
    bool listen();

    // The socket's path; empty when no private folder can be had.
    QString serverName() const;

    // The user expected at the other end: this process's own user unless a test sets
    // another.
    void setPeerUser(uint uid) { m_peerUid = uid; }

    // path as a folder for the socket: made 0700 when missing, then accepted only when
    // it is a folder itself (not a link to one), owned by uid and closed to everyone else.
    static std::optional<QString> privateFolder(const QString &path, uint uid);

    // What one hand-over may carry; longer messages are dropped.
    static constexpr qsizetype maxMessage = 8192;
    // A connection that sends no line end within this time is closed.
    static constexpr qint64 silenceMs = 2000;

Q_SIGNALS:
    // Another start asked to be shown.
    void activated();
    // Another start passed a link (after activated()).
    void linkReceived(const QUrl &link);

private:
    void accept(QLocalSocket *socket);
    void readMessage(QLocalSocket *socket);
    bool samePeer(const QLocalSocket &socket) const;

    QString m_key;
    uint m_peerUid;
    QLocalServer *m_server = nullptr;
};

} // namespace vek
