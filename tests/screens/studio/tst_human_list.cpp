// The request list: its groups and count line, the card's texts, and creating a draft
// (the page opens; failures are toasted; a double click makes one draft).

#include "human_kit.h"
#include "test_registry.h"

#include "vek_office/screens/human/human_list.h"
#include "vek_office/screens/human/people_page.h"
#include "vek_office/screens/page_kit/cards.h"
#include "vek_office/screens/page_kit/keyed_list.h"

#include <QPushButton>
#include <QTest>

using namespace vek;
using namespace humankit;

namespace {

Json r(const QString &id, const QString &status, Json fields = Json::object())
{
    return request(id, status, std::move(fields));
}

} // namespace

class TestHumanList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void groups_data()
    {
        QTest::addColumn<Json>("request");
        QTest::addColumn<QString>("groups"); // "n" waits for you, "w" with executors, "c" closed
        QTest::newRow("plain draft") << r("a", "draft") << "w";
        QTest::newRow("asked draft") << r("a", "draft", {{"asked", true}}) << "n";
        QTest::newRow("ready") << r("a", "ready") << "n";
        QTest::newRow("sent") << r("a", "sent") << "w";
        QTest::newRow("sent with unread") << r("a", "sent", {{"unread", 2}}) << "n";
        QTest::newRow("rework") << r("a", "rework") << "w";
        QTest::newRow("delivered") << r("a", "delivered") << "n";
        QTest::newRow("accepted") << r("a", "accepted") << "n";
        QTest::newRow("paid") << r("a", "paid") << "c";
        QTest::newRow("paid with unread shows twice") << r("a", "paid", {{"unread", 1}}) << "nc";
        QTest::newRow("cancelled") << r("a", "cancelled") << "c";
        QTest::newRow("unknown status") << r("a", "archived") << "c";
    }
    void groups()
    {
        QFETCH(Json, request);
        QFETCH(QString, groups);
        Desk desk;
        desk.put({r("z", "sent"), request});
        HumanListPage page(desk.store());
        const QString marks = QStringLiteral("nwc");
        for (int g = 0; g < HumanListPage::groupCount; ++g) {
            const bool in = groups.contains(marks[g]);
            QCOMPARE(page.keys(g).contains(QStringLiteral("h/a")), in);
        }
        // The store's order is kept within a group.
        QCOMPARE(page.keys(1).first(), QStringLiteral("h/z"));
        QVERIFY(!page.showsEmpty());
    }

    void statsLine_data()
    {
        QTest::addColumn<QList<Json>>("requests");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing") << QList<Json>{} << "";
        QTest::newRow("drafts and cancelled only") << QList<Json>{r("a", "draft"), r("b", "cancelled")} << "";
        QTest::newRow("one ready") << QList<Json>{r("a", "ready")} << "Отдано людям: 1 · принято: 0";
        QTest::newRow("accepted and paid, one in round 3")
            << QList<Json>{r("a", "accepted", {{"round", 1}}), r("b", "paid", {{"round", 3}}), r("c", "sent"),
                           r("d", "draft")}
            << "Отдано людям: 3 · принято: 2 (с первого раза 1)";
    }
    void statsLine()
    {
        QFETCH(QList<Json>, requests);
        QFETCH(QString, line);
        Desk desk;
        desk.put(requests);
        HumanStatsLine stats(desk.store());
        QCOMPARE(stats.shown(), line);
        QCOMPARE(stats.isHidden(), line.isEmpty());
    }

    void cardTexts_data()
    {
        QTest::addColumn<Json>("request");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("unread");
        // updatedAt holds minutes ago; the test turns it into a time on the test's clock.
        const qint64 now = 0;
        QTest::newRow("no person")
            << r("a", "draft", {{"updatedAt", now}}) << "Исполнитель не выбран" << "только что" << "";
        QTest::newRow("asked by a known agent with a project")
            << r("a", "draft",
                 {{"asked", true}, {"from", {{"agentId", "ann"}}}, {"project", "Меню"}, {"personName", "Ира"},
                  {"updatedAt", now - 5}})
            << "Ира" << "зовёт Аня · Меню · 5 мин назад" << "";
        QTest::newRow("unknown agent leaves the call out")
            << r("a", "draft", {{"asked", true}, {"from", {{"agentId", "ghost"}}}, {"updatedAt", now}}) << "Исполнитель не выбран"
            << "только что" << "";
        QTest::newRow("unread with the last message")
            << r("a", "sent",
                 {{"unread", 2}, {"updatedAt", now}, {"chat", Json::array({{{"from", "you"}, {"text", "Привет"}},
                                                                            {{"from", "guest"}, {"text", "Готово <b>"}}})}})
            << "Исполнитель не выбран" << "только что" << "Новых сообщений: 2 · Готово <b>";
        QTest::newRow("unread with an empty chat")
            << r("a", "sent", {{"unread", 1}, {"updatedAt", now}}) << "Исполнитель не выбран" << "только что"
            << "Новых сообщений: 1 · ";
    }
    void cardTexts()
    {
        QFETCH(Json, request);
        QFETCH(QString, person);
        QFETCH(QString, sub);
        QFETCH(QString, unread);
        Desk desk;
        request["updatedAt"] = Clock::get()->nowMs() + request.value("updatedAt", qint64(0)) * 60000;
        desk.put({request});
        HumanCard card(desk.store(), desk.store().human.first());
        QCOMPARE(card.texts().person, person);
        QCOMPARE(card.texts().sub, sub);
        QCOMPARE(card.texts().unread, unread);
        QCOMPARE(card.pill()->text(), humanLabel(desk.store().human.first().status));
    }

    // A notification that changes nothing the cards show rebuilds no card.
    void unrelatedNotificationKeepsCards()
    {
        Desk desk;
        desk.put({r("a", "sent", {{"updatedAt", Clock::get()->nowMs()}}), r("b", "paid")});
        HumanListPage page(desk.store());
        const quint64 made = page.group(1)->made() + page.group(2)->made();
        const quint64 rebuilds = RefreshingCard::rebuilds();
        desk.store().officeName = QStringLiteral("Другое имя");
        desk.office.changed();
        QCOMPARE(page.group(1)->made() + page.group(2)->made(), made);
        QCOMPARE(RefreshingCard::rebuilds(), rebuilds);
    }

    void emptyThenCreated()
    {
        Desk desk;
        auto *page = new HumanListPage(desk.store());
        desk.nav->push(page);
        QVERIFY(page->showsEmpty());
        desk.answer(QStringLiteral("draft"), Json{{"item", r("new1", "draft")}});
        page->findChild<QPushButton *>(QStringLiteral("emptyCreate"))->click();
        QVERIFY(desk.waitFor([&] { return desk.nav->depth() == 2; }));
        QVERIFY(desk.waitFor([&] { return !page->showsEmpty(); }));
        QCOMPARE(page->keys(1), QStringList{"h/new1"});
        QCOMPARE(desk.bodies(QStringLiteral("draft")), QList<QByteArray>{"{}"});
    }

    void createFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        QTest::newRow("engine refuses") << 400 << QByteArray("{\"error\":\"нельзя\"}") << "нельзя";
        QTest::newRow("no item") << 200 << QByteArray("{}") << "Не получилось создать заявку";
        QTest::newRow("not an object") << 200 << QByteArray("[1]") << "";
    }
    void createFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        Desk desk;
        desk.office.engine.route("POST", "/api/human/draft", vektest::Reply::json(reply, status));
        vektest::settle(HumanListPage::create(desk.home, desk.store()));
        QCOMPARE(desk.nav->depth(), 0);
        if (toast.isEmpty())
            QVERIFY(!desk.toastText().isEmpty());
        else
            QCOMPARE(desk.toastText(), toast);
        QVERIFY(desk.store().human.isEmpty());
        QVERIFY(!humanCreating().value());
    }

    // Two quick presses while the engine is slow make one draft.
    void doubleClickMakesOneDraft()
    {
        Desk desk;
        desk.put({r("old", "paid")});
        auto *page = new HumanListPage(desk.store());
        desk.nav->push(page);
        vektest::Reply slow = vektest::Reply::json(QByteArray::fromStdString(Json{{"item", r("new1", "draft")}}.dump()));
        slow.delayHeadMs = 200;
        desk.office.engine.route("POST", "/api/human/draft", slow);
        page->createButton()->click();
        QVERIFY(!page->createButton()->isEnabled());
        QTest::mouseClick(page->createButton(), Qt::LeftButton);
        HumanListPage::create(page, desk.store());
        QVERIFY(desk.waitFor([&] { return desk.nav->depth() == 2; }));
        QVERIFY(desk.settle());
        QCOMPARE(desk.office.engine.count("/api/human/draft"), 1);
        QVERIFY(page->createButton()->isEnabled());
    }

    // A long list shows its first cards at once and the rest from the event loop.
    void longListComesInSteps()
    {
        Desk desk;
        QList<Json> many;
        for (int i = 0; i < 130; ++i)
            many.append(r(QStringLiteral("x%1").arg(i), i < 100 ? QStringLiteral("paid") : QStringLiteral("sent")));
        desk.put(many);
        HumanListPage page(desk.store());
        QCOMPARE(page.keys(1).size() + page.keys(2).size(), 40);
        QVERIFY(desk.waitFor([&] { return page.keys(1).size() + page.keys(2).size() == 130; }));
        QCOMPARE(page.keys(1).first(), QStringLiteral("h/x100"));
        QCOMPARE(page.keys(2).last(), QStringLiteral("h/x99"));
    }

    void peopleButtonOpensPeople()
    {
        Desk desk;
        auto *page = new HumanListPage(desk.store());
        desk.nav->push(page);
        page->findChild<QAbstractButton *>(QStringLiteral("people"))->click();
        QVERIFY(qobject_cast<PeoplePage *>(desk.nav->top()));
    }
};

VEK_TEST(TestHumanList)
#include "tst_human_list.moc"
