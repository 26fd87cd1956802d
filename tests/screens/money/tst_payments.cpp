// The payments page on a fake engine: reloads only when ids or statuses change, the card
// tile, the journal rows with "Отозвать" and "Убрать запись", the card settings with the
// six limits, and the ledger: its figures, subscriptions confirmed once, the table copied
// and the add dialog with its date and the engine's refusal.

#include "money_kit.h"
#include "test_registry.h"

#include "vek_office/screens/money/ledger.h"
#include "vek_office/screens/money/pay_card.h"
#include "vek_office/screens/money/payments_page.h"
#include "vek_office/screens/page_kit/keyed_list.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace vek;
using namespace moneykit;

namespace {

Json ledgerMap()
{
    return Json{{"subs", Json::array({{{"key", 7}, {"what", "Хостинг"}, {"price", "2 500 ₸"}, {"shop", "Облако"},
                                       {"periodText", "каждый месяц"}, {"nextText", "18.12"}, {"overdue", true}},
                                      {{"key", "s2"}, {"what", "Домен"}, {"price", "6 000 ₸"}, {"shop", "Домены"},
                                       {"periodText", "каждый год"}, {"nextText", "02.03"}}})},
                {"months", Json::array({{{"month", "2025-03"}, {"text", "9 000 ₸"}}, {{"month", "2025-13"}, {"text", "1 ₸"}}})}};
}

using Items = QList<Json>;

struct Page {
    Desk desk;
    PaymentsPage *page = nullptr;

    explicit Page(const QList<Json> &items, Json settings = Json::object(), std::optional<Json> ledger = std::nullopt)
    {
        putPay(desk, items);
        answer(document(items, settings, ledger));
        page = new PaymentsPage(desk.store());
        desk.nav->push(page);
        QVERIFY(desk.waitFor([&] { return page->state() == PaymentsPage::State::document; }));
    }
    void answer(const Json &doc, int status = 200)
    {
        desk.office.engine.route("GET", "/api/pay", vektest::Reply::json(dump(doc), status));
    }
    void answerPost(const QByteArray &op, const QByteArray &reply, int status = 200)
    {
        desk.office.engine.route("POST", "/api/pay/" + op, vektest::Reply::json(reply, status));
    }
    int loads() const { return desk.office.engine.count("/api/pay"); }
    JournalRow *row(const QString &id) const
    {
        return qobject_cast<JournalRow *>(page->journal()->card(QStringLiteral("row/") + id));
    }
    QLineEdit *field(const QString &name)
    {
        return desk.alert() ? desk.alert()->findChild<QLineEdit *>(name) : nullptr;
    }
};

} // namespace

