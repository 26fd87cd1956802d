#pragma once

#include "vek_office/core/base/latch.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <qcorotask.h>

#include <utility>

class QThread;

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
//
// The relay serves on a thread of its own: a media back-end may open its source on the
// thread that asks it to (Qt's FFmpeg back-end reads the head of the file inside
// setSource), and a relay on that same thread could never answer. Its limits bound how
// long a player waits on the engine, so such an opening ends soon whatever the engine
// does; probe() lets a page learn first, without waiting, whether the engine answers.
class LoopbackRelay final : public QObject {
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // How long the engine may keep the player waiting: for the head of its answer (the
    // player then gets 504), and for more bytes while the player has taken all it was given
    // (the connection is then cut, as a broken answer is). A probe waits probeMs for its
    // answer. These run on the relay's thread, by the system's time: they must ring while
    // the thread that asked the player is still inside it.
    struct Limits {
        int answerMs = 3'000;
        int stallMs = 3'000;
        int probeMs = 15'000;
    };

    LoopbackRelay(QUrl upstream, Headers headers, QObject *parent = nullptr);
    LoopbackRelay(QUrl upstream, Headers headers, Limits limits, QObject *parent = nullptr);
    ~LoopbackRelay() override;

    // False when no loopback port could be opened.
    bool listening() const;
    // The address to hand the player; empty when not listening.
    QUrl url() const;
    // Connections being served now (tests watch them close).
    int openConnections() const;

    // Asks the engine for the file's first byte, as a player would, and completes with the
    // status a player would get: the engine's own, 502 when no answer came (or the relay is
    // gone), 504 when none came within probeMs. The calling thread never waits meanwhile.
    QCoro::Task<int> probe();

    static constexpr qsizetype headLimit = 16 * 1024;
    static constexpr qint64 socketBacklog = 1024 * 1024; // written but not yet sent

private:
    class Connection;
    class Server;

    void settleProbe(quint64 id, int status);

    QByteArray m_path;
    QThread *m_thread;
    Server *m_server;
    quint16 m_port = 0;
    quint64 m_probeCount = 0;
    QHash<quint64, Latch<int>> m_probes;
};

} // namespace vek
