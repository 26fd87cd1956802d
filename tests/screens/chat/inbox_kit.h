#pragma once

// What the inbox tests share: a store on temporary preferences whose engine client talks
// to a fake engine on 127.0.0.1, with a small office (the director "tavo", the barista
// "ann", the baker "bo"); records are put into the store directly, as events would.

#include "fake_http.h"
#include "manual_clock.h"
#include "quiet.h"
#include "temp_env.h"

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/platform/secret_store.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/widgets/toast.h"

#include <QTest>
#include <QWidget>

#include <memory>

namespace inboxkit {

// One manual clock for the whole run: requests that outlive their test keep their time
// limits on it.
inline vektest::ManualClock &sharedClock()
{
    static auto *clock = new vektest::ManualClock;
    return *clock;
}

inline vek::Json officeMeta()
{
    return vek::Json{
        {"name", "Кофейня «Зерно»"},
        {"short", "Зерно"},
        {"director", "tavo"},
        {"depts",
         {{"dir", {{"name", "Дирекция"}, {"zone", {0, 0, 12, 10}}}},
          {"bar", {{"name", "Бар · утро"}, {"zone", {12, 0, 16, 10}}}}}},
        {"staff",
         vek::Json::array({{{"id", "tavo"}, {"dept", "dir"}, {"name", "Таво"}, {"role", "Директор"}},
                           {{"id", "ann"}, {"dept", "bar"}, {"name", "Аня"}, {"role", "Бариста"}},
                           {{"id", "bo"}, {"dept", "bar"}, {"name", "Бо"}, {"role", "Пекарь"}}})},
        {"actions", vek::Json::object()},
    };
}

inline vek::VekTask task(const QString &id, const QString &agent, const QString &status, const QString &text,
                         std::optional<QString> result = std::nullopt)
{
    vek::VekTask t;
    t.id = id;
    t.agentId = agent;
    t.status = status;
    t.text = text;
    t.result = std::move(result);
    t.createdAt = vek::Clock::get()->nowMs() - 5 * 60 * 1000;
    return t;
}

inline vek::PermRequest perm(const QString &id, const QString &agent, const QString &what = QStringLiteral("npm publish"))
{
    vek::PermRequest p;
    p.id = id;
    p.agentId = agent;
    p.what = what;
    p.rule = QStringLiteral("Bash(npm publish:*)");
    p.at = vek::Clock::get()->nowMs();
    return p;
}

inline vek::TrashRequest trash(const QString &id, const QString &agent, const QString &rel = QStringLiteral("docs/old.md"))
{
    vek::TrashRequest t;
    t.id = id;
    t.agentId = agent;
    t.path = QStringLiteral("/Users/o/office/") + rel;
    t.rel = rel;
    t.at = vek::Clock::get()->nowMs();
    return t;
}

// A fresh office per test: temporary folders and preferences, an in-memory secret store,
// the manual clock, a fake engine and a store whose client talks to it.
struct Office {
    vektest::TempEnv env;
    vek::MemorySecretStore secrets;
    vektest::ManualClock &clock = sharedClock();
    vektest::ClockScope clockScope{&clock};
    vektest::FakeHttpServer engine;
    std::unique_ptr<vek::Prefs> prefs;
    std::unique_ptr<vek::VekStore> store;
    QWidget window; // the toast's host

    Office()
    {
        vektest::RepliesWatch::start();
        vek::SecretStore::install(&secrets);
        prefs = std::make_unique<vek::Prefs>();
        store = std::make_unique<vek::VekStore>(*prefs);
        store->api = vek::VekApi(engine.baseUrl(), QString());
        store->_applyMeta(officeMeta());
        store->conn = vek::Conn::online;
        engine.route("GET", "/api/perms", vektest::Reply::json(R"({"requests":[],"agents":{},"staff":[],"deny":[]})"));
        engine.route("GET", "/api/state", vektest::Reply::json(R"({"tasks":[],"agents":{}})"));
        window.resize(900, 700);
        vek::Toast::setHost(&window);
        vek::Toast::hide();
    }
    ~Office()
    {
        vek::Toast::setHost(nullptr);
        vek::SecretStore::install(nullptr);
    }

    void status(const QString &agent, const QString &value, const QString &activity = {})
    {
        store->agents[agent].status = value;
        store->agents[agent].activity = activity;
    }
    // Tells the listeners now.
    void changed()
    {
        store->notify();
        store->flushChanges();
    }
    // The text on screen in the toast, or empty.
    static QString toastText()
    {
        vek::ToastView *view = vek::Toast::visible();
        return view ? view->text() : QString();
    }
    // Waits until every request sent so far is answered and handled (see quiet.h),
    // and the store's coalesced change went out; false when patience runs out first.
    [[nodiscard]] bool settle() { return vektest::settleStore(*store); }
};

} // namespace inboxkit
