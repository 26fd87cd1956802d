// The settings page: the connection card, the rows and their counts, the questions before
// clearing every chat, leaving the office and allowing everything, the theme and night
// controls on their notifiers, the pet card and the fired staff.

#include "setup_kit.h"
#include "test_registry.h"

#include "vek_office/core/engine/relay.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/text.h"
#include "vek_office/screens/settings/pet_card.h"
#include "vek_office/screens/settings/settings_page.h"
#include "vek_office/screens/settings/settings_parts.h"
#include "vek_office/screens/setup/server_form.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/toggles.h"

#include <QBoxLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace vek;
using namespace setupkit;

namespace {

// The settings page pushed on a navigator inside the office's window (the dialogs' host).
struct Shown {
    Office &office;
    Navigator *nav;
    SettingsPage *page;

    explicit Shown(Office &o)
        : office(o)
    {
        auto *box = new QVBoxLayout(&o.window);
        box->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(new QWidget);
        box->addWidget(nav);
        page = new SettingsPage(*o.store);
        nav->push(page);
        o.window.show();
        QVERIFY(o.settle());
    }

    // A click on a widget of the page, scrolled into view first.
    void click(QWidget *widget) const
    {
        page->findChild<QScrollArea *>(QStringLiteral("scroll"))->ensureWidgetVisible(widget);
        QVERIFY(office.settle());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
};

// The open question on the window, answered by the button with that label.
void mustAnswer(Office &o, const QString &label)
{
    AlertDialog *dialog = nullptr;
    QVERIFY(vektest::waitFor([&] { return (dialog = AlertDialog::topmost(&o.window)) != nullptr; }));
    QPushButton *button = dialog->button(label);
    QVERIFY2(button, qPrintable(label));
    button->click();
    QVERIFY(o.settle());
}

Json twoStaffMeta()
{
    Json meta = officeMeta();
    meta["staff"].push_back({{"id", "ann"}, {"dept", "dir"}, {"name", "Аня"}, {"role", "Бариста"}});
    meta["staff"].push_back({{"id", "bo"}, {"dept", "dir"}, {"name", "Бо"}, {"role", "Пекарь"}});
    return meta;
}

// Typing text into a field as a keyboard layout would (any script).
void type(QLineEdit *field, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionCard_data()
    {
        QTest::addColumn<int>("conn");
        QTest::addColumn<QString>("way"); // direct, relay, second, same
        QTest::addColumn<QString>("runner");
        QTest::addColumn<bool>("claude");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("mode");
        const QString server = QStringLiteral("Режим: сервер сам запускает сотрудников (Claude Code в фоне).");
        const QString app = QStringLiteral("Режим: задачи раздаёт диспетчер в Claude Desktop.");
        const QString online = QStringLiteral("Офис на связи");
        QTest::newRow("online") << int(Conn::online) << "direct" << "cli" << true << online << int(Tone::green) << server;
        QTest::newRow("relay beats a second address")
            << int(Conn::online) << "relay" << "cli" << true << QStringLiteral("Офис на связи · через облако")
            << int(Tone::green) << server;
        QTest::newRow("second address") << int(Conn::online) << "second" << "cli" << true
                                        << QStringLiteral("Офис на связи · через Tailscale") << int(Tone::green) << server;
        QTest::newRow("second equals first") << int(Conn::online) << "same" << "cli" << true << online << int(Tone::green)
                                             << server;
        QTest::newRow("connecting") << int(Conn::connecting) << "direct" << "cli" << true
                                    << QStringLiteral("Подключаюсь к офису…") << int(Tone::muted) << server;
        QTest::newRow("offline") << int(Conn::offline) << "direct" << "cli" << true << QStringLiteral("Нет связи с офисом")
                                 << int(Tone::red) << server;
        QTest::newRow("setup") << int(Conn::setup) << "direct" << "cli" << true << QStringLiteral("Нет связи с офисом")
                               << int(Tone::red) << server;
        QTest::newRow("no claude") << int(Conn::online) << "direct" << "cli" << false << online << int(Tone::green)
                                   << server + QStringLiteral(" Claude Code на компьютере с офисом не найден.");
        QTest::newRow("dispatcher never misses claude")
            << int(Conn::online) << "direct" << "app" << false << online << int(Tone::green) << app;
    }
    void connectionCard()
    {
        QFETCH(int, conn);
        QFETCH(QString, way);
        QFETCH(QString, runner);
        QFETCH(bool, claude);
        QFETCH(QString, status);
        QFETCH(int, tone);
        QFETCH(QString, mode);
        Office o;
        const QString first = QStringLiteral("http://mini.local:4777");
        const QString second = way == QLatin1String("same") ? first : QStringLiteral("http://100.64.0.7:4777");
        o.prefs->set(pref::server, first);
        o.prefs->set(pref::server2, second);
        if (way == QLatin1String("relay"))
            o.store->api = VekApi(VekApi::relayBase(), QStringLiteral("t"), std::make_shared<Relay>(QStringLiteral("t")));
        else
            o.store->api = VekApi(way == QLatin1String("direct") ? first : second, QString());
        SettingsPage page(*o.store);
        o.store->conn = Conn(conn);
        o.store->_applyState(Json{{"runner", toStd(runner)}, {"claude", claude}, {"tasks", Json::array()}});
        o.changed();
        QCOMPARE(page.statusText(), status);
        QCOMPARE(int(page.statusTone()), tone);
        QCOMPARE(page.modeText(), mode);
    }

    void sectionsAndCounts()
    {
        Office o;
        o.online();
        SettingsPage page(*o.store);
        // Without the account service the connection card is followed by the limits.
        QVERIFY(!page.showsAccount());
        QCOMPARE(page.sections(), (QStringList{"Лимиты Claude", "Офис", "Права", "Оформление", "Ночь в офисе", "Питомец офиса"}));
        QVERIFY(page.firedSection()->isHidden());
        TitledRow *services = page.row(QStringLiteral("Сервисы"));
        QCOMPARE(services->subtitle(), QStringLiteral("Почта, календарь, диск, соцсети: что сотрудникам открыто"));
        QCOMPARE(services->subtitleTone(), Tone::muted);

        o.store->setupRequests = {Json{{"id", "r1"}, {"status", "pending"}}, Json{{"id", "r2"}, {"status", "pending"}},
                                  Json{{"id", "r3"}, {"status", "done"}}};
        o.store->perms = {PermRequest::fromJson(Json{{"id", "p1"}, {"status", "pending"}}),
                          PermRequest::fromJson(Json{{"id", "p2"}, {"status", "allowed"}})};
        o.store->pay = {PayRequest::fromJson(Json{{"id", 7}, {"status", "pending"}})};
        o.changed();
        QCOMPARE(services->subtitle(), QStringLiteral("Просят подключить: 2"));
        QCOMPARE(services->subtitleTone(), Tone::amber);
        QCOMPARE(page.row(QStringLiteral("Права сотрудников"))->subtitle(), QStringLiteral("Ждут разрешения: 1"));
        QCOMPARE(page.row(QStringLiteral("Оплаты"))->subtitle(), QStringLiteral("Ждут оплаты: 1"));
        QCOMPARE(page.row(QStringLiteral("Партнёры"))->subtitleTone(), Tone::muted);
        QCOMPARE(page.row(QStringLiteral("Партнёры"))->iconTone(), Tone::ink);

        o.store->partners = {PartnerOffice::fromJson(Json{
            {"id", "p"}, {"asks", Json::array({{{"rid", "a"}, {"dir", "in"}, {"status", "wait"}}})}})};
        o.store->setupRequests.clear();
        o.changed();
        QCOMPARE(page.row(QStringLiteral("Партнёры"))->subtitle(), QStringLiteral("Просьбы ждут разрешения: 1"));
        QCOMPARE(page.row(QStringLiteral("Партнёры"))->iconTone(), Tone::amber);
        QCOMPARE(services->subtitleTone(), Tone::muted);
    }

    void rowsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("page");
        QTest::newRow("phone") << "Подключить телефон" << "PairQrPage";
        QTest::newRow("names") << "Офис и имена" << "NamesPage";
        QTest::newRow("connections") << "Подключения" << "ConnectionsPage";
        QTest::newRow("services") << "Сервисы" << "SetupPage";
        QTest::newRow("keys") << "Ключи API" << "KeysPage";
        QTest::newRow("kits") << "Готовые отделы" << "KitsPage";
        QTest::newRow("perms") << "Права сотрудников" << "PermsPage";
        QTest::newRow("money") << "Бухгалтерия" << "MoneyPage";
        QTest::newRow("payments") << "Оплаты" << "PaymentsPage";
        QTest::newRow("stats") << "Статистика приложений" << "StatsPage";
    }
    void rowsOpenTheirPages()
    {
        QFETCH(QString, title);
        QFETCH(QString, page);
        Office o;
        o.online();
        o.engine.route("GET", "/api/connect", vektest::Reply::json("{\"token\":\"t\",\"urls\":[]}"));
        Shown shown(o);
        TitledRow *row = shown.page->row(title);
        QVERIFY(row);
        shown.click(row);
        QCOMPARE(shown.nav->depth(), 2);
        QCOMPARE(shown.nav->top()->objectName(), page);
    }

