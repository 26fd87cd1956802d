#pragma once

// What the store tests share: fixtures, a fake engine with the routes a connection
// needs, and a fresh environment (preferences, secret store, manual clock) per test.

#include "async_wait.h"
#include "fake_http.h"
#include "manual_clock.h"
#include "temp_env.h"
#include "waits.h"
#include "test_registry.h"
#include "vek_office/core/platform/secret_store.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"

#include <QFile>
#include <QTest>
#include <qcorotask.h>

#include <memory>

namespace storetest {

inline vek::Json fixture(const QString &name)
{
    QFile file(QStringLiteral(VEK_SOURCE_DIR "/tests/core/store/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    const QByteArray bytes = file.readAll();
    return vek::Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// The text a command gives when the office cannot be reached.
inline const QString kNoLink = QString::fromUtf8(vek::kNoLinkText);

inline QByteArray dump(const vek::Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// One event as the engine's stream carries it.
inline QByteArray sse(const vek::Json &event)
{
    return "data: " + dump(event) + "\n\n";
}

inline vek::Json statusEvent(const char *agent, const char *status)
{
    return {{"type", "status"}, {"agentId", agent}, {"status", status}};
}

// An engine on 127.0.0.1 that answers a connection with the given meta and state.
struct FakeEngine {
    vektest::FakeHttpServer http;
    // The first event stream a client opens; later ones stay open and silent.
    std::shared_ptr<vektest::Stream> events = http.stream("GET", "/api/events");

    explicit FakeEngine(const vek::Json &meta = fixture(QStringLiteral("meta.json")),
                        const vek::Json &state = fixture(QStringLiteral("state.json")))
    {
        http.route("GET", "/api/ping", vektest::Reply::json(R"({"ok":true})"));
        setDocuments(meta, state);
        http.route("GET", "/api/perms", vektest::Reply::json(R"({"requests":[],"agents":{},"staff":[],"deny":[]})"));
        http.route("GET", "/api/setup", vektest::Reply::json(R"({"requests":[],"guides":[]})"));
        http.route("GET", "/api/appstats", vektest::Reply::json(R"({"mtime":5})"));
        http.route("GET", "/api/connect", vektest::Reply::json(R"({"token":"","urls":[]})"));
        http.route("GET", kTurnPath, vektest::Reply::json(R"({"ok":true})"));
    }
    // A path of the tests' own: one more turn of the client (see answered()).
    static constexpr const char *kTurnPath = "/kit/turn";
    void setDocuments(const vek::Json &meta, const vek::Json &state)
    {
        http.route("GET", "/api/meta", vektest::Reply::json(dump(meta)));
        http.route("GET", "/api/state", vektest::Reply::json(dump(state)));
    }
    QString base() const { return http.baseUrl(); }
};

// One manual clock for the whole run: requests that outlive their test keep their time
// limits on it, so it must outlive them.
inline vektest::ManualClock &sharedClock()
{
    static auto *clock = new vektest::ManualClock;
    return *clock;
}

// A fresh world per test: temporary folders and preferences, an in-memory secret store
// and the manual clock, all put back afterwards.
struct World {
    vektest::TempEnv env;
    vek::MemorySecretStore secrets;
    vektest::ManualClock &clock = sharedClock();
    vektest::ClockScope clockScope{&clock};
    std::unique_ptr<vek::Prefs> prefs = std::make_unique<vek::Prefs>();

    World() { vek::SecretStore::install(&secrets); }
    ~World() { vek::SecretStore::install(nullptr); }

    std::unique_ptr<vek::VekStore> store() { return std::make_unique<vek::VekStore>(*prefs); }
    // A store whose first office address is server.
    std::unique_ptr<vek::VekStore> storeAt(const QString &server)
    {
        prefs->set(vek::pref::server, server);
        return store();
    }
};

// Runs the event loop until done() holds; false after timeoutMs of real time.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = vektest::patienceMs)
{
    return vektest::waitFor(done, timeoutMs);
}

// Lets what the engine was asked come back to the store: waits until the engine has
// answered every request it got (but those held at a gate on purpose), then for one more
// exchange on the store's own client, which comes back after the answers sent before it.
inline bool answered(FakeEngine &engine, vek::VekStore &store)
{
    if (!engine.http.waitAnswered())
        return false;
    // A store that moves to another route (relay to direct) lets go of the exchanges on the
    // old one: the turn is then taken again on the new route.
    for (;;) {
        const QString route = store.api.base();
        try {
            vektest::settle(store.api.get(QString::fromLatin1(FakeEngine::kTurnPath)));
            return true;
        } catch (...) {
            if (store.api.base() == route)
                return false;
        }
    }
}

// Moves the manual clock ms forward as real time would: alarm by alarm, letting what each
// one started come back (see answered()) before the next rings, so that no time limit runs
// out over a reply that is on its way. False when the engine does not answer in time.
inline bool passTime(vektest::ManualClock &clock, qint64 ms, FakeEngine &engine, vek::VekStore &store)
{
    const qint64 end = clock.nowMs() + ms;
    for (;;) {
        if (!answered(engine, store))
            return false;
        const qint64 next = clock.nextIn();
        if (next < 0 || clock.nowMs() + next > end)
            break;
        clock.advance(next);
    }
    clock.advance(end - clock.nowMs());
    return answered(engine, store);
}

} // namespace storetest
