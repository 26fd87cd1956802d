#include "async_wait.h"
#include "engine_bench.h"
#include "fake_http.h"
#include "manual_clock.h"
#include "test_registry.h"

#include "vek_office/core/engine/local_office.h"

#include <QProcess>
#include <QTest>

using enginekit::EngineBench;
using vek::MacOffice;

namespace {

QString placeOf(const EngineBench &bench, const QString &where)
{
    if (where == QLatin1String("local-bin"))
        return bench.setup.user + QStringLiteral("/.local/bin/claude");
    if (where == QLatin1String("claude-local"))
        return bench.setup.user + QStringLiteral("/.claude/local/claude");
    if (where == QLatin1String("fixed"))
        return bench.setup.claudePlaces.first();
    return bench.place(QStringLiteral("elsewhere/claude"));
}

// Runs sh with arguments and gives its exit code.
int sh(const QStringList &args, QByteArray *err = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), args);
    process.waitForFinished(vektest::patienceMs);
    if (err)
        *err = process.readAllStandardError();
    return process.exitCode();
}

const QString kFailed = QStringLiteral("Claude Code не поставился. Попробуй ещё раз или поставь его вручную.");
const QString kOffline = QStringLiteral("Claude Code не скачался: похоже, нет интернета. Проверь связь и попробуй ещё раз.");

} // namespace

class ClaudeSetupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void claude_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("found"); // empty: none
        QTest::newRow("the user's bin first") << QStringList{"fixed", "claude-local", "local-bin"} << "local-bin";
        QTest::newRow("then the tool's own folder") << QStringList{"fixed", "claude-local"} << "claude-local";
        QTest::newRow("then the fixed place") << QStringList{"fixed", "shell"} << "fixed";
        QTest::newRow("the login shell last") << QStringList{"shell"} << "shell";
        QTest::newRow("nowhere") << QStringList{} << "";
    }

    void claude()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        EngineBench bench;
        for (const QString &where : present) {
            // Existence is enough: the program is not run.
            EngineBench::writeFile(placeOf(bench, where), "not even a program");
            if (where == QLatin1String("shell"))
                bench.setup.shell = bench.script(QStringLiteral("bin/login-shell"),
                                                 "[ \"$2\" = 'command -v claude' ] && echo " + placeOf(bench, where).toUtf8() + "\n");
        }
        const std::optional<QString> path = vektest::settle(MacOffice::claude());
        QCOMPARE(path.value_or(QString()), found.isEmpty() ? QString() : placeOf(bench, found));
    }

    void cmp_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("2.0.10 above 2.0.9") << "2.0.10" << "2.0.9" << 1;
        QTest::newRow("2.0.9 below 2.0.10") << "2.0.9" << "2.0.10" << -1;
        QTest::newRow("equal") << "2.0.14" << "2.0.14" << 0;
        QTest::newRow("more parts win a tie") << "2.1.0" << "2.1" << 1;
        QTest::newRow("latest reads as 0") << "latest" << "2.0.9" << -1;
        QTest::newRow("latest against 0") << "latest" << "0" << 0;
        QTest::newRow("a word part is 0") << "2.x.1" << "2.0.1" << 0;
    }

    void cmp()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const int got = MacOffice::cmp(a, b);
        QCOMPARE((got > 0) - (got < 0), order);
    }

    // The login script: its lines, and a path with a quote in it still runs.
    void loginScript()
    {
        QCOMPARE(MacOffice::loginScript(QStringLiteral("/home/ann/.local/bin/claude")),
                 QStringLiteral("#!/bin/sh\n"
                                "clear\n"
                                "echo \"Vekmora: вход в Claude. Сейчас откроется браузер — войди в свой аккаунт Claude.\"\n"
                                "echo\n"
                                "'/home/ann/.local/bin/claude' auth login || '/home/ann/.local/bin/claude'\n"
                                "echo\n"
                                "echo \"Готово. Вернись в Vekmora, это окно можно закрыть.\"\n"));

        EngineBench bench;
        const QString calls = bench.env.root() + QStringLiteral("/calls");
        // The first run fails, as a login that does not work; the tool itself starts next.
        const QString tool = bench.script(QStringLiteral("it's here/claude"),
                                          "echo \"[$*]\" >> '" + calls.toUtf8() + "'\n[ \"$1\" = auth ] && exit 1\nexit 0\n");
        const QString script = bench.env.root() + QStringLiteral("/login.sh");
        EngineBench::writeFile(script, MacOffice::loginScript(tool).toUtf8());
        QVERIFY(MacOffice::loginScript(tool).contains(QStringLiteral("it'\\''s here")));
        QByteArray err;
        QCOMPARE(sh({QStringLiteral("-n"), script}, &err), 0);
        QCOMPARE(sh({script}), 0);
        QCOMPARE(EngineBench::readFile(calls), QByteArray("[auth login]\n[]\n"));
    }

    // The login opens in a terminal with the script written for the found tool.
    void openClaudeLogin()
    {
        EngineBench bench;
        const QString opened = bench.env.root() + QStringLiteral("/opened");
        bench.setup.terminal = {bench.script(QStringLiteral("bin/terminal"),
                                             "printf '%s\\n' \"$@\" > '" + opened.toUtf8() + ".part'\nmv '" + opened.toUtf8()
                                                 + ".part' '" + opened.toUtf8() + "'\n"),
                                QStringLiteral("-e")};
        // Every start of a terminal is counted as it is made (the terminal itself is real).
        int launches = 0;
        bench.setup.runner.launch = [&launches, launch = bench.setup.runner.launch](QString program, QStringList args) {
            ++launches;
            return launch(std::move(program), std::move(args));
        };
        QVERIFY(!vektest::settle(MacOffice::openClaudeLogin()));
        QCOMPARE(launches, 0);
        QVERIFY(!QFile::exists(opened));

        const QString tool = placeOf(bench, QStringLiteral("local-bin"));
        EngineBench::writeFile(tool, "#!/bin/sh\n");
        QVERIFY(vektest::settle(MacOffice::openClaudeLogin()));
        QCOMPARE(launches, 1);
        QVERIFY(vektest::pumpUntil([&] { return QFile::exists(opened); }));
        const QStringList args = QString::fromUtf8(EngineBench::readFile(opened)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(args.size(), 2);
        QCOMPARE(args.first(), QStringLiteral("-e"));
        const QString script = args.at(1);
        QCOMPARE(QString::fromUtf8(EngineBench::readFile(script)), MacOffice::loginScript(tool));
        QCOMPARE(QFileInfo(script).absolutePath().startsWith(bench.env.tempDir()), true);
        QCOMPARE(QFile::permissions(QFileInfo(script).absolutePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        // A second login replaces the first script's folder.
        QFile::remove(opened);
        QVERIFY(vektest::settle(MacOffice::openClaudeLogin()));
        QVERIFY(vektest::pumpUntil([&] { return QFile::exists(opened); }));
        QVERIFY(!QFile::exists(script));
        QCOMPARE(bench.leftInTemp().size(), 1);

        // No terminal on this desktop.
        bench.setup.terminal.clear();
        QVERIFY(!vektest::settle(MacOffice::openClaudeLogin()));
    }

    void installClaude_data()
    {
        QTest::addColumn<QByteArray>("script"); // what the site serves
        QTest::addColumn<QString>("fault");     // none, status, refused, http, no address
        QTest::addColumn<QString>("answer");    // empty: installed
        const QString line200 = QString(200, QLatin1Char('x'));
        QTest::newRow("installed") << QByteArray("mkdir -p '@USER@/.local/bin'\ntouch '@USER@/.local/bin/claude'\n")
                                   << "none" << "";
        QTest::newRow("installed despite a network code")
            << QByteArray("mkdir -p '@USER@/.local/bin'\ntouch '@USER@/.local/bin/claude'\nexit 6\n") << "none" << "";
        QTest::newRow("the script's download failed") << QByteArray("echo 'curl: (7) refused' >&2\nexit 7\n") << "none" << kOffline;
        QTest::newRow("no server") << QByteArray() << "refused" << kOffline;
        QTest::newRow("failed, last line cut")
            << QByteArray("echo first\necho '" + line200.toUtf8() + "' >&2\necho\nexit 1\n") << "none"
            << kFailed + " (" + line200.left(160) + ")";
        QTest::newRow("failed with output, error last")
            << QByteArray("echo '  stdout line  '\necho ' stderr line ' >&2\nexit 2\n") << "none" << kFailed + " (stderr line)";
        QTest::newRow("failed in silence") << QByteArray("echo\necho '   '\nexit 1\n") << "none" << kFailed;
        QTest::newRow("the site refuses") << QByteArray() << "status" << kFailed + " (сайт установщика ответил ошибкой 404)";
        QTest::newRow("plain http elsewhere") << QByteArray() << "http"
                                              << "В этой сборке нет адреса установщика Claude Code. Поставь Claude Code вручную.";
        QTest::newRow("no address in the build") << QByteArray() << "no address"
                                                 << "В этой сборке нет адреса установщика Claude Code. Поставь Claude Code вручную.";
    }

    void installClaude()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, fault);
        QFETCH(QString, answer);
        EngineBench bench;
        script.replace("@USER@", bench.setup.user.toUtf8());
        vektest::FakeHttpServer site;
        if (fault != QLatin1String("status"))
            site.route("GET", "/install.sh", vektest::Reply::text(script));
        bench.setup.claudeScript = site.baseUrl() + QStringLiteral("/install.sh");
        if (fault == QLatin1String("refused"))
            site.stop();
        if (fault == QLatin1String("http"))
            bench.setup.claudeScript = QStringLiteral("http://claude.example.org/install.sh");
        if (fault == QLatin1String("no address"))
            bench.setup.claudeScript.clear();

        const std::optional<QString> got = vektest::settle(MacOffice::installClaude());
        QCOMPARE(got.value_or(QString()), answer);
        QCOMPARE(bench.leftInTemp(), QStringList());
    }

    // After 600 s the owner hears so; the script runs on.
    void installClaudeTimesOut()
    {
        EngineBench bench;
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        const QString started = bench.env.root() + QStringLiteral("/started");
        const QString ended = bench.env.root() + QStringLiteral("/ended");
        const QString release = bench.env.root() + QStringLiteral("/release"); // the script ends once it exists
        vektest::FakeHttpServer site;
        site.route("GET", "/install.sh",
                   vektest::Reply::text("touch '" + started.toUtf8() + "'\nwhile [ ! -e '" + release.toUtf8()
                                        + "' ]; do sleep 0.05; done\ntouch '" + ended.toUtf8() + "'\n"));
        bench.setup.claudeScript = site.baseUrl() + QStringLiteral("/install.sh");

        auto running = MacOffice::installClaude();
        QVERIFY(vektest::pumpUntil([&] { return QFile::exists(started); }));
        clock.advance(599'999);
        QVERIFY(!running.isReady()); // the script holds on until released; only the limit ends the wait
        QVERIFY(!QFile::exists(ended));
        clock.advance(1);
        QCOMPARE(vektest::settle(std::move(running)).value_or(QString()),
                 QStringLiteral("Claude Code ставится слишком долго. Проверь интернет и попробуй ещё раз."));
        EngineBench::writeFile(release, "");
        QVERIFY(vektest::pumpUntil([&] { return QFile::exists(ended); }));
    }

    // A shell that cannot start is said in the owner's words with the reason.
    void installClaudeWithoutShell()
    {
        EngineBench bench;
        vektest::FakeHttpServer site;
        site.route("GET", "/install.sh", vektest::Reply::text("exit 0\n"));
        bench.setup.claudeScript = site.baseUrl() + QStringLiteral("/install.sh");
        bench.setup.bash = bench.place(QStringLiteral("missing/bash"));
        const QString got = vektest::settle(MacOffice::installClaude()).value_or(QString());
        QVERIFY2(got.startsWith(QStringLiteral("Claude Code не поставился: ")) && got.size() > 30, qPrintable(got));
    }
};

VEK_TEST(ClaudeSetupTest)
#include "tst_claude_setup.moc"
