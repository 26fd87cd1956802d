// The AI providers page: the status line, colour and control of a provider's card, the
// page's load, failure and retry, the way back to Claude, and the connect sheet: its steps
// by provider, state and computer, its quiet poll, its messages and its closing.

#include "settings_kit.h"
#include "test_registry.h"

#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/connections_page.h"
#include "vek_office/screens/settings/settings_parts.h"

#include <QTest>

using namespace vek;
using namespace setupkit;
using vektest::settle;

namespace {

Json staffMeta()
{
    Json meta = officeMeta();
    meta["staff"].push_back({{"id", "ann"}, {"dept", "dir"}, {"name", "Аня"}, {"role", "Бариста"}});
    return meta;
}

Json provider(const QString &id, bool installed, std::optional<bool> signedIn, bool runs, const QString &plan = {})
{
    Json p{{"id", toStd(id)},
           {"name", id == "claude" ? "Claude" : "ChatGPT"},
           {"app", id == "claude" ? "Claude Code" : "Codex"},
           {"installed", installed},
           {"runs", runs},
           {"plan", toStd(plan)}};
    if (signedIn)
        p["signedIn"] = *signedIn;
    return p;
}

QByteArray providersReply(const Json &providers, const QString &active = "claude", const Json &onChatgpt = Json::array())
{
    return QByteArray::fromStdString(
        Json{{"providers", providers}, {"active", toStd(active)}, {"onChatgpt", onChatgpt}}.dump());
}

// The sheet opened on the window (its content), or nullptr.
ConnectSheet *openSheet(Office &o)
{
    BottomSheet *sheet = nullptr;
    if (!vektest::waitFor([&] { return (sheet = BottomSheet::topmost(&o.window)) != nullptr; }))
        return nullptr;
    return qobject_cast<ConnectSheet *>(sheet->content());
}

QString stepText(const ConnectSheet &sheet, int step, const char *part)
{
    QWidget *row = sheet.body()->findChild<QWidget *>(QStringLiteral("step%1").arg(step));
    if (!row)
        return QStringLiteral("-");
    QLabel *label = row->findChild<QLabel *>(QString::fromLatin1(part));
    return label ? label->text() : QString();
}

} // namespace

