// The office tab's state without widgets: focus, card, floor and mode changes, the
// department step, the counters and the banner read from the store, and the feed toast's
// timing on the manual clock.

#include "crowd_office.h"
#include "tab_kit.h"
#include "test_registry.h"

#include "vek_office/core/engine/demo.h"
#include "vek_office/screens/office/office_tab_state.h"

using namespace vek;
using namespace tabkit;

class TestTabState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void focusLeavesFloorAndOtherArrange()
    {
        Office office;
        office.store->partners = {partner(QStringLiteral("p1"), QStringLiteral("Юристы"), {20, 10})};
        office.store->setFloorView(QStringLiteral("p1"));
        office.store->setArrange(QStringLiteral("bar"));
        OfficeTabState state(*office.store);
        state._toggleCard(false);
        const int refit = state.refit;

        // Focusing the department being arranged keeps the arrange mode.
        state._setFocus(QStringLiteral("bar"));
        QVERIFY(!office.store->floorView);
        QCOMPARE(office.store->arrangeDept, std::optional<QString>(QStringLiteral("bar")));
        QVERIFY(state.cardOpen);
        QCOMPARE(state.refit, refit + 1);

        // Another department, or the whole office, ends it.
        state._setFocus(QStringLiteral("dir"));
        QVERIFY(!office.store->arrangeDept);
        office.store->setArrange(QStringLiteral("dir"));
        state._setFocus(std::nullopt);
        QVERIFY(!office.store->arrangeDept);
        QVERIFY(!state.focus);
        QCOMPARE(state.refit, refit + 3);
    }

    void stepWraps_data()
    {
        QTest::addColumn<std::optional<QString>>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("to");
        QTest::newRow("nothing, next") << std::optional<QString>() << 1 << "dir";
        // No focus counts as the place before the first: one back is (-2 mod n).
        QTest::newRow("nothing, previous") << std::optional<QString>() << -1 << "dir";
        QTest::newRow("first, previous") << std::optional<QString>("dir") << -1 << "bar";
        QTest::newRow("last, next") << std::optional<QString>("bar") << 1 << "dir";
        QTest::newRow("gone, next") << std::optional<QString>("old") << 1 << "dir";
    }
    void stepWraps()
    {
        QFETCH(std::optional<QString>, from);
        QFETCH(int, delta);
        QFETCH(QString, to);
        Office office;
        OfficeTabState state(*office.store);
        state.focus = from;
        state._step(delta);
        QCOMPARE(state.focus, std::optional<QString>(to));
    }

    void floorModeAndPick()
    {
        Office office;
        OfficeTabState state(*office.store);
        state._setFocus(QStringLiteral("bar"));
        state.setPicked(QStringLiteral("ann"));
        QVERIFY(!state.cardShown()); // a pick hides the card
        state.setMode(OfficeMode::top);
        QVERIFY(!state.picked);
        QCOMPARE(state.focus, std::optional<QString>(QStringLiteral("bar")));
        QVERIFY(state.cardShown());
        state.setMode(OfficeMode::list);
        QVERIFY(!state.cardShown());
        state.setMode(OfficeMode::iso);
        state.setPicked(QStringLiteral("bo"));
        state._showFloor(QStringLiteral("p1"));
        QCOMPARE(office.store->floorView, std::optional<QString>(QStringLiteral("p1")));
        QVERIFY(!state.focus);
        QVERIFY(!state.picked);
        QCOMPARE(officeModeText(OfficeMode::top), QStringLiteral("OfficeMode.top"));
    }

    void countersAndBanner_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("counters");
        QTest::addColumn<QString>("lit");
        QTest::addColumn<QString>("banner");
        const QString offline = QStringLiteral("Нет связи с MacBook. Задачи можно писать: сохраню на компьютере и "
                                               "отправлю, когда он включится.");
        QTest::newRow("online, quiet") << "online"
                                       << QStringList{"в работе: 0", "ждут «да»: 0", "готово сегодня: 0"} << ""
                                       << "";
        QTest::newRow("working, needs, error, videos")
            << "busy"
            << QStringList{"в работе: 2", "ждут «да»: 2", "ошибки: 1", "готово сегодня: 0", "ролики на утверждение: 1"}
            << "ждут «да»" << "";
        QTest::newRow("a partner's ask alone") << "partner"
                                               << QStringList{"в работе: 0", "ждут «да»: 1", "готово сегодня: 0"}
                                               << "ждут «да»" << "";
        QTest::newRow("connecting") << "connecting" << QStringList{"в работе: 0", "ждут «да»: 0", "готово сегодня: 0"}
                                    << "" << "Подключаюсь к MacBook…";
        QTest::newRow("limit pause") << "limit" << QStringList{"в работе: 0", "ждут «да»: 0", "готово сегодня: 0"}
                                     << "" << "Сотрудники на паузе: кончился лимит Claude. Сброс: в 18:00.";
        QTest::newRow("offline, nothing queued")
            << "offline" << QStringList{"в работе: 0", "ждут «да»: 0", "готово сегодня: 0"} << "" << offline;
        QTest::newRow("offline, three queued")
            << "queued" << QStringList{"в работе: 0", "ждут «да»: 0", "готово сегодня: 0"} << ""
            << offline + " В очереди: 3.";
    }
    void countersAndBanner()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, counters);
        QFETCH(QString, lit);
        QFETCH(QString, banner);
        Office office;
        VekStore &s = *office.store;
        if (setup == u"busy") {
            office.status(QStringLiteral("ann"), QStringLiteral("working"));
            office.status(QStringLiteral("bo"), QStringLiteral("queued"));
            office.status(QStringLiteral("tavo"), QStringLiteral("error"));
            s.perms.append(inboxkit::perm(QStringLiteral("p1"), QStringLiteral("ann")));
            s.trash.append(inboxkit::trash(QStringLiteral("t1"), QStringLiteral("bo")));
            VideoItem video;
            video.file = QStringLiteral("v1.mp4");
            video.at = office.clock.nowMs();
            s.videos.append(video);
        } else if (setup == u"partner") {
            PartnerOffice p = partner(QStringLiteral("p1"), QStringLiteral("Юристы"), {20, 10});
            p.asks.append(PartnerAsk::fromJson(Json{{"rid", "a1"}, {"dir", "in"}, {"status", "wait"}}));
            s.partners = {p};
        } else if (setup == u"connecting") {
            s.conn = Conn::connecting;
        } else if (setup == u"limit") {
            s.limitResets = QStringLiteral("в 18:00");
        } else if (setup == u"offline") {
            s.conn = Conn::offline;
        } else if (setup == u"queued") {
            s.conn = Conn::offline;
            for (int i = 0; i < 3; ++i)
                s.ask(QStringLiteral("ann"), QStringLiteral("Латте %1").arg(i));
        }
        QStringList shown;
        QString litLabel;
        for (const OfficeCounter &c : officeCounters(s)) {
            shown << c.text();
            if (c.lit)
                litLabel = c.label;
        }
        QCOMPARE(shown, counters);
        QCOMPARE(litLabel, lit);
        const std::optional<OfficeBanner> b = officeBanner(s);
        QCOMPARE(b ? b->text : QString(), banner);
    }

    // An engine that lists more staff than the office shows: the banner says what is left out.
    void staffLeftOutBanner_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("banner");
        QTest::newRow("2,000: not all have a desk")
            << 2000 << "На схеме 141 из 2000 чел.: остальным не хватило мест в отделах. Все есть в «Списке».";
        QTest::newRow("20,000: not all are kept")
            << 20000 << "В офисе 20000 чел., здесь показаны первые 2000: на схеме 141, остальные — в «Списке».";
    }
    void staffLeftOutBanner()
    {
        QFETCH(int, listed);
        QFETCH(QString, banner);
        Office office;
        VekStore &s = *office.store;
        QVERIFY(!officeBanner(s)); // the usual office: everyone has a desk
        s._applyMeta(vektest::crowdMeta(listed));
        s._applyState(vektest::crowdState(listed));
        std::optional<OfficeBanner> b = officeBanner(s);
        QVERIFY(b && b->staffNote);
        QCOMPARE(b->text, banner);
        // The connection's banners come first.
        s.conn = Conn::connecting;
        b = officeBanner(s);
        QVERIFY(b && !b->staffNote);
    }

    void sampleBannerFirst()
    {
        Office office;
        office.store->api = VekApi(QStringLiteral("http://sample.invalid"), QString(), {}, std::make_shared<DemoOffice>());
        office.store->conn = Conn::offline;
        const std::optional<OfficeBanner> b = officeBanner(*office.store);
        QVERIFY(b && b->leavesDemo);
        QVERIFY(b->text.startsWith(QStringLiteral("Это пример офиса")));
    }

    void feedToastTiming()
    {
        Office office;
        const qint64 t0 = office.clock.nowMs();
        feed(office, QStringLiteral("старая строка"), t0 - 1000);
        OfficeTabState state(*office.store);
        state._onStore();
        QVERIFY(!state.shownEvent); // a line from before the tab is never shown

        feed(office, QStringLiteral("Аня взяла заказ"), t0);
        state._onStore();
        QCOMPARE(state.shownEvent->text, QStringLiteral("Аня взяла заказ"));
        office.clock.advance(2000);
        feed(office, QStringLiteral("Бо испёк круассаны"), t0 + 2000);
        state._onStore();
        // A notification that does not change the newest line leaves the timer alone.
        office.clock.advance(1000);
        state._onStore();
        office.clock.advance(3500); // 6.5 s after the first, 4.5 s after the second
        QCOMPARE(state.shownEvent->text, QStringLiteral("Бо испёк круассаны"));
        office.clock.advance(1500);
        QVERIFY(!state.shownEvent);

        // The same time stamp again is not a new line.
        feed(office, QStringLiteral("другая строка, то же время"), t0 + 2000);
        state._onStore();
        QVERIFY(!state.shownEvent);

        // In list mode the timer still runs, so going back within 6 s shows the line.
        state.setMode(OfficeMode::list);
        feed(office, QStringLiteral("Таво ответил"), t0 + 9000);
        state._onStore();
        QVERIFY(state.toastRunning());
        office.clock.advance(3000);
        state.setMode(OfficeMode::iso);
        QCOMPARE(state.shownEvent->text, QStringLiteral("Таво ответил"));
        office.clock.advance(3000);
        QVERIFY(!state.shownEvent);
    }
};

VEK_TEST(TestTabState)
#include "tst_tab_state.moc"
