#pragma once

// What the first-run tests share: a store on temporary preferences in setup whose engine
// is a fake server on 127.0.0.1, a scripted stand-in for the engine-setup operations, a
// browser that only records what it was asked to open, and saving gallery pictures.

#include "async_wait.h"
#include "fake_http.h"
#include "manual_clock.h"
#include "quiet.h"
#include "temp_env.h"

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/engine/net_error.h"
#include "vek_office/screens/setup/local_office_ops.h"
#include "vek_office/core/platform/browser.h"
#include "vek_office/core/platform/secret_store.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/widgets/toast.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>

namespace setupkit {

inline vektest::ManualClock &sharedClock()
{
    static auto *clock = new vektest::ManualClock;
    return *clock;
}

// The engine-setup operations as a test scripts them.
class ScriptedOffice final : public vek::MacOfficeOps {
public:
    std::optional<vek::MacOffice::NodeFound> nodeFound;
    std::optional<QString> claudeAt;
    std::optional<int> port;
    QString token;
    bool engine = true;
    bool fetch = true;
    bool claudeInstaller = true; // the build knows where to fetch the coding tool
    QString site = QStringLiteral("nodejs.example");
    // install(): the steps it reports, a wait on the clock, then a raise or the result.
    QStringList steps{QStringLiteral("ищу Node.js"), QStringLiteral("распаковываю офис"), QStringLiteral("запускаю офис")};
    qint64 installWaitMs = 0;
    std::optional<QString> raise;
    bool timesOut = false; // install() runs out of time instead
    vek::Json result = vek::Json{{"ok", false}, {"error", "не вышло"}};
    // installClaude(): a wait, its message, and whether the tool is found afterwards.
    qint64 claudeWaitMs = 0;
    std::optional<QString> claudeMessage;
    bool claudeAfterInstall = true;
    bool loginOpens = true;
    bool restartOk = true;

    int nodeCalls = 0, installs = 0, claudeInstalls = 0, logins = 0, restarts = 0;
    QStringList restartedAt;

    ScriptedOffice() { vek::MacOfficeOps::install(this); }
    ~ScriptedOffice() override { vek::MacOfficeOps::install(nullptr); }

    QCoro::Task<std::optional<vek::MacOffice::NodeFound>> node() override
    {
        ++nodeCalls;
        auto found = nodeFound; // co_return moves from a named object
        co_return found;
    }
    QCoro::Task<std::optional<QString>> claude() override
    {
        auto found = claudeAt;
        co_return found;
    }
    QCoro::Task<std::optional<int>> runningPort() override
    {
        auto found = port;
        co_return found;
    }
    QString localToken(int) override { return token; }
    bool hasEngine() override { return engine; }
    bool canFetchNode() override { return fetch; }
    bool canInstallClaude() override { return claudeInstaller; }
    QString nodeSiteHost() override { return site; }
    QCoro::Task<vek::Json> install(vek::MacOffice::Step step) override
    {
        ++installs;
        for (const QString &text : steps)
            if (step)
                step(text);
        if (installWaitMs > 0)
            co_await vek::Clock::get()->sleep(installWaitMs);
        if (timesOut)
            throw vek::TimeoutError();
        if (raise)
            throw vek::InstallError(*raise);
        vek::Json answer = result;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> installClaude() override
    {
        ++claudeInstalls;
        if (claudeWaitMs > 0)
            co_await vek::Clock::get()->sleep(claudeWaitMs);
        if (claudeAfterInstall)
            claudeAt = QStringLiteral("/usr/local/bin/claude");
        auto message = claudeMessage;
        co_return message;
    }
    QCoro::Task<bool> openClaudeLogin() override
    {
        ++logins;
        co_return loginOpens;
    }
    QCoro::Task<bool> restartIfOurs(QString url) override
    {
        ++restarts;
        restartedAt << url;
        co_return restartOk;
    }
};

class RecordingBrowser final : public vek::Browser {
public:
    QList<QUrl> opened;
    RecordingBrowser() { vek::Browser::install(this); }
    ~RecordingBrowser() override { vek::Browser::install(nullptr); }
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

inline vek::Json officeMeta(bool starter = false)
{
    return vek::Json{
        {"name", "Кофейня «Зерно»"},
        {"short", "Зерно"},
        {"director", "tavo"},
        {"starter", starter},
        {"depts", {{"dir", {{"name", "Дирекция"}, {"zone", {0, 0, 12, 10}}}}}},
        {"staff", vek::Json::array({{{"id", "tavo"}, {"dept", "dir"}, {"name", "Таво"}, {"role", "Директор"}}})},
        {"actions", vek::Json::object()},
    };
}

// A fresh store per test, in setup, with a fake engine that answers as a working office.
struct Office {
    vektest::TempEnv env;
    vek::MemorySecretStore secrets;
    vektest::ManualClock &clock = sharedClock();
    vektest::ClockScope clockScope{&clock};
    vektest::FakeHttpServer engine;
    std::unique_ptr<vek::Prefs> prefs;
    std::unique_ptr<vek::VekStore> store;
    QWidget window; // the toast's host

    explicit Office(bool starter = false)
    {
        vektest::RepliesWatch::start();
        vek::SecretStore::install(&secrets);
        prefs = std::make_unique<vek::Prefs>();
        store = std::make_unique<vek::VekStore>(*prefs);
        store->conn = vek::Conn::setup;
        answerAsOffice(starter);
        window.resize(900, 700);
        vek::Toast::setHost(&window);
        vek::Toast::hide();
    }
    ~Office()
    {
        vek::Toast::setHost(nullptr);
        vek::SecretStore::install(nullptr);
    }

    void answerAsOffice(bool starter = false)
    {
        engine.route("GET", "/api/ping", vektest::Reply::json("{\"ok\":true}"));
        engine.route("GET", "/api/meta", vektest::Reply::json(QByteArray::fromStdString(officeMeta(starter).dump())));
        engine.route("GET", "/api/state", vektest::Reply::json("{\"tasks\":[],\"agents\":{}}"));
        engine.route("GET", "/api/perms", vektest::Reply::json("{\"requests\":[],\"agents\":{},\"staff\":[],\"deny\":[]}"));
        engine.route("GET", "/api/setup", vektest::Reply::json("{\"guides\":[],\"requests\":[]}"));
        // A connection opens the event stream before it loads the state: an open, quiet one.
        engine.stream("GET", "/api/events");
    }

    // The engine client talks to the fake engine (and the store is online on it).
    void online()
    {
        store->api = vek::VekApi(engine.baseUrl(), QString());
        store->_applyMeta(officeMeta());
        store->conn = vek::Conn::online;
    }

    void changed()
    {
        store->notify();
        store->flushChanges();
    }
    static QString toastText()
    {
        vek::ToastView *view = vek::Toast::visible();
        return view ? view->text() : QString();
    }
    // Waits until every request sent so far is answered and handled (see quiet.h),
    // and the store's coalesced change went out; false when patience runs out first.
    [[nodiscard]] bool settle() { return vektest::settleStore(*store); }
};

inline QString saveShot(const QImage &shot, const QString &name)
{
    const QString folder = QStringLiteral(VEK_BUILD_DIR "/gallery");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    shot.save(path);
    qInfo("gallery: %s", qPrintable(path));
    return path;
}

} // namespace setupkit
