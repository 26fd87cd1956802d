// The money page on a fake engine: which period is shown, the summary and its dollar
// lines, the empty and error states, the footnote, the 6-second re-run while the engine
// collects, and a failed later load that keeps the figures.

#include "app_style.h"
#include "money_kit.h"
#include "test_registry.h"

#include "vek_office/screens/money/money_page.h"
#include "vek_office/widgets/theme.h"

#include <QPushButton>

using namespace vek;
using namespace moneykit;

namespace {

Json month(const QString &key, double income, double expense, double profit, Json extra = Json::object())
{
    Json out{{"month", toStd(key)}, {"income", income}, {"expense", expense}, {"profit", profit}, {"buys", 3}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

Json figures()
{
    return Json{{"usd", 480},
                {"months", Json::array({month("2025-03", 100000, 20000, 80000,
                                              {{"apps", Json::array({{{"name", "Зерно"}, {"buys", 3}, {"refunds", 1},
                                                                      {"detail", "App Store"}, {"income", 100000}}})}}),
                                        month("2025-02", 10000, 30000, -20000)})},
                {"all", {{"since", "2024"}, {"income", 110000}, {"expense", 50000}, {"profit", 60000}}},
                {"year", {{"year", 2025}, {"income", 110000}, {"expense", 50000}, {"profit", -3}}}};
}

struct MoneyPageRig {
    Desk desk;
    MoneyPage *page = nullptr;

    explicit MoneyPageRig(const Json &reply, int status = 200)
    {
        answer(reply, status);
        open();
    }
    void answer(const Json &reply, int status = 200)
    {
        desk.office.engine.route("GET", "/api/money", vektest::Reply::json(dump(reply), status));
    }
    void open()
    {
        page = new MoneyPage(desk.store());
        desk.nav->push(page);
        QVERIFY(desk.waitFor([&] { return page->state() != MoneyPage::State::progress; }));
    }
    int loads() const { return desk.office.engine.count("/api/money"); }
    // New widgets of a rebuild show once the event loop has run.
    bool shows(const QString &text) const
    {
        QCoreApplication::processEvents();
        return page->texts().contains(text);
    }
    // The chip on screen (the ones of an earlier build are hidden until they are deleted).
    QPushButton *chip(const QString &key) const
    {
        QCoreApplication::processEvents();
        for (QPushButton *b : page->findChildren<QPushButton *>(QStringLiteral("chip-") + key))
            if (b->isVisibleTo(page))
                return b;
        return nullptr;
    }
};

} // namespace

class TestMoneyPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Under the app's style sheet, in a window narrower than the chip row, every period chip
    // keeps the width its text and padding need; the row scrolls instead.
    void chipsKeepTheirWidthWhenNarrow()
    {
        const vektest::KeepAppStyle keep;
        VekTheme::get()->apply(false);
        MoneyPageRig p(figures());
        p.desk.office.window.resize(360, 700);
        QCoreApplication::processEvents();
        for (const char *key : {"all", "2025-03", "2025-02"}) {
            QPushButton *chip = p.chip(QString::fromLatin1(key));
            QVERIFY(chip);
            QVERIFY2(chip->width() >= chip->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(key).arg(chip->width()).arg(chip->sizeHint().width())));
        }
    }

