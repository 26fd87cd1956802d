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

    // The sample office's questions read without the engine's draft notes.
    void sampleQuestionsReadClean()
    {
        World world;
        auto store = world.store();
        QCoro::waitFor(store->start(true));
        QStringList questions;
        for (const Staff &member : std::as_const(store->staff))
            questions += store->needText(member.id).questions;
        QVERIFY(!questions.isEmpty());
        for (const QString &question : std::as_const(questions))
            QVERIFY2(!question.contains(QStringLiteral("черновик")), qPrintable(question));
        QCoro::waitFor(store->leaveDemo());
    }

    // Typing an engine address while the sample office is still playing an ask: the sample
    // office goes the one way out (its stream ends, its documents go) and outlives its own
    // timed steps; nothing of it reaches the real office.
    void typingAnAddressDuringAnAsk()
    {
        World world;
        FakeEngine engine;
        auto store = world.store();
        QCoro::waitFor(store->enterDemo());
        QVERIFY(store->isDemo());
        const QString agent = store->staff.first().id;
        QCOMPARE(QCoro::waitFor(store->ask(agent, QStringLiteral("Посчитай выручку"))), std::nullopt);
        QCoreApplication::processEvents();

        QCoro::waitFor(store->saveServer(engine.base(), QStringLiteral("tok")));
        QVERIFY(!store->isDemo());
        QCOMPARE(store->conn, Conn::online);
        QVERIFY(passTime(world.clock, 5'000, engine, *store)); // past the sample office's timed steps
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        QCOMPARE(store->conn, Conn::online);
        QCOMPARE(store->staff.size(), 2); // the engine's office
        QVERIFY(!store->logs.contains(agent));
        QVERIFY(std::none_of(store->tasks.cbegin(), store->tasks.cend(),
                             [](const VekTask &t) { return t.id.startsWith(QLatin1String("demo-")); }));
    }
};

VEK_TEST(TestSample)
#include "tst_sample.moc"
