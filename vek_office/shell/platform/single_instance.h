#pragma once

// One running Vekmora per user. The first start listens on a local socket; a later start
// (the desktop opening a "vekmora:" link, or the owner starting the program again) hands
// its link, or only a wish to be shown, to the running one and quits.
//
// The socket lives in the user's private runtime folder where there is one, and accepts
// only the same user, so no other account can pass links in.

#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;

namespace vek {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // key names the instance; tests use keys of their own.
    explicit SingleInstance(const QString &key = QStringLiteral("vekmora"), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Passes link (empty: just show the window) to a running instance; true when one
    // took it. Blocks for at most timeoutMs; meant for start-up, before the event loop.
    bool handOver(const QString &link, int timeoutMs = 1500);
    // Becomes the running instance. False when the socket cannot be made.
    bool listen();

    QString serverName() const { return m_name; }

    // What one hand-over may carry; longer messages are dropped.
    static constexpr qsizetype maxMessage = 8192;

Q_SIGNALS:
    // Another start asked to be shown.
    void activated();
    // Another start passed a link (after activated()).
    void linkReceived(const QUrl &link);

private:
    void readMessage(class QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace vek