    // Before a chip is tapped the first month is shown and only its chip is marked; the
    // whole period has its own empty texts and "since" line; a selected month that leaves
    // the reply falls back to the first.
    void periods()
    {
        MoneyPageRig p(figures());
        QCOMPARE(p.page->state(), MoneyPage::State::figures);
        QVERIFY(p.chip("2025-03")->isChecked());
        QVERIFY(!p.chip("2025-02")->isChecked());
        QVERIFY(!p.chip("all")->isChecked());
        QCOMPARE(p.chip("2025-03")->text(), QStringLiteral("Март 2025"));
        QVERIFY(p.shows(QStringLiteral("Зерно")));
        QVERIFY(p.shows(QStringLiteral("покупок: 3, возвратов: 1\nApp Store")));

        p.chip("all")->click();
        QVERIFY(p.chip("all")->isChecked());
        QVERIFY(!p.chip("2025-03")->isChecked());
        QVERIFY(p.shows(QStringLiteral("С 2024 года по сегодня")));
        QVERIFY(p.shows(QStringLiteral("Оплат пока не было.")));
        QVERIFY(p.shows(QStringLiteral("Расходы не записаны. Пока они пустые, прибыль равна доходу.")));

        p.chip("2025-02")->click();
        QVERIFY(p.shows(QStringLiteral("За этот месяц оплат нет.")));
        QVERIFY(!p.shows(QStringLiteral("С 2024 года по сегодня")));
        QCOMPARE(p.loads(), 1); // a chip only changes the selection

        Json later = figures();
        later["months"].erase(1);
        p.answer(later);
        p.page->_load();
        QVERIFY(p.desk.waitFor([&] {
            // One look: each look lets the page rebuild its chips in between.
            QPushButton *chip = p.chip("2025-03");
            return p.loads() == 2 && chip && chip->isChecked();
        }));
    }

    // Dollar lines only with a rate; a loss in the summary, "Прибыль" in the year card.
    void summary()
    {
        MoneyPageRig p(figures());
        const QString sp(QChar(0x00A0));
        QVERIFY(p.shows(QStringLiteral("≈ 208 $")));
        QVERIFY(p.shows(QStringLiteral("Прибыль")));
        p.chip("2025-02")->click();
        QVERIFY(p.shows(QStringLiteral("Убыток")));
        QVERIFY(p.shows(QChar(0x2212) + QStringLiteral("20") + sp + QStringLiteral("000") + sp + QStringLiteral("₸")));
        QVERIFY(p.shows(QChar(0x2212) + QStringLiteral("3") + sp + QStringLiteral("₸"))); // the year, still "Прибыль"

        Json noRate = figures();
        noRate["usd"] = 0;
        MoneyPageRig q(noRate);
        for (const QString &text : q.page->texts())
            QVERIFY2(!text.startsWith(QStringLiteral("≈")), qPrintable(text));
    }

