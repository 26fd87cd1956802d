// The payment card against a fake engine: its lines and buttons by needsYou and over, the
// question before money is allowed, the payment page through the browser (refused, not
// http, another site), "Уже оплачено" and "Я оплатил", and each request answered exactly
// once whichever card is pressed, however often, and after a time-out or a lost answer.

#include "money_kit.h"
#include "test_registry.h"

#include "vek_office/screens/inbox/inbox_tab.h"
#include "vek_office/screens/money/pay_card.h"

#include <QPushButton>

using namespace vek;
using namespace moneykit;

namespace {

const QString kTimeout = QStringLiteral("Сервер не отвечает. Проверь, что компьютер с офисом включён и офис запущен.");

// The engine's answer to a decision; held back until the gate opens when one is given.
vektest::Reply decided(const QString &id, const QString &status, std::shared_ptr<vektest::ReplyGate> gate = {})
{
    vektest::Reply reply = vektest::Reply::json(dump(Json{{"item", payItem(id, status)}}));
    reply.gate = std::move(gate);
    return reply;
}

// The request y1 of "ann" in the inbox (needs filter) and in the chat's card.
struct Cards {
    Desk desk;
    TextNotifier filter;
    InboxTab *tab = nullptr;
    QPointer<PayCard> chat;

    explicit Cards(Json fields = Json::object())
    {
        filter.value = QStringLiteral("needs");
        putPay(desk, {payItem(QStringLiteral("y1"), QStringLiteral("pending"), fields)});
        tab = new InboxTab(desk.store(), filter);
        desk.nav->push(tab);
        chat = new PayCard(desk.store(), desk.store().pay.first());
        chat->setParent(&desk.office.window);
    }
    ~Cards() { delete chat; }
    PayCard *inbox() const { return qobject_cast<PayCard *>(tab->list()->card(QStringLiteral("pay/y1"))); }
    int decides() const { return desk.office.engine.count("/api/pay/decide"); }
    void changed() { desk.office.changed(); }
};

} // namespace

class TestPayCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<Json>("fields");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("shop");
        const QString both = QStringLiteral("Домены · example.com");
        QTest::newRow("plain") << Json::object() << "" << true << "Разовая покупка" << both;
        QTest::newRow("needs you, with a reason")
            << Json{{"needsYou", true}, {"note", "карта отклонена"}}
            << "Сам заплатить не смог: карта отклонена. Оплати, пожалуйста, ты." << false << "Разовая покупка" << both;
        QTest::newRow("needs you, no reason") << Json{{"needsYou", true}}
                                              << "Сам заплатить не смог. Оплати, пожалуйста, ты." << false
                                              << "Разовая покупка" << both;
        QTest::newRow("over a limit") << Json{{"over", "больше лимита на покупку (5 000 ₸)"}}
                                      << "Сумма больше лимита на покупку (5 000 ₸)." << false << "Разовая покупка"
                                      << both;
        QTest::newRow("monthly") << Json{{"period", "month"}, {"periodText", "каждый месяц"}} << "" << true
                                 << "Подписка: списывается каждый месяц" << both;
        QTest::newRow("no site: the shop alone")
            << Json{{"host", ""}} << "" << true << "Разовая покупка" << "Домены";
        QTest::newRow("no shop: the site alone") << Json{{"shop", ""}} << "" << true << "Разовая покупка" << "example.com";
    }
    void lines()
    {
        QFETCH(Json, fields);
        QFETCH(QString, warning);
        QFETCH(bool, approve);
        QFETCH(QString, period);
        QFETCH(QString, shop);
        Cards c(fields);
        PayCard *card = c.inbox();
        QVERIFY(card);
        QVERIFY(card->headerText().startsWith(QStringLiteral("Аня просит оплату · ")));
        QCOMPARE(card->shopText(), shop);
        QCOMPARE(card->warningText(), warning);
        QCOMPARE(!card->approveButton()->isHidden(), approve);
        QCOMPARE(card->periodText(), period);
        QVERIFY(!card->alreadyButton()->isHidden());
        QVERIFY(card->paidButton()->isHidden());

        Cards unknown(Json{{"agentId", "zz"}});
        QVERIFY(unknown.inbox()->headerText().startsWith(QStringLiteral("Сотрудник просит оплату")));
    }

    // "Разрешить" asks, naming the price, the purchase, the shop and the period; "Отмена"
    // sends nothing, "Разрешить" sends approve once, and the card leaves.
    void approveAsksFirst()
    {
        Cards c;
        c.desk.office.engine.route("POST", "/api/pay/decide", decided(QStringLiteral("y1"), QStringLiteral("approved")));
        c.inbox()->approveButton()->click();
        QVERIFY(c.desk.waitFor([&] { return c.desk.alert(); }));
        QCOMPARE(c.desk.alert()->title(), QStringLiteral("Разрешить оплату?"));
        QVERIFY(press(c.desk, QStringLiteral("Отмена")));
        QVERIFY(c.desk.settle());
        QCOMPARE(c.decides(), 0);

        c.inbox()->approveButton()->click();
        QVERIFY(press(c.desk, QStringLiteral("Разрешить")));
        QVERIFY(c.desk.waitFor([&] { return c.desk.store().payPending().isEmpty(); }));
        QCOMPARE(c.desk.office.engine.requests("/api/pay/decide").last().body,
                 QByteArray(R"({"id":"y1","action":"approve"})"));
        QVERIFY(c.desk.waitFor([&] { return c.desk.toastText() == QStringLiteral("Разрешено: 6 000 ₸. Сотрудник платит"); }));
        c.changed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!c.inbox());
        QCOMPARE(c.decides(), 1);
        QCOMPARE(PayCard::approveQuestion(c.desk.store().pay.first()),
                 QStringLiteral("6 000 ₸ за «Домен zerno.kz» в Домены, example.com. Разовая покупка. Сотрудник заплатит "
                                "сохранённой на сайте картой."));
    }

    // One decide whatever happens; in-flight cards are busy everywhere.
    void exactlyOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("double click") << "double";
        QTest::newRow("inbox and chat card") << "both";
        QTest::newRow("time-out, then the reload") << "timeout";
        QTest::newRow("recorded, connection dropped") << "dropped";
        QTest::newRow("answer without item") << "noitem";
    }
    void exactlyOnce()
    {
        QFETCH(QString, how);
        Cards c;
        Office &o = c.desk.office;
        const auto answer = std::make_shared<vektest::ReplyGate>();
        if (how == QLatin1String("dropped")) {
            vektest::Reply drop = vektest::Reply::json("{}");
            drop.dropAfterHead = true;
            o.engine.route("POST", "/api/pay/decide", drop);
        } else if (how == QLatin1String("noitem")) {
            o.engine.route("POST", "/api/pay/decide", vektest::Reply::json(R"({"ok":true})"));
        } else {
            o.engine.route("POST", "/api/pay/decide", decided(QStringLiteral("y1"), QStringLiteral("declined"), answer));
        }
        // The engine's list after the decision: the request is no longer pending.
        o.engine.route("GET", "/api/pay",
                       vektest::Reply::json(dump(document({payItem(QStringLiteral("y1"), QStringLiteral("declined"))}))));

        c.inbox()->declineButton()->click();
        if (how == QLatin1String("double"))
            c.inbox()->declineButton()->click();
        if (how == QLatin1String("both"))
            c.chat->declineButton()->click();
        c.changed();
        QVERIFY(c.inbox()->busy());
        QVERIFY(!c.inbox()->declineButton()->isEnabled());
        QVERIFY(!c.chat->alreadyButton()->isEnabled());
        QVERIFY(o.engine.waitForRequests("/api/pay/decide", 1));
        if (how == QLatin1String("timeout")) {
            QVERIFY(c.desk.settle());
            QVERIFY(c.inbox()->busy()); // still waiting for the answer
            o.clock.advance(VekApi::postTimeoutMs);
        }
        answer->open(); // after the time-out, when there was one
        QVERIFY(c.desk.waitFor([&] { return o.store->payDeciding.isEmpty(); }));
        QVERIFY(o.store->payPending().isEmpty());
        const bool reloaded = how != QLatin1String("double") && how != QLatin1String("both");
        QCOMPARE(o.engine.count("/api/pay") > 0, reloaded);
        c.changed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!c.inbox());
        QVERIFY(c.desk.settle());
        QCOMPARE(c.decides(), 1);
        // The decision that is no longer offered cannot be sent again from a stale card.
        if (c.chat) {
            c.chat->_go(PayAction::decline);
            QVERIFY(c.desk.settle());
        }
    }

    // A refusal is toasted and the card is usable again; nothing is reloaded.
    void refusal()
    {
        Cards c;
        c.desk.office.engine.route("POST", "/api/pay/decide", vektest::Reply::json(R"({"error":"Лимит исчерпан"})", 400));
        c.inbox()->declineButton()->click();
        QVERIFY(c.desk.waitFor([&] { return c.desk.toastText() == QStringLiteral("Лимит исчерпан"); }));
        QVERIFY(!c.inbox()->busy());
        QVERIFY(c.inbox()->declineButton()->isEnabled());
        QVERIFY(c.chat->declineButton()->isEnabled());
        QCOMPARE(c.desk.store().payPending().size(), 1);
        QCOMPARE(c.desk.office.engine.count("/api/pay"), 0);
    }

    // The payment page: a refusing browser keeps "Уже оплачено"; an opened page turns it
    // into "Я оплатил"; a link that is not http never reaches the browser; a page on
    // another site is pointed out.
    void openPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("reaches");
        QTest::addColumn<bool>("opened");
        QTest::newRow("opens") << "https://example.com/pay" << false << true << true;
        QTest::newRow("browser refuses") << "https://example.com/pay" << true << true << false;
        QTest::newRow("file link") << "file:///etc/passwd" << false << false << false;
        QTest::newRow("script link") << "javascript:alert(1)" << false << false << false;
        QTest::newRow("empty") << "" << false << false << false;
    }
    void openPage()
    {
        QFETCH(QString, url);
        QFETCH(bool, refuse);
        QFETCH(bool, reaches);
        QFETCH(bool, opened);
        TestBrowser browser;
        browser.refuse = refuse;
        Cards c(Json{{"url", toStd(url)}});
        c.inbox()->payButton()->click();
        QCOMPARE(browser.opened.size(), reaches ? 1 : 0);
        QCOMPARE(c.inbox()->opened(), opened);
        QCOMPARE(c.inbox()->alreadyButton()->isHidden(), opened);
        QCOMPARE(c.inbox()->paidButton()->isHidden(), !opened);
        if (!opened)
            QCOMPARE(c.desk.toastText(), QStringLiteral("Не получилось открыть страницу оплаты"));
        // The other card of the request keeps its own state.
        QVERIFY(!c.chat->opened());
        // The state stays with the request when the inbox rebuilds.
        c.changed();
        QCOMPARE(c.inbox()->opened(), opened);
        QCOMPARE(c.decides(), 0);
    }

    void otherSite()
    {
        Cards same(Json{{"url", "https://pay.example.com/x"}, {"host", "example.com"}});
        QCOMPARE(same.inbox()->hostWarning(), QString());
        Cards other(Json{{"url", "https://examp1e.net/x"}, {"host", "example.com"}});
        QCOMPARE(other.inbox()->hostWarning(), QStringLiteral("Страница оплаты на другом сайте: examp1e.net"));
    }

    // "Уже оплачено" asks; "Ещё нет" sends nothing, "Да, оплачено" sends paid.
    void confirmPaid()
    {
        TestBrowser browser;
        Cards c;
        c.desk.office.engine.route("POST", "/api/pay/decide", decided(QStringLiteral("y1"), QStringLiteral("paid")));
        c.inbox()->alreadyButton()->click();
        QVERIFY(c.desk.waitFor([&] { return c.desk.alert(); }));
        QCOMPARE(c.desk.alert()->title(), QStringLiteral("Уже оплачено?"));
        QVERIFY(press(c.desk, QStringLiteral("Ещё нет")));
        QVERIFY(c.desk.settle());
        QCOMPARE(c.decides(), 0);
        c.inbox()->payButton()->click();
        c.inbox()->paidButton()->click();
        QVERIFY(press(c.desk, QStringLiteral("Да, оплачено")));
        QVERIFY(c.desk.waitFor([&] { return c.decides() == 1 && c.desk.store().payDeciding.isEmpty(); }));
        QCOMPARE(c.desk.office.engine.requests("/api/pay/decide").last().body, QByteArray(R"({"id":"y1","action":"paid"})"));
        QVERIFY(c.desk.waitFor([&] { return c.desk.toastText() == QStringLiteral("Отмечено, сотрудник продолжает"); }));
    }
};

VEK_TEST(TestPayCard)
#include "tst_pay_card.moc"
