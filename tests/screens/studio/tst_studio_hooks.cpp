// Hook sets and trends: waiting sets and the archive, closing with its undo bar, picks by
// text or number, the shortened numbers, the sources' order and tone, and links that
// open only for http(s).

#include "studio_kit.h"
#include "test_registry.h"

#include "vek_office/core/platform/browser.h"
#include "vek_office/screens/studio/hooks_page.h"
#include "vek_office/screens/studio/studio_parts.h"

#include <QTest>

using namespace vek;
using namespace studiokit;

namespace {

// A done task whose result holds a hook table.
VekTask hookTask(const QString &id, const QString &title, qint64 minutesAgo)
{
    VekTask t = inboxkit::task(id, QStringLiteral("ann"), QStringLiteral("done"), title,
                               QStringLiteral("## %1\n\n| № | Хук | Кадр |\n|---|---|---|\n| 1 | Утро с кофе | чашка |\n"
                                              "| 2 | Пар над пенкой | пена |\n| 3 | **Глоток** | губы |\n")
                                   .arg(title));
    t.createdAt = Clock::get()->nowMs() - minutesAgo * 60'000;
    return t;
}

struct Opened : Browser {
    QList<QUrl> urls;
    bool open(const QUrl &url) override
    {
        urls << url;
        return true;
    }
};

} // namespace

