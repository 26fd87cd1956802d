#pragma once

// A realtime database on 127.0.0.1 speaking the REST interface that the cloud relay and
// the office link use: a JSON tree, PUT, PATCH, GET and DELETE of "<path>.json", the
// server time stamp {".sv": "timestamp"}, queries ordered by key from a start key, and
// event-stream reads (a put of the whole value first, then put or patch on changes,
// keep-alive, cancel and auth_revoked). Runs on its own threads; safe to use from the
// test thread.

#include "fake_http.h"
#include "vek_office/core/base/json_read.h"

#include <QString>

#include <functional>
#include <memory>

namespace vektest {

class FakeRtdb {
public:
    FakeRtdb();
    ~FakeRtdb();
    FakeRtdb(const FakeRtdb &) = delete;
    FakeRtdb &operator=(const FakeRtdb &) = delete;

    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // Paths are written without the leading "/" and the ".json": "relay/<channel>/up".
    // The value there, null when there is none. Objects come with their keys in order.
    vek::Json value(const QString &path = {}) const;
    bool has(const QString &path) const { return !value(path).is_null(); }
    // Writes as a client would (time stamps resolved); null deletes. Listeners hear it.
    void put(const QString &path, const vek::Json &value);
    void patch(const QString &path, const vek::Json &children);
    void remove(const QString &path) { put(path, nullptr); }

    // The time given to {".sv": "timestamp"}: the wall clock unless fixed (0 unfixes).
    void setTime(qint64 ms);
    qint64 time() const;

    // Requests whose method matches and whose path starts with pathPrefix get status and
    // an "error" body; an empty method matches all.
    void failRequests(const QByteArray &method, const QString &pathPrefix, int status);
    void clearFailures();
    // Every request must carry the query auth=<token>; others get 401.
    void requireAuth(const QString &token);
    // Streams opened while silent send their head and then nothing (a database that does
    // not answer) until silence is lifted.
    void setSilent(bool silent);

    // Event streams open on exactly this path.
    int listeners(const QString &path) const;
    bool waitListeners(const QString &path, int n, int timeoutMs = patienceMs) const;
    void keepAlive();
    // Sends bytes as they are to every open stream (a misbehaving database).
    void sendRaw(const std::string &bytes);
    // Sends "cancel" (or "auth_revoked") to the streams of path, then ends them.
    void cancel(const QString &path);
    void revoke(const QString &path);
    // Cuts every open stream without ending it.
    void dropStreams();

    // Requests as they arrived; path is the URL path ("/relay/<channel>/req/<id>.json").
    QList<Recorded> requests() const;
    // Those with this method whose path (as written above) starts with pathPrefix.
    QList<Recorded> requests(const QByteArray &method, const QString &pathPrefix) const;
    void clearLog();

    // Runs on a server thread after each write a client makes (PUT, PATCH or DELETE) with
    // its path and the value now stored there.
    void onWrite(std::function<void(const QString &path, const vek::Json &value)> hook);

    // Processes the test's events until done() or the time-out; false on time-out.
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs = patienceMs);
    // Deletes the clients that were let go with deleteLater, so that their idle
    // connections close and the server stops without waiting out their keep-alive.
    static void dropClosedClients();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Plays the engine's side of the relay against a FakeRtdb: answers each request record of
// its channel by calling the fake engine (a FakeHttpServer with routes) with the office
// token, writes the response record and removes the request record. It also keeps the
// heartbeat and appends event records, so direct and relay mode meet the same routes.
class EngineBot {
public:
    EngineBot(FakeRtdb &db, const QString &token, const QString &engineBaseUrl);
    ~EngineBot();
    EngineBot(const EngineBot &) = delete;
    EngineBot &operator=(const EngineBot &) = delete;

    QString channel() const;
    // "relay/<channel>/" followed by sub.
    QString path(const QString &sub) const;

    // Writes the heartbeat "up" with this time, or with the database's own time.
    void beat(qint64 ms);
    void beatNow();
    // Writes the event record ev/<key>: the JSON text of the list.
    void event(const QString &key, const vek::Json &events);
    // While held, requests wait; release answers them in order.
    void hold(bool held);
    int answered() const;

private:
    struct Impl;
    std::shared_ptr<Impl> d; // shared with the database's write hook, which may outlive a write
};

} // namespace vektest
