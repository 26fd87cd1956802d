// The statistics page on a fake engine: the tile widths, facts only when present, the
// "Чего пока нет" block, the analyst's or the director's chat, and the statistics marked
// seen once loaded.

#include "money_kit.h"
#include "test_registry.h"

#include "vek_office/core/store/prefs.h"
#include "vek_office/screens/money/stats_page.h"
#include "vek_office/screens/page_kit/page_frame.h"

#include <QPushButton>

using namespace vek;
using namespace moneykit;

class TestStats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tileWidths_data()
    {
        QTest::addColumn<qreal>("available");
        QTest::addColumn<qreal>("width");
        QTest::newRow("700: four a line") << 700.0 << 167.5;
        QTest::newRow("640: four a line") << 640.0 << 152.5;
        QTest::newRow("600: two a line") << 600.0 << 295.0;
        QTest::newRow("5: never below 0") << 5.0 << 0.0;
    }
    void tileWidths()
    {
        QFETCH(qreal, available);
        QFETCH(qreal, width);
        QCOMPARE(StatsPage::tileWidth(available), width);
    }

    // Loaded, shown, then marked seen; facts only when present; no "Чего пока нет" for an
    // empty list; the time in the short form.
    void shownAndSeen()
    {
        Desk desk;
        const qint64 mtime = QDateTime(QDate(2025, 3, 15), QTime(9, 5)).toMSecsSinceEpoch();
        const Json stats{{"mtime", mtime},
                         {"kpi", Json::array({{{"label", "Покупок"}, {"value", 57}}, {{"label", "Рейтинг"}, {"value", 4.7}}})},
                         {"apps", Json::array({{{"name", "Зерно"}, {"rating", 4.7}, {"note", "Пик в 8:00"}},
                                               {{"name", "Карта гостя"}}})},
                         {"missing", Json::array()}};
        vektest::Reply slow = vektest::Reply::json(dump(stats));
        slow.delayHeadMs = 200;
        desk.office.engine.route("GET", "/api/appstats", slow);
        auto *page = new StatsPage(desk.store());
        desk.nav->push(page);
        QVERIFY(!page->showsStats());
        QVERIFY(page->texts().contains(QStringLiteral("Аналитик ещё не собрал цифры по приложениям.")));
        QVERIFY(desk.waitFor([&] { return page->showsStats(); }));
        QVERIFY(desk.waitFor([&] { return desk.office.prefs->get(pref::statsSeen) == mtime; }));
        const QStringList texts = page->texts();
        QVERIFY(texts.contains(QStringLiteral("Обновлено: 15.03 09:05")));
        QVERIFY(texts.contains(QStringLiteral("4.7")));
        QVERIFY(texts.contains(QStringLiteral("рейтинг")));
        QVERIFY(!texts.contains(QStringLiteral("аккаунтов")));
        QVERIFY(texts.contains(QStringLiteral("Карта гостя")));
        QVERIFY(!texts.contains(QStringLiteral("Чего пока нет")));

        // The tiles as laid out: each as wide as the rule gives for the box's width.
        desk.office.window.resize(760, 900);
        QVERIFY(desk.settle());
        WrapRow *box = page->tiles();
        const QList<QWidget *> tiles = box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(tiles.size(), 2);
        QVERIFY(box->width() >= 640);
        QCOMPARE(tiles.first()->width(), int(StatsPage::tileWidth(box->width())));
        QCOMPARE(tiles.at(1)->x(), tiles.first()->width() + 10);
        QCOMPARE(tiles.at(1)->y(), 0);
    }

    void updatedAndMissing()
    {
        Desk desk;
        desk.office.engine.route("GET", "/api/appstats",
                                 vektest::Reply::json(R"({"updated":"вчера","missing":["Удержание",7]})"));
        auto *page = new StatsPage(desk.store());
        desk.nav->push(page);
        QVERIFY(desk.waitFor([&] { return page->showsStats(); }));
        const QStringList texts = page->texts();
        QVERIFY(texts.contains(QStringLiteral("Обновлено: вчера")));
        QVERIFY(texts.contains(QStringLiteral("Чего пока нет")));
        QVERIFY(texts.contains(QStringLiteral("• Удержание")));
        QVERIFY(texts.contains(QStringLiteral("• 7")));
    }

    // A failed load keeps what the store holds; the button names the director without an
    // analyst and the analyst when the office has one.
    void failureAndChat()
    {
        Desk desk;
        desk.office.engine.route("GET", "/api/appstats", vektest::Reply::json(R"({"error":"нет"})", 500));
        auto *page = new StatsPage(desk.store());
        desk.nav->push(page);
        QVERIFY(desk.office.engine.waitForRequests("/api/appstats", 1));
        QVERIFY(desk.settle()); // the refusal is read
        QVERIFY(!page->showsStats());
        // Statistics the store held before are still shown after a refusal.
        desk.store().appstats = Json{{"updated", "вчера"}};
        desk.office.changed();
        auto *again = new StatsPage(desk.store());
        desk.nav->push(again);
        QVERIFY(desk.office.engine.waitForRequests("/api/appstats", 2));
        QVERIFY(desk.settle());
        QVERIFY(again->showsStats());
        QVERIFY(again->texts().contains(QStringLiteral("Обновлено: вчера")));
        QCOMPARE(page->chatButton()->text(), QStringLiteral("Написать директору"));
        QCOMPARE(StatsPage::chatAgent(desk.store()), QStringLiteral("tavo"));
        desk.store().appstatsAgent = QStringLiteral("bo");
        desk.office.changed();
        QCOMPARE(page->chatButton()->text(), QStringLiteral("Написать аналитику"));
        QCOMPARE(StatsPage::chatAgent(desk.store()), QStringLiteral("bo"));
    }
};

VEK_TEST(TestStats)
#include "tst_stats.moc"
