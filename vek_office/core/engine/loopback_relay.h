#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <utility>

class QNetworkAccessManager;
class QTcpServer;

namespace vek {

// A media player takes an address and nothing else: it cannot send the engine's
// authorisation header. The relay gives it a plain http://127.0.0.1 address with a random
// path instead and fetches the engine file itself, adding the headers, so the token never
// sits in an address that a player, its logs or its caches see. Range requests pass
// through both ways, so the player can seek.
//
// It listens on the loopback address only, answers GET and HEAD of its one path (404 for
// any other path, 405 for other methods), follows no redirects and lives as long as its
// owner (the video page).
class LoopbackRelay final : public QObject {
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    LoopbackRelay(QUrl upstream, Headers headers, QObject *parent = nullptr);
    ~LoopbackRelay() override;

    // False when no loopback port could be opened.
    bool listening() const;
    // The address to hand the player; empty when not listening.
    QUrl url() const;
    // Connections being served now (tests watch them close).
    int openConnections() const;

    static constexpr qsizetype headLimit = 16 * 1024;
    static constexpr qint64 socketBacklog = 1024 * 1024; // written but not yet sent

private:
    class Connection;
    friend class Connection;

    QUrl m_upstream;
    Headers m_headers;
    QByteArray m_path;
    QTcpServer *m_server;
    QNetworkAccessManager *m_network;
    int m_open = 0;
};

} // namespace vek
