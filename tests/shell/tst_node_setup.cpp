#include "async_wait.h"
#include "engine_bench.h"
#include "fake_http.h"
#include "manual_clock.h"
#include "test_registry.h"

#include "vek_office/core/engine/local_office.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using enginekit::EngineBench;
using vek::MacOffice;

namespace {

// One Node.js candidate of a table row: "where=version" or "where=version!code", where is
// fixed1, fixed2, volta, nvm/<folder>, own or shell.
struct Candidate {
    QString where;
    QString version;
    int exitCode = 0;
};

Candidate parseCandidate(const QString &text)
{
    Candidate c;
    c.where = text.section(QLatin1Char('='), 0, 0);
    QString rest = text.section(QLatin1Char('='), 1);
    if (rest.contains(QLatin1Char('!'))) {
        c.exitCode = rest.section(QLatin1Char('!'), 1).toInt();
        rest = rest.section(QLatin1Char('!'), 0, 0);
    }
    c.version = rest;
    return c;
}

QString nodePlace(const EngineBench &bench, const QString &where)
{
    if (where == QLatin1String("fixed1"))
        return bench.setup.nodePlaces.at(0);
    if (where == QLatin1String("fixed2"))
        return bench.setup.nodePlaces.at(1);
    if (where == QLatin1String("volta"))
        return bench.setup.user + QStringLiteral("/.volta/bin/node");
    if (where.startsWith(QLatin1String("nvm/")))
        return bench.setup.user + QStringLiteral("/.nvm/versions/node/") + where.mid(4) + QStringLiteral("/bin/node");
    if (where == QLatin1String("own"))
        return bench.setup.home + QStringLiteral("/node/bin/node");
    return bench.place(QStringLiteral("elsewhere/bin/node"));
}

const QString kRelease = QStringLiteral("node-v22.23.5-linux-x64");
const QByteArray kArchivePath = "/dist/v22.23.5/node-v22.23.5-linux-x64.tar.gz";

// Bytes that do not compress, so an archive has about the size asked for.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

} // namespace

class NodeSetupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void node_data()
    {
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("winner"); // empty: none
        QTest::addColumn<QString>("version");
        QTest::newRow("the first fixed place") << QStringList{"fixed1=22.1.0", "fixed2=22.2.0", "volta=22.3.0"} << "fixed1" << "22.1.0";
        QTest::newRow("18 is too old") << QStringList{"fixed1=18.19.0", "fixed2=20.11.1"} << "fixed2" << "20.11.1";
        QTest::newRow("19.9 no, 20.0 yes") << QStringList{"fixed2=19.9.0", "volta=20.0.0"} << "volta" << "20.0.0";
        QTest::newRow("a failing run is no node") << QStringList{"fixed1=22.1.0!1", "volta=20.1.0"} << "volta" << "20.1.0";
        QTest::newRow("nvm in text order, 9 before 22")
            << QStringList{"nvm/v22.1.0=22.1.0", "nvm/v9.0.0=22.9.0"} << "nvm/v9.0.0" << "22.9.0";
        QTest::newRow("nvm 20.9 before 20.10")
            << QStringList{"nvm/v20.10.0=20.10.0", "nvm/v20.9.0=20.9.0"} << "nvm/v20.9.0" << "20.9.0";
        QTest::newRow("the first nvm that passes wins")
            << QStringList{"nvm/v9.0.0=9.0.0", "nvm/v22.1.0=22.1.0"} << "nvm/v22.1.0" << "22.1.0";
        QTest::newRow("volta before nvm") << QStringList{"nvm/v22.1.0=22.1.0", "volta=20.5.0"} << "volta" << "20.5.0";
        QTest::newRow("the app's own copy") << QStringList{"fixed1=16.0.0", "own=22.23.5"} << "own" << "22.23.5";
        QTest::newRow("the login shell last") << QStringList{"own=18.0.0", "shell=21.0.0"} << "shell" << "21.0.0";
        QTest::newRow("own copy before the shell") << QStringList{"own=22.23.5", "shell=21.0.0"} << "own" << "22.23.5";
        QTest::newRow("none usable") << QStringList{"fixed1=19.0.0", "shell=12.0.0!0", "volta=abc"} << "" << "";
        QTest::newRow("nothing anywhere") << QStringList{} << "" << "";
    }

    void node()
    {
        QFETCH(QStringList, candidates);
        QFETCH(QString, winner);
        QFETCH(QString, version);
        EngineBench bench;
        for (const QString &text : candidates) {
            const Candidate c = parseCandidate(text);
            const QString path = nodePlace(bench, c.where);
            bench.fakeNode(path, c.version, c.exitCode);
            if (c.where == QLatin1String("shell"))
                bench.setup.shell = bench.script(QStringLiteral("bin/login-shell"),
                                                 "echo 'welcome back'\n[ \"$1\" = -lic ] && [ \"$2\" = 'command -v node' ] && echo "
                                                     + path.toUtf8() + "\n");
        }
        const auto found = vektest::settle(MacOffice::node());
        if (winner.isEmpty()) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        QCOMPARE(found->path, nodePlace(bench, winner));
        QCOMPARE(found->version, version);
    }

    // A wrapper that prints more after the version: only its first line is the version.
    void versionIsTheFirstLine()
    {
        EngineBench bench;
        const QString path = bench.setup.nodePlaces.at(0);
        bench.script(path, "echo v22.0.0\necho second line\n");
        const auto found = vektest::settle(MacOffice::node(), 20000);
        QVERIFY(found);
        QCOMPARE(found->path, path);
        QCOMPARE(found->version, QStringLiteral("22.0.0"));
    }

    // The login shell: its last line, and nothing once 8 s have passed.
    void shell()
    {
        EngineBench bench;
        bench.setup.shell = bench.script(QStringLiteral("bin/login-shell"), "echo 'profile says hi'\necho \"  $2  \"\necho\n");
        QCOMPARE(vektest::settle(MacOffice::_shell(QStringLiteral("command -v claude"))), QStringLiteral("command -v claude"));

        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        const QString said = bench.env.root() + QStringLiteral("/said");
        bench.setup.shell = bench.script(QStringLiteral("bin/login-shell"),
                                         "echo early\ntouch '" + said.toUtf8() + "'\nexec sleep 30\n");
        auto answer = MacOffice::_shell(QStringLiteral("command -v node"));
        QVERIFY(vektest::waitFor([&] { return clock.nextIn() == 8000; })); // the shell runs, timed
        // It has said a line before its time runs out.
        QVERIFY(vektest::waitFor([&] { return QFile::exists(said); }));
        clock.advance(7999);
        QVERIFY(!answer.isReady());
        clock.advance(1);
        QCOMPARE(vektest::settle(std::move(answer)), QString());
    }

    // A good download replaces the app's own copy and reports each mebibyte once.
    void installNode()
    {
        EngineBench bench;
        const QByteArray archive = bench.pack({{QStringLiteral("bin/node"), "#!/bin/sh\necho v22.23.5\n"},
                                               {QStringLiteral("share/padding"), noise(3 * 1048576 + 300000)}},
                                              kRelease);
        QVERIFY(archive.size() > 3 * 1048576 && archive.size() < 4 * 1048576);
        vektest::FakeHttpServer site;
        site.route("GET", kArchivePath, vektest::Reply{200, "application/gzip", {}, archive});
        bench.setup.nodeSite = site.baseUrl();
        bench.setup.nodeDigests = {{QStringLiteral("x64"), EngineBench::sha256(archive)}};
        EngineBench::writeFile(MacOffice::nodeDir() + QStringLiteral("/bin/old-marker"), "old");

        QStringList steps;
        const auto error = vektest::settle(MacOffice::installNode([&steps](const QString &s) { steps << s; }));
        QVERIFY2(!error, qPrintable(error.value_or(QString())));
        QVERIFY(QFileInfo::exists(MacOffice::nodeDir() + QStringLiteral("/bin/node")));
        QVERIFY(!QFileInfo::exists(MacOffice::nodeDir() + QStringLiteral("/bin/old-marker")));
        QCOMPARE(site.requests(kArchivePath).size(), 1);
        QCOMPARE(site.requests(kArchivePath).first().header("accept-encoding"), QByteArray("identity"));

        // "скачиваю Node.js", then n of 3 rising one at a time up to 3, then the check and the unpacking.
        QVERIFY(steps.size() >= 5);
        QCOMPARE(steps.first(), QStringLiteral("скачиваю Node.js"));
        QCOMPARE(steps.mid(steps.size() - 2),
                 (QStringList{QStringLiteral("проверяю Node.js"), QStringLiteral("распаковываю Node.js")}));
        const QStringList progress = steps.mid(1, steps.size() - 3);
        static const QRegularExpression form(QStringLiteral("^скачиваю Node.js, (\\d) из 3 МБ$"));
        int last = -1;
        for (const QString &line : progress) {
            const auto m = form.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            QVERIFY(m.captured(1).toInt() > last);
            last = m.captured(1).toInt();
        }
        QCOMPARE(last, 3);
        QCOMPARE(bench.leftInTemp(), QStringList());
        QCOMPARE(QDir(bench.setup.home).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"node"});

        // Without a length the sizes come alone; an arm64 computer fetches its own archive.
        const QByteArray small = bench.pack({{QStringLiteral("bin/node"), "#!/bin/sh\necho v22.23.5\n"}},
                                            QStringLiteral("node-v22.23.5-linux-arm64"));
        site.route("GET", "/dist/v22.23.5/node-v22.23.5-linux-arm64.tar.gz",
                   vektest::Reply{200, "application/gzip", {}, small, 0, 0, vektest::Reply::Framing::chunked});
        bench.setup.machine = QStringLiteral("aarch64");
        bench.setup.nodeDigests = {{QStringLiteral("arm64"), EngineBench::sha256(small)}};
        steps.clear();
        QVERIFY(!vektest::settle(MacOffice::installNode([&steps](const QString &s) { steps << s; })));
        QCOMPARE(steps, (QStringList{"скачиваю Node.js", "скачиваю Node.js, 0 МБ", "проверяю Node.js", "распаковываю Node.js"}));
    }

    void installNodeFails_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        const QString offline =
            QStringLiteral("Node.js не скачался: похоже, нет интернета. Проверь связь и нажми «Поставить офис» ещё раз.");
        QTest::newRow("bad digest") << "digest"
                                    << "Скачанный Node.js не прошёл проверку: файл не совпал с тем, что выпустил 127.0.0.1. Попробуй ещё раз.";
        QTest::newRow("site error") << "status" << "Node.js не скачался: сайт 127.0.0.1 ответил ошибкой 503. Попробуй позже.";
        QTest::newRow("short download") << "short"
                                        << "Node.js скачался не целиком: сайт 127.0.0.1 оборвал передачу. "
                                           "Нажми «Поставить офис» ещё раз.";
        const QString tooLarge = QStringLiteral("Node.js не скачался: сайт 127.0.0.1 прислал файл больше ожидаемого, "
                                                "скачивание остановлено. Попробуй позже.");
        QTest::newRow("announced past the cap") << "cap" << tooLarge;
        QTest::newRow("grows past the cap without a length") << "cap, no length" << tooLarge;
        QTest::newRow("no answer in time") << "head time-out" << offline;
        QTest::newRow("stalls mid-way") << "body time-out" << offline;
        QTest::newRow("no server") << "refused" << offline;
        QTest::newRow("not an archive") << "garbage" << "Node.js не распаковался: ";
        QTest::newRow("no bin/node inside") << "empty" << "Node.js не распаковался:";
        const QString refused = QStringLiteral("В этой сборке нет проверенного Node.js для этого компьютера. "
                                               "Поставь Node.js 20 или новее сам и нажми «Поставить офис» ещё раз.");
        QTest::newRow("no digest in the build") << "no digest" << refused;
        QTest::newRow("no digest for this processor") << "riscv" << refused;
        QTest::newRow("plain http elsewhere") << "http" << refused;
    }

    // Every failure gives its text, keeps the earlier copy and leaves no files behind.
    void installNodeFails()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        EngineBench bench;
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        QByteArray archive = bench.pack({{QStringLiteral("bin/node"), "#!/bin/sh\necho v22.23.5\n"}}, kRelease);
        vektest::Reply reply{200, "application/gzip", {}, archive};
        if (fault == QLatin1String("status"))
            reply.status = 503;
        if (fault == QLatin1String("short")) {
            reply.framing = vektest::Reply::Framing::close;
            reply.headers = {{"Content-Length", QByteArray::number(archive.size() + 1000)}};
        }
        // Held until the site stops: past any limit.
        if (fault == QLatin1String("head time-out"))
            reply.gate = std::make_shared<vektest::ReplyGate>();
        if (fault == QLatin1String("body time-out"))
            reply.bodyGate = std::make_shared<vektest::ReplyGate>();
        if (fault == QLatin1String("garbage"))
            reply.body = archive = "this is not a tar archive";
        if (fault == QLatin1String("empty"))
            reply.body = archive = bench.pack({{QStringLiteral("README"), "nothing to run"}}, kRelease);
        if (fault.startsWith(QLatin1String("cap"))) {
            // A 3 MiB archive against a cap of 1 MiB.
            reply.body = archive = bench.pack({{QStringLiteral("bin/node"), "#!/bin/sh\necho v22.23.5\n"},
                                               {QStringLiteral("share/padding"), noise(3 * 1048576)}},
                                              kRelease);
            bench.setup.nodeArchiveCap = 1048576;
            if (fault.endsWith(QLatin1String("no length")))
                reply.framing = vektest::Reply::Framing::chunked;
        }
        vektest::FakeHttpServer site;
        site.route("GET", kArchivePath, reply);
        bench.setup.nodeSite = site.baseUrl();
        if (fault == QLatin1String("refused")) {
            vektest::FakeHttpServer gone;
            bench.setup.nodeSite = gone.baseUrl();
        }
        if (fault == QLatin1String("http"))
            bench.setup.nodeSite = QStringLiteral("http://nodejs.example.org");
        if (fault == QLatin1String("riscv"))
            bench.setup.machine = QStringLiteral("riscv64");
        bench.setup.nodeDigests = {{QStringLiteral("x64"), EngineBench::sha256(archive)}};
        if (fault == QLatin1String("digest"))
            bench.setup.nodeDigests = {{QStringLiteral("x64"), EngineBench::sha256("another archive")}};
        if (fault == QLatin1String("no digest"))
            bench.setup.nodeDigests.clear();
        bench.fakeNode(MacOffice::nodeDir() + QStringLiteral("/bin/node"), QStringLiteral("20.1.0"));

        QStringList steps;
        auto running = MacOffice::installNode([&steps](const QString &s) { steps << s; });
        if (fault.endsWith(QLatin1String("time-out"))) {
            QVERIFY(site.waitForRequests(kArchivePath, 1));
            if (fault.startsWith(QLatin1String("body"))) {
                // The head is in once the body's quiet limit is timed afresh.
                clock.advance(1);
                QVERIFY(vektest::waitFor([&] { return clock.nextIn() == 30000; }));
            }
            clock.advance(30000);
        }
        const auto got = vektest::settle(std::move(running));
        QVERIFY(got);
        QVERIFY2(got->startsWith(error), qPrintable(*got));
        // Stopped at the cap: no more than 1 MiB was taken in.
        static const QRegularExpression received(QStringLiteral("^скачиваю Node.js, (\\d+)"));
        if (fault.startsWith(QLatin1String("cap")))
            for (const QString &step : std::as_const(steps))
                QVERIFY2(received.match(step).captured(1).toInt() <= 1, qPrintable(step));
        QCOMPARE(EngineBench::readFile(MacOffice::nodeDir() + QStringLiteral("/bin/node")).contains("v20.1.0"), true);
        QCOMPARE(bench.leftInTemp(), QStringList());
        QCOMPARE(QDir(bench.setup.home).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"node"});
        if (error.startsWith(QStringLiteral("В этой сборке")))
            QCOMPARE(site.count(kArchivePath), 0);
    }
};

VEK_TEST(NodeSetupTest)
#include "tst_node_setup.moc"
