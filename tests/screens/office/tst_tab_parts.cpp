// The office tab's department parts and actions on a fake engine: the card's subtitle, its
// "Ещё" entries and swipes, the chip row (toggle, floor order), the list mode's status
// lines and in-place updates, the ring items and where floor tiles and partner paths lead;
// the banner of an office that shows fewer staff than its engine lists.

#include "app_style.h"
#include "crowd_engine.h"
#include "tab_kit.h"
#include "test_registry.h"
#include "view_kit.h"

#include "vek_office/core/engine/demo.h"
#include "vek_office/screens/chat/chat_view.h"
#include "vek_office/screens/dialogs/limits.h"
#include "vek_office/screens/money/money_page.h"
#include "vek_office/screens/money/stats_page.h"
#include "vek_office/screens/office/dept_card.h"
#include "vek_office/screens/office/office_parts.h"
#include "vek_office/screens/office/office_tab.h"
#include "vek_office/screens/office/staff_list.h"
#include "vek_office/widgets/alert_dialog.h"
#include "vek_office/widgets/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

using namespace vek;
using namespace tabkit;

namespace {

Json withHall(Json meta)
{
    meta["depts"]["hall"] = {{"name", "Зал · гости"}, {"zone", {0, 10, 10, 8}}};
    return meta;
}

} // namespace

class TestTabParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void subtitles_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("quiet") << "bar" << "" << "2 чел. · ур. 1";
        QTest::newRow("working and waiting") << "bar" << "busy" << "2 чел. · ур. 1 · в работе 1 · ждут 1";
        QTest::newRow("only member fired") << "dir" << "fired" << "0 чел. · ур. 1";
        QTest::newRow("no staff records") << "hall" << "" << "общая комната · ур. 1";
    }
    void subtitles()
    {
        QFETCH(QString, dept);
        QFETCH(QString, setup);
        QFETCH(QString, subtitle);
        Office office;
        office.store->_applyMeta(withHall(inboxkit::officeMeta()));
        if (setup == u"busy") {
            office.status(QStringLiteral("ann"), QStringLiteral("queued"));
            office.status(QStringLiteral("bo"), QStringLiteral("error"));
        } else if (setup == u"fired") {
            office.status(QStringLiteral("tavo"), QStringLiteral("working"));
            office.store->fired.insert(QStringLiteral("tavo"));
        }
        QCOMPARE(deptSubtitle(*office.store, dept).text(), subtitle);
    }

    void cardMenuAndSwipes()
    {
        Tab t;
        t.chip(QStringLiteral("Бар"))->click();
        DeptCard *card = t.tab->card();
        QVERIFY(t.tab->cardVisible());
        QCOMPARE(card->titleText(), QStringLiteral("Бар")); // the name up to " · "
        QCOMPARE(card->tileText(), QStringLiteral("Б"));
        QCOMPARE(card->tiles().size(), 2);
        QStringList values;
        for (const auto &[label, value] : card->moreEntries())
            values << value;
        QCOMPARE(values, (QStringList{"furnish", "arrange", "remove"}));
        QCOMPARE(deptMoreEntries(t.store(), QStringLiteral("dir")).size(), 2); // the director's department stays

        // 150 px/s changes nothing; 250 px/s to the left goes on, wrapping to the first.
        card->swipe(-30, 200);
        QCOMPARE(t.tab->state().focus, std::optional<QString>(QStringLiteral("bar")));
        card->swipe(-50, 200);
        QCOMPARE(t.tab->state().focus, std::optional<QString>(QStringLiteral("dir")));
        card->swipe(50, 200);
        QCOMPARE(t.tab->state().focus, std::optional<QString>(QStringLiteral("bar")));

        // "Переставить вещи пальцем" starts arranging: the hint shows, "Готово" ends it.
        const auto entry = card->moreEntries().at(1);
        QCOMPARE(entry.first, QStringLiteral("Переставить вещи пальцем"));
        // Only then is the chip row's band frosted too, from the moment the hint shows.
        QCOMPARE(t.tab->frost()->bandAreas().size(), 1);
        t.store().setArrange(QStringLiteral("bar"));
        t.desk.office.changed();
        QVERIFY(!t.tab->arrangeHint()->isHidden());
        QCOMPARE(t.tab->frost()->bandAreas().size(), 2);
        QVERIFY(!t.tab->frost()->image(1).isNull());
        t.tab->arrangeHint()->findChild<QPushButton *>(QStringLiteral("arrangeDone"))->click();
        t.desk.office.changed();
        QVERIFY(!t.store().arrangeDept);
        QVERIFY(t.tab->arrangeHint()->isHidden());
        QCOMPARE(t.tab->frost()->bandAreas().size(), 1);
    }

    // While arranging, the hint holds "Готово" whole, lies under the chip row where the
    // two meet, and "Готово" still takes a press beside the chips.
    void arrangeHintUnderChips()
    {
        Tab t;
        t.store().setArrange(QStringLiteral("bar"));
        t.desk.office.changed();
        QWidget *hint = t.tab->arrangeHint();
        QVERIFY(!hint->isHidden());
        auto *done = hint->findChild<QPushButton *>(QStringLiteral("arrangeDone"));
        QVERIFY(done);
        const QRect doneBox(done->mapTo(hint, QPoint()), done->size());
        QVERIFY2(hint->rect().contains(doneBox), qPrintable(QStringLiteral("Готово at %1..%2 in a pill of %3")
                                                                .arg(doneBox.top())
                                                                .arg(doneBox.bottom())
                                                                .arg(hint->height())));

        DeptChip *over = nullptr;
        QPoint at;
        for (DeptChip *chip : t.tab->chips()) {
            at = chip->mapTo(t.tab, chip->rect().center());
            if (chip->isVisible() && hint->geometry().contains(at)) {
                over = chip;
                break;
            }
        }
        QVERIFY(over);
        QWidget *hit = t.tab->childAt(at);
        QVERIFY(hit == over || over->isAncestorOf(hit));
        QCOMPARE(t.tab->childAt(done->mapTo(t.tab, done->rect().center())), done);
    }

    void chipToggleAndFloors()
    {
        Tab t;
        DeptChip *bar = t.chip(QStringLiteral("Бар"));
        bar->click();
        QVERIFY(bar->selected() && t.tab->cardVisible());
        bar->click();
        QVERIFY(!t.tab->cardVisible());
        bar->click();
        QVERIFY(t.tab->cardVisible());
        t.chip(QStringLiteral("Дирекция"))->click();
        QCOMPARE(t.tab->card()->titleText(), QStringLiteral("Дирекция"));
        t.chip(QStringLiteral("Весь офис"))->click();
        QVERIFY(!t.tab->cardVisible());

        // A smaller partner on the same floor goes upstairs: the own office is floor 1.
        t.store().partners = {partner(QStringLiteral("p1"), QStringLiteral("Юристы"), {10, 10})};
        t.desk.office.changed();
        QStringList labels;
        for (DeptChip *c : t.tab->chips())
            labels << c->text();
        QCOMPARE(labels.mid(0, 3), (QStringList{"1 этаж · Зерно", "2 этаж · Юристы", "Весь офис"}));
        QVERIFY(t.tab->chips().at(0)->selected());
        t.tab->chips().at(1)->click();
        QCOMPARE(t.store().floorView, std::optional<QString>(QStringLiteral("p1")));
        QVERIFY(t.tab->chips().at(1)->selected() && !t.tab->chips().at(0)->selected());
        // A larger partner stands below.
        t.store().partners = {partner(QStringLiteral("p1"), QStringLiteral("Юристы"), {90, 90})};
        t.desk.office.changed();
        QCOMPARE(t.tab->chips().at(0)->text(), QStringLiteral("1 этаж · Юристы"));
        // Needs and errors put a dot on their department's chip.
        t.desk.office.status(QStringLiteral("bo"), QStringLiteral("error"));
        t.desk.office.changed();
        QVERIFY(t.chip(QStringLiteral("Бар"))->dot());
        QVERIFY(!t.chip(QStringLiteral("Дирекция"))->dot());
    }

    void statusLines_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<bool>("fired");
        QTest::addColumn<QString>("line");
        QTest::newRow("fired") << "working" << "варит" << true << "уволен(а) · можно вернуть";
        QTest::newRow("working with a step") << "working" << "варит латте" << false << "варит латте";
        QTest::newRow("working, no step") << "working" << "" << false << "работает · Бариста";
        QTest::newRow("idle") << "idle" << "" << false << "Бариста";
        QTest::newRow("needs") << "needs" << "" << false << "ждёт твоего «да» · Бариста";
        QTest::newRow("unknown") << "paused" << "" << false << "paused · Бариста";
    }
    void statusLines()
    {
        QFETCH(QString, status);
        QFETCH(QString, activity);
        QFETCH(bool, fired);
        QFETCH(QString, line);
        Office office;
        office.status(QStringLiteral("ann"), status, activity);
        if (fired)
            office.store->fired.insert(QStringLiteral("ann"));
        QCOMPARE(StaffList::_line(*office.store, *office.store->staffById(QStringLiteral("ann"))), line);
    }

    void listUpdatesOneRow()
    {
        Tab t;
        t.tab->state().setMode(OfficeMode::list);
        StaffList *list = t.tab->staffList();
        QCOMPARE(list->rowIds(), (QStringList{"tavo", "ann", "bo"}));
        QVERIFY(t.tab->toastText().isEmpty());
        const int builds = list->builds();
        const int annUpdates = list->row(QStringLiteral("ann"))->updates();
        const int boUpdates = list->row(QStringLiteral("bo"))->updates();
        t.desk.office.status(QStringLiteral("ann"), QStringLiteral("working"), QStringLiteral("варит"));
        t.desk.office.changed();
        QCOMPARE(list->builds(), builds);
        QCOMPARE(list->row(QStringLiteral("ann"))->updates(), annUpdates + 1);
        QCOMPARE(list->row(QStringLiteral("bo"))->updates(), boUpdates);
        QCOMPARE(list->row(QStringLiteral("ann"))->lineText(), QStringLiteral("варит"));
        // With a focus only that department is listed.
        t.tab->state()._setFocus(QStringLiteral("bar"));
        QCOMPARE(list->deptIds(), QStringList{"bar"});
        QVERIFY(!t.tab->cardVisible()); // no card in list mode
    }

    void longListDressesRowsNearTheView()
    {
        Office office;
        Json meta = inboxkit::officeMeta();
        for (int i = 0; i < 60; ++i)
            meta["staff"].push_back({{"id", "m" + std::to_string(i)},
                                     {"dept", "bar"},
                                     {"name", "Сотрудник " + std::to_string(i)},
                                     {"role", "Бариста"}});
        office.store->_applyMeta(meta);
        StaffList list(*office.store, nullptr);
        list.resize(500, 400);
        list.set(std::nullopt, 104, 62);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCoreApplication::processEvents();
        const auto dressed = [&] {
            QStringList out;
            for (const QString &id : list.rowIds())
                if (list.row(id)->dressed())
                    out << id;
            return out;
        };
        // Rows within a screen of the view have their pictures; the far ones wait.
        QCOMPARE(list.rowIds().size(), 63);
        QVERIFY(dressed().contains(QStringLiteral("tavo")) && dressed().contains(QStringLiteral("m5")));
        QVERIFY(!dressed().contains(QStringLiteral("m59")));
        QCOMPARE(list.row(QStringLiteral("m59"))->height(), StaffRow::rowHeight);
        // A status change reaches a row without pictures too, and only that row.
        const int updates = list.row(QStringLiteral("m59"))->updates();
        office.status(QStringLiteral("m59"), QStringLiteral("needs"));
        list.refresh();
        QCOMPARE(list.row(QStringLiteral("m59"))->updates(), updates + 1);
        QCOMPARE(list.row(QStringLiteral("m59"))->lineText(), QStringLiteral("ждёт твоего «да» · Бариста"));
        QCOMPARE(list.row(QStringLiteral("m59"))->lineColour(), VekTheme::vek(&list).status(QStringLiteral("needs")));
        // Scrolled to the end, the last rows get theirs.
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        QVERIFY(dressed().contains(QStringLiteral("m59")));
        QVERIFY(!dressed().contains(QStringLiteral("m20"))); // passed over, never near
        QCOMPARE(list.builds(), 1);
    }

    void ringItems_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("fired") << "fired" << QStringList{"Вернуть", "Подробнее"};
        QTest::newRow("idle") << "idle" << QStringList{"Чат", "Голосовое", "Подробнее", "Обставить"};
        QTest::newRow("working") << "working" << QStringList{"Чат", "Голосовое", "Стоп", "Подробнее", "Обставить"};
        QTest::newRow("three next steps")
            << "next" << QStringList{"Чат", "Голосовое", "Подробнее", "Обставить", "Шаг 0", "Шаг 1"};
    }
    void ringItems()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, labels);
        Tab t;
        if (setup == u"fired")
            t.store().fired.insert(QStringLiteral("ann"));
        else if (setup == u"working")
            t.desk.office.status(QStringLiteral("ann"), QStringLiteral("working"));
        else if (setup == u"next")
            for (int i = 0; i < 3; ++i)
                t.store().agents[QStringLiteral("ann")].next.append(
                    QuickAction(QStringLiteral("Шаг %1").arg(i), QStringLiteral("Сделай %1").arg(i),
                                QStringLiteral("next")));
        int closed = 0;
        const QList<PieItem> items = t.tab->ringItems(QStringLiteral("ann"), [&] { ++closed; });
        QStringList shown;
        for (const PieItem &item : items)
            shown << item.label;
        QCOMPARE(shown, labels);
        QVERIFY(items.first().primary);
        for (const PieItem &item : items)
            QCOMPARE(item.danger, item.label == u"Стоп");
    }

    void quickActionRuns()
    {
        Tab t;
        t.desk.office.engine.route("POST", "/api/ask", vektest::Reply::json(R"({"error":"Офис занят"})", 400));
        t.store().agents[QStringLiteral("ann")].next = {
            QuickAction(QStringLiteral("Дальше"), QStringLiteral("Сделай дальше"), QStringLiteral("next"))};
        int closed = 0;
        QList<PieItem> items = t.tab->ringItems(QStringLiteral("ann"), [&] { ++closed; });
        items.last().action();
        QCOMPARE(closed, 1);
        QVERIFY(qobject_cast<ChatView *>(t.desk.nav->top()));
        QVERIFY(vektest::waitFor([&] { return Office::toastText() == QStringLiteral("Офис занят"); }));
        const Json body = Json::parse(t.desk.office.engine.requests("/api/ask").last().body.toStdString());
        QCOMPARE(toQString(body.value("text", std::string())), QStringLiteral("Сделай дальше"));
        QVERIFY(!body.contains("label"));

        // The owner leaves the tab before the answer: nothing is shown.
        vek::Toast::hide();
        QVERIFY(t.desk.settle());
        t.desk.office.engine.route("POST", "/api/ask",
                                   [] {
                                       vektest::Reply r = vektest::Reply::json(R"({"error":"Поздно"})", 400);
                                       r.delayHeadMs = 150;
                                       return r;
                                   }());
        t.store().lastAsk.reset();
        items = t.tab->ringItems(QStringLiteral("ann"), [] {});
        items.last().action();
        delete t.tab;
        QVERIFY(t.desk.office.engine.waitForRequests("/api/ask", 2));
        QVERIFY(t.desk.settle());
        QVERIFY(Office::toastText().isEmpty());
    }

    void routes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("studio");
        QTest::newRow("money") << "money" << "MoneyPage" << -1;
        QTest::newRow("stats") << "stats" << "StatsPage" << -1;
        QTest::newRow("videos") << "videos" << "" << 0;
        QTest::newRow("hooks") << "hooks" << "" << 1;
        QTest::newRow("trends") << "trends" << "" << 2;
        QTest::newRow("partner office") << "partner:p1" << "PartnerOfficePage" << -1;
        QTest::newRow("partner's member") << "pstaff:p1:kim" << "ask" << -1;
        QTest::newRow("member id with a colon") << "pstaff:p1:a:b" << "ask" << -1;
        QTest::newRow("unknown member") << "pstaff:p1:nobody" << "PartnerOfficePage" << -1;
        QTest::newRow("unknown office") << "pstaff:zz:kim" << "" << -1;
    }
    void routes()
    {
        QFETCH(QString, id);
        QFETCH(QString, page);
        QFETCH(int, studio);
        Tab t;
        t.store().partners = {partner(QStringLiteral("p1"), QStringLiteral("Юристы"), {10, 10},
                                      QStringLiteral("side"), {QStringLiteral("kim"), QStringLiteral("a:b")})};
        const int depth = t.desk.nav->depth();
        t.tab->onHotspot(id);
        if (page == u"ask") {
            // Asking a partner's member is a dialog over the tab, titled with the member.
            QCOMPARE(t.desk.nav->depth(), depth);
            auto *dialog = t.tab->window()->findChild<AlertDialog *>();
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
        } else if (page.isEmpty()) {
            QCOMPARE(t.desk.nav->depth(), depth);
        } else {
            QCOMPARE(t.desk.nav->depth(), depth + 1);
            const QString name = t.top();
            QVERIFY2(name == page || (page == u"MoneyPage" && qobject_cast<MoneyPage *>(t.desk.nav->top())) ||
                         (page == u"StatsPage" && qobject_cast<StatsPage *>(t.desk.nav->top())),
                     qPrintable(name));
        }
        QCOMPARE(t.studio, studio < 0 ? QList<int>() : QList<int>{studio});
    }

    // The office's name stands on the scene: at night it takes the dark palette's ink, over
    // the list the theme's own.
    void nameReadableAtNight_data()
    {
        QTest::addColumn<QString>("night");
        QTest::addColumn<bool>("list");
        QTest::addColumn<bool>("light");
        QTest::newRow("day on the scene") << "off" << false << false;
        QTest::newRow("night on the scene") << "on" << false << true;
        QTest::newRow("night over the list") << "on" << true << false;
    }
    void nameReadableAtNight()
    {
        QFETCH(QString, night);
        QFETCH(bool, list);
        QFETCH(bool, light);
        Tab t;
        t.store().setNight(night);
        t.tab->state().setMode(list ? OfficeMode::list : OfficeMode::iso);
        t.desk.office.changed();
        QVERIFY(t.desk.settle());
        QLabel *name = nullptr;
        for (QLabel *label : t.tab->findChildren<QLabel *>())
            if (!label->text().isEmpty() && label->text() == t.store().shortName.toUpper())
                name = label;
        QVERIFY(name);
        QLabel probe;
        VekTheme::setTextColor(&probe, (light ? VekColors::night() : VekTheme::vek(name)).ink);
        QCOMPARE(name->styleSheet(), probe.styleSheet());
    }

    // Seen from above, the speech bubbles over the first row stand below the top overlay
    // (header, counters and the banner, which wraps to more lines in a narrow tab), with
    // the sample office's banner and the offline one. The narrow tab shows the bar, the
    // whole office there being too small for bubbles; the bar's staff are its first row.
    void planBubblesClearTheTopOverlay_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"tavo", "ann", "bo", "cy"}, bar{"ann", "bo", "cy"};
        QTest::newRow("sample, wide") << true << QSize(840, 800) << QString() << all;
        QTest::newRow("sample, narrow") << true << QSize(390, 760) << QStringLiteral("bar") << bar;
        QTest::newRow("offline, wide") << false << QSize(840, 800) << QString() << all;
        QTest::newRow("offline, narrow") << false << QSize(390, 760) << QStringLiteral("bar") << bar;
    }
    void planBubblesClearTheTopOverlay()
    {
        QFETCH(bool, sample);
        QFETCH(QSize, size);
        QFETCH(QString, focus);
        QFETCH(QStringList, shown);
        viewkit::TickerScope tickers;
        resetScene();
        Tab t;
        t.store()._applyMeta(viewkit::viewMeta());
        if (sample)
            t.store().api = VekApi(QStringLiteral("http://sample.invalid"), QString(), {}, std::make_shared<DemoOffice>());
        else
            t.store().conn = Conn::offline;
        for (const char *id : {"tavo", "ann", "bo", "cy"})
            t.desk.office.status(QString::fromLatin1(id), QStringLiteral("working"),
                                 QStringLiteral("Считаю заказы на неделю вперёд"));
        t.desk.office.window.resize(size);
        t.tab->state().setMode(OfficeMode::top);
        if (!focus.isEmpty())
            t.tab->state()._setFocus(focus);
        t.desk.office.changed();
        QVERIFY(t.desk.settle());
        QVERIFY(t.tab->bannerWidget()->isVisible());
        // The banner's text has all the lines it wraps to at the tab's width.
        auto *text = t.tab->bannerWidget()->findChild<QLabel *>();
        QVERIFY(text);
        QCOMPARE_GE(text->height(), text->heightForWidth(text->width()));
        OfficeView *view = t.tab->view();
        viewkit::ManualTicker &ticker = *tickers.last();
        view->setAnimating(true);
        view->onLifecycle(Qt::ApplicationActive);
        qint64 at = 0;
        for (int i = 0; i < 400 && ticker.running() && !view->rig().settled(); ++i)
            ticker.fire(at += 16000);
        ticker.fire(at + 10'000'000);
        static_cast<QWidget *>(view)->grab();
        auto *top = t.tab->findChild<QWidget *>(QStringLiteral("topOverlay"));
        QVERIFY(top);
        const int clear = view->mapFrom(t.tab, top->mapTo(t.tab, QPoint(0, top->height()))).y();
        QStringList checked;
        for (const BubbleHit &hit : sceneState().bubbleHits) {
            if (!shown.contains(hit.agentId))
                continue;
            checked << hit.agentId;
            const bool closes = hit.close.y() > -1000;
            const double y = closes ? std::min(hit.rect.top() + 4, hit.close.y() - 9) : hit.rect.top() + 4;
            QVERIFY2(y >= clear, qPrintable(QStringLiteral("%1's bubble at %2, the overlay ends at %3").arg(hit.agentId).arg(y).arg(clear)));
        }
        checked.sort();
        shown.sort();
        QCOMPARE(checked, shown);
    }

    // The header reads: the name, its connection dot right after it, free space, the view
    // switch; a narrow window cuts the name, never the order.
    void headerNameThenDot_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("wide") << 1000 << "Зерно";
        QTest::newRow("narrow, long name") << 420 << "Кофейня у самого вокзала";
    }
    void headerNameThenDot()
    {
        QFETCH(int, width);
        QFETCH(QString, shortName);
        Tab t;
        t.store().shortName = shortName;
        t.desk.office.window.resize(width, 800);
        t.desk.office.changed();
        QVERIFY(t.desk.settle());
        auto *name = t.tab->findChild<QLabel *>(QStringLiteral("officeName"));
        auto *dot = t.tab->findChild<QWidget *>(QStringLiteral("connDot"));
        QVERIFY(name && dot);
        const QRect nameBox(name->mapTo(t.tab, QPoint(0, 0)), name->size());
        const QRect dotBox(dot->mapTo(t.tab, QPoint(0, 0)), dot->size());
        const QRect switchBox(t.tab->modeSwitch()->mapTo(t.tab, QPoint(0, 0)), t.tab->modeSwitch()->size());
        const int textRight = nameBox.left() + name->fontMetrics().horizontalAdvance(name->text());
        QCOMPARE_LE(textRight, dotBox.left());
        QCOMPARE_LE(dotBox.left() - textRight, 16);
        QCOMPARE_LT(dotBox.right(), switchBox.left());
        if (width < 600)
            QVERIFY(name->text().endsWith(QStringLiteral("…")));
        else
            QCOMPARE_GE(switchBox.left() - dotBox.right(), 100);
    }

    // An engine that lists 2,000 or 20,000 staff: the office keeps the first 2,000 and
    // the banner says what it leaves out. A department of 285: the card's strip holds the
    // first of them and a tile that counts the others and opens the list, which makes its
    // rows a batch per turn.
    void crowdedCardAndList_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("banner");
        QTest::newRow("2,000 members") << 2000 << "На схеме 141 из 2000 чел.";
        QTest::newRow("20,000 members") << 20000 << "В офисе 20000 чел., здесь показаны первые 2000";
    }
    void crowdedCardAndList()
    {
        QFETCH(int, listed);
        QFETCH(QString, banner);
        Tab t;
        QVERIFY(t.tab->bannerWidget()->isHidden());
        vektest::serveCrowd(t.desk.office.engine, listed);
        vektest::settle(t.store()._reloadMeta());
        t.desk.office.changed();
        QCOMPARE(t.store().staff.size(), 2000);
        QVERIFY(t.tab->bannerWidget()->isVisible());
        QVERIFY(t.tab->shownBanner());
        QVERIFY2(t.tab->shownBanner()->text.startsWith(banner), qPrintable(t.tab->shownBanner()->text));

        t.chip(QStringLiteral("Отдел dev"))->click();
        DeptCard *card = t.tab->card();
        QCOMPARE(card->tiles().size(), DeptCard::stripTiles);
        QCOMPARE(card->moreTileCount(), 285 - DeptCard::stripTiles);
        QCOMPARE(card->tiles().first().first, QStringLiteral("agent7"));

        StaffList *list = t.tab->staffList();
        const int builds = list->builds();
        QTest::mouseClick(card->moreTile(), Qt::LeftButton);
        QCOMPARE(t.tab->state().mode, OfficeMode::list);
        QCOMPARE(list->deptIds(), QStringList{"dev"});
        QCOMPARE(list->builds(), builds + 1);
        // The build makes the first rows; the others follow, the list in order at the end.
        QCOMPARE(list->rowIds().size(), StaffList::firstRows);
        QVERIFY(list->filling());
        QVERIFY(vektest::waitFor([&] { return !list->filling(); }));
        const QStringList rows = list->rowIds();
        QCOMPARE(rows.size(), 285);
        QCOMPARE(rows.last(), QStringLiteral("agent1995"));
        QCOMPARE(list->builds(), builds + 1);

        // The whole office: 2,000 rows, the first at once.
        t.tab->state()._setFocus(std::nullopt);
        QCOMPARE(list->rowIds().size(), StaffList::firstRows);
        QVERIFY(vektest::waitFor([&] { return !list->filling(); }));
        QCOMPARE(list->rowIds().size(), 2000);
    }

    void countersOpenTheInbox()
    {
        Tab t;
        const QList<QWidget *> pills = t.tab->counterButtons();
        QCOMPARE(pills.size(), 3);
        for (const OfficeCounter &c : t.tab->shownCounters())
            QVERIFY(!c.inbox.isEmpty());
        QTest::mouseClick(pills.at(1), Qt::LeftButton);
        QCOMPARE(t.inbox, QStringList{"needs"});
        // A notification that changes nothing shown changes nothing.
        t.desk.office.changed();
        const int updates = t.tab->overlayUpdates();
        t.desk.office.changed();
        t.desk.office.changed();
        QCOMPARE(t.tab->overlayUpdates(), updates);
        // One counter changed: that one pill.
        t.desk.office.status(QStringLiteral("ann"), QStringLiteral("working"));
        t.desk.office.changed();
        QCOMPARE(t.tab->overlayUpdates(), updates + 1);
        QCOMPARE(t.tab->shownCounters().first().number, 1);
    }

    // Every pill of the header is a stop of the Tab key, the limits pill too; its button
    // covers the pill as it grows with its percentage, and Space opens the limits sheet.
    void headerPillsTakeTheKeyboard()
    {
        const vektest::KeepAppStyle keep;
        VekTheme::get()->apply(false); // the app's sheet gives every push button its height
        Limits::reset();
        Tab t;
        t.desk.office.engine.route("GET", "/api/limits",
                                   vektest::Reply::json(R"({"fiveHour":{"used":7},"week":{"used":100}})"));
        vektest::settle(Limits::load(t.store(), true));
        QAbstractButton *limits = t.tab->limitsButton();
        QVERIFY(vektest::waitFor([&] { return limits->isVisible(); }));
        QVERIFY(limits->parentWidget()->width() > 46);
        for (QAbstractButton *pill : {limits, t.tab->paletteButton(), t.tab->gearButton()})
            QCOMPARE(pill->geometry(), pill->parentWidget()->rect());

        t.desk.office.window.activateWindow();
        t.tab->modeSwitch()->setFocus(Qt::TabFocusReason);
        QVERIFY(vektest::waitFor([&] { return QApplication::focusWidget() != nullptr; }));
        QList<QWidget *> stops;
        for (int i = 0; i < 12 && !stops.contains(t.tab->gearButton()); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget();
        }
        QVERIFY(stops.contains(limits));
        QVERIFY(stops.indexOf(limits) < stops.indexOf(t.tab->paletteButton()));
        QVERIFY(stops.indexOf(t.tab->paletteButton()) < stops.indexOf(t.tab->gearButton()));

        limits->setFocus(Qt::TabFocusReason);
        QTest::keyClick(limits, Qt::Key_Space);
        QVERIFY(vektest::waitFor([&] { return t.desk.office.window.findChild<LimitsCard *>() != nullptr; }));
        Limits::reset();
    }
};

VEK_TEST(TestTabParts)
#include "tst_tab_parts.moc"