class TestPayments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One load at opening; a notification that changes no id or status loads nothing; a
    // new status loads once, and the load's own reply does not start another.
    void reloadsBySignature()
    {
        Page p(Items{payItem(QStringLiteral("a1"), QStringLiteral("pending")), payItem(QStringLiteral("b"), QStringLiteral("paid"))});
        QVERIFY(p.desk.settle());
        QCOMPARE(p.loads(), 1);
        p.desk.store().pay.first().what = QStringLiteral("Другое");
        p.desk.office.changed();
        QVERIFY(p.desk.settle());
        QCOMPARE(p.loads(), 1);

        // The engine's list after the change.
        const QList<Json> after{payItem(QStringLiteral("a1"), QStringLiteral("approved")),
                                payItem(QStringLiteral("b"), QStringLiteral("paid"))};
        p.answer(document(after));
        putPay(p.desk, after);
        QVERIFY(p.desk.waitFor([&] { return p.loads() == 2; }));
        QVERIFY(p.desk.settle());
        QCOMPARE(p.loads(), 2);
        QVERIFY(p.page->cards()->keys().isEmpty());
        QVERIFY(p.row(QStringLiteral("a1")));
    }

    void journalRows_data()
    {
        QTest::addColumn<Json>("fields");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("revoke");
        QTest::addColumn<bool>("remove");
        QTest::newRow("approved") << Json{{"status", "approved"}} << "Аня · Домены · разрешено, Аня платит" << false << true
                                  << false;
        QTest::newRow("manual") << Json{{"status", "paid"}, {"manual", true}, {"agentId", ""}}
                                << "вручную · Домены · оплачено" << false << false << true;
        QTest::newRow("failed") << Json{{"status", "failed"}} << "Аня · Домены · не прошло" << true << false << false;
        QTest::newRow("mismatch, monthly")
            << Json{{"status", "paid"}, {"mismatch", true}, {"period", "month"}, {"periodText", "каждый месяц"}}
            << "Аня · Домены · оплатил Аня · каждый месяц · списано больше разрешённого!" << true << false << false;
    }
    void journalRows()
    {
        QFETCH(Json, fields);
        QFETCH(QString, line);
        QFETCH(bool, warning);
        QFETCH(bool, revoke);
        QFETCH(bool, remove);
        // A pending request is not in the journal; once decided it is.
        Page p(Items{payItem(QStringLiteral("r1"), QStringLiteral("pending"))});
        QVERIFY(p.page->journalEmpty());
        const Json item = payItem(QStringLiteral("r1"), QStringLiteral("x"), fields);
        p.answer(document({item}));
        putPay(p.desk, {item});
        QVERIFY(p.desk.waitFor([&] { return p.row(QStringLiteral("r1")); }));
        JournalRow *row = p.row(QStringLiteral("r1"));
        QCOMPARE(row->title(), QStringLiteral("6 000 ₸ · Домен zerno.kz"));
        QCOMPARE(row->line().section(QStringLiteral(" · "), 1), line);
        QCOMPARE(row->lineIsWarning(), warning);
        QCOMPARE(!row->revokeButton()->isHidden(), revoke);
        QCOMPARE(!row->removeButton()->isHidden(), remove);
    }

    // "Отозвать" sends the decline at once; "Убрать запись" asks, then removes and shows
    // the engine's document.
    void revokeAndRemove()
    {
        const Json approved = payItem(QStringLiteral("r1"), QStringLiteral("approved"));
        const Json manual = payItem(QStringLiteral("m1"), QStringLiteral("paid"), {{"manual", true}});
        Page p(Items{approved, manual});
        p.answerPost("decide", dump(Json{{"item", payItem(QStringLiteral("r1"), QStringLiteral("declined"))}}));
        p.row(QStringLiteral("r1"))->revokeButton()->click();
        QVERIFY(p.desk.waitFor([&] { return p.desk.toastText() == QStringLiteral("Разрешение отозвано"); }));
        QCOMPARE(p.desk.office.engine.requests("/api/pay/decide").last().body,
                 QByteArray(R"({"id":"r1","action":"decline"})"));

        p.answerPost("remove", dump(document({}, Json{{"card", "Kaspi"}})));
        p.row(QStringLiteral("m1"))->removeButton()->click();
        QVERIFY(press(p.desk, QStringLiteral("Отмена")));
        QVERIFY(p.desk.settle());
        QCOMPARE(p.desk.office.engine.count("/api/pay/remove"), 0);
        p.row(QStringLiteral("m1"))->removeButton()->click();
        QVERIFY(press(p.desk, QStringLiteral("Убрать")));
        QVERIFY(p.desk.waitFor([&] { return p.page->tileTitleShown() == QStringLiteral("Kaspi"); }));
        QCOMPARE(p.desk.office.engine.requests("/api/pay/remove").last().body, QByteArray(R"({"id":"m1"})"));

        p.answerPost("remove", R"({"error":"Нет такой записи"})", 400);
        putPay(p.desk, {manual});
        QVERIFY(p.desk.waitFor([&] { return p.row(QStringLiteral("m1")); }));
        p.row(QStringLiteral("m1"))->removeButton()->click();
        QVERIFY(press(p.desk, QStringLiteral("Убрать")));
        QVERIFY(p.desk.waitFor([&] { return p.desk.toastText() == QStringLiteral("Нет такой записи"); }));
    }

    // A load on its way when an action's answer comes does not put back the older document it
    // brings.
    void staleLoadKeepsTheNewerDocument()
    {
        const Json manual = payItem(QStringLiteral("m1"), QStringLiteral("paid"), {{"manual", true}});
        Page p(Items{manual});
        auto gate = std::make_shared<vektest::ReplyGate>();
        vektest::Reply late = vektest::Reply::json(dump(document({manual})));
        late.gate = gate;
        p.desk.office.engine.route("GET", "/api/pay", late);
        const int loads = p.loads();
        putPay(p.desk, {manual, payItem(QStringLiteral("n1"), QStringLiteral("pending"))});
        QVERIFY(p.desk.waitFor([&] { return p.loads() == loads + 1; }));

        // The record goes: from now on the engine answers with the new document, while the
        // load on its way still brings the old one.
        const Json removed = document({}, Json{{"card", "Kaspi"}});
        p.answer(removed);
        p.answerPost("remove", dump(removed));
        p.row(QStringLiteral("m1"))->removeButton()->click();
        QVERIFY(press(p.desk, QStringLiteral("Убрать")));
        QVERIFY(p.desk.waitFor([&] { return p.page->tileTitleShown() == QStringLiteral("Kaspi"); }));
        gate->open();
        QVERIFY(p.desk.waitFor([&] { return p.page->loadsBack() == p.page->loadsStarted(); }));
        QCOMPARE(p.page->tileTitleShown(), QStringLiteral("Kaspi"));
    }

    void tile_data()
    {
        QTest::addColumn<Json>("settings");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("nothing") << Json::object() << "Карта не названа" << "Лимиты не заданы";
        QTest::newRow("card only") << Json{{"card", "Kaspi"}, {"limits", Json::object()}} << "Kaspi" << "Лимиты не заданы";
        QTest::newRow("digits only") << Json{{"last4", "4417"}, {"limits", {{"KZT", {{"buy", 5}}}}}} << "•••• 4417"
                                     << "Лимиты заданы";
        QTest::newRow("both, limits not a map") << Json{{"card", "Kaspi"}, {"last4", "4417"}, {"limits", "много"}}
                                                << "Kaspi •••• 4417" << "Лимиты не заданы";
    }
    void tile()
    {
        QFETCH(Json, settings);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QCOMPARE(PaymentsPage::tileTitle(settings), title);
        QCOMPARE(PaymentsPage::tileSubtitle(settings), subtitle);
    }

    // A document without settings or ledger shows the defaults.
    void bareDocument()
    {
        Desk desk;
        desk.office.engine.route("GET", "/api/pay", vektest::Reply::json(R"({"items":[]})"));
        auto *page = new PaymentsPage(desk.store());
        desk.nav->push(page);
        QVERIFY(desk.waitFor([&] { return page->state() == PaymentsPage::State::document; }));
        QCOMPARE(page->tileTitleShown(), QStringLiteral("Карта не названа"));
        QCOMPARE(page->tileSubtitleShown(), QStringLiteral("Лимиты не заданы"));
        QVERIFY(page->journalEmpty());
        QVERIFY(page->ledger()->texts().contains(QStringLiteral("Подписки в среднем за месяц: 0")));
    }

    // The settings: limits shown, the digits field, six limit texts sent with a point, a
    // limit that cannot be read sends nothing, a refusal stays in the dialog.
    void settings()
    {
        const Json settings{{"card", "Kaspi"},
                            {"last4", "4417"},
                            {"limits", {{"KZT", {{"buy", 50000}, {"month", 12.5}}}, {"USD", {{"buy", "сто"}}}}}};
        Page p(Items{}, settings);
        p.page->_edit();
        QVERIFY(p.desk.waitFor([&] { return p.field(QStringLiteral("KZT.buy")); }));
        QCOMPARE(p.field(QStringLiteral("KZT.buy"))->text(), QStringLiteral("50000"));
        QCOMPARE(p.field(QStringLiteral("KZT.month"))->text(), QStringLiteral("12.50"));
        QCOMPARE(p.field(QStringLiteral("USD.buy"))->text(), QString());
        QCOMPARE(p.field(QStringLiteral("EUR.month"))->text(), QString());

        QLineEdit *digits = p.field(QStringLiteral("last4"));
        digits->clear();
        QTest::keyClicks(digits, QStringLiteral("12a345"));
        QCOMPARE(digits->text(), QStringLiteral("1234"));

        p.field(QStringLiteral("USD.month"))->setText(QStringLiteral("12,5.1"));
        p.answerPost("settings", R"({"error":"Не сохранилось"})", 500);
        p.desk.alert()->button(QStringLiteral("Сохранить"))->click();
        QVERIFY(p.desk.settle());
        QCOMPARE(p.desk.office.engine.count("/api/pay/settings"), 0);
        QVERIFY(!p.desk.alert()->findChild<QLabel *>(QStringLiteral("USD.month.error"))->isHidden());

        p.field(QStringLiteral("USD.month"))->setText(QStringLiteral("12,5"));
        p.desk.alert()->button(QStringLiteral("Сохранить"))->click();
        QVERIFY(p.desk.waitFor([&] { return p.desk.office.engine.count("/api/pay/settings") == 1; }));
        QVERIFY(p.desk.waitFor([&] {
            QLabel *error = p.desk.alert() ? p.desk.alert()->findChild<QLabel *>(QStringLiteral("error")) : nullptr;
            return error && !error->isHidden() && error->text() == QStringLiteral("Не сохранилось");
        }));
        QCOMPARE(p.desk.office.engine.requests("/api/pay/settings").last().body,
                 QByteArray(R"({"card":"Kaspi","last4":"1234","limits":{"KZT":{"buy":"50000","month":"12.50"},)"
                            R"("USD":{"buy":"","month":"12.5"},"EUR":{"buy":"","month":""}}})"));

        p.answerPost("settings", dump(document({}, Json{{"card", "Новая"}})));
        p.desk.alert()->button(QStringLiteral("Сохранить"))->click();
        QVERIFY(p.desk.waitFor([&] { return p.page->tileTitleShown() == QStringLiteral("Новая"); }));
        QVERIFY(!p.desk.alert() || !p.desk.alert()->isOpen());
    }

    // The ledger: zeros for missing figures, the overdue line, months, no shops heading.
    void ledgerShows()
    {
        Page p(Items{}, Json::object(), ledgerMap());
        const QStringList texts = p.page->ledger()->texts();
        QVERIFY(texts.contains(QStringLiteral("0")));
        QVERIFY(texts.contains(QStringLiteral("Подписки в среднем за месяц: 0")));
        QVERIFY(texts.contains(QStringLiteral("2 500 ₸ · Хостинг")));
        QVERIFY(texts.contains(QStringLiteral("Облако · каждый месяц · срок прошёл 18.12")));
        QVERIFY(texts.contains(QStringLiteral("Домены · каждый год · следующий 02.03")));
        QVERIFY(texts.contains(QStringLiteral("03.2025")));
        QVERIFY(texts.contains(QStringLiteral("2025-13")));
        QVERIFY(!texts.contains(QStringLiteral("Куда ушло в этом году")));
        QVERIFY(texts.contains(QStringLiteral("По месяцам")));
    }

    // "Назад" sends nothing; "Да" sends the key and action once and the buttons of that
    // subscription stay off until the answer.
    void subscriptionOnce()
    {
        Page p(Items{}, Json::object(), ledgerMap());
        vektest::Reply slow = vektest::Reply::json(dump(document({}, Json::object(), Json{{"thisMonth", "5 ₸"}})));
        slow.gate = std::make_shared<vektest::ReplyGate>();
        p.desk.office.engine.route("POST", "/api/pay/sub", slow);
        LedgerSection *ledger = p.page->ledger();
        ledger->button(QStringLiteral("subPaid"))->click();
        QCOMPARE(p.desk.alert()->title(), QStringLiteral("Записать платёж?"));
        QVERIFY(press(p.desk, QStringLiteral("Назад")));
        QVERIFY(p.desk.settle());
        QCOMPARE(p.desk.office.engine.count("/api/pay/sub"), 0);

        ledger->button(QStringLiteral("subPaid"))->click();
        QVERIFY(press(p.desk, QStringLiteral("Да")));
        QVERIFY(p.desk.waitFor([&] { return ledger->subBusy(QStringLiteral("7")); }));
        QVERIFY(p.desk.waitFor([&] {
            QPushButton *paid = ledger->button(QStringLiteral("subPaid"));
            return paid && !paid->isEnabled();
        }));
        slow.gate->open();
        QVERIFY(p.desk.waitFor([&] { return ledger->texts().contains(QStringLiteral("5 ₸")); }));
        QCOMPARE(p.desk.office.engine.count("/api/pay/sub"), 1);
        QCOMPARE(p.desk.office.engine.requests("/api/pay/sub").last().body, QByteArray(R"({"key":7,"action":"paid"})"));
        QCOMPARE(LedgerSection::confirmTexts(ledgerMap()["subs"][1], QStringLiteral("stop")).second,
                 QStringLiteral("Домен: офис перестанет напоминать. Саму подписку отмени на сайте сервиса."));
    }

    void copyTable()
    {
        Page p(Items{}, Json::object(), Json::object());
        QGuiApplication::clipboard()->setText(QStringLiteral("старое"));
        p.page->ledger()->button(QStringLiteral("copy"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(p.desk.toastText(), QStringLiteral("Таблица скопирована: вставь в Excel или отправь бухгалтеру"));
    }

    // The add dialog: the body in order with the amount checked, the picked day at 12:00;
    // a refusal stays in the dialog with everything typed; a success closes it.
    void addExpenseDialog()
    {
        TestDatePicker picker;
        Page p(Items{}, Json::object(), Json::object());
        p.page->ledger()->button(QStringLiteral("add"))->click();
        QVERIFY(p.desk.waitFor([&] { return p.field(QStringLiteral("what")); }));
        p.field(QStringLiteral("what"))->setText(QStringLiteral("  Касса  "));
        p.field(QStringLiteral("shop"))->setText(QStringLiteral("Кассы.кз"));
        p.desk.alert()->findChild<QPushButton *>(QStringLiteral("currency-USD"))->click();
        QVERIFY(p.desk.waitFor([&] { return p.desk.alert()->findChild<QPushButton *>(QStringLiteral("period-year")); }));
        p.desk.alert()->findChild<QPushButton *>(QStringLiteral("period-year"))->click();
        picker.answer = QDate(2025, 3, 5);
        p.desk.alert()->findChild<QPushButton *>(QStringLiteral("date"))->click();
        QVERIFY(p.desk.waitFor([&] {
            return p.desk.alert()->findChild<QPushButton *>(QStringLiteral("date"))->text() == QStringLiteral("Оплачено 05.03.2025");
        }));
        QCOMPARE(std::get<0>(picker.asked), QDate(2020, 1, 1));
        QCOMPARE(std::get<1>(picker.asked), QDateTime::fromMSecsSinceEpoch(Clock::get()->nowMs()).date());

        // An empty amount stays here with its reason under the field; nothing is sent.
        p.desk.alert()->button(QStringLiteral("Записать"))->click();
        QLabel *amountError = p.desk.alert()->findChild<QLabel *>(QStringLiteral("amountError"));
        QVERIFY(p.desk.waitFor([&] { return !amountError->isHidden(); }));
        QCOMPARE(amountError->text(), QStringLiteral("Укажи сумму"));
        QCOMPARE(p.desk.office.engine.count("/api/pay/add"), 0);
        QTest::keyClicks(p.field(QStringLiteral("amount")), QStringLiteral("1 200,5"));
        QVERIFY(amountError->isHidden()); // typing takes the reason away

        p.answerPost("add", R"({"error":"Лимит на месяц исчерпан"})", 400);
        p.desk.alert()->button(QStringLiteral("Записать"))->click();
        QVERIFY(p.desk.waitFor([&] {
            QLabel *error = p.desk.alert()->findChild<QLabel *>(QStringLiteral("error"));
            return !error->isHidden() && error->text() == QStringLiteral("Лимит на месяц исчерпан");
        }));
        QCOMPARE(p.field(QStringLiteral("what"))->text(), QStringLiteral("  Касса  "));
        const qint64 noon = QDateTime(QDate(2025, 3, 5), QTime(12, 0)).toMSecsSinceEpoch();
        QCOMPARE(p.desk.office.engine.requests("/api/pay/add").last().body,
                 QByteArray(R"({"what":"Касса","shop":"Кассы.кз","amount":"1200.5","currency":"USD","period":"year","paidAt":)") +
                     QByteArray::number(noon) + "}");

        p.answerPost("add", dump(document({}, Json{{"card", "После"}}, Json{{"thisMonth", "7 ₸"}})));
        p.field(QStringLiteral("amount"))->setText(QStringLiteral("12.5"));
        p.desk.alert()->button(QStringLiteral("Записать"))->click();
        QVERIFY(p.desk.waitFor([&] { return p.page->ledger()->texts().contains(QStringLiteral("7 ₸")); }));
        QCOMPARE(p.page->tileTitleShown(), QStringLiteral("После"));
    }

    // Without the picker the moment the dialog opened is sent.
    void addAtOpening()
    {
        Page p(Items{}, Json::object(), Json::object());
        const qint64 opened = Clock::get()->nowMs();
        p.answerPost("add", dump(document({})));
        p.page->ledger()->button(QStringLiteral("add"))->click();
        QVERIFY(p.desk.waitFor([&] { return p.field(QStringLiteral("what")); }));
        p.field(QStringLiteral("amount"))->setText(QStringLiteral("300"));
        p.desk.alert()->button(QStringLiteral("Записать"))->click();
        QVERIFY(p.desk.waitFor([&] { return p.desk.office.engine.count("/api/pay/add") == 1; }));
        QVERIFY(p.desk.office.engine.requests("/api/pay/add").last().body.endsWith(
            R"("currency":"KZT","period":"month","paidAt":)" + QByteArray::number(opened) + "}"));
    }
};

VEK_TEST(TestPayments)
#include "tst_payments.moc"
