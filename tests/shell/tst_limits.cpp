// Usage limits (the one process-wide reading, its 50-s rule, the gauge's poll, the card
// and the sheet) and the context bar.

#include "test_registry.h"

#include "dialogs_kit.h"
#include "vek_office/core/store/store.h"
#include "vek_office/screens/dialogs/context_bar.h"
#include "vek_office/screens/dialogs/limits.h"

#include <QTimeZone>

using namespace vek;
using namespace dialogkit;

namespace {

const QByteArray kBoth = R"({"fiveHour":{"used":40,"resetsAt":"2026-12-16T15:00:00Z"},"week":{"used":75.9}})";

struct LimitsDesk : Desk {
    LimitsDesk()
    {
        Limits::reset();
        engine.route("GET", "/api/limits", vektest::Reply::json(kBoth));
    }
    ~LimitsDesk() { Limits::reset(); }

    // Starts a load and waits for whatever it sends.
    void load(bool force = false)
    {
        vektest::settle(Limits::load(store(), force));
    }
    int requests() const { return engine.count("/api/limits"); }
};

} // namespace

class TestLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsOneWindow_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("used"); // -1: no window
        QTest::addColumn<QString>("resetsAt"); // ISO in UTC, or empty for none
        QTest::newRow("fraction truncated") << QByteArray(R"({"used":42.9,"resetsAt":"2026-12-16T10:00:00Z"})") << 42
                                            << "2026-12-16T10:00:00Z";
        QTest::newRow("offset converted")
            << QByteArray(R"({"used":5,"resetsAt":"2026-12-16T13:00:00+03:00"})") << 5 << "2026-12-16T10:00:00Z";
        QTest::newRow("used as text") << QByteArray(R"({"used":"42"})") << -1 << "";
        QTest::newRow("no used") << QByteArray(R"({"resetsAt":"2026-12-16T10:00:00Z"})") << -1 << "";
        QTest::newRow("not an object") << QByteArray("[1,2]") << -1 << "";
        QTest::newRow("over the top") << QByteArray(R"({"used":1e300})") << 100 << "";
        QTest::newRow("below zero") << QByteArray(R"({"used":-12})") << 0 << "";
        QTest::newRow("bad date") << QByteArray(R"({"used":10,"resetsAt":"2026-02-30T10:00:00Z"})") << 10 << "";
        QTest::newRow("date as number") << QByteArray(R"({"used":10,"resetsAt":1765880000})") << 10 << "";
        QTest::newRow("no date") << QByteArray(R"({"used":10})") << 10 << "";
    }
    void readsOneWindow()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, used);
        QFETCH(QString, resetsAt);
        const std::optional<Limit> limit = Limit::from(Json::parse(json.toStdString()));
        QCOMPARE(limit.has_value(), used >= 0);
        if (!limit)
            return;
        QCOMPARE(limit->used, used);
        QCOMPARE(limit->resetsAt.has_value(), !resetsAt.isEmpty());
        if (limit->resetsAt)
            QCOMPARE(limit->resetsAt->toUTC(), QDateTime::fromString(resetsAt, Qt::ISODate));
    }

    void asksAtMostOnceIn50Seconds()
    {
        LimitsDesk desk;
        desk.load();
        QCOMPARE(desk.requests(), 1);
        QVERIFY(Limits::now());
        QCOMPARE(Limits::now()->five->used, 40);
        QCOMPARE(Limits::now()->week->used, 75);

        desk.clock.advance(30'000);
        desk.load();
        QCOMPARE(desk.requests(), 1);
        desk.clock.advance(19'999);
        desk.load();
        QCOMPARE(desk.requests(), 1);
        desk.clock.advance(1);
        desk.load();
        QCOMPARE(desk.requests(), 2);
        QCOMPARE(desk.engine.requests("/api/limits").last().rawQuery, QByteArray());

        // Forcing asks at once, with "fresh".
        desk.clock.advance(10'000);
        desk.load(true);
        QCOMPARE(desk.requests(), 3);
        QCOMPARE(desk.engine.requests("/api/limits").last().rawQuery, QByteArray("fresh=1"));
    }

    void buttonPollsEveryMinute()
    {
        LimitsDesk desk;
        auto *button = new LimitsButton(desk.store(), {}, &desk.window);
        button->show();
        QVERIFY(desk.waitFor([&] { return Limits::now().has_value(); }));
        QCOMPARE(desk.requests(), 1);
        // The fuller window: the week's 75 %.
        QCOMPARE(button->gauge()->text(), QStringLiteral("75%"));
        QVERIFY(button->gauge()->isVisibleTo(button));
        for (int minute = 1; minute <= 2; ++minute) {
            desk.clock.advance(Limits::pollMs);
            QVERIFY(desk.engine.waitForRequests("/api/limits", 1 + minute));
        }
        // A second button shares the reading and the rule: it times its own poll and asks
        // for nothing (a request would hold its time limit on the clock from the start).
        QVERIFY(desk.settleEvents());
        quint64 mark = desk.clock.mark();
        auto *other = new LimitsButton(desk.store(), {}, &desk.window);
        QCOMPARE(desk.clock.pendingSince(mark), 1);
        QCOMPARE(desk.clock.nextInSince(mark), Limits::pollMs);
        QVERIFY(desk.settleEvents());
        QCOMPARE(desk.requests(), 3);
        QCOMPARE(other->gauge()->text(), QStringLiteral("75%"));
        delete button;
        delete other;
        mark = desk.clock.mark();
        desk.clock.advance(Limits::pollMs);
        QCOMPARE(desk.clock.pendingSince(mark), 0); // no poll is left to ask
        QVERIFY(desk.settleEvents());
        QCOMPARE(desk.requests(), 3);
    }

    void gaugeTakesTheFullerWindow_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("week fuller") << QByteArray(R"({"fiveHour":{"used":40},"week":{"used":75}})") << "75%";
        QTest::newRow("equal: five hours") << QByteArray(R"({"fiveHour":{"used":50},"week":{"used":50}})") << "50%";
        QTest::newRow("only the week") << QByteArray(R"({"week":{"used":12}})") << "12%";
        QTest::newRow("none") << QByteArray("{}") << "";
    }
    void gaugeTakesTheFullerWindow()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        LimitsDesk desk;
        desk.engine.route("GET", "/api/limits", vektest::Reply::json(reply));
        auto *button = new LimitsButton(desk.store(), {}, &desk.window);
        button->show();
        QVERIFY(desk.waitFor([&] { return Limits::now().has_value(); }));
        QCOMPARE(button->gauge()->isVisibleTo(button), !text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(button->gauge()->text(), text);
    }

    void cardStates()
    {
        LimitsDesk desk;
        desk.engine.route("GET", "/api/limits", refusal("Лимиты недоступны"));
        auto *card = new LimitsCard(desk.store(), &desk.window);
        QCOMPARE(card->message(), QStringLiteral("Узнаю лимиты…"));
        QVERIFY(desk.waitFor([&] { return Limits::now().has_value(); }));
        QCOMPARE(card->message(), QStringLiteral("Лимиты не получены: Лимиты недоступны"));
        QVERIFY(card->rows().isEmpty());

        const QString in90 = QDateTime::fromMSecsSinceEpoch(desk.clock.nowMs() + 90 * 60'000, QTimeZone::utc())
                                 .toString(Qt::ISODateWithMs);
        desk.engine.route("GET", "/api/limits",
                          vektest::Reply::json("{\"fiveHour\":{\"used\":40,\"resetsAt\":\"" + in90.toUtf8() +
                                               "\"},\"week\":{\"used\":75.9}}"));
        desk.load(true);
        QCOMPARE(card->message(), QString());
        QCOMPARE(card->rows(), (QStringList{"За 5 часов 40% обновится через 1 ч 30 мин", "За неделю 75%"}));

        // A failure after a success keeps the bars.
        desk.engine.route("GET", "/api/limits", refusal("Сломалось"));
        desk.load(true);
        QCOMPARE(Limits::now()->error, QStringLiteral("Сломалось"));
        QCOMPARE(card->rows().size(), 2);

        // A reply without windows.
        desk.engine.route("GET", "/api/limits", vektest::Reply::json("{}"));
        desk.load(true);
        QCOMPARE(card->message(), QStringLiteral("Лимиты не получены: нет данных"));
    }

    void failuresReadAsTheOwnersText()
    {
        LimitsDesk desk;
        desk.engine.stop();
        desk.load();
        QCOMPARE(Limits::now()->error, QString::fromUtf8(kNoLinkText));
        QVERIFY(!Limits::now()->error->contains(QLatin1String("127.0.0.1")));
    }

    void sheetAsksAfresh()
    {
        LimitsDesk desk;
        desk.load();
        desk.clock.advance(10'000);
        const quint64 mark = desk.clock.mark();
        BottomSheet *sheet = showLimitsSheet(&desk.window, desk.store());
        QCOMPARE(sheet->title(), QStringLiteral("Лимиты Claude"));
        QCOMPARE(desk.clock.pendingSince(mark), 1); // one request went out: the card inside obeys the 50-s rule
        QVERIFY(desk.engine.waitForRequests("/api/limits", 2));
        QVERIFY(desk.settleEvents());
        QCOMPARE(desk.requests(), 2);
        QCOMPARE(desk.engine.requests("/api/limits").last().rawQuery, QByteArray("fresh=1"));
        QVERIFY(qobject_cast<LimitsCard *>(sheet->content()));
    }

    void resetTexts_data()
    {
        QTest::addColumn<qint64>("inMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("90 minutes") << qint64(90 * 60'000) << "обновится через 1 ч 30 мин";
        QTest::newRow("59:59") << qint64(59 * 60'000 + 59'000) << "обновится через 59 мин";
        QTest::newRow("30 seconds") << qint64(30'000) << "обновится через 0 мин";
        QTest::newRow("23 h 59 min") << qint64(24 * 3'600'000 - 60'000) << "обновится через 23 ч 59 мин";
        QTest::newRow("5 seconds ago") << qint64(-5'000) << "обновится сейчас";
    }
    void resetTexts()
    {
        QFETCH(qint64, inMs);
        const qint64 now = vektest::ManualClock().nowMs();
        vektest::ManualClock clock(now);
        vektest::ClockScope scope(&clock);
        QTEST(Limits::_left(QDateTime::fromMSecsSinceEpoch(now + inMs)), "text");
        QCOMPARE(Limits::_left(std::nullopt), QString());
    }

    void resetDaysAhead_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("Tuesday") << QDate(2026, 12, 15) << "обновится вт в 09:05";
        QTest::newRow("Sunday") << QDate(2026, 12, 20) << "обновится вс в 09:05";
        QTest::newRow("Monday") << QDate(2026, 12, 21) << "обновится пн в 09:05";
    }
    void resetDaysAhead()
    {
        QFETCH(QDate, day);
        const QDateTime at(day, QTime(9, 5), QTimeZone::systemTimeZone());
        vektest::ManualClock clock(at.toMSecsSinceEpoch() - 30 * 3'600'000LL);
        vektest::ClockScope scope(&clock);
        QTEST(Limits::_left(at), "text");
    }

    void thresholdColours_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("limits");
        QTest::addColumn<QString>("context");
        QTest::newRow("59") << 59 << "green" << "green";
        QTest::newRow("60") << 60 << "green" << "amber";
        QTest::newRow("69") << 69 << "green" << "amber";
        QTest::newRow("70") << 70 << "amber" << "amber";
        QTest::newRow("84") << 84 << "amber" << "amber";
        QTest::newRow("85") << 85 << "amber" << "red";
        QTest::newRow("89") << 89 << "amber" << "red";
        QTest::newRow("90") << 90 << "red" << "red";
    }
    void thresholdColours()
    {
        QFETCH(int, value);
        QFETCH(QString, limits);
        QFETCH(QString, context);
        const VekColors &c = VekColors::light();
        const QHash<QString, QColor> named{{"green", c.green}, {"amber", c.amber}, {"red", c.red}};
        QCOMPARE(Limits::colorOf(value, c), named.value(limits));
        QCOMPARE(ContextBar::colorOf(value, c), named.value(context));
    }

    void contextWindow_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<qint64>("ctx");
        QTest::addColumn<int>("percent");
        QTest::newRow("1m window half full") << "claude-sonnet-4-5[1m]" << qint64(500'000) << 50;
        QTest::newRow("200k window") << "claude-sonnet-4-5" << qint64(190'000) << 95;
        QTest::newRow("over the window") << "claude-opus-4-1" << qint64(300'000) << 100;
        QTest::newRow("empty") << "claude-opus-4-1" << qint64(0) << 0;
        QTest::newRow("1M is not 1m") << "claude-sonnet-1M" << qint64(500'000) << 100;
        QTest::newRow("half rounds up") << "" << qint64(1'000) << 1;
        QTest::newRow("below half rounds down") << "" << qint64(999) << 0;
    }
    void contextWindow()
    {
        QFETCH(QString, model);
        QFETCH(qint64, ctx);
        QFETCH(int, percent);
        QCOMPARE(ContextBar::percent(ctx, model), percent);
        ContextBar bar(ctx, model);
        QCOMPARE(bar.toolTip(), QStringLiteral("Память сессии заполнена на %1%").arg(percent));
        QCOMPARE(bar.height(), ContextBar::barHeight);
    }
};

VEK_TEST(TestLimits)
#include "tst_limits.moc"
