#include "async_wait.h"
#include "engine_bench.h"
#include "fake_http.h"
#include "temp_env.h"
#include "test_registry.h"

#include "vek_office/core/engine/local_office.h"

#include <QDir>
#include <QFile>
#include <QTest>

using enginekit::EngineBench;
using vek::Json;
using vek::MacOffice;

namespace {

// An installer that answers ok (or not) and notes each run in a file.
QByteArray installerNoting(const QString &runs, bool ok)
{
    return "echo run >> '" + runs.toUtf8() + "'\necho '{\"ok\":" + (ok ? "true" : "false") + "}'\n";
}

const QString kNoCheckedNode = QStringLiteral("В этой сборке нет проверенного Node.js для этого компьютера. "
                                              "Поставь Node.js 20 или новее сам и нажми «Поставить офис» ещё раз.");

} // namespace

class MacOfficeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void localToken_data()
    {
        QTest::addColumn<QByteArray>("config"); // empty: no file
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("token");
        QTest::newRow("configured port") << QByteArray(R"({"port":4790,"token":"t-1"})") << 4790 << "t-1";
        QTest::newRow("another port") << QByteArray(R"({"port":4790,"token":"t-1"})") << 4777 << "";
        QTest::newRow("port missing is 4777") << QByteArray(R"({"token":"t-2"})") << 4777 << "t-2";
        QTest::newRow("port as text") << QByteArray(R"({"port":"4777","token":"t-3"})") << 4777 << "";
        QTest::newRow("token missing") << QByteArray(R"({"port":4777})") << 4777 << "";
        QTest::newRow("broken file") << QByteArray(R"({"port":4777,)") << 4777 << "";
        QTest::newRow("not an object") << QByteArray(R"([4777])") << 4777 << "";
        QTest::newRow("no file") << QByteArray() << 4777 << "";
    }

    void localToken()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, port);
        QFETCH(QString, token);
        vektest::TempEnv env;
        if (!config.isEmpty()) {
            QVERIFY(QDir().mkpath(MacOffice::home()));
            QFile file(MacOffice::home() + QStringLiteral("/config.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(config);
        }
        QCOMPARE(MacOffice::localToken(port), token);
    }

    void runningPort_data()
    {
        QTest::addColumn<int>("defaultStatus");   // 0: nothing listens
        QTest::addColumn<QString>("configured");  // none, same, other, text
        QTest::addColumn<int>("otherStatus");
        QTest::addColumn<QString>("answer");      // default, other, none
        QTest::addColumn<int>("defaultPings");
        QTest::addColumn<int>("otherPings");
        QTest::newRow("the default answers") << 200 << "other" << 200 << "default" << 1 << 0;
        QTest::newRow("then the configured port") << 0 << "other" << 200 << "other" << 0 << 1;
        QTest::newRow("a failing ping moves on") << 500 << "other" << 200 << "other" << 1 << 1;
        QTest::newRow("configured as the default: once") << 500 << "same" << 200 << "none" << 1 << 0;
        QTest::newRow("a port as text is ignored") << 0 << "text" << 200 << "none" << 0 << 0;
        QTest::newRow("no config") << 0 << "none" << 200 << "none" << 0 << 0;
        QTest::newRow("nobody answers") << 0 << "other" << 0 << "none" << 0 << 0;
    }

    void runningPort()
    {
        QFETCH(int, defaultStatus);
        QFETCH(QString, configured);
        QFETCH(int, otherStatus);
        QFETCH(QString, answer);
        QFETCH(int, defaultPings);
        QFETCH(int, otherPings);
        EngineBench bench;
        vektest::FakeHttpServer engine, other;
        engine.route("GET", "/api/ping", vektest::Reply::json("{\"ok\":true}", defaultStatus));
        other.route("GET", "/api/ping", vektest::Reply::json("{\"ok\":true}", otherStatus));
        if (defaultStatus == 0)
            engine.stop();
        if (otherStatus == 0)
            other.stop();
        bench.setup.defaultPort = engine.port();
        if (configured == QLatin1String("same"))
            EngineBench::writeFile(bench.setup.home + "/config.json", "{\"port\":" + QByteArray::number(engine.port()) + "}");
        if (configured == QLatin1String("other"))
            EngineBench::writeFile(bench.setup.home + "/config.json", "{\"port\":" + QByteArray::number(other.port()) + "}");
        if (configured == QLatin1String("text"))
            EngineBench::writeFile(bench.setup.home + "/config.json", "{\"port\":\"" + QByteArray::number(other.port()) + "\"}");

        const std::optional<int> port = vektest::settle(MacOffice::runningPort());
        const std::optional<int> expected = answer == QLatin1String("default") ? std::optional<int>(engine.port())
            : answer == QLatin1String("other")                                 ? std::optional<int>(other.port())
                                                                               : std::nullopt;
        QCOMPARE(port.value_or(-1), expected.value_or(-1));
        QCOMPARE(engine.count("/api/ping"), defaultPings);
        QCOMPARE(other.count("/api/ping"), otherPings);
    }

    void isHere_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("here");
        QTest::newRow("localhost") << "http://localhost:4777" << true;
        QTest::newRow("loopback, no port") << "http://127.0.0.1" << true;
        QTest::newRow("bracketed IPv6 loopback") << "http://[::1]:4790" << true;
        QTest::newRow("https localhost") << "https://LOCALHOST:8443/api" << true;
        QTest::newRow("a LAN address") << "http://192.168.1.20:4777" << false;
        QTest::newRow("a name that starts like it") << "http://localhost.example.org" << false;
        QTest::newRow("no address") << "localhost 4777" << false;
        QTest::newRow("empty") << "" << false;
    }

    void isHere()
    {
        QFETCH(QString, url);
        QFETCH(bool, here);
        QCOMPARE(MacOffice::isHere(url), here);
    }

    void updateIfStale_data()
    {
        QTest::addColumn<QString>("shipped");   // "-": the build carries no engine
        QTest::addColumn<QString>("installed"); // "-": no ENGINE_VERSION
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("config");
        QTest::addColumn<bool>("installerOk");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<int>("runs");
        QTest::newRow("same version") << "1.2.0" << "1.2.0\n" << true << true << true << false << 0;
        QTest::newRow("newer in the build") << "1.3.0" << "1.2.0" << true << true << true << true << 1;
        QTest::newRow("older in the build") << "1.1.0" << "1.2.0" << true << true << true << true << 1;
        QTest::newRow("installed version missing") << "1.2.0" << "-" << true << true << true << true << 1;
        QTest::newRow("no version in the build") << "" << "1.2.0" << true << true << true << false << 0;
        QTest::newRow("never installed") << "1.3.0" << "1.2.0" << false << true << true << false << 0;
        QTest::newRow("no config.json") << "1.3.0" << "1.2.0" << true << false << true << false << 0;
        QTest::newRow("the installer fails") << "1.3.0" << "1.2.0" << true << true << false << false << 1;
        QTest::newRow("no engine in the build") << "-" << "1.2.0" << true << true << true << false << 0;
    }

    void updateIfStale()
    {
        QFETCH(QString, shipped);
        QFETCH(QString, installed);
        QFETCH(bool, server);
        QFETCH(bool, config);
        QFETCH(bool, installerOk);
        QFETCH(bool, updated);
        QFETCH(int, runs);
        EngineBench bench;
        bench.fakeNode(bench.setup.nodePlaces.first(), QStringLiteral("22.1.0"));
        const QString noted = bench.env.root() + QStringLiteral("/runs");
        if (shipped != QLatin1String("-"))
            bench.shipEngine(installerNoting(noted, installerOk), shipped);
        const QString home = bench.setup.home;
        if (server)
            EngineBench::writeFile(home + "/engine/server.mjs", "// engine");
        if (config)
            EngineBench::writeFile(home + "/config.json", "{\"port\":4777}");
        if (installed != QLatin1String("-"))
            EngineBench::writeFile(home + "/engine/ENGINE_VERSION", installed.toUtf8());

        QCOMPARE(vektest::settle(MacOffice::updateIfStale(), 20000), updated);
        QCOMPARE(EngineBench::readFile(noted).count("run"), runs);
    }

    void install_data()
    {
        QTest::addColumn<QByteArray>("installer");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray ok = "{\"ok\":true,\"url\":\"http://localhost:4790\",\"token\":\"tk\",\"extra\":[1]}";
        QTest::newRow("log lines around the answer")
            << "echo 'ставлю пакеты'\necho '" + ok + "'\necho 'готово'\n" << ok;
        QTest::newRow("the last of two answers")
            << QByteArray("echo '{\"ok\":false,\"error\":\"first\"}'\necho '  " + ok + "  '\n") << ok;
        QTest::newRow("its exit code does not count") << "echo '" + ok + "'\nexit 3\n" << ok;
        QTest::newRow("a refusal as it came")
            << QByteArray("echo '{\"ok\":false,\"error\":\"порт занят\",\"needNode\":false}'\n")
            << QByteArray("{\"ok\":false,\"error\":\"порт занят\",\"needNode\":false}");
        QTest::newRow("a line that is not JSON")
            << QByteArray("echo '{'\necho 'done'\n")
            << QByteArray("{\"ok\":false,\"error\":\"непонятный ответ установщика\"}");
        QTest::newRow("a list is no answer")
            << QByteArray("echo '[1,2]'\necho '  нет прав на папку  ' >&2\nexit 1\n")
            << QByteArray("{\"ok\":false,\"error\":\"установщик ничего не ответил: нет прав на папку\"}");
        QTest::newRow("silence") << QByteArray("exit 0\n")
                                 << QByteArray("{\"ok\":false,\"error\":\"установщик ничего не ответил: \"}");
    }

    // The installer's answer is its last line that begins with "{".
    void install()
    {
        QFETCH(QByteArray, installer);
        QFETCH(QByteArray, answer);
        EngineBench bench;
        bench.fakeNode(bench.setup.nodePlaces.first(), QStringLiteral("22.1.0"));
        bench.shipEngine(installer);
        const Json got = vektest::settle(MacOffice::install(), 20000);
        QCOMPARE(QString::fromStdString(got.dump()), QString::fromUtf8(answer));
    }

    // The steps in order, the installer's command line, and what stays on disk.
    void installSteps()
    {
        EngineBench bench;
        const QString node = bench.fakeNode(bench.setup.nodePlaces.at(1), QStringLiteral("20.3.0"));
        const QString args = bench.env.root() + QStringLiteral("/args");
        bench.shipEngine("printf '%s\\n' \"$0\" \"$@\" > '" + args.toUtf8() + "'\necho '{\"ok\":true}'\n");
        const QString engine = bench.setup.home + QStringLiteral("/engine");
        EngineBench::writeFile(engine + "/data/keep.txt", "the owner's");
        EngineBench::writeFile(engine + "/server.mjs", "// old engine");
        QVERIFY(MacOffice::hasEngine());

        QStringList steps;
        const Json got = vektest::settle(MacOffice::install([&steps](const QString &s) { steps << s; }), 20000);
        QCOMPARE(QString::fromStdString(got.dump()), QStringLiteral("{\"ok\":true}"));
        QCOMPARE(steps, (QStringList{"ищу Node.js", "распаковываю офис", "запускаю офис"}));
        QCOMPARE(QString::fromUtf8(EngineBench::readFile(args)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{engine + "/install.mjs", "--home", bench.setup.home, "--label", "app.vekmora.office"}));
        QCOMPARE(EngineBench::readFile(engine + "/data/keep.txt"), QByteArray("the owner's"));
        QCOMPARE(EngineBench::readFile(engine + "/server.mjs"), QByteArray("// the engine\n"));
        QCOMPARE(EngineBench::readFile(engine + "/ENGINE_VERSION"), QByteArray("1.2.0\n"));
        QCOMPARE(bench.leftInTemp(), QStringList());
        Q_UNUSED(node);
    }

    // Node.js fetched on the way: its steps come between the search and the unpacking.
    void installFetchesNode()
    {
        EngineBench bench;
        bench.shipEngine("echo '{\"ok\":true}'\n");
        vektest::FakeHttpServer site;
        const QByteArray archive = bench.pack(
            {{QStringLiteral("bin/node"), "#!/bin/sh\n[ \"$1\" = --version ] && echo v22.23.5 && exit 0\nexec /bin/sh \"$@\"\n"}},
            QStringLiteral("node-v22.23.5-linux-x64"));
        site.route("GET", "/dist/v22.23.5/node-v22.23.5-linux-x64.tar.gz", vektest::Reply{200, "application/gzip", {}, archive});
        bench.setup.nodeSite = site.baseUrl();
        bench.setup.nodeDigests = {{QStringLiteral("x64"), EngineBench::sha256(archive)}};

        QStringList steps;
        const Json got = vektest::settle(MacOffice::install([&steps](const QString &s) { steps << s; }), 20000);
        QCOMPARE(QString::fromStdString(got.dump()), QStringLiteral("{\"ok\":true}"));
        QCOMPARE(steps, (QStringList{"ищу Node.js", "скачиваю Node.js", "скачиваю Node.js, 0 из 0 МБ", "проверяю Node.js",
                                     "распаковываю Node.js", "распаковываю офис", "запускаю офис"}));
    }

    void installFails()
    {
        EngineBench bench;
        // No engine in this build: said at once, before any search.
        QStringList steps;
        const auto record = [&steps](const QString &s) { steps << s; };
        QVERIFY(!MacOffice::hasEngine());
        QCOMPARE(QString::fromStdString(vektest::settle(MacOffice::install(record)).dump()),
                 QStringLiteral("{\"ok\":false,\"error\":\"В этой сборке нет движка офиса. Запусти движок сам и "
                                "подключись к нему по адресу.\"}"));
        QCOMPARE(steps, QStringList());

        // No Node.js and none to fetch.
        bench.shipEngine("echo '{\"ok\":true}'\n");
        const Json noNode = vektest::settle(MacOffice::install(record), 20000);
        QVERIFY(noNode["ok"] == Json(false));
        QCOMPARE(QString::fromStdString(noNode["error"].get<std::string>()), kNoCheckedNode);
        QVERIFY(noNode["needNode"] == Json(true));
        QCOMPARE(steps, QStringList{"ищу Node.js"});

        // Node.js fetched but too old to run the engine.
        vektest::FakeHttpServer site;
        const QByteArray archive = bench.pack({{QStringLiteral("bin/node"), "#!/bin/sh\necho v18.0.0\n"}},
                                              QStringLiteral("node-v22.23.5-linux-x64"));
        site.route("GET", "/dist/v22.23.5/node-v22.23.5-linux-x64.tar.gz", vektest::Reply{200, "application/gzip", {}, archive});
        bench.setup.nodeSite = site.baseUrl();
        bench.setup.nodeDigests = {{QStringLiteral("x64"), EngineBench::sha256(archive)}};
        const Json oldNode = vektest::settle(MacOffice::install(), 20000);
        QCOMPARE(QString::fromStdString(oldNode.dump()),
                 QStringLiteral("{\"ok\":false,\"error\":\"Node.js скачался, но не запускается на этом компьютере. "
                                "Возможно, система слишком старая: поставь Node.js вручную.\",\"needNode\":true}"));

        // A broken engine archive: tar's own words.
        bench.fakeNode(bench.setup.nodePlaces.first(), QStringLiteral("22.1.0"));
        EngineBench::writeFile(bench.setup.engineArchive, "not an archive");
        const Json broken = vektest::settle(MacOffice::install(), 20000);
        QVERIFY(broken["ok"] == Json(false));
        const QString error = QString::fromStdString(broken["error"].get<std::string>());
        QVERIFY2(error.startsWith(QStringLiteral("офис не распаковался: ")) && error.size() > 25, qPrintable(error));
        QCOMPARE(bench.leftInTemp(), QStringList());

        // tar that cannot start is not an answer but a failure; the copy still goes.
        bench.setup.tar = bench.place(QStringLiteral("missing/tar"));
        QVERIFY_THROWS_EXCEPTION(vek::ProcessStartError, vektest::settle(MacOffice::install(), 20000));
        QCOMPARE(bench.leftInTemp(), QStringList());
    }

    void restartIfOurs_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("engine");
        QTest::addColumn<QByteArray>("config"); // empty: none
        QTest::addColumn<bool>("installerOk");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("a remote engine") << "http://192.168.1.5:4777" << true << QByteArray("{\"port\":4777}") << true << false;
        QTest::newRow("no engine installed") << "http://localhost:4777" << false << QByteArray("{\"port\":4777}") << true << false;
        QTest::newRow("another port") << "http://localhost:4790" << true << QByteArray("{\"port\":4777}") << true << false;
        QTest::newRow("no port is the scheme's") << "http://localhost" << true << QByteArray("{}") << true << false;
        QTest::newRow("no config.json") << "http://localhost:4777" << true << QByteArray() << true << false;
        QTest::newRow("a broken config.json") << "http://localhost:4777" << true << QByteArray("{\"port\":") << true << false;
        QTest::newRow("the installer fails") << "http://127.0.0.1:4777" << true << QByteArray("{}") << false << false;
        QTest::newRow("ours on the default port") << "http://127.0.0.1:4777" << true << QByteArray("{}") << true << true;
        QTest::newRow("ours on its own port") << "http://[::1]:4790" << true << QByteArray("{\"port\":4790}") << true << true;
    }

    void restartIfOurs()
    {
        QFETCH(QString, url);
        QFETCH(bool, engine);
        QFETCH(QByteArray, config);
        QFETCH(bool, installerOk);
        QFETCH(bool, restarted);
        EngineBench bench;
        bench.fakeNode(bench.setup.nodePlaces.first(), QStringLiteral("22.1.0"));
        const QString noted = bench.env.root() + QStringLiteral("/runs");
        bench.shipEngine(installerNoting(noted, installerOk));
        if (engine)
            EngineBench::writeFile(bench.setup.home + "/engine/server.mjs", "// engine");
        if (!config.isEmpty())
            EngineBench::writeFile(bench.setup.home + "/config.json", config);

        QCOMPARE(vektest::settle(MacOffice::restartIfOurs(url), 20000), restarted);
        QCOMPARE(EngineBench::readFile(noted).isEmpty(), !restarted && installerOk);
    }
};

VEK_TEST(MacOfficeTest)
#include "tst_local_office.moc"