class TestSettingsProviders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void card_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("signedIn"); // -1 missing
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QStringList>("onChatgpt");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("tone");
        QTest::addColumn<int>("control");
        using C = ConnectionsPage::Control;
        QTest::newRow("not installed") << "claude" << false << 1 << true << "" << "claude" << QStringList()
                                       << "Не установлен на этом компьютере" << int(Tone::muted) << int(C::connect);
        QTest::newRow("signed out") << "claude" << true << 0 << true << "" << "claude" << QStringList()
                                    << "Установлен, но вход не выполнен" << int(Tone::amber) << int(C::connect);
        QTest::newRow("signedIn missing") << "chatgpt" << true << -1 << false << "" << "claude" << QStringList()
                                          << "Вход выполнен. Сотрудники через него пока не работают" << int(Tone::amber)
                                          << int(C::connect);
        QTest::newRow("ready, not running") << "chatgpt" << true << 1 << false << "" << "claude" << QStringList()
                                            << "Вход выполнен. Сотрудники через него пока не работают"
                                            << int(Tone::amber) << int(C::details);
        QTest::newRow("claude with a plan") << "claude" << true << 1 << true << "Max" << "claude" << QStringList()
                                            << "Подключён · тариф Max · основной для сотрудников" << int(Tone::green)
                                            << int(C::done);
        QTest::newRow("claude, another active") << "claude" << true << 1 << true << "" << "chatgpt" << QStringList()
                                                << "Подключён · основной для сотрудников" << int(Tone::green)
                                                << int(C::backToClaude);
        QTest::newRow("chatgpt, nobody") << "chatgpt" << true << 1 << true << "" << "claude" << QStringList()
                                         << "Подключён · пока ни у кого из сотрудников" << int(Tone::green) << int(C::done);
        QTest::newRow("chatgpt, a member and an unknown id")
            << "chatgpt" << true << 1 << true << "" << "claude" << QStringList{"ann", "zed"}
            << "Подключён · на нём: Аня, zed" << int(Tone::green) << int(C::done);
    }
    void card()
    {
        QFETCH(QString, id);
        QFETCH(bool, installed);
        QFETCH(int, signedIn);
        QFETCH(bool, runs);
        QFETCH(QString, plan);
        QFETCH(QString, active);
        QFETCH(QStringList, onChatgpt);
        QFETCH(QString, line);
        QFETCH(int, tone);
        QFETCH(int, control);
        Office o;
        o.store->_applyMeta(staffMeta());
        const Json p = provider(id, installed, signedIn < 0 ? std::nullopt : std::optional<bool>(signedIn == 1), runs, plan);
        Json ids = Json::array();
        for (const QString &staff : onChatgpt)
            ids.push_back(toStd(staff));
        const Json reply{{"providers", Json::array({p})}, {"active", toStd(active)}, {"onChatgpt", ids}};
        const ConnectionsPage::Status status = ConnectionsPage::status(p, reply, *o.store);
        QCOMPARE(status.line, line);
        QCOMPARE(int(status.tone), tone);
        QCOMPARE(int(ConnectionsPage::control(p, reply)), control);
    }

    void noteTakesOneFullStop()
    {
        QCOMPARE(ConnectionsPage::noteText(QStringLiteral("нужен вход.")), QStringLiteral("Нужен вход.."));
        QCOMPARE(ConnectionsPage::noteText(QStringLiteral("ok")), QStringLiteral("Ok."));
    }

    void pageLoadsFailsAndRetries()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/providers", vektest::Reply::json("{\"error\":\"занят\"}", 500));
        auto *page = new ConnectionsPage(*o.store);
        Pushed shown(o, page);
        QTRY_COMPARE(page->view()->failure(), QStringLiteral("занят"));

        // Wrong shapes read as nothing: a reply without a list of providers shows the intro alone.
        o.engine.route("GET", "/api/providers", vektest::Reply::json("{\"providers\":{\"a\":1},\"onChatgpt\":7}"));
        QTest::mouseClick(page->view()->findChild<QPushButton *>(QStringLiteral("retry")), Qt::LeftButton);
        QTRY_VERIFY(page->view()->showsContent());
        QVERIFY(page->findChildren<QWidget *>(QStringLiteral("provider-claude")).isEmpty());

        o.engine.route("GET", "/api/providers",
                       vektest::Reply::json(providersReply(
                           Json::array({provider("claude", true, true, true), 5, provider("chatgpt", false, false, false)}),
                           "chatgpt")));
        page->findChild<QPushButton *>(QStringLiteral("refresh"))->click();
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("provider-chatgpt")));
        QVERIFY(!page->loading());
        // A later failure keeps the cards and shows the error under them.
        o.engine.route("GET", "/api/providers", vektest::Reply::json("{\"error\":\"нет\"}", 500));
        page->load();
        QTRY_COMPARE(page->findChild<QLabel *>(QStringLiteral("error"))->text(), QStringLiteral("нет"));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("provider-chatgpt")));
    }

    void backToClaude()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/providers",
                       vektest::Reply::json(providersReply(Json::array({provider("claude", true, true, true)}), "chatgpt")));
        o.engine.route("POST", "/api/providers/active", vektest::Reply::json("{\"error\":\"не сейчас\"}", 409));
        auto *page = new ConnectionsPage(*o.store);
        Pushed shown(o, page);
        QPushButton *back = nullptr;
        QTRY_VERIFY((back = buttonLabelled(page, QStringLiteral("Вернуть на Claude"))) != nullptr);
        back->click();
        QTRY_COMPARE(Office::toastText(), QStringLiteral("не сейчас"));
        QCOMPARE(o.engine.count("/api/providers"), 1); // no reload after a refusal

        o.engine.route("POST", "/api/providers/active", vektest::Reply::json("{\"ok\":true}"));
        o.engine.route("GET", "/api/providers",
                       vektest::Reply::json(providersReply(Json::array({provider("claude", true, true, true)}), "claude")));
        buttonLabelled(page, QStringLiteral("Вернуть на Claude"))->click();
        QTRY_VERIFY(!buttonLabelled(page, QStringLiteral("Вернуть на Claude")));
        QCOMPARE(o.engine.requests("/api/providers/active").last().body, QByteArray("{\"id\":\"claude\"}"));
    }

    void sheetSteps_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("here");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("secondHint");
        QTest::addColumn<QString>("login"); // the login button, or empty
        QTest::addColumn<bool>("install");
        QTest::newRow("claude, none, here")
            << "claude" << false << false << true << "Поставь Claude Code на этот компьютер" << "Войди в Claude Code"
            << "Сначала поставь Claude Code: кнопка входа появится здесь." << "" << true;
        QTest::newRow("claude, none, elsewhere")
            << "claude" << false << false << false << "Поставь Claude Code на компьютер, где работает офис"
            << "Войди в Claude Code" << "Сначала поставь Claude Code: кнопка входа появится здесь." << "" << false;
        QTest::newRow("claude, installed, here")
            << "claude" << true << false << true << "Claude Code установлен" << "Войди в Claude Code"
            << "Вход в приложение Claude не подходит: нужен вход именно в Claude Code. Нажми кнопку — откроется браузер "
               "со входом."
            << "Войти в Claude Code" << false;
        QTest::newRow("claude, installed, elsewhere")
            << "claude" << true << false << false << "Claude Code установлен" << "Войди в Claude Code"
            << "Вход делается на компьютере офиса. Нажми кнопку: там откроется окно входа."
            << "Открыть вход на компьютере" << false;
        QTest::newRow("claude, ready") << "claude" << true << true << true << "Claude Code установлен"
                                       << "Вход в Claude Code выполнен" << "" << "" << false;
        QTest::newRow("chatgpt, none") << "chatgpt" << false << false << true
                                       << "Поставь Codex на компьютер, где работает офис"
                                       << "Войди: ключом API OpenAI или аккаунтом ChatGPT" << "" << "" << false;
        QTest::newRow("chatgpt, installed, here")
            << "chatgpt" << true << false << true << "Codex установлен" << "Войди: ключом API OpenAI или аккаунтом ChatGPT"
            << "Нажми кнопку: откроется окно входа и страница ChatGPT в браузере.\n\nДля работы в фоне OpenAI советует "
               "входить ключом API, а не подпиской ChatGPT: условия подписки такой запуск прямо не описывают."
            << "Войти в ChatGPT" << false;
        QTest::newRow("chatgpt, ready") << "chatgpt" << true << true << false << "Codex установлен" << "Вход выполнен"
                                        << "" << "" << false;
    }
    void sheetSteps()
    {
        QFETCH(QString, id);
        QFETCH(bool, installed);
        QFETCH(bool, signedIn);
        QFETCH(bool, here);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, secondHint);
        QFETCH(QString, login);
        QFETCH(bool, install);
        Office o;
        // Another computer: an address of the loopback range that is not this computer's name.
        o.store->api = VekApi(here ? o.engine.baseUrl() : QStringLiteral("http://192.168.1.20:4777"), QString());
        ConnectSheet sheet(*o.store, provider(id, installed, signedIn, false));
        QCOMPARE(sheet.here(), here);
        QCOMPARE(stepText(sheet, 1, "stepTitle"), first);
        QCOMPARE(stepText(sheet, 2, "stepTitle"), second);
        QCOMPARE(stepText(sheet, 2, "stepHint"), secondHint);
        auto *button = sheet.body()->findChild<BusyButton *>(QStringLiteral("login"));
        QCOMPARE(button ? button->label() : QString(), login);
        QCOMPARE(sheet.body()->findChild<BusyButton *>(QStringLiteral("install")) != nullptr, install);
        const QStringList texts = shownTexts(&sheet);
        QCOMPARE(texts.contains(QStringLiteral("Чтобы сотрудники работали, нужна платная подписка Claude: Pro или Max.")),
                 id == "claude" && !signedIn);
    }

    void sheetPollsAndCloses()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/providers",
                       vektest::Reply::json(providersReply(Json::array({provider("claude", true, false, true)}))));
        auto *page = new ConnectionsPage(*o.store);
        Pushed shown(o, page);
        QPushButton *connectButton = nullptr;
        QTRY_VERIFY((connectButton = buttonLabelled(page, QStringLiteral("Подключить"))) != nullptr);
        connectButton->click();
        ConnectSheet *sheet = openSheet(o);
        QVERIFY(sheet);
        QPointer<ConnectSheet> alive(sheet);
        o.engine.clearLog();
        // No check at opening; the owner's check names the login button.
        QVERIFY(o.settle());
        QCOMPARE(o.engine.count("/api/providers"), 0);
        sheet->findChild<QPushButton *>(QStringLiteral("check"))->click();
        QTRY_VERIFY(sheet->message().startsWith(QStringLiteral("Пока не вижу входа в Claude Code")));
        QVERIFY(sheet->message().contains(QStringLiteral("«Войти в Claude Code»")));
        // A quiet poll that finds nothing new keeps the message.
        o.clock.advance(ConnectSheet::pollMs);
        QTRY_COMPARE(o.engine.count("/api/providers"), 2);
        QVERIFY(o.settle());
        QVERIFY(sheet->message().startsWith(QStringLiteral("Пока не вижу")));
        // Signed in: the next poll clears it, says ready and closes 900 ms later.
        o.engine.route("GET", "/api/providers",
                       vektest::Reply::json(providersReply(Json::array({provider("claude", true, true, true)}))));
        o.clock.advance(ConnectSheet::pollMs);
        QTRY_VERIFY(shownTexts(sheet).contains(QStringLiteral("Готово, Claude подключён.")));
        QVERIFY(sheet->message().isEmpty());
        QVERIFY(!sheet->polling());
        o.clock.advance(ConnectSheet::closeMs - 1);
        QVERIFY(o.settle());
        QVERIFY(BottomSheet::topmost(&o.window));
        const int before = o.engine.count("/api/providers");
        o.clock.advance(1);
        QTRY_VERIFY(!BottomSheet::topmost(&o.window));
        // The page loads again after the sheet.
        QTRY_COMPARE(o.engine.count("/api/providers"), before + 1);
        QTRY_VERIFY(buttonLabelled(page, QStringLiteral("Подключить")) == nullptr);
    }

    void sheetFailuresAndLogins()
    {
        Office o;
        o.online();
        ScriptedOffice ops;
        o.engine.route("GET", "/api/providers", vektest::Reply::json("{\"error\":\"сломался\"}", 500));
        o.engine.route("POST", "/api/setup/act", vektest::Reply::json("{\"error\":\"Окно уже открыто.\"}", 409));
        ConnectSheet sheet(*o.store, provider("chatgpt", true, false, false));
        o.window.show();
        // A quiet poll keeps its failure to itself; the owner's check shows it.
        o.clock.advance(ConnectSheet::pollMs);
        QTRY_COMPARE(o.engine.count("/api/providers"), 1);
        QVERIFY(o.settle());
        QVERIFY(sheet.message().isEmpty());
        settle(sheet.check(false));
        QCOMPARE(sheet.message(), QStringLiteral("Не получилось спросить офис: сломался"));
        // The office opens ChatGPT's login on its computer: one full stop at the end.
        settle(sheet.loginOnOffice());
        QCOMPARE(sheet.message(), QStringLiteral("Не получилось открыть вход на компьютере: Окно уже открыто."));
        QCOMPARE(o.engine.requests("/api/setup/act").last().body, QByteArray("{\"guide\":\"codex-login\",\"step\":0}"));
        o.engine.route("POST", "/api/setup/act", vektest::Reply::json("{\"ok\":true}"));
        settle(sheet.loginOnOffice());
        QVERIFY(sheet.message().isEmpty());
        QCOMPARE(sheet.body()->findChild<BusyButton *>(QStringLiteral("login"))->label(),
                 QStringLiteral("Открыть вход ещё раз"));
        QCOMPARE(stepText(sheet, 2, "stepHint").section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("На компьютере открылось окно входа. Войди там в ChatGPT, здесь всё обновится само."));
    }

    void sheetInstallsHere()
    {
        Office o;
        o.online();
        ScriptedOffice ops;
        ops.claudeWaitMs = 5000;
        ops.restartOk = false;
        o.engine.route("GET", "/api/providers", vektest::Reply::json(providersReply(Json::array())));
        Json p = provider("claude", false, false, true);
        p["install"] = "https://example.com/claude";
        ConnectSheet sheet(*o.store, p);
        QVERIFY(!buttonLabelled(sheet.body(), QStringLiteral("Как поставить")));
        auto running = sheet.installHere();
        QTRY_COMPARE(stepText(sheet, 1, "stepHint"), QStringLiteral("Ставлю Claude Code. Это займёт минуту-две…"));
        QVERIFY(sheet.body()->findChild<BusyButton *>(QStringLiteral("install"))->busy());
        // The poll waits while the installation runs.
        o.clock.advance(ConnectSheet::pollMs);
        QVERIFY(o.settle());
        QCOMPARE(o.engine.count("/api/providers"), 0);
        o.clock.advance(2000);
        QVERIFY(vektest::waitFor([&] { return running.isReady(); }));
        QCOMPARE(sheet.message(),
                 QStringLiteral("Claude Code поставлен, но офис его пока не видит. Перезагрузи компьютер и открой Vekmora снова."));
        // After a failed installation the links follow the button.
        QVERIFY(buttonLabelled(sheet.body(), QStringLiteral("Как поставить")));
        QVERIFY(!sheet.body()->findChild<BusyButton *>(QStringLiteral("install"))->busy());
        QCOMPARE(ops.restarts, 1);
        QCOMPARE(o.engine.count("/api/providers"), 0); // no check after a failed installation
    }
};

VEK_TEST(TestSettingsProviders)
#include "tst_settings_providers.moc"
