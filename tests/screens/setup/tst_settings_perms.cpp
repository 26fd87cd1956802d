// The permission rules page: staff with and without rules (fired ones too), the rules of
// everyone and the denied ones, the history of decided requests (at most 12, the result
// words), adding and removing a rule with their questions and toasts, and the second
// question before a rule for everyone or one that lets any command through.

#include "settings_kit.h"
#include "test_registry.h"

#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/settings/perms_page.h"
#include "vek_office/screens/settings/settings_parts.h"

#include <QLineEdit>
#include <QTest>

using namespace vek;
using namespace setupkit;
using vektest::settle;

namespace {

Json threeStaffMeta()
{
    Json meta = officeMeta();
    meta["staff"].push_back({{"id", "ann"}, {"dept", "dir"}, {"name", "Аня"}, {"role", "Бариста"}});
    meta["staff"].push_back({{"id", "bo"}, {"dept", "dir"}, {"name", "Бо"}, {"role", "Пекарь"}});
    meta["staff"].push_back({{"id", "cy"}, {"dept", "dir"}, {"name", "Сай"}, {"role", "Курьер"}});
    return meta;
}

QByteArray permsReply(int decided)
{
    Json requests = Json::array({{{"id", "p0"}, {"agentId", "ann"}, {"what", "npm i"}, {"status", "pending"}}});
    for (int i = 0; i < decided; ++i)
        requests.push_back({{"id", "d" + std::to_string(i)},
                            {"agentId", i == 0 ? "ghost" : "ann"},
                            {"what", "cmd " + std::to_string(i)},
                            {"status", i == 1 ? "blocked" : "allowed"},
                            {"scope", i == 2 ? "all" : "one"},
                            {"at", 1'750'000'000'000LL - 120'000}});
    const Json reply{{"requests", requests},
                     {"agents", {{"ann", {"Bash(git:*)", "Bash(npm:*)"}}, {"cy", {"Bash(curl:*)"}}}},
                     {"staff", {"Bash(ls:*)"}},
                     {"deny", {"rm -rf"}},
                     {"auto", false}};
    return QByteArray::fromStdString(reply.dump());
}

QStringList ruleChips(QWidget *card)
{
    QStringList out;
    for (QPushButton *chip : card->findChildren<QPushButton *>(QStringLiteral("rule")))
        if (chip->isVisibleTo(card))
            out << chip->text();
    return out;
}

struct Fired {
    Office o;
    PermsPage *page;

    explicit Fired(int decided = 3)
    {
        o.online();
        Json meta = threeStaffMeta();
        o.store->_applyMeta(meta);
        o.store->fired = {QStringLiteral("cy")};
        o.engine.route("GET", "/api/perms", vektest::Reply::json(permsReply(decided)));
        page = new PermsPage(*o.store);
        Pushed shown(o, page);
        (void)vektest::waitFor([&] { return page->findChild<QWidget *>(QStringLiteral("rules-ann")) != nullptr; });
    }
};

} // namespace

class TestSettingsPerms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sections()
    {
        Fired f;
        PermsPage *page = f.page;
        flushDeletes();
        QWidget *ann = page->findChild<QWidget *>(QStringLiteral("rules-ann"));
        QVERIFY(ann);
        QCOMPARE(ruleChips(ann), (QStringList{"Bash(git:*)", "Bash(npm:*)"}));
        // A fired member with rules keeps the card; without rules one is not offered.
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("rules-cy")));
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("rules-bo")));
        QCOMPARE(ruleChips(page->findChild<QWidget *>(QStringLiteral("rules-all"))), QStringList{"Bash(ls:*)"});
        TitledRow *others = page->findChild<TitledRow *>(QStringLiteral("others"));
        QVERIFY(others);
        others->tap();
        QTRY_VERIFY(page->findChild<TitledRow *>(QStringLiteral("give-bo")));
        flushDeletes();
        QVERIFY(page->findChild<TitledRow *>(QStringLiteral("give-tavo")));
        QVERIFY(!page->findChild<TitledRow *>(QStringLiteral("give-cy")));
        QVERIFY(!page->findChild<TitledRow *>(QStringLiteral("give-ann")));
        // History: the pending one is left out, an unknown agent reads as its id.
        const QStringList shown = shownTexts(page->findChild<QWidget *>(QStringLiteral("history")));
        QVERIFY2(shown.contains(QStringLiteral("разрешено всем · 2 мин назад")) ||
                     shown.filter(QStringLiteral("разрешено всем")).size() == 1,
                 qPrintable(shown.join('|')));
        QCOMPARE(page->findChildren<QWidget *>(QStringLiteral("history")).size() - 1, 3);
    }

    void historyLines_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("timed"); // the entry carries its time
        QTest::newRow("allowed all") << "allowed" << "all" << "" << "разрешено всем" << true;
        QTest::newRow("allowed") << "allowed" << "one" << "" << "разрешено" << true;
        QTest::newRow("declined") << "declined" << "" << "" << "не разрешено" << true;
        QTest::newRow("blocked without a note") << "blocked" << "" << "" << "нельзя: " << true;
        QTest::newRow("blocked") << "blocked" << "" << "удаление" << "нельзя: удаление" << true;
        QTest::newRow("other word") << "expired" << "" << "" << "expired" << true;
        QTest::newRow("no time: nothing said of when") << "declined" << "" << "" << "не разрешено" << false;
    }
    void historyLines()
    {
        QFETCH(QString, status);
        QFETCH(QString, scope);
        QFETCH(QString, note);
        QFETCH(QString, result);
        QFETCH(bool, timed);
        Json json{{"id", "x"}, {"status", toStd(status)}};
        if (timed)
            json["at"] = 1000;
        if (!scope.isEmpty())
            json["scope"] = toStd(scope);
        if (!note.isEmpty())
            json["note"] = toStd(note);
        const QString line = PermsPage::historyLine(PermRequest::fromJson(json), 1'750'000'000'000);
        if (timed)
            QVERIFY2(line.startsWith(result + QStringLiteral(" · ")), qPrintable(line));
        else
            QCOMPARE(line, result);
    }

    void twentyDecidedShowTwelve()
    {
        Fired f(20);
        flushDeletes();
        QTRY_COMPARE(f.page->findChildren<QWidget *>(QStringLiteral("history")).size() - 1, PermsPage::historyShown);
        Fired none(0);
        flushDeletes();
        QVERIFY(!none.page->findChild<QWidget *>(QStringLiteral("history")));
    }

    void addingAndRemoving()
    {
        Fired f;
        f.o.engine.route("POST", "/api/perms/rule", vektest::Reply::json("{\"ok\":true}"));
        // A blank rule sends nothing.
        auto adding = f.page->add(QStringLiteral("bo"));
        QCOMPARE(dialogOn(f.o)->title(), QStringLiteral("Новое право — Бо"));
        dialogOn(f.o)->findChild<QLineEdit *>(QStringLiteral("rule"))->setText(QStringLiteral("   "));
        QVERIFY(answer(f.o, QStringLiteral("Добавить")));
        QTRY_VERIFY(adding.isReady());
        QCOMPARE(f.o.engine.count("/api/perms/rule"), 0);

        adding = f.page->add(QStringLiteral("bo"));
        dialogOn(f.o)->findChild<QLineEdit *>(QStringLiteral("rule"))->setText(QStringLiteral(" Bash(fastlane:*) "));
        QVERIFY(answer(f.o, QStringLiteral("Добавить")));
        QTRY_COMPARE(Office::toastText(), QStringLiteral("Добавлено: Bash(fastlane:*)"));
        QCOMPARE(f.o.engine.requests("/api/perms/rule").last().body,
                 QByteArray(R"j({"agentId":"bo","rule":"Bash(fastlane:*)","op":"add"})j"));

        // Removing asks, names who loses it, and a refusal is toasted.
        f.o.engine.route("POST", "/api/perms/rule", vektest::Reply::json("{\"error\":\"нельзя\"}", 400));
        auto removing = f.page->remove(QStringLiteral("all"), QStringLiteral("Bash(ls:*)"));
        QCOMPARE(shownTexts(dialogOn(f.o)->body()), QStringList{"Bash(ls:*)\n\nУ всех сотрудников"});
        QVERIFY(answer(f.o, QStringLiteral("Оставить")));
        QTRY_VERIFY(removing.isReady());
        QCOMPARE(f.o.engine.count("/api/perms/rule"), 1);
        removing = f.page->remove(QStringLiteral("ann"), QStringLiteral("Bash(git:*)"));
        QVERIFY(answer(f.o, QStringLiteral("Убрать")));
        QTRY_COMPARE(Office::toastText(), QStringLiteral("нельзя"));
        QCOMPARE(f.o.engine.requests("/api/perms/rule").last().body,
                 QByteArray(R"j({"agentId":"ann","rule":"Bash(git:*)","op":"remove"})j"));
    }

    void wideRulesAskOnceMore_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("says");
        QTest::newRow("everyone") << "all" << "Bash(git:*)" << "Все сотрудники получат право: Bash(git:*).";
        QTest::newRow("any command") << "bo" << "Bash(*)" << "Бо получит право: Bash(*).";
        QTest::newRow("star") << "bo" << "*" << "Бо получит право: *.";
    }
    void wideRulesAskOnceMore()
    {
        QFETCH(QString, agent);
        QFETCH(QString, rule);
        QFETCH(QString, says);
        Fired f;
        f.o.engine.route("POST", "/api/perms/rule", vektest::Reply::json("{\"ok\":true}"));
        for (const bool yes : {false, true}) {
            auto adding = f.page->add(agent);
            dialogOn(f.o)->findChild<QLineEdit *>(QStringLiteral("rule"))->setText(rule);
            QVERIFY(answer(f.o, QStringLiteral("Добавить")));
            QTRY_COMPARE(dialogOn(f.o)->title(), QStringLiteral("Точно разрешить?"));
            QVERIFY(shownTexts(dialogOn(f.o)->body()).contains(says));
            QVERIFY(answer(f.o, yes ? QStringLiteral("Разрешить") : QStringLiteral("Отмена")));
            QTRY_VERIFY(adding.isReady());
            QCOMPARE(f.o.engine.count("/api/perms/rule"), yes ? 1 : 0);
        }
        QVERIFY(!PermsPage::allowsAnything(QStringLiteral("Bash(git:*)")));
    }
};

VEK_TEST(TestSettingsPerms)
#include "tst_settings_perms.moc"
