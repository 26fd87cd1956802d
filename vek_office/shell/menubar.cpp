#include "vek_office/shell/menubar.h"

#include "vek_office/core/base/log.h"
#include "vek_office/core/engine/api.h"
#include "vek_office/core/base/clock.h"
#include "vek_office/shell/menu_channel.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/settings/connections_page.h"
#include "vek_office/screens/settings/kits_page.h"
#include "vek_office/screens/root.h"
#include "vek_office/screens/settings/settings_page.h"
#include "vek_office/core/store/store.h"


namespace vek {

namespace {

// What the client knows between calls. The life object parents the timers, so reset()
// cancels them by deleting it.
struct MenuState {
    QPointer<VekStore> store;
    QPointer<QObject> life;
    std::optional<Json> providers;
    QPointer<Alarm> debounce;
    std::optional<QString> lastMenu;
};

MenuState &state()
{
    static MenuState s;
    return s;
}

Json header(const QString &title)
{
    return Json{{"title", toStd(title)}, {"header", true}};
}

Json action(const char *id, const QString &title)
{
    return Json{{"id", id}, {"title", toStd(title)}};
}

Json separator()
{
    return Json{{"separator", true}};
}

} // namespace


BoolNotifier &VekMenuBar::windowVisible()
{
    static BoolNotifier visible(true);
    return visible;
}

void VekMenuBar::init(VekStore &store)
{
    reset();
    MenuState &s = state();
    s.store = &store;
    s.life = new QObject(&store);
    MenuChannel::get().setAppHandler(&VekMenuBar::handleCall);
    QObject::connect(&store, &VekStore::changed, s.life, &VekMenuBar::schedule);
    loadProviders();
    armReload();
    push();
}

void VekMenuBar::reset()
{
    MenuState &s = state();
    delete s.life;
    MenuChannel::get().setAppHandler({});
    s = MenuState{};
}

void VekMenuBar::armReload()
{
    // A periodic reload for the life of the client, made of one-shot alarms so that a
    // test clock drives it.
    Alarm *alarm = Clock::get()->alarm(providersEveryMs, state().life);
    QObject::connect(alarm, &Alarm::rang, alarm, [alarm] {
        alarm->deleteLater();
        loadProviders();
        armReload();
    });
}

MenuChannel::Answer VekMenuBar::handleCall(const QString &method, const Json &argument)
{
    if (method == QLatin1String("select"))
        select(textFormOf(argument));
    else if (method == QLatin1String("toggle")) {
        // The switch itself changes nothing here: the owner is taken to the connections page.
        if (argument.is_object())
            toggle();
    } else if (method == QLatin1String("visible"))
        windowVisible().set(argument.is_boolean() && argument.get<bool>());
    // Every call is answered with no result, whatever its method.
    return MenuChannel::Answer::success;
}

void VekMenuBar::schedule()
{
    MenuState &s = state();
    if (s.debounce || !s.life)
        return;
    s.debounce = Clock::get()->alarm(debounceMs, s.life);
    QObject::connect(s.debounce, &Alarm::rang, s.life, [] {
        MenuState &s = state();
        s.debounce->deleteLater();
        s.debounce = nullptr;
        if (!s.providers)
            loadProviders();
        push();
    });
}

QCoro::Task<> VekMenuBar::loadProviders()
{
    QPointer<VekStore> store = state().store;
    if (!store || store->conn != Conn::online)
        co_return;
    // A copy: the request keeps its connection even if the store changes clients.
    const VekApi api = store->api;
    try {
        Json reply = co_await api.get(QStringLiteral("/api/providers"), {}, providersTimeoutMs);
        // The client may have been reset, or started on another store, meanwhile.
        if (!store || state().store != store || !reply.is_object())
            co_return;
        state().providers = std::move(reply);
        push();
    } catch (...) {
        // The last good list stays; the next reload tries again.
        logPassedOver(lcShell(), "provider list load failed", std::current_exception());
    }
}

Json VekMenuBar::menu(Conn conn, const QString &officeName, int busy, int waiting, const std::optional<Json> &providers)
{
    const bool online = conn == Conn::online;
    if (!online) {
        busy = 0;
        waiting = 0;
    }
    Json items = Json::array();
    if (online)
        items.push_back(header(officeName.isEmpty() ? QStringLiteral("Офис на связи") : officeName + QStringLiteral(": на связи")));
    else if (conn == Conn::connecting)
        items.push_back(header(QStringLiteral("Подключаюсь к офису…")));
    else
        items.push_back(header(QStringLiteral("Нет связи с офисом")));
    if (online) {
        items.push_back(action("open", busy > 0 ? QStringLiteral("В работе: %1").arg(busy) : QStringLiteral("Сейчас никто не занят")));
        items.push_back(action("inbox", waiting > 0 ? QStringLiteral("Ждут тебя: %1").arg(waiting) : QStringLiteral("Тебя никто не ждёт")));
    }
    items.push_back(separator());
    items.push_back(header(QStringLiteral("На чём работают сотрудники")));
    if (providers) {
        const auto list = providers->find("providers");
        if (list != providers->end() && list->is_array()) {
            for (const Json &p : *list) {
                if (!p.is_object())
                    continue;
                const bool on = usable(p);
                items.push_back(Json{{"provider", toStd(textFormOf(p.value("id", Json())))},
                                     {"title", toStd(textFormOf(p.value("name", Json())))},
                                     {"subtitle", toStd(providerState(p, providers))},
                                     {"on", on},
                                     {"enabled", on},
                                     {"toggle", false}});
            }
        }
    } else {
        items.push_back(action("connections", QStringLiteral("Подключения…")));
    }
    items.push_back(separator());
    items.push_back(action("open", QStringLiteral("Открыть Vekmora")));
    items.push_back(action("connections", QStringLiteral("Подключения…")));
    items.push_back(action("kits", QStringLiteral("Готовые отделы…")));
    items.push_back(action("settings", QStringLiteral("Настройки…")));

    Json message = Json::object();
    message["badge"] = waiting > 0 ? std::to_string(waiting) : std::string();
    message["items"] = std::move(items);
    return message;
}

bool VekMenuBar::usable(const Json &provider)
{
    const auto isTrue = [&](const char *key) { return provider.value(key, Json()) == Json(true); };
    return isTrue("installed") && isTrue("signedIn") && isTrue("runs");
}

QString VekMenuBar::providerState(const Json &provider, const std::optional<Json> &providers)
{
    if (provider.value("installed", Json()) != Json(true))
        return QStringLiteral("Не установлен");
    if (provider.value("signedIn", Json()) == Json(false))
        return QStringLiteral("Вход не выполнен");
    if (provider.value("runs", Json()) != Json(true))
        return QStringLiteral("Запуск сотрудников не сделан");
    if (provider.value("id", Json()) == Json("chatgpt")) {
        qsizetype n = 0;
        if (providers) {
            const auto on = providers->find("onChatgpt");
            if (on != providers->end() && on->is_array())
                n = qsizetype(on->size());
        }
        return n > 0 ? QStringLiteral("Подключён · сотрудников на нём: %1").arg(n)
                     : QStringLiteral("Подключён · выбирается в карточке сотрудника");
    }
    const Json plan = provider.value("plan", Json());
    if (plan.is_string() && !plan.get<std::string>().empty())
        return QStringLiteral("Основной · ") + toQString(plan.get<std::string>());
    return QStringLiteral("Основной");
}

void VekMenuBar::push()
{
    MenuState &s = state();
    const VekStore *store = s.store;
    if (!store)
        return;
    const bool online = store->conn == Conn::online;
    const int busy = online ? store->count(QStringLiteral("working")) + store->count(QStringLiteral("queued")) : 0;
    const int waiting = online ? store->inboxCount() : 0;
    Json message = menu(store->conn, store->officeName, busy, waiting, s.providers);
    const QString text = toQString(message.dump());
    if (s.lastMenu == text)
        return;
    // Counted as sent while the call is under way; a menu the shell did not take is
    // forgotten, so the next push sends it again.
    s.lastMenu = text;
    MenuChannel::get().toShell(QStringLiteral("setMenu"), std::move(message), [text](MenuChannel::Answer answer) {
        MenuState &s = state();
        if (answer != MenuChannel::Answer::success && s.lastMenu == text)
            s.lastMenu.reset();
    });
}

void VekMenuBar::toggle()
{
    // The switch in the menu flipped on its own; sending the unchanged menu again puts
    // it back, and the connections page is where providers are changed.
    state().lastMenu = QString();
    push();
    select(QStringLiteral("connections"));
}

void VekMenuBar::select(const QString &id)
{
    VekStore *store = state().store;
    Navigator *nav = Navigator::app();
    if (!store || !nav)
        return;
    QWidget *page = nullptr;
    if (id == QLatin1String("connections"))
        page = new ConnectionsPage(*store);
    else if (id == QLatin1String("kits"))
        page = new KitsPage(*store);
    else if (id == QLatin1String("settings"))
        page = new SettingsPage(*store);
    if (page) {
        nav->popToFirst();
        // The owner may have changed a provider there.
        nav->push(page, [] { loadProviders(); });
        return;
    }
    if (id == QLatin1String("inbox")) {
        nav->popToFirst();
        if (Root::showNeeds)
            Root::showNeeds();
    }
}

} // namespace vek
