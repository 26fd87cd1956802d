// An engine that lists thousands of staff: what the store keeps of them (records, agent
// states, the meta, the avatar pictures it asks for), the desks it lays out, and the time an
// apply of such documents takes.

#include "store_kit.h"

#include "async_wait.h"
#include "crowd_engine.h"
#include "vek_office/core/store/seat_layout.h"

#include <ctime>
#include <limits>


using namespace vek;
using namespace storetest;

namespace {

// The avatar pictures asked of the engine, by path.
QSet<QByteArray> avatarsAsked(const vektest::FakeHttpServer &http)
{
    QSet<QByteArray> paths;
    for (const vektest::Recorded &r : http.requests())
        if (r.path.startsWith("/avatars/"))
            paths.insert(r.path);
    return paths;
}

} // namespace

class TestCrowd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptAndSeated_data()
    {
        QTest::addColumn<int>("listed");
        QTest::newRow("2,000 members") << 2000;
        QTest::newRow("20,000 members") << 20000;
    }
    void keptAndSeated()
    {
        QFETCH(int, listed);
        World world;
        FakeEngine engine;
        vektest::serveCrowd(engine.http, listed);
        auto store = world.storeAt(engine.base());
        QCoro::waitFor(store->connect());
        QVERIFY2(store->conn == Conn::online, qPrintable(store->connError.value_or(QString())));

        // Records: at most the bound, the director among them; the others only counted,
        // and neither their meta entries nor their agent states are kept.
        QVERIFY2(store->staff.size() <= kStaffKept, qPrintable(QString::number(store->staff.size())));
        QCOMPARE(store->staff.size() + store->staffLeftOut, qsizetype(listed));
        QVERIFY(store->staffById(QStringLiteral("tavo")));
        QCOMPARE(qsizetype(store->meta().at("staff").size()), store->staff.size());
        QVERIFY(qsizetype(store->meta().at("avatars").size()) <= store->staff.size());
        QVERIFY(store->agents.size() <= store->staff.size());
        QVERIFY(store->stickers.size() <= store->staff.size());

        // Desks: at most the floor's bound; every kept member without one is counted.
        QVERIFY2(store->deskSeats.size() <= kMostSeats, qPrintable(QString::number(store->deskSeats.size())));
        QVERIFY(store->deskSeats.size() > 100);
        QCOMPARE(store->deskSeats.size() + store->unseated, store->staff.size());

        // No desk stands on another.
        QList<std::pair<QString, QRectF>> desks;
        for (auto it = store->deskSeats.cbegin(); it != store->deskSeats.cend(); ++it)
            desks.append({it.key(), *store->deskRect(it.key())});
        for (qsizetype i = 0; i < desks.size(); ++i)
            for (qsizetype j = i + 1; j < desks.size(); ++j) {
                const QRectF both = desks.at(i).second & desks.at(j).second;
                QVERIFY2(both.width() <= 0 || both.height() <= 0,
                         qPrintable(desks.at(i).first + QStringLiteral(" and ") + desks.at(j).first));
            }

        // Avatar pictures are asked for the members with a desk only.
        vektest::settle(store->_loadStickers());
        const QSet<QByteArray> asked = avatarsAsked(engine.http);
        QVERIFY2(asked.size() <= store->deskSeats.size(), qPrintable(QString::number(asked.size())));
        for (const QByteArray &path : asked) {
            const QString id = QString::fromUtf8(path.mid(9).chopped(4));
            QVERIFY2(store->deskSeats.contains(id), path.constData());
        }
    }

    // Applying the documents of 20,000 members costs about what 2,000 cost: the 20,000
    // beyond those kept are only counted. Each measured in this thread's own processor
    // time (a busy machine that keeps the thread waiting does not count) as the best of
    // three, the two compared with a wide margin; it took some ten times as long when
    // every member was read and laid out.
    void applyIsBounded()
    {
        const auto applyMs = [](int listed) {
            World world;
            const Json meta = vektest::crowdMeta(listed);
            const Json state = vektest::crowdState(listed);
            const auto threadMicroseconds = [] {
                timespec t{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
                return qint64(t.tv_sec) * 1'000'000 + t.tv_nsec / 1'000;
            };
            qint64 best = std::numeric_limits<qint64>::max();
            for (int run = 0; run < 3; ++run) {
                auto store = world.store();
                const qint64 start = threadMicroseconds();
                store->_applyMeta(meta);
                store->_applyState(state);
                best = std::min(best, threadMicroseconds() - start);
            }
            return std::max<qint64>(best, 1);
        };
        const qint64 few = applyMs(2000);
        const qint64 many = applyMs(20000);
        QVERIFY2(many < 5 * few, qPrintable(QStringLiteral("2,000: %1 µs, 20,000: %2 µs").arg(few).arg(many)));
    }
};

VEK_TEST(TestCrowd)
#include "tst_crowd.moc"
