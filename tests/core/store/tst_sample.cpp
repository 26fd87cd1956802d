// The sample office: entering it with the app's sample option, and leaving it.

#include "store_kit.h"

#include "vek_office/core/engine/relay.h"

using namespace vek;
using namespace storetest;

class TestSample : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sampleOptionReachesOnline()
    {
        World world;
        auto store = world.store();
        QCoro::waitFor(store->start(true)); // what the program runs with its sample option
        QVERIFY(store->isDemo());
        QCOMPARE(store->conn, Conn::online);
        QVERIFY(!store->staff.isEmpty());
        QVERIFY(!store->lastState); // the sample office is never cached
        QCOMPARE(store->_cacheOwner(), QString());

        QCoro::waitFor(store->leaveDemo());
        QVERIFY(!store->isDemo());
        QCOMPARE(store->conn, Conn::setup);
        QVERIFY(store->staff.isEmpty());
        QVERIFY(store->tasks.isEmpty());
    }
};

VEK_TEST(TestSample)
#include "tst_sample.moc"
