#include "fake_http.h"
#include "manual_clock.h"
#include "shell_kit.h"
#include "test_registry.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/shell/menubar.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/root.h"

#include <QLabel>
#include <QTest>

using namespace vek;
using shellkit::FakeMenuShell;

namespace {

const QStringList fixedTail = {QStringLiteral("---"), QStringLiteral("Открыть Vekmora"), QStringLiteral("Подключения…"),
                               QStringLiteral("Готовые отделы…"), QStringLiteral("Настройки…")};

Json providersReply()
{
    return Json{{"providers",
                 Json::array({{{"id", "claude"}, {"name", "Claude"}, {"installed", true}, {"signedIn", true}, {"runs", true}, {"plan", "Max"}},
                              {{"id", "chatgpt"}, {"name", "ChatGPT"}, {"installed", true}, {"runs", true}}})},
                {"onChatgpt", Json::array({"ann", "bo"})}};
}

} // namespace

class MenuBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { VekMenuBar::reset(); }

    void menuItems_data()
    {
        QTest::addColumn<int>("conn");
        QTest::addColumn<int>("busy");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<bool>("withProviders");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("badge");

        const QString providersHead = QStringLiteral("На чём работают сотрудники");
        QTest::newRow("connecting, nothing known")
            << int(Conn::connecting) << 3 << 5 << false
            << (QStringList{QStringLiteral("Подключаюсь к офису…"), QStringLiteral("---"), providersHead, QStringLiteral("Подключения…")} + fixedTail)
            << QString();
        QTest::newRow("offline keeps the last providers, no badge")
            << int(Conn::offline) << 3 << 5 << true
            << (QStringList{QStringLiteral("Нет связи с офисом"), QStringLiteral("---"), providersHead, QStringLiteral("Claude"), QStringLiteral("ChatGPT")} + fixedTail)
            << QString();
        QTest::newRow("setup reads as no link")
            << int(Conn::setup) << 0 << 0 << false
            << (QStringList{QStringLiteral("Нет связи с офисом"), QStringLiteral("---"), providersHead, QStringLiteral("Подключения…")} + fixedTail)
            << QString();
        QTest::newRow("online, busy and waiting")
            << int(Conn::online) << 4 << 5 << true
            << (QStringList{QStringLiteral("Кофейня: на связи"), QStringLiteral("В работе: 4"), QStringLiteral("Ждут тебя: 5"), QStringLiteral("---"),
                            providersHead, QStringLiteral("Claude"), QStringLiteral("ChatGPT")} + fixedTail)
            << QStringLiteral("5");
        QTest::newRow("online, quiet")
            << int(Conn::online) << 0 << 0 << false
            << (QStringList{QStringLiteral("Кофейня: на связи"), QStringLiteral("Сейчас никто не занят"), QStringLiteral("Тебя никто не ждёт"),
                            QStringLiteral("---"), providersHead, QStringLiteral("Подключения…")} + fixedTail)
            << QString();
    }

    void menuItems()
    {
        QFETCH(int, conn);
        QFETCH(int, busy);
        QFETCH(int, waiting);
        QFETCH(bool, withProviders);
        QFETCH(QStringList, titles);
        QFETCH(QString, badge);
        const std::optional<Json> providers = withProviders ? std::optional(providersReply()) : std::nullopt;
        const Json menu = VekMenuBar::menu(Conn(conn), QStringLiteral("Кофейня"), busy, waiting, providers);
        QCOMPARE(FakeMenuShell::titles(menu), titles);
        QCOMPARE(toQString(menu["badge"].get<std::string>()), badge);
        // Keys in the order the shell expects them.
        QCOMPARE(QString::fromStdString(menu.begin().key()), QStringLiteral("badge"));
    }

    void unnamedOfficeOnline()
    {
        const Json menu = VekMenuBar::menu(Conn::online, QString(), 0, 0, std::nullopt);
        QCOMPARE(FakeMenuShell::titles(menu).first(), QStringLiteral("Офис на связи"));
    }

    void providerRows_data()
    {
        QTest::addColumn<QByteArray>("provider");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("on");

        QTest::newRow("not installed") << QByteArray(R"({"id":"claude","installed":false,"signedIn":true,"runs":true})")
                                       << QStringLiteral("Не установлен") << false;
        QTest::newRow("signed out") << QByteArray(R"({"id":"claude","installed":true,"signedIn":false,"runs":true})")
                                    << QStringLiteral("Вход не выполнен") << false;
        QTest::newRow("not set up to run") << QByteArray(R"({"id":"claude","installed":true,"signedIn":true})")
                                           << QStringLiteral("Запуск сотрудников не сделан") << false;
        QTest::newRow("main with plan") << QByteArray(R"({"id":"claude","installed":true,"signedIn":true,"runs":true,"plan":"Max"})")
                                        << QStringLiteral("Основной · Max") << true;
        QTest::newRow("main, empty plan") << QByteArray(R"({"id":"claude","installed":true,"signedIn":true,"runs":true,"plan":""})")
                                          << QStringLiteral("Основной") << true;
        // A missing signedIn passes the state rules but the switch stays off.
        QTest::newRow("signedIn missing") << QByteArray(R"({"id":"claude","installed":true,"runs":true})")
                                          << QStringLiteral("Основной") << false;
        QTest::newRow("chatgpt with two staff") << QByteArray(R"({"id":"chatgpt","installed":true,"signedIn":true,"runs":true})")
                                                << QStringLiteral("Подключён · сотрудников на нём: 2") << true;
    }

    void providerRows()
    {
        QFETCH(QByteArray, provider);
        QFETCH(QString, subtitle);
        QFETCH(bool, on);
        Json providers = providersReply();
        providers["providers"] = Json::array({Json::parse(provider.toStdString())});
        const Json menu = VekMenuBar::menu(Conn::online, QString(), 0, 0, providers);
        const Json &row = menu["items"][5];
        QCOMPARE(toQString(row["subtitle"].get<std::string>()), subtitle);
        QCOMPARE(row["on"].get<bool>(), on);
        QCOMPARE(row["enabled"].get<bool>(), on);
        QCOMPARE(row["toggle"].get<bool>(), false);
    }

    void chatgptWithoutStaff()
    {
        Json providers = providersReply();
        providers.erase("onChatgpt");
        const Json p = {{"id", "chatgpt"}, {"installed", true}, {"signedIn", true}, {"runs", true}};
        QCOMPARE(VekMenuBar::providerState(p, providers), QStringLiteral("Подключён · выбирается в карточке сотрудника"));
    }

    // The client against the program's end of the channel and a fake engine, with time
    // moved by hand.
    void sendsOnlyChanges()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        vektest::FakeHttpServer engine;
        vektest::Reply providers = vektest::Reply::json(QByteArray::fromStdString(providersReply().dump()));
        providers.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close"))); // the server then stops without waiting
        engine.route("GET", "/api/providers", providers);
        shellkit::StoreFixture office;
        office.store->api = VekApi(engine.baseUrl(), QStringLiteral("secret"));
        FakeMenuShell shell;
        VekMenuBar::init(*office.store);
        shell.deliver();
        QCOMPARE(shell.menus().size(), 1);
        QCOMPARE(FakeMenuShell::titles(shell.menus().first()).first(), QStringLiteral("Подключаюсь к офису…"));
        QCOMPARE(engine.requests().size(), 0); // nothing is asked while not online

        // Staff and a status change come in one burst: one menu, one second after the first.
        office.open();
        office.setConn(Conn::online);
        office.setStatus(QStringLiteral("ann"), QStringLiteral("working"));
        clock.advance(999);
        shell.deliver();
        QCOMPARE(shell.menus().size(), 1);
        clock.advance(1);
        shell.deliver();
        QCOMPARE(shell.menus().size(), 2);
        QVERIFY(FakeMenuShell::titles(shell.menus().last()).contains(QStringLiteral("В работе: 1")));
        QVERIFY(FakeMenuShell::titles(shell.menus().last()).contains(QStringLiteral("Подключения…")));

        // The same push started the providers' load; their rows follow.
        QTRY_COMPARE(shell.menus().size(), 3);
        const QStringList withRows = FakeMenuShell::titles(shell.menus().last());
        QVERIFY(withRows.contains(QStringLiteral("Claude")));
        QCOMPARE(withRows.count(QStringLiteral("Подключения…")), 1);
        QCOMPARE(engine.requests().size(), 1);
        QCOMPARE(engine.requests().first().header("authorization"), QByteArray("Bearer secret"));

        // A change that leaves the menu as it was sends nothing.
        office.changed();
        clock.advance(1000);
        shell.deliver();
        QCOMPARE(shell.menus().size(), 3);

        // Waiting staff raise the badge.
        office.setStatus(QStringLiteral("bo"), QStringLiteral("needs"));
        clock.advance(1000);
        shell.deliver();
        QCOMPARE(shell.menus().size(), 4);
        QCOMPARE(toQString(shell.menus().last()["badge"].get<std::string>()), QStringLiteral("1"));
        QVERIFY(FakeMenuShell::titles(shell.menus().last()).contains(QStringLiteral("Ждут тебя: 1")));

        // Offline: no actions, no badge, the last known providers stay.
        office.setConn(Conn::offline);
        clock.advance(1000);
        shell.deliver();
        QCOMPARE(shell.menus().size(), 5);
        QCOMPARE(toQString(shell.menus().last()["badge"].get<std::string>()), QString());
        const QStringList offline = FakeMenuShell::titles(shell.menus().last());
        QCOMPARE(offline.first(), QStringLiteral("Нет связи с офисом"));
        QVERIFY(offline.contains(QStringLiteral("Claude")));
        QVERIFY(!offline.contains(QStringLiteral("Ждут тебя: 1")));

        // The periodic reload asks only while online.
        clock.advance(VekMenuBar::providersEveryMs);
        QCOMPARE(engine.requests().size(), 1);
    }

    // A menu the shell did not take is not counted as sent: the next push sends it again.
    void refusedMenuIsSentAgain()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        shellkit::StoreFixture office;
        FakeMenuShell shell;
        shell.answer = MenuChannel::Answer::notImplemented;
        VekMenuBar::init(*office.store);
        shell.deliver(); // the call reaches the shell
        shell.deliver(); // its answer reaches the app
        QCOMPARE(shell.menus().size(), 1);

        shell.answer = MenuChannel::Answer::success;
        office.changed();
        clock.advance(VekMenuBar::debounceMs);
        shell.deliver();
        shell.deliver();
        QCOMPARE(shell.menus().size(), 2);
        QVERIFY(shell.menus()[0] == shell.menus()[1]);

        // Taken now: an unchanged menu is not sent again.
        office.changed();
        clock.advance(VekMenuBar::debounceMs);
        shell.deliver();
        QCOMPARE(shell.menus().size(), 2);
    }

    void shellReports()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        shellkit::StoreFixture office;
        FakeMenuShell shell;
        Navigator nav(new QLabel(QStringLiteral("root")));
        Navigator::setApp(&nav);
        VekMenuBar::init(*office.store);
        shell.deliver();
        const int sent = int(shell.menus().size());

        // A flipped switch: the same menu again, and the connections page.
        shell.send(QStringLiteral("toggle"), Json{{"id", "claude"}, {"on", true}});
        shell.deliver(); // the call reaches the app
        shell.deliver(); // the menu reaches the shell
        QCOMPARE(shell.menus().size(), sent + 1);
        QVERIFY(shell.menus().last() == shell.menus()[sent - 1]);
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.top()->objectName(), QStringLiteral("ConnectionsPage"));

        // "inbox" over an open settings page closes it and shows the waiting filter.
        shell.send(QStringLiteral("select"), "settings");
        shell.deliver();
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.top()->objectName(), QStringLiteral("SettingsPage"));
        int needsShown = 0;
        Root::showNeeds = [&] { ++needsShown; };
        shell.send(QStringLiteral("select"), "inbox");
        shell.deliver();
        QCOMPARE(nav.depth(), 0);
        QCOMPARE(needsShown, 1);
        Root::showNeeds = nullptr;

        // Unknown ids and a missing argument change nothing.
        shell.send(QStringLiteral("select"));
        shell.send(QStringLiteral("select"), "open");
        shell.deliver();
        QCOMPARE(nav.depth(), 0);

        // The window's visibility.
        QVERIFY(VekMenuBar::windowVisible().value());
        shell.send(QStringLiteral("visible"), false);
        shell.deliver();
        QVERIFY(!VekMenuBar::windowVisible().value());
        shell.send(QStringLiteral("visible"), true);
        shell.deliver();
        QVERIFY(VekMenuBar::windowVisible().value());
        Navigator::setApp(nullptr);
    }
};

VEK_TEST(MenuBarTest)
#include "tst_menubar.moc"
