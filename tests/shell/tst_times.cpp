#include "test_registry.h"

#include "manual_clock.h"
#include "vek_office/core/base/times.h"
#include "vek_office/core/records/partner_models.h"
#include "vek_office/core/records/video_item.h"
#include "vek_office/core/store/hooks.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <limits>

using namespace vek;

class TestTimes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Local time is Moscow whatever the machine says (UTC+3 all year).
        qputenv("TZ", "Europe/Moscow");
        tzset();
    }

    void agoCounts_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("expected");
        QTest::newRow("just now") << qint64(0) << "только что";
        QTest::newRow("under a minute") << qint64(59'999) << "только что";
        QTest::newRow("a minute") << qint64(60'000) << "1 мин назад";
        QTest::newRow("under an hour") << qint64(3'599'999) << "59 мин назад";
        QTest::newRow("an hour") << qint64(3'600'000) << "1 ч назад";
        QTest::newRow("under a day") << qint64(86'399'999) << "23 ч назад";
        QTest::newRow("a day") << qint64(86'400'000) << "1 дн назад";
        QTest::newRow("a long time") << qint64(400) * 86'400'000 << "400 дн назад";
        QTest::newRow("future") << qint64(-5'000'000) << "только что";
    }
    void agoCounts()
    {
        QFETCH(qint64, age);
        QFETCH(QString, expected);
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        QCOMPARE(ago(clock.nowMs() - age), expected);
        QCOMPARE(ago(1'000'000, 1'000'000 + age), expected);
    }

    // Engine times at the ends of the 64-bit range give the far past or future, never
    // an overflow: the time, visitor, studio and hook helpers all count through msSince.
    void extremeTimes_data()
    {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<qint64>("since");
        QTest::addColumn<QString>("ago");
        QTest::addColumn<bool>("old"); // a visitor gone, a video no longer waiting, a hook set stale
        constexpr qint64 lowest = std::numeric_limits<qint64>::min();
        constexpr qint64 highest = std::numeric_limits<qint64>::max();
        constexpr qint64 now = 1'750'000'000'000;
        QTest::newRow("lowest") << lowest << highest << "106751991167 дн назад" << true;
        QTest::newRow("lowest plus one") << lowest + 1 << highest << "106751991167 дн назад" << true;
        QTest::newRow("highest") << highest << now - highest << "только что" << false;
        QTest::newRow("ordinary") << now - 120'000 << qint64(120'000) << "2 мин назад" << false;
        QTest::newRow("none given (0)") << qint64(0) << now << "" << true;
    }
    void extremeTimes()
    {
        QFETCH(qint64, at);
        QFETCH(qint64, since);
        QFETCH(QString, ago);
        QFETCH(bool, old);
        constexpr qint64 now = 1'750'000'000'000;
        QCOMPARE(msSince(at, now), since);
        QCOMPARE(vek::ago(at, now), ago);
        Visitor visitor;
        visitor.at = at;
        QCOMPARE(visitor.gone(now), old);
        VideoItem video;
        video.at = at;
        QCOMPARE(video.pending(now), !old);
        HookSet set;
        set.at = at;
        QCOMPARE(hookClosedWhy(set, nullptr, {}, now), old ? std::optional<QString>(QStringLiteral("старше 3 суток")) : std::nullopt);
    }

    // A line that ends in its time says nothing of when for a time nobody gave.
    void withAgo_data()
    {
        QTest::addColumn<qint64>("stamp");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("line");
        constexpr qint64 now = 1'750'000'000'000;
        QTest::newRow("known") << now - 300'000 << " · " << "просит оплату · 5 мин назад";
        QTest::newRow("known, a blank between") << now - 300'000 << " " << "просит оплату 5 мин назад";
        QTest::newRow("none given") << qint64(0) << " · " << "просит оплату";
        QTest::newRow("none given, a blank between") << qint64(0) << " " << "просит оплату";
    }
    void withAgo()
    {
        QFETCH(qint64, stamp);
        QFETCH(QString, separator);
        QFETCH(QString, line);
        constexpr qint64 now = 1'750'000'000'000;
        QCOMPARE(vek::withAgo(QStringLiteral("просит оплату"), stamp, now, separator), line);
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        clock.setNow(now);
        QCOMPARE(vek::withAgo(QStringLiteral("просит оплату"), stamp, separator), line);
    }

    void agoFollowsTheClock()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        const qint64 stamp = clock.nowMs();
        QCOMPARE(ago(stamp), QStringLiteral("только что"));
        clock.advance(5 * 60'000);
        QCOMPARE(ago(stamp), QStringLiteral("5 мин назад"));
    }

    void clockShowsLocalTime_data()
    {
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading zeros") << "2026-03-01T06:05:00Z" << "09:05";
        QTest::newRow("midnight") << "2026-03-01T21:00:00Z" << "00:00";
        QTest::newRow("evening") << "2026-07-15T20:59:59Z" << "23:59";
    }
    void clockShowsLocalTime()
    {
        QFETCH(QString, utc);
        QFETCH(QString, expected);
        const qint64 stamp = QDateTime::fromString(utc, Qt::ISODate).toMSecsSinceEpoch();
        QCOMPARE(clock(stamp), expected);
    }
};

VEK_TEST(TestTimes)
#include "tst_times.moc"
