// A disk that will not take the preferences (full, read-only, its folder gone, a write
// stopped before it replaces the file): the file keeps the settings it had, a message
// queued meanwhile waits in memory and goes when the engine is back, and the owner is
// told that it was not saved on this computer.

#include "store_kit.h"

#include "small_disk.h"
#include "vek_office/core/base/whole_file.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

#include <memory>

using namespace vek;
using namespace storetest;

namespace {

QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Files beside the preferences whose names start with the file's own: a write's parts.
QStringList leftBeside(const QString &fileName)
{
    const QFileInfo info(fileName);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files);
}

Json sentBody(const vektest::Recorded &request)
{
    return Json::parse(request.body.constData(), request.body.constData() + request.body.size());
}

// How the disk goes wrong: for real on a small tmpfs, or through the write seam.
enum class Breakage { noRoom, lessRoomThanTheTask, readOnly, seamFull, seamReadOnly, seamFolderGone, seamStopBeforeReplace };

bool onTmpfs(Breakage breakage)
{
    return breakage == Breakage::noRoom || breakage == Breakage::lessRoomThanTheTask || breakage == Breakage::readOnly;
}

DiskFault seamFault(Breakage breakage)
{
    switch (breakage) {
    case Breakage::seamFull:
        return DiskFault::full;
    case Breakage::seamReadOnly:
        return DiskFault::readOnly;
    case Breakage::seamFolderGone:
        return DiskFault::folderGone;
    case Breakage::seamStopBeforeReplace:
        return DiskFault::stopBeforeReplace;
    default:
        return DiskFault::none;
    }
}

} // namespace

Q_DECLARE_METATYPE(Breakage)

