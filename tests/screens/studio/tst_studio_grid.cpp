// The studio tab and its video grid: the chips and the filter shown, the tiles' badges,
// the tab counts and the notifier, the quick approval and its failure, and thumbnails
// fetched only for tiles on screen.

#include "studio_kit.h"
#include "test_registry.h"

#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/studio/studio_parts.h"
#include "vek_office/screens/studio/studio_tab.h"
#include "vek_office/screens/studio/video_page.h"

#include <QDateTime>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace vek;
using namespace studiokit;

class TestStudioGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gridTable_data()
    {
        QTest::addColumn<QList<Json>>("items");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("badges");
        const Json approved{{"review", {{"status", "approved"}}}};
        const Json rework{{"review", {{"status", "rework"}}}};
        const QList<Json> mixed{video("a.mp4", "A"), video("b.mp4", "B", {{"updated", true}}),
                                video("c.mp4", "C", {{"updated", true}, {"review", {{"status", "approved"}}}}),
                                video("d.mp4", "D", rework), video("e.mp4", "E", {}, 73 * 60),
                                video("f.mp4", "F", {{"building", true}, {"review", {{"status", "approved"}}}}),
                                video("g.mp4", "G", {{"review", {{"status", "hold"}}}})};
        QTest::newRow("new chosen and listed")
            << mixed << "new"
            << QStringList{"На утверждение · 2", "Все · 7", "Утверждён · 1", "На доработке · 1"} << "new"
            << QStringList{"На утверждение", "Новая версия"};
        QTest::newRow("all") << mixed << "all"
                             << QStringList{"На утверждение · 2", "Все · 7", "Утверждён · 1", "На доработке · 1"}
                             << "all"
                             << QStringList{"На утверждение", "Новая версия", "Утверждён", "На доработке", "",
                                            "Собирается", "hold"};
        QTest::newRow("nothing pending shows all")
            << QList<Json>{video("c.mp4", "C", approved), video("e.mp4", "E", {}, 80 * 60)} << "new"
            << QStringList{"На утверждение · 0", "Все · 2", "Утверждён · 1", "На доработке · 0"} << "all"
            << QStringList{"Утверждён", ""};
        QTest::newRow("approved chosen, none approved")
            << QList<Json>{video("a.mp4", "A")} << "approved"
            << QStringList{"На утверждение · 1", "Все · 1", "Утверждён · 0", "На доработке · 0"} << "approved"
            << QStringList{};
        QTest::newRow("empty") << QList<Json>{} << "new"
                               << QStringList{"На утверждение · 0", "Все · 0", "Утверждён · 0", "На доработке · 0"}
                               << "all" << QStringList{};
    }
    void gridTable()
    {
        QFETCH(QList<Json>, items);
        QFETCH(QString, chosen);
        QFETCH(QStringList, chips);
        QFETCH(QString, shown);
        QFETCH(QStringList, badges);
        Desk desk;
        // The rows were made on the system clock; the test runs on the manual one.
        const qint64 shift = Clock::get()->nowMs() - QDateTime::currentMSecsSinceEpoch();
        for (Json &item : items)
            item["at"] = item["at"].get<qint64>() + shift;
        putVideos(desk, items);
        auto *grid = new VideoGrid(desk.store());
        desk.nav->push(grid);
        grid->choose(chosen);
        QCOMPARE(grid->chipLabels(), chips);
        QCOMPARE(grid->shownFilter(), shown);
        QCOMPARE(grid->chosenFilter(), chosen);
        QStringList seen;
        for (VideoTile *tile : grid->tiles())
            seen << tile->badge();
        QCOMPARE(seen, badges);
        QCOMPARE(grid->emptyShown(), badges.isEmpty());
    }

    // A carousel counts its slides (its own file when it has none) and shows no play mark.
    void carouselBadge()
    {
        Desk desk;
        putVideos(desk, {video("s.json", "Семь", {{"type", "carousel"}, {"slides", {"1", "2", "3", "4", "5", "6", "7"}}}),
                         video("o.json", "Один", {{"type", "carousel"}}), video("v.mp4", "Ролик")});
        VideoGrid grid(desk.store());
        grid.choose(QStringLiteral("all"));
        QCOMPARE(grid.tiles()[0]->carouselBadge(), QStringLiteral("Карусель · 7"));
        QCOMPARE(grid.tiles()[1]->carouselBadge(), QStringLiteral("Карусель · 1"));
        QCOMPARE(grid.tiles()[2]->carouselBadge(), QString());
    }

    void tabCountsAndNotifier()
    {
        Desk desk;
        IntNotifier section;
        section.set(1);
        putVideos(desk, {video("a.mp4", "A"), video("b.mp4", "B"), video("c.mp4", "C", {{"review", {{"status", "approved"}}}})});
        StudioTab tab(desk.store(), section);
        QCOMPARE(tab.tabTexts(), (QStringList{"Ролики · 2", "Хуки", "Тренды"}));
        QCOMPARE(tab.section(), 1);
        section.set(2);
        QCOMPARE(tab.section(), 2);
        section.set(2);
        QCOMPARE(tab.section(), 2);
        putVideos(desk, {video("c.mp4", "C", {{"review", {{"status", "approved"}}}})});
        QCOMPARE(tab.tabTexts().first(), QStringLiteral("Ролики"));
    }

    // The quick approval: its call and toast both ways; a refused call toasts the error and
    // leaves the mark where it was.
    void quickApproval()
    {
        Desk desk;
        desk.office.engine.route("POST", "/api/videos/review", vektest::Reply::json(R"({"ok":true})"));
        putVideos(desk, {video("a.mp4", "Утро")});
        auto *grid = new VideoGrid(desk.store());
        desk.nav->push(grid);
        grid->choose(QStringLiteral("all"));
        QuickApprove *quick = grid->tiles().first()->approval();
        QCOMPARE(quick->toolTip(), QStringLiteral("Утвердить без публикации"));
        QCOMPARE(quick->accessibleName(), QStringLiteral("Отметить утверждённым без публикации"));
        quick->click();
        QTRY_COMPARE(desk.toastText(), QStringLiteral("Утверждён, на публикацию не отправлен: Утро"));
        QVERIFY(bodies(desk, "/api/videos/review").last()
                == Json::parse(R"({"f":"a.mp4","status":"approved","note":"утверждено без публикации"})"));
        QCOMPARE(desk.store().videos.first().status, QStringLiteral("approved"));
        QCOMPARE(desk.office.engine.count("/api/ask"), 0);
        QVERIFY(desk.settle());
        quick = grid->tiles().first()->approval();
        QCOMPARE(quick->toolTip(), QStringLiteral("Утверждён · снять отметку"));
        QCOMPARE(quick->accessibleName(), QStringLiteral("Утверждён. Снять отметку"));

        desk.office.engine.route("POST", "/api/videos/review", vektest::Reply::json(R"({"error":"нет файла"})", 404));
        quick->click();
        QTRY_COMPARE(desk.toastText(), QStringLiteral("нет файла"));
        QCOMPARE(desk.store().videos.first().status, QStringLiteral("approved"));
        // The tile follows the store's coalesced signal: it shows the mark back before the next click.
        QTRY_COMPARE(grid->tiles().first()->approval()->toolTip(), QStringLiteral("Утверждён · снять отметку"));

        desk.office.engine.route("POST", "/api/videos/review", vektest::Reply::json(R"({"ok":true})"));
        grid->tiles().first()->approval()->click();
        QTRY_COMPARE(desk.toastText(), QStringLiteral("Отметка снята: Утро"));
        QVERIFY(bodies(desk, "/api/videos/review").last() == Json::parse(R"({"f":"a.mp4","status":"new","note":""})"));
        QVERIFY(!desk.store().videos.first().status);
    }

    // On a phone-wide page the filter chips scroll sideways: the grid does not hold the
    // window wider, and every chip keeps the width of its label.
    void chipsScrollWhenNarrow()
    {
        Desk desk;
        putVideos(desk, {video("a.mp4", "A"), video("b.mp4", "B", {{"review", {{"status", "approved"}}}})});
        auto *grid = new VideoGrid(desk.store());
        desk.nav->push(grid);
        desk.office.window.resize(360, 700);
        QVERIFY(desk.settle());
        QVERIFY2(grid->minimumSizeHint().width() <= 360, qPrintable(QString::number(grid->minimumSizeHint().width())));
        QCOMPARE(grid->width(), 360);
        for (const ChoiceChip *chip : grid->findChildren<ChoiceChip *>())
            QVERIFY2(chip->width() >= chip->sizeHint().width(), qPrintable(chip->text()));
    }

    // 300 items: thumbnails only for the tiles on screen; scrolling back fetches nothing;
    // a new version of an item (same file, later time) is fetched again.
    void thumbnailsForVisibleTiles()
    {
        Desk desk;
        desk.office.engine.route("GET", "/api/thumb", vektest::Reply::text(png(30, 60)));
        QList<Json> items;
        for (int i = 0; i < 300; ++i)
            items.append(video(QStringLiteral("v%1.mp4").arg(i), QStringLiteral("Ролик %1").arg(i), {}, 100 * 60 + i));
        putVideos(desk, items);
        // The counts below are read once the grid has no thumbnail on its way.
        const auto answered = [&] { return desk.settle(); };
        auto *grid = new VideoGrid(desk.store());
        desk.office.window.resize(820, 700);
        desk.nav->push(grid);
        grid->choose(QStringLiteral("all"));
        QTRY_VERIFY(desk.office.engine.count("/api/thumb") > 0);
        QVERIFY(answered());
        const int first = desk.office.engine.count("/api/thumb");
        QVERIFY2(first <= 16, qPrintable(QString::number(first)));
        QScrollArea *scroll = grid->findChild<QScrollArea *>(QStringLiteral("tiles"));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_VERIFY(desk.office.engine.count("/api/thumb") > first);
        QVERIFY(answered());
        const int afterBottom = desk.office.engine.count("/api/thumb");
        scroll->verticalScrollBar()->setValue(0);
        QVERIFY(answered());
        QCOMPARE(desk.office.engine.count("/api/thumb"), afterBottom);

        items[0]["at"] = Clock::get()->nowMs();
        putVideos(desk, items);
        grid->tiles().first()->update();
        QTRY_COMPARE(desk.office.engine.count("/api/thumb"), afterBottom + 1);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 хук") << hooksCount(1) << "1 хук";
        QTest::newRow("3 хука") << hooksCount(3) << "3 хука";
        QTest::newRow("7 хуков") << hooksCount(7) << "7 хуков";
        QTest::newRow("11 хуков") << hooksCount(11) << "11 хуков";
        QTest::newRow("21 хук") << hooksCount(21) << "21 хук";
        QTest::newRow("2 слайда") << slidesCount(2) << "2 слайда";
        QTest::newRow("5 слайдов") << slidesCount(5) << "5 слайдов";
        QTest::newRow("unknown status") << reviewLabel(QStringLiteral("hold")) << "hold";
        QTest::newRow("rework") << reviewLabel(QStringLiteral("rework")) << "На доработке";
    }
    void texts()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }
};

VEK_TEST(TestStudioGrid)
#include "tst_studio_grid.moc"
