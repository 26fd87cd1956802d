#pragma once

// A real HTTP server on 127.0.0.1 with an ephemeral port, scripted per test. It runs on
// its own threads; routes and the request log are guarded here, so tests use it freely
// from the test thread. Handlers given as functions run on a server thread.

#include "patience.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vektest {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// One request as it arrived.
struct Recorded {
    QByteArray method;
    QByteArray path;     // without the query
    QByteArray rawQuery; // as sent, still encoded; empty when none
    Headers headers;
    QByteArray body; // raw bytes, so tests can compare key order

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
};

// Holds back the replies that carry it until the test opens it (or the server stops), so
// a test sees a request in flight for as long as it needs, however slow the machine.
class ReplyGate {
public:
    void open();
    bool isOpen() const;
    // How many replies have come to the gate so far (held there or let through). For a
    // body gate this tells that the head of the reply has gone out.
    int reached() const { return m_reached.load(); }
    // Waits (processing the test's events) until n replies came to the gate.
    bool waitReached(int n = 1, int timeoutMs = patienceMs) const;
    // Server side: waits until the gate opens; false when stop() came first.
    bool pass(const std::atomic<bool> &stop);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    std::atomic<int> m_reached{0};
};

// A scripted answer.
struct Reply {
    enum class Framing {
        length,  // Content-Length
        chunked, // Transfer-Encoding: chunked
        close,   // neither: the body ends when the connection closes
    };
    int status = 200;
    QByteArray contentType = "application/json";
    Headers headers;
    QByteArray body;
    int delayHeadMs = 0;       // wait before sending the response head
    int delayBodyMs = 0;       // wait after the head, before the body
    Framing framing = Framing::length;
    bool dropAfterHead = false; // send the head, then drop the connection
    std::shared_ptr<ReplyGate> gate = {};     // when set, the head waits until it opens
    std::shared_ptr<ReplyGate> bodyGate = {}; // when set, the body waits (after the head) until it opens

    static Reply json(const QByteArray &body, int status = 200);
    static Reply text(const QByteArray &body, int status = 200);
};

// An open streaming response (an event stream): the test writes to it piece by piece,
// split anywhere, then ends or drops it.
class Stream {
public:
    virtual ~Stream() = default;
    virtual void write(const QByteArray &bytes) = 0;
    // Ends the response cleanly.
    virtual void close() = 0;
    // Cuts the connection without ending the response.
    virtual void drop() = 0;
    // Whether a client has connected to this stream yet.
    virtual bool opened() const = 0;
    // Waits (processing the test's events) until a client connected; false on time-out.
    bool waitOpened(int timeoutMs = patienceMs) const;
    // Whether a client is connected now: opened, and neither ended nor let go. A client
    // that let go is only noticed by a write: see waitLetGo.
    virtual bool live() const = 0;
    // Waits until the client has let the stream go. While waiting, the server writes
    // comment lines (which a reader of the stream passes over) until a write fails.
    // False on time-out.
    virtual bool waitLetGo(int timeoutMs = patienceMs) = 0;
};

class FakeHttpServer {
public:
    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer &) = delete;
    FakeHttpServer &operator=(const FakeHttpServer &) = delete;

    int port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // Answers every request with this method and path (no query) the same way.
    void route(const QByteArray &method, const QByteArray &path, const Reply &reply);
    // Answers with whatever the handler returns; the handler runs on a server thread.
    void route(const QByteArray &method, const QByteArray &path, std::function<Reply(const Recorded &)> handler);
    // The next request to method and path opens a stream (status 200 unless given);
    // later requests get further streams made the same way, each a fresh handle in streams().
    std::shared_ptr<Stream> stream(const QByteArray &method, const QByteArray &path,
                                   Reply::Framing framing = Reply::Framing::chunked, int status = 200,
                                   const QByteArray &contentType = "text/event-stream");
    void removeRoute(const QByteArray &method, const QByteArray &path);

    QList<Recorded> requests() const;
    QList<Recorded> requests(const QByteArray &path) const;
    int count(const QByteArray &path) const;
    // The streams of this server that are live (see Stream::live).
    int liveStreams() const;
    void clearLog();
    // Waits (processing the test's events) until at least n requests reached path.
    bool waitForRequests(const QByteArray &path, int n, int timeoutMs = patienceMs) const;
    // The requests to path that the server holds on purpose now: waiting at a gate that is
    // still closed, or open as a stream that the test has not ended yet.
    int held(const QByteArray &path) const;
    // Requests that arrived and whose reply has not been handed to the connection yet,
    // leaving out those held at a gate and the open streams: what the server still owes
    // of its own accord.
    int unanswered() const;
    // Waits (processing the test's events) until unanswered() is 0.
    bool waitAnswered(int timeoutMs = patienceMs) const;

    // Stops listening and ends every open stream.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The requests to a fake server of this process at url (its port and path) that the server
// holds on purpose now (see FakeHttpServer::held); 0 when no fake server listens there.
int heldAt(const QUrl &url);

} // namespace vektest
