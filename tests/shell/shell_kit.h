#pragma once

// Shared pieces of the shell tests: a store on temporary preferences with a small office,
// and the program's end of the menu channel as a recorder.

#include "temp_env.h"

#include "vek_office/shell/menu_channel.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>

#include <memory>

namespace shellkit {

// An office of a café: the director "tavo", a barista "ann" and a baker "bo".
inline vek::Json officeMeta(const QString &director = QStringLiteral("tavo"), bool studio = true, bool starter = false)
{
    vek::Json features = vek::Json::array();
    if (studio)
        features.push_back("studio");
    return vek::Json{
        {"name", "Кофейня «Зерно»"},
        {"short", "Зерно"},
        {"director", vek::toStd(director)},
        {"features", features},
        {"starter", starter},
        {"depts",
         {{"dir", {{"name", "Дирекция"}, {"zone", {0, 0, 12, 10}}}}, {"bar", {{"name", "Бар"}, {"zone", {12, 0, 16, 10}}}}}},
        {"staff",
         vek::Json::array({{{"id", vek::toStd(director)}, {"dept", "dir"}, {"name", "Таво"}},
                           {{"id", "ann"}, {"dept", "bar"}, {"name", "Аня"}},
                           {{"id", "bo"}, {"dept", "bar"}, {"name", "Бо"}}})},
        {"actions", vek::Json::object()},
    };
}

// A store on preferences of its own, with no office yet (connecting, no staff).
struct StoreFixture {
    vektest::TempEnv env;
    vek::Prefs prefs{env.configDir() + QStringLiteral("/prefs.ini")};
    std::unique_ptr<vek::VekStore> store = std::make_unique<vek::VekStore>(prefs);

    // Applies an office meta and tells the listeners now.
    void open(const vek::Json &meta = officeMeta())
    {
        store->_applyMeta(meta);
        changed();
    }
    void setConn(vek::Conn conn)
    {
        store->conn = conn;
        changed();
    }
    void setStatus(const QString &agentId, const QString &status)
    {
        store->agents[agentId].status = status;
        changed();
    }
    void changed()
    {
        store->notify();
        store->flushChanges();
    }
};

// The program's end of the menu channel, recording what the app sends.
class FakeMenuShell {
public:
    FakeMenuShell()
    {
        vek::MenuChannel::get().setShellHandler([this](const QString &method, const vek::Json &argument) {
            calls.append({method, argument});
            return answer;
        });
    }
    ~FakeMenuShell() { vek::MenuChannel::get().setShellHandler({}); }

    // Lets queued channel calls arrive.
    static void deliver() { QCoreApplication::processEvents(); }

    QList<vek::Json> menus() const
    {
        QList<vek::Json> out;
        for (const auto &[method, argument] : calls) {
            if (method == QLatin1String("setMenu"))
                out.append(argument);
        }
        return out;
    }
    // The titles (or "---" for separators) of a menu's items, for compact comparisons.
    static QStringList titles(const vek::Json &menu)
    {
        QStringList out;
        for (const vek::Json &item : menu["items"]) {
            if (item.contains("separator"))
                out << QStringLiteral("---");
            else
                out << vek::toQString(item.value("title", std::string()));
        }
        return out;
    }
    void send(const QString &method, vek::Json argument = nullptr) { vek::MenuChannel::get().toApp(method, std::move(argument)); }

    QList<QPair<QString, vek::Json>> calls;
    // What the fake end answers every call with.
    vek::MenuChannel::Answer answer = vek::MenuChannel::Answer::success;
};

} // namespace shellkit