class TestStudioHooks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitAndUndo()
    {
        Desk desk;
        desk.office.engine.route("POST", "/api/hooks/done", vektest::Reply::json(R"({"ok":true})"));
        desk.store().tasks = {hookTask(QStringLiteral("t1"), QStringLiteral("Кофе утром"), 5),
                              hookTask(QStringLiteral("t2"), QStringLiteral("Старый набор"), 5 * 24 * 60)};
        desk.store().hookSetCache.reset();
        desk.office.changed();
        auto *list = new HooksList(desk.store());
        desk.nav->push(list);
        QCOMPARE(desk.store().hookSets().size(), 2);
        QCOMPARE(list->rows().size(), 2);
        QVERIFY(list->rows()[0].startsWith(QStringLiteral("Кофе утром | 3 хука · ")));
        QVERIFY(list->rows()[0].endsWith(QStringLiteral("| выбери")));
        QCOMPARE(list->rows()[1], QStringLiteral("Архив · 1 ▼"));

        const HookSet set = desk.store().hookSets().first();
        list->close(set);
        desk.office.changed();
        QCOMPARE(list->snackText(), QStringLiteral("«Кофе утром» — в архиве"));
        QCOMPARE(list->rows(), (QStringList{"Ждущих наборов нет", "Архив · 2 ▼"}));
        // The closing is answered before the clock moves on: its time limit lives on the
        // same clock and would cut a request still on its way.
        QTRY_COMPARE(desk.office.engine.count("/api/hooks/done"), 1);
        QVERIFY(desk.settle());
        desk.office.clock.advance(60'000);
        QVERIFY(desk.settle());
        QCOMPARE(list->snackText(), QStringLiteral("«Кофе утром» — в архиве")); // stays until dismissed
        list->setArchiveOpen(true);
        QCOMPARE(list->rows().size(), 4);
        QVERIFY(list->rows()[2].contains(QStringLiteral("закрыт вручную")));
        list->undoClose();
        desk.office.changed();
        QCOMPARE(list->snackText(), QString());
        QVERIFY(list->rows()[0].startsWith(QStringLiteral("Кофе утром | 3 хука")));
        QTRY_COMPARE(desk.office.engine.count("/api/hooks/done"), 2);
    }

    // A pick stored as the number 3 or the text "3" marks hook 3; the set page offers
    // "Беру этот" on the others, and a pick toasts the agent who goes on.
    void picks_data()
    {
        QTest::addColumn<Json>("pick");
        QTest::newRow("number") << Json{{"n", 3}, {"phrase", "x"}};
        QTest::newRow("text") << Json{{"n", "3"}, {"phrase", "x"}};
    }
    void picks()
    {
        QFETCH(Json, pick);
        Desk desk;
        desk.office.engine.route("POST", "/api/hooks/pick", vektest::Reply::json(R"({"ok":true})"));
        desk.office.engine.route("POST", "/api/ask", vektest::Reply::json(R"({"ok":true})"));
        desk.store().tasks = {hookTask(QStringLiteral("t1"), QStringLiteral("Кофе утром"), 5)};
        desk.store().hookSetCache.reset();
        const QString key = desk.store().hookSets().first().key;
        desk.store().hookPicks.insert(key, pick);
        desk.office.changed();
        HooksList list(desk.store());
        QVERIFY(list.rows()[0].endsWith(QStringLiteral("| №3")));
        auto *page = new HookSetPage(desk.store(), key);
        desk.nav->push(page);
        QCOMPARE(page->rows(), (QStringList{"№1 «Утро с кофе» Беру этот", "№2 «Пар над пенкой» Беру этот",
                                            "№3 лучший «Глоток» Выбран"}));
        page->pick(desk.store().hookSets().first().hooks[0]);
        QTRY_COMPARE(desk.toastText(), QStringLiteral("Хук №1 выбран — Аня работает с ним дальше"));
        QCOMPARE(page->rows()[0], QStringLiteral("№1 «Утро с кофе» Выбран"));
        auto *missing = new HookSetPage(desk.store(), QStringLiteral("nope#0"));
        desk.nav->push(missing);
        QCOMPARE(missing->rows(), QStringList{"Набор не найден"});
    }

    void shortNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.24 million") << 1'240'000.0 << "1.2 млн";
        QTest::newRow("one million") << 1'000'000.0 << "1.0 млн";
        QTest::newRow("15400") << 15'400.0 << "15 тыс";
        QTest::newRow("1500") << 1'500.0 << "2 тыс";
        QTest::newRow("999") << 999.0 << "999";
    }
    void shortNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(shortNumber(value), text);
    }

    void trends()
    {
        Desk desk;
        Opened opened;
        Browser::install(&opened);
        desk.store().trendsLatest = Json::parse(R"json({"date":"12.05","sources":{"youtube":"ок, 12","tiktok":"нет ключа","ads":"ок"},
            "items":[{"title":"Кофе на вынос","url":"LINK","source":"youtube","region":"KZ","traffic":"10K+","views":1240000,"channel":"Бариста"},
                     {"title":"Латте-арт","url":"javascript:alert(1)","views":"много","note":"заметка"},
                     {"title":"Без ссылки","views":0},
                     {"title":5}]})json");
        desk.store().trendsLatest->at("items")[0]["url"] = "https:" "//example.com/a";
        desk.office.changed();
        TrendsList list(desk.store());
        QCOMPARE(list.rows(), (QStringList{"Сигналы за 12.05 · 4", "youtube: ок, 12 [muted]", "tiktok: нет ключа [needs]",
                                           "ads: ок [muted]",
                                           "Кофе на вынос | youtube · KZ · 10K+ запросов · 1.2 млн просмотров · Бариста | "
                                           "https://example.com/a",
                                           "Латте-арт |  | javascript:alert(1)", "Без ссылки | ", "5 | "}));
        QVERIFY(TrendsList::openLink(QStringLiteral("https://example.com/a")));
        QVERIFY(!TrendsList::openLink(QStringLiteral("javascript:alert(1)")));
        QVERIFY(!TrendsList::openLink(QStringLiteral("file:///etc/passwd")));
        QVERIFY(TrendsList::openLink(QStringLiteral("HTTP://example.com")));
        QCOMPARE(opened.urls.size(), 2);

        // Sources not a map, items not a list: the header alone.
        desk.store().trendsLatest = Json::parse(R"({"date":3,"sources":["a"],"items":{"x":1}})");
        desk.store().trendsRunning = true;
        desk.office.changed();
        QCOMPARE(list.rows(), (QStringList{"Сигналы за 3 · 0", "Сигналов нет"}));
        desk.store().trendsLatest.reset();
        desk.office.changed();
        QCOMPARE(list.rows(), QStringList{"Тренды ещё не собирались"});
        Browser::install(nullptr);
    }
};

VEK_TEST(TestStudioHooks)
#include "tst_studio_hooks.moc"