    void clearingAllChats_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("some after their task") << QByteArray("{\"now\":[\"a\",\"b\",\"c\"],\"later\":[\"d\"]}") << 200
                                               << QStringLiteral("Очищено: 3, ещё 1 — после текущей задачи");
        QTest::newRow("all now") << QByteArray("{\"now\":[\"a\",\"b\"],\"later\":[]}") << 200 << QStringLiteral("Очищено: 2");
        QTest::newRow("refused") << QByteArray("{\"error\":\"Сотрудники заняты\"}") << 409
                                 << QStringLiteral("Не получилось: Сотрудники заняты");
    }
    void clearingAllChats()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, toast);
        Office o;
        o.online();
        o.engine.route("POST", "/api/reset-all", vektest::Reply::json(reply, status));
        Shown shown(o);
        // Cancelling sends nothing.
        shown.page->clearChats();
        mustAnswer(o, QStringLiteral("Отмена"));
        QVERIFY(o.settle());
        QCOMPARE(o.engine.count("/api/reset-all"), 0);

        shown.page->clearChats();
        mustAnswer(o, QStringLiteral("Очистить"));
        QVERIFY(o.engine.waitForRequests("/api/reset-all", 1));
        QVERIFY(vektest::waitFor([] { return !Office::toastText().isEmpty(); }));
        QCOMPARE(Office::toastText(), toast);
        QCOMPARE(o.engine.requests("/api/reset-all").first().body, QByteArray("{}"));
    }

    void allowingEverythingAsksFirstAndMovesOnlyWhenTaken()
    {
        Office o;
        o.online();
        bool engineOn = false;
        int refuse = 0;
        o.engine.route("GET", "/api/perms", [&](const vektest::Recorded &) {
            return vektest::Reply::json(QByteArray::fromStdString(
                Json{{"requests", Json::array()}, {"agents", Json::object()}, {"staff", Json::array()},
                     {"deny", Json::array()}, {"autoAllow", engineOn}}.dump()));
        });
        o.engine.route("POST", "/api/perms/auto", [&](const vektest::Recorded &request) {
            if (refuse > 0)
                return vektest::Reply::json("{\"error\":\"Нельзя сейчас\"}", 403);
            engineOn = Json::parse(request.body.toStdString()).value("on", false);
            return vektest::Reply::json("{\"ok\":true}");
        });
        Shown shown(o);
        VekSwitch *sw = shown.page->autoSwitch();
        QVERIFY(!sw->isOn());

        // The question comes first; "Отмена" sends nothing and the switch stays off.
        shown.click(sw);
        mustAnswer(o, QStringLiteral("Отмена"));
        QVERIFY(o.settle());
        QCOMPARE(o.engine.count("/api/perms/auto"), 0);
        QVERIFY(!sw->isOn());

        // A refusal is toasted and the switch stays where it was.
        refuse = 1;
        shown.click(sw);
        QVERIFY(!sw->isOn()); // not before the engine answers
        mustAnswer(o, QStringLiteral("Разрешать"));
        QVERIFY(o.engine.waitForRequests("/api/perms/auto", 1));
        QVERIFY(vektest::waitFor([] { return !Office::toastText().isEmpty(); }));
        QCOMPARE(Office::toastText(), QStringLiteral("Нельзя сейчас"));
        QVERIFY(!sw->isOn());

        // Taken: the store keeps the flag and the switch follows it.
        refuse = 0;
        shown.click(sw);
        mustAnswer(o, QStringLiteral("Разрешать"));
        QVERIFY(vektest::waitFor([&] { return sw->isOn(); }));
        QCOMPARE(o.engine.requests("/api/perms/auto").last().body, QByteArray("{\"on\":true}"));

        // Turning it off asks nothing.
        shown.click(sw);
        QVERIFY(vektest::waitFor([&] { return !sw->isOn(); }));
        QVERIFY(!AlertDialog::topmost(&o.window));
        QCOMPARE(o.engine.requests("/api/perms/auto").last().body, QByteArray("{\"on\":false}"));
    }

    void leavingTheOffice()
    {
        Office o;
        o.online();
        o.prefs->set(pref::server, QStringLiteral("http://mini.local:4777"));
        Shown shown(o);
        shown.page->leave();
        mustAnswer(o, QStringLiteral("Отмена"));
        QCOMPARE(shown.nav->depth(), 1);
        QCOMPARE(o.store->conn, Conn::online);

        shown.page->leave();
        mustAnswer(o, QStringLiteral("Отключиться"));
        QVERIFY(vektest::waitFor([&] { return o.store->conn == Conn::setup; }));
        QCOMPARE(shown.nav->depth(), 0);
        QVERIFY(!o.prefs->has(pref::server));
        QVERIFY(o.prefs->get(pref::detached));
    }

    void themeAndNightFollowTheirNotifiers()
    {
        Office o;
        o.store->theme().set(ThemeMode::light);
        o.store->night().set(QStringLiteral("off"));
        SettingsPage page(*o.store);
        QCOMPARE(page.themeControl()->labels(), (QStringList{"Светлая", "Тёмная", "Авто"}));
        QCOMPARE(page.nightControl()->labels(), (QStringList{"День", "Ночь", "По часам"}));
        QCOMPARE(page.themeControl()->value(), QStringLiteral("light"));
        // From elsewhere: the controls follow at once.
        o.store->theme().set(ThemeMode::system);
        o.store->night().set(QStringLiteral("auto"));
        QCOMPARE(page.themeControl()->value(), QStringLiteral("system"));
        QCOMPARE(page.nightControl()->value(), QStringLiteral("auto"));
        // From the page: the store takes the pick and saves it.
        page.themeControl()->pick(1);
        page.nightControl()->pick(1);
        QCOMPARE(o.store->theme().value, ThemeMode::dark);
        QCOMPARE(o.store->night().value, QStringLiteral("on"));
        QCOMPARE(o.prefs->get(pref::theme), QStringLiteral("dark"));
        QCOMPARE(o.prefs->get(pref::night), QStringLiteral("on"));
    }

    void petCard()
    {
        Office o;
        PetCard card(*o.store);
        QCOMPARE(card.kind()->labels(), (QStringList{"🐈‍⬛  Кот", "🐶  Собачка"}));
        QCOMPARE(card.kind()->value(), QStringLiteral("cat"));
        QCOMPARE(card.label()->text(), QStringLiteral("Чёрно-белый кот. Имя:"));
        QCOMPARE(card.nameField()->text(), QStringLiteral("Томас"));
        QCOMPARE(card.soundRow()->title(), QStringLiteral("Томас мяукает"));

        // The dog without a saved name: its default, and nothing saved for it.
        card.kind()->pick(1);
        o.changed();
        QVERIFY(o.store->petIsDog());
        QCOMPARE(card.nameField()->text(), QStringLiteral("Снежок"));
        QCOMPARE(card.nameField()->placeholderText(), QStringLiteral("Снежок"));
        QCOMPARE(card.label()->text(), QStringLiteral("Белая мальтезе. Имя:"));
        QCOMPARE(card.soundRow()->title(), QStringLiteral("Снежок тявкает"));
        QCOMPARE(card.soundRow()->subtitle(), QStringLiteral("Нажми на собачку в офисе — гавкнет"));
        QVERIFY(!o.prefs->has(pref::dogName));
        // The barks are the app's own sounds: no recording to credit.
        for (const QLabel *label : card.findChildren<QLabel *>())
            QVERIFY2(!label->text().startsWith(QStringLiteral("Лай")), qPrintable(label->text()));

        // Typing saves the name for the dog; a long paste is cut to 20.
        card.nameField()->selectAll();
        type(card.nameField(), QStringLiteral(" Бублик "));
        o.changed();
        QCOMPARE(o.prefs->get(pref::dogName), QStringLiteral("Бублик"));
        QCOMPARE(card.soundRow()->title(), QStringLiteral("Бублик тявкает"));
        card.nameField()->selectAll();
        type(card.nameField(), QStringLiteral("Очень-очень длинное имя собачки"));
        QCOMPARE(card.nameField()->text().size(), PetCard::maxName);
        // An empty name: the hint shows and the title takes the default.
        card.nameField()->selectAll();
        QTest::keyClick(card.nameField(), Qt::Key_Delete);
        o.changed();
        QCOMPARE(card.nameField()->text(), QString());
        QCOMPARE(card.soundRow()->title(), QStringLiteral("Снежок тявкает"));

        // Back to the cat: its own name; the sound flag serves both.
        card.kind()->pick(0);
        QCOMPARE(card.nameField()->text(), QStringLiteral("Томас"));
        QVERIFY(card.soundSwitch()->isOn());
        card.soundSwitch()->flip();
        o.changed();
        QVERIFY(!o.store->catSound());
        QVERIFY(!card.soundSwitch()->isOn());
    }

    void firedStaffAndTheWayBack()
    {
        Office o;
        o.online();
        o.store->_applyMeta(twoStaffMeta());
        o.engine.route("POST", "/api/hire", vektest::Reply::json("{\"ok\":true}"));
        SettingsPage page(*o.store);
        QVERIFY(page.firedSection()->isHidden());
        o.store->fired = {QStringLiteral("bo"), QStringLiteral("ann")};
        o.changed();
        QVERIFY(!page.firedSection()->isHidden());
        QCOMPARE(page.firedNames(), (QStringList{"Аня", "Бо"})); // in the order of the staff
        QCOMPARE(page.sections().last(), QStringLiteral("Уволенные"));
        auto *back = page.firedSection()->findChildren<QPushButton *>(QStringLiteral("rehire")).first();
        back->click();
        QVERIFY(o.engine.waitForRequests("/api/hire", 1));
        QCOMPARE(o.engine.requests("/api/hire").first().body, QByteArray("{\"id\":\"ann\"}"));
        o.store->fired.remove(QStringLiteral("ann"));
        o.changed();
        QCOMPARE(page.firedNames(), QStringList{"Бо"});
        o.store->fired.clear();
        o.changed();
        QVERIFY(page.firedSection()->isHidden());
    }

    void controls()
    {
        // A switch asks and waits to be told; a segmented control takes a pick at once.
        VekSwitch sw;
        QList<bool> asked;
        connect(&sw, &VekSwitch::flipRequested, this, [&](bool on) { asked << on; });
        sw.flip();
        QCOMPARE(asked, QList<bool>{true});
        QVERIFY(!sw.isOn());
        sw.setOn(true);
        QTest::keyClick(&sw, Qt::Key_Space);
        QCOMPARE(asked, (QList<bool>{true, false}));
        sw.setEnabled(false);
        sw.flip();
        QCOMPARE(asked.size(), 2);

        SegmentedControl seg({{"А", "a"}, {"Б", "b"}, {"В", "c"}});
        QStringList picked;
        connect(&seg, &SegmentedControl::picked, this, [&](const QString &v) { picked << v; });
        seg.resize(300, 40);
        QTest::mouseClick(&seg, Qt::LeftButton, {}, QPoint(250, 20));
        QTest::keyClick(&seg, Qt::Key_Left);
        seg.pick(1); // already chosen: nothing told
        seg.setValue(QStringLiteral("zz"));
        QCOMPARE(picked, (QStringList{"c", "b"}));
        QCOMPARE(seg.value(), QStringLiteral("b"));
    }
};

VEK_TEST(TestSettings)
#include "tst_settings.moc"