    void emptyAndError_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::newRow("all without months") << QByteArray(R"({"months":[],"all":{"income":5}})") << 200 << "Пока нет цифр";
        QTest::newRow("months not a list") << QByteArray(R"({"months":{"a":1}})") << 200 << "Пока нет цифр";
        QTest::newRow("engine error") << QByteArray(R"({"error":"Нет отчётов"})") << 500
                                      << "Не получилось спросить офис";
    }
    void emptyAndError()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, title);
        Desk desk;
        desk.office.engine.route("GET", "/api/money", vektest::Reply::json(reply, status));
        auto *page = new MoneyPage(desk.store());
        desk.nav->push(page);
        QVERIFY(desk.waitFor([&] { return page->state() == MoneyPage::State::empty; }));
        QVERIFY(page->texts().contains(title));
        if (status != 200)
            QVERIFY(page->texts().contains(QStringLiteral("Нет отчётов")));
        // "Ещё раз" loads again.
        desk.office.engine.route("GET", "/api/money", vektest::Reply::json(dump(figures())));
        page->findChild<QPushButton *>(QStringLiteral("again"))->click();
        QVERIFY(desk.waitFor([&] { return page->state() == MoneyPage::State::figures; }));
    }

    // Numbers as text are read, wrong types give the defaults, huge values are clamped.
    void badFigures()
    {
        Json reply{{"months", Json::array({{{"month", "2025-13"}, {"income", "1500"}, {"expense", Json::array()},
                                            {"profit", 1e300}, {"apps", "нет"}, {"spends", Json::object()}}})},
                   {"year", "не карта"}};
        MoneyPageRig p(reply);
        const QString sp(QChar(0x00A0));
        QVERIFY(p.shows(QStringLiteral("2025-13")));
        QVERIFY(p.shows(QStringLiteral("1") + sp + QStringLiteral("500") + sp + QStringLiteral("₸")));
        QVERIFY(p.shows(QStringLiteral("За этот месяц оплат нет.")));
        QVERIFY(p.shows(QStringLiteral("С начала  года")));
    }

    void footnote_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("text");
        const qint64 updated = QDateTime(QDate(2025, 3, 15), QTime(9, 5)).toMSecsSinceEpoch();
        QTest::newRow("connected") << Json{{"connected", true}, {"updated", updated}}
                                   << "Доход — после комиссии магазинов, по их отчётам; в тенге по курсу на 15.03 09:05. "
                                      "Это не выписка из банка: деньги приходят на счёт позже.";
        QTest::newRow("connected, no time") << Json{{"connected", true}}
                                            << "Доход — после комиссии магазинов, по их отчётам; в тенге. Это не выписка "
                                               "из банка: деньги приходят на счёт позже.";
        QTest::newRow("everything else")
            << Json{{"through", "2025-03-14"}, {"errors", Json::array({"x"})}, {"unknown", Json::array({"EUR", "GBP"})}}
            << "Доходы с магазинов ещё не собраны. App Store за этот месяц отдал дни по 14.03.2025. Часть цифр при "
               "последнем сборе не обновилась. Без курса, не посчитано: EUR, GBP.";
    }
    void footnote()
    {
        QFETCH(Json, reply);
        QFETCH(QString, text);
        QCOMPARE(MoneyPage::footnote(reply), text);
    }

    // While the engine collects the page asks again after 6 s (not at 5.9 s), not after
    // it closes; a failed later load keeps the figures and starts no re-run.
    void rerun()
    {
        Json collecting = figures();
        collecting["refreshing"] = true;
        collecting["canRefresh"] = true;
        MoneyPageRig p(collecting);
        QPushButton *button = p.page->findChild<QPushButton *>(QStringLiteral("refresh"));
        QVERIFY(button && !button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Собираю свежие цифры…"));
        Office &o = p.desk.office;
        o.clock.advance(5900);
        QVERIFY(p.desk.settle());
        QCOMPARE(p.loads(), 1);
        o.clock.advance(100);
        QVERIFY(p.desk.waitFor([&] { return p.loads() == 2; }));
        QVERIFY(p.desk.waitFor([&] { return p.page->rerunPending(); }));

        // A failure: the figures stay, no further re-run.
        p.answer(Json{{"error", "сбой"}}, 500);
        o.clock.advance(6000);
        QVERIFY(p.desk.waitFor([&] { return p.page->error().has_value(); }));
        QCOMPARE(p.page->state(), MoneyPage::State::figures);
        QVERIFY(!p.page->rerunPending());
        o.clock.advance(12000);
        QVERIFY(p.desk.settle());
        QCOMPARE(p.loads(), 3);

        // Refresh asks with refresh=1; closing the page stops the re-runs.
        p.answer(collecting);
        p.page->_load(true);
        QVERIFY(p.desk.waitFor([&] { return p.page->rerunPending(); }));
        QCOMPARE(o.engine.requests("/api/money").last().rawQuery, QByteArray("refresh=1"));
        p.desk.nav->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int before = p.loads();
        o.clock.advance(20000);
        QVERIFY(p.desk.settle());
        QCOMPARE(p.loads(), before);
    }

    // The payments page opens from "Расходы и подписки" and closing it loads again.
    void paymentsAndBack()
    {
        MoneyPageRig p(figures());
        p.desk.office.engine.route("GET", "/api/pay", vektest::Reply::json(dump(document({}))));
        p.page->findChild<QPushButton *>(QStringLiteral("payments"))->click();
        QVERIFY(p.desk.nav->depth() == 2);
        p.desk.nav->pop();
        QVERIFY(p.desk.waitFor([&] { return p.loads() == 2; }));
    }
};

VEK_TEST(TestMoneyPage)
#include "tst_money_page.moc"