class TestDisk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queuedTaskOutlivesABrokenDisk_data()
    {
        QTest::addColumn<Breakage>("breakage");
        QTest::addColumn<int>("letters");
        // A task of 1,500 Cyrillic letters takes about 3 KiB in the file.
        QTest::newRow("no room left") << Breakage::noRoom << 1500;
        QTest::newRow("less room than the task") << Breakage::lessRoomThanTheTask << 3000;
        QTest::newRow("read-only") << Breakage::readOnly << 1500;
        QTest::newRow("seam: full") << Breakage::seamFull << 1500;
        QTest::newRow("seam: read-only") << Breakage::seamReadOnly << 1500;
        QTest::newRow("seam: folder gone") << Breakage::seamFolderGone << 1500;
        QTest::newRow("seam: stopped before the replace") << Breakage::seamStopBeforeReplace << 1500;
    }
    void queuedTaskOutlivesABrokenDisk()
    {
        QFETCH(Breakage, breakage);
        QFETCH(int, letters);
        vektest::TempEnv env;
        std::unique_ptr<vektest::SmallDisk> disk;
        if (onTmpfs(breakage)) {
            disk = std::make_unique<vektest::SmallDisk>(env.configDir(), 64);
            if (!disk->mounted())
                QSKIP(qPrintable(disk->whyNot()));
        }
        MemorySecretStore secrets;
        SecretStore::install(&secrets);
        vektest::ClockScope clockScope{&sharedClock()};
        const auto putBack = qScopeGuard([] {
            setDiskFault({});
            SecretStore::install(nullptr);
        });

        // An office online, its server and theme in the preferences file.
        FakeEngine engine;
        engine.http.route("POST", "/api/ask", vektest::Reply::json(R"({"ok":true})"));
        auto prefs = std::make_unique<Prefs>();
        auto store = std::make_unique<VekStore>(*prefs);
        QCoro::waitFor(store->saveServer(engine.base(), QStringLiteral("tok-a")));
        QCOMPARE(store->conn, Conn::online);
        store->setTheme(ThemeMode::dark);
        QVERIFY(prefs->sync());
        const QString file = prefs->fileName();
        const QByteArray good = fileBytes(file);
        QVERIFY(good.contains("theme=dark"));
        QVERIFY(leftBeside(file).isEmpty());

        switch (breakage) {
        case Breakage::noRoom:
            QVERIFY(disk->fill(0));
            break;
        case Breakage::lessRoomThanTheTask:
            QVERIFY(disk->fill(1));
            break;
        case Breakage::readOnly:
            QVERIFY(disk->makeReadOnly());
            break;
        default:
            setDiskFault([fault = seamFault(breakage)](const QString &) { return fault; });
        }

        // The engine is gone; the owner types a long task.
        store->conn = Conn::offline;
        const QString task(letters, QChar(0x0436));
        const VekStore::AskOutcome outcome = QCoro::waitFor(store->askTold(QStringLiteral("dev1"), task));

        // The file is the good one, byte for byte; nothing half-written took its name.
        QCOMPARE(fileBytes(file), good);
        // The task waits in memory, shown queued, and the owner is told it was not saved.
        QCOMPARE(outcome.fate, VekStore::AskFate::queued);
        const QString unsaved = QString::fromUtf8(VekStore::unsavedText);
        QCOMPARE(outcome.note, std::optional<QString>(unsaved));
        QVERIFY(store->outboxUnsaved());
        QCOMPARE(store->outboxCount(), 1);
        const std::string qid = store->outbox().first().value("q", std::string());
        const QList<LogEntry> chat = store->logs.value(QStringLiteral("dev1"));
        QVERIFY(!chat.isEmpty() && chat.last().queued && chat.last().text == task);
        // A task from a screen that shows only refusals (an inbox answer) is queued too, and
        // the feed says that it was not saved.
        QVERIFY(store->feed.isEmpty());
        QCOMPARE(QCoro::waitFor(store->ask(QStringLiteral("dev2"), QStringLiteral("и ещё одна"))), std::nullopt);
        QCOMPARE(store->outboxCount(), 2);
        QCOMPARE(store->feed.size(), 1);
        QCOMPARE(store->feed.first().text, unsaved);
        if (breakage == Breakage::seamStopBeforeReplace)
            QVERIFY(!leftBeside(file).isEmpty()); // what a crash there leaves behind
        else
            QVERIFY2(leftBeside(file).isEmpty(), qPrintable(leftBeside(file).join(u' ')));

        // The engine is back: both tasks go, the first under its id.
        QCoro::waitFor(store->connect());
        QVERIFY(waitUntil([&] { return store->outboxCount() == 0 && !store->flushing; }));
        const QList<vektest::Recorded> sent = engine.http.requests("/api/ask");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(toQString(sentBody(sent.first()).value("text", std::string())), task);
        QCOMPARE(sentBody(sent.first()).value("qid", std::string()), qid);
        QVERIFY(!store->outboxUnsaved());

        // After a restart the settings the file held are all there: server and theme. (With
        // some room left the emptied outbox may have fitted.)
        store.reset();
        prefs.reset();
        Prefs again;
        QCOMPARE(again.get(pref::server), engine.base());
        QCOMPARE(again.get(pref::theme), QStringLiteral("dark"));
        QVERIFY(QStringList({QString(), QStringLiteral("[]")}).contains(again.get(pref::outbox)));
    }

    // Once the disk takes writes again, the next connection attempt saves what waited in
    // memory, and the queued lines no longer say that it is unsaved.
    void savedOnceTheDiskTakesItAgain()
    {
        World world;
        const auto putBack = qScopeGuard([] { setDiskFault({}); });
        vektest::FakeHttpServer dead;
        dead.stop();
        world.prefs->set(pref::server, dead.baseUrl());
        QVERIFY(world.prefs->sync());
        auto store = world.store();
        store->conn = Conn::offline;
        setDiskFault([](const QString &) { return DiskFault::full; });
        QCoro::waitFor(store->ask(QStringLiteral("dev1"), QStringLiteral("подожди место на диске")));
        QVERIFY(store->outboxUnsaved());
        QVERIFY(!fileBytes(world.prefs->fileName()).contains("outbox"));

        setDiskFault({});
        QCoro::waitFor(store->connect()); // the engine is still gone
        QVERIFY(!store->outboxUnsaved());
        QCOMPARE(store->outboxCount(), 1);
        QSettings file(world.prefs->fileName(), QSettings::IniFormat);
        QVERIFY(file.value(QStringLiteral("outbox")).toString().contains(QStringLiteral("подожди место на диске")));
    }
};

VEK_TEST(TestDisk)
#include "tst_disk.moc"
