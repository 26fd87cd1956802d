// The ask approval card on a fake engine: its title, route words and "Всегда разрешать"
// for the director, unknown ids and empty senders; the plain decisions; always allowing,
// which lends from the partner record as the store holds it when the lending is sent
// (a member taken back while the question was open stays taken back, none twice); each
// failure's toast; and the card in the inbox.

#include "partners_kit.h"
#include "test_registry.h"

#include "vek_office/screens/inbox/inbox_tab.h"
#include "vek_office/screens/partners/ask_approval.h"

using namespace vek;
using namespace partnerskit;

namespace {

struct Card {
    Desk desk;
    QPointer<AskApproval> card;

    explicit Card(const Json &partner, const Json &theAsk)
    {
        putPartners(desk, {partner});
        const PartnerOffice record = PartnerOffice::fromJson(partner);
        card = new AskApproval(desk.store(), record, PartnerAsk::fromJson(theAsk));
        desk.nav->push(card);
        QVERIFY(desk.settle());
    }
};

} // namespace

class TestPartnersAsks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("alwaysShown");
        QTest::addColumn<bool>("alwaysEnabled");
        QTest::newRow("own staff") << "ann" << "Анна" << "direct" << "«Колос» (Анна) просит: Аня" << "Пойдёт сразу ему" << true
                                   << true;
        QTest::newRow("the director") << "tavo" << "Анна" << "director" << "«Колос» (Анна) просит: Таво"
                                      << "Пойдёт через директора" << false << true;
        QTest::newRow("an unknown id") << "ghost" << "" << "reception" << "«Колос» просит: ghost" << "Пойдёт через ресепшен"
                                       << true << false;
        QTest::newRow("an unknown route") << "bo" << "" << "teleport" << "«Колос» просит: Бо" << "Пойдёт через ресепшен"
                                          << true << true;
    }
    void texts()
    {
        QFETCH(QString, to);
        QFETCH(QString, who);
        QFETCH(QString, route);
        QFETCH(QString, title);
        QFETCH(QString, words);
        QFETCH(bool, alwaysShown);
        QFETCH(bool, alwaysEnabled);
        Card c(office(QStringLiteral("p1"), {{"name", "Колос"}, {"route", toStd(route)}}),
               ask(QStringLiteral("r1"), to, {{"who", toStd(who)}}));
        QCOMPARE(c.card->titleText(), title);
        QCOMPARE(c.card->bodyText(), QStringLiteral("Сделай афишу"));
        QCOMPARE(c.card->routeText(), words);
        QCOMPARE(!c.card->alwaysButton()->isHidden(), alwaysShown);
        QCOMPARE(c.card->alwaysButton()->isEnabled(), alwaysEnabled);
        if (alwaysShown)
            QCOMPARE(c.card->alwaysText(),
                     QStringLiteral("Всегда разрешать: ") + c.card->addressee() + QStringLiteral(" выполняет всё, что просит «Колос»"));
    }

    void decide()
    {
        Card c(office(QStringLiteral("p1")), ask(QStringLiteral("r1"), QStringLiteral("ann")));
        const auto refusal = std::make_shared<vektest::ReplyGate>();
        answer(c.desk, QStringLiteral("decide"), Json{{"error", "Просьба уже решена"}}, 409, refusal);
        c.card->refuseButton()->click();
        QVERIFY(c.card->busy());
        QVERIFY(!c.card->allowButton()->isEnabled());
        QVERIFY(!c.card->alwaysButton()->isEnabled());
        refusal->open();
        QVERIFY(c.desk.waitFor([&] { return !c.card->busy(); }));
        QCOMPARE(c.desk.toastText(), QStringLiteral("Просьба уже решена"));
        QVERIFY(c.card->allowButton()->isEnabled());
        answer(c.desk, QStringLiteral("decide"), Json{{"ok", true}, {"partner", block({office(QStringLiteral("p1"))})}});
        c.card->allowButton()->click();
        QVERIFY(c.desk.waitFor([&] { return bodies(c.desk, QStringLiteral("decide")).size() == 2; }));
        QVERIFY(c.desk.waitFor([&] { return c.desk.store().partnerWaiting() == 0; }));
        QCOMPARE(bodies(c.desk, QStringLiteral("decide")),
                 (QList<QByteArray>{R"({"id":"p1","rid":"r1","ok":false})", R"({"id":"p1","rid":"r1","ok":true})"}));
    }

    // The lent list sent is the store's at that moment: bo, taken back while the question
    // was open, is not lent again; ann, already lent there, is not added twice.
    void alwaysReadsTheStore_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<Json>("lentNow");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("taken back meanwhile") << "ann" << Json::array() << QByteArray(R"({"id":"p1","lent":["ann"]})");
        QTest::newRow("already lent") << "ann" << Json{"ann", "ann"} << QByteArray(R"({"id":"p1","lent":["ann"]})");
        QTest::newRow("added at the end") << "ann" << Json{"kim"} << QByteArray(R"({"id":"p1","lent":["kim","ann"]})");
    }
    void alwaysReadsTheStore()
    {
        QFETCH(QString, to);
        QFETCH(Json, lentNow);
        QFETCH(QByteArray, sent);
        Card c(office(QStringLiteral("p1"), {{"name", "Колос"}, {"lent", {"bo"}}}), ask(QStringLiteral("r1"), to));
        answer(c.desk, QStringLiteral("decide"), Json{{"ok", true}});
        answer(c.desk, QStringLiteral("settings"), Json{{"ok", true}});
        c.card->alwaysButton()->click();
        QVERIFY(c.desk.waitFor([&] { return c.desk.alert() != nullptr; }));
        QCOMPARE(c.desk.alert()->title(), QStringLiteral("Полный доступ к: Аня?"));
        // The engine's event stream changes the partner while the question is open.
        putPartners(c.desk, {office(QStringLiteral("p1"), {{"name", "Колос"}, {"lent", lentNow}})});
        QVERIFY(press(c.desk, QStringLiteral("Дать доступ")));
        QVERIFY(c.desk.waitFor([&] { return !c.desk.toastText().isEmpty(); }));
        QCOMPARE(posts(c.desk), (QStringList{QStringLiteral(R"(decide {"id":"p1","rid":"r1","ok":true})"),
                                              QStringLiteral("settings ") + QString::fromUtf8(sent)}));
        QCOMPARE(c.desk.toastText(), QStringLiteral("Аня теперь выполняет просьбы «Колос» без твоего «да»"));
    }

    void alwaysFailures()
    {
        Card c(office(QStringLiteral("p1")), ask(QStringLiteral("r1"), QStringLiteral("ann")));
        // Cancelled: nothing is sent.
        c.card->alwaysButton()->click();
        QVERIFY(press(c.desk, QStringLiteral("Отмена")));
        QVERIFY(c.desk.settle());
        QVERIFY(posts(c.desk).isEmpty());
        // A refused decision lends nothing.
        answer(c.desk, QStringLiteral("decide"), Json{{"error", "Партнёр отключён"}}, 400);
        c.card->alwaysButton()->click();
        QVERIFY(press(c.desk, QStringLiteral("Дать доступ")));
        QVERIFY(c.desk.waitFor([&] { return !c.desk.toastText().isEmpty(); }));
        QCOMPARE(c.desk.toastText(), QStringLiteral("Партнёр отключён"));
        QCOMPARE(c.desk.office.engine.count("/api/partner/settings"), 0);
        QVERIFY(!c.card->busy());
        // A refused lending after an allowed decision is told.
        Toast::hide();
        answer(c.desk, QStringLiteral("decide"), Json{{"ok", true}});
        answer(c.desk, QStringLiteral("settings"), Json{{"error", "Не сохранилось"}}, 500);
        c.card->alwaysButton()->click();
        QVERIFY(press(c.desk, QStringLiteral("Дать доступ")));
        QVERIFY(c.desk.waitFor([&] { return c.desk.toastText() == QStringLiteral("Не сохранилось"); }));
        QCOMPARE(c.desk.office.engine.count("/api/partner/settings"), 1);
    }

    // The inbox shows the card under the key "pa" and the rid, in place of any stand-in.
    void inInbox()
    {
        Desk desk;
        TextNotifier filter;
        filter.value = QStringLiteral("needs");
        putPartners(desk, {office(QStringLiteral("p1"), {{"name", "Колос"}, {"asks", {ask("r7", "bo"), ask("r8", "ann", {{"status", "done"}})}}})});
        auto *tab = new InboxTab(desk.store(), filter);
        desk.nav->push(tab);
        QVERIFY(desk.settle());
        auto *card = qobject_cast<AskApproval *>(tab->list()->card(QStringLiteral("pa/r7")));
        QVERIFY(card);
        QCOMPARE(card->titleText(), QStringLiteral("«Колос» (Анна) просит: Бо"));
        QVERIFY(!tab->list()->card(QStringLiteral("pa/r8")));
    }
};

VEK_TEST(TestPartnersAsks)
#include "tst_partners_asks.moc"
