// The connect start: what it shows for each finding on this computer, the office
// installation (steps, success with the pairing page, a Node.js failure, a raised error),
// the coding tool's installation, the office already running here, the sample office and
// the address form.

#include "../../shell/engine_bench.h"
#include "app_style.h"
#include "setup_kit.h"
#include "test_registry.h"

#include "vek_office/screens/navigator.h"
#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/root.h"
#include "vek_office/screens/setup/connect_page.h"
#include "vek_office/screens/setup/connect_start.h"
#include "vek_office/screens/setup/pair_qr_page.h"
#include "vek_office/screens/setup/server_form.h"
#include "vek_office/widgets/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace vek;
using namespace setupkit;

namespace {

QLabel *label(const QWidget *page, const char *name)
{
    return page->findChild<QLabel *>(QString::fromLatin1(name));
}

BusyButton *button(const QWidget *page, const char *name)
{
    return page->findChild<BusyButton *>(QString::fromLatin1(name));
}

bool shown(const QWidget *page, QWidget *widget)
{
    return widget && widget->isVisibleTo(page);
}

void settle(QCoro::Task<> task, int ms = vektest::patienceMs)
{
    vektest::settle(std::move(task), ms);
}

MacOffice::NodeFound node22()
{
    return {QStringLiteral("/usr/bin/node"), QStringLiteral("22.1.0")};
}

} // namespace

class TestConnect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesFollowWhatTheCheckFound_data()
    {
        QTest::addColumn<bool>("node");
        QTest::addColumn<bool>("claude");
        QTest::addColumn<bool>("port");
        QTest::addColumn<bool>("engine");
        QTest::addColumn<bool>("fetch");
        QTest::addColumn<QString>("nodeTitle");
        QTest::addColumn<QString>("claudeTitle");
        QTest::addColumn<bool>("again");
        QTest::addColumn<bool>("nodeManual");
        QTest::addColumn<bool>("installButton");
        QTest::addColumn<bool>("runYourself");
        const QString found = QStringLiteral("Node.js 22.1.0");
        const QString soon = QStringLiteral("Node.js поставится сам");
        const QString manual = QStringLiteral("Нужен Node.js");
        const QString claude = QStringLiteral("Claude Code");
        const QString noClaude = QStringLiteral("Нужен Claude Code");
        QTest::newRow("both found") << true << true << false << true << true << found << claude << false << false << true << false;
        QTest::newRow("node fetched with the office") << false << true << false << true << true << soon << claude << true << false << true << false;
        QTest::newRow("node only by hand") << false << true << false << true << false << manual << claude << true << true << true << false;
        QTest::newRow("claude missing") << true << false << false << true << true << found << noClaude << true << false << true << false;
        QTest::newRow("build without the engine") << true << true << false << false << true << found << claude << true << false << false << true;
        QTest::newRow("without engine, node missing") << false << true << false << false << true << manual << claude << true << true << false << true;
    }
    void linesFollowWhatTheCheckFound()
    {
        QFETCH(bool, node);
        QFETCH(bool, claude);
        QFETCH(bool, port);
        QFETCH(bool, engine);
        QFETCH(bool, fetch);
        Office o;
        ScriptedOffice ops;
        if (node)
            ops.nodeFound = node22();
        if (claude)
            ops.claudeAt = QStringLiteral("/usr/local/bin/claude");
        if (port)
            ops.port = 4777;
        ops.engine = engine;
        ops.fetch = fetch;
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        QTEST(label(start, "nodeTitle")->text(), "nodeTitle");
        QTEST(label(start, "claudeTitle")->text(), "claudeTitle");
        QTEST(shown(start, button(start, "again")), "again");
        QTEST(shown(start, button(start, "nodeManual")), "nodeManual");
        QTEST(shown(start, button(start, "install")), "installButton");
        QTEST(shown(start, label(start, "runYourself")), "runYourself");
        QVERIFY(!shown(start, button(start, "useLocal")));
        QVERIFY(shown(start, button(start, "sample")));
        QVERIFY(shown(start, button(start, "remote")));
    }

    // Under the app's style sheet, whose button minimum is taller than some set heights, a
    // button of a set height keeps it and is drawn whole inside its card: the outlined one
    // with its outline along the bottom and round corners, the filled one at full height.
    void setHeightsHoldUnderTheAppStyle_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void setHeightsHoldUnderTheAppStyle()
    {
        QFETCH(bool, dark);
        const vektest::KeepAppStyle keep;
        VekTheme::get()->apply(dark);
        Office o;
        ScriptedOffice ops; // Claude Code missing: its outlined button shows
        ops.nodeFound = node22();
        ConnectPage page(*o.store);
        page.resize(1280, 800);
        page.show();
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        QCoreApplication::processEvents();
        const VekColors &c = VekColors::of(dark);
        const QImage shot = page.grab().toImage();
        const auto distance = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
        };
        const struct {
            const char *name;
            int height;
            QColor edge; // what the bottom edge is drawn in
        } buttons[]{{"installClaude", 44, c.line}, {"install", 52, c.ink}};
        for (const auto &b : buttons) {
            BusyButton *one = button(start, b.name);
            QVERIFY(one && one->isVisible());
            QCOMPARE(one->height(), b.height);
            QVERIFY2(one->parentWidget()->rect().contains(one->geometry()), b.name);
            const QPoint at = one->mapTo(&page, QPoint(0, 0));
            const QColor bottom = shot.pixelColor(at + QPoint(one->width() / 2, one->height() - 1));
            const QColor corner = shot.pixelColor(at + QPoint(0, one->height() - 1));
            QVERIFY2(distance(bottom, b.edge) < 40, qPrintable(bottom.name() + QStringLiteral(" vs ") + b.edge.name()));
            QVERIFY2(distance(corner, b.edge) > 40, qPrintable(corner.name() + QStringLiteral(" in the corner")));
        }
    }

    void anOfficeRunningHereHidesTheRequirements()
    {
        Office o;
        ScriptedOffice ops; // nothing found but the office
        ops.port = 4790;
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        QVERIFY(shown(start, button(start, "useLocal")));
        QVERIFY(!shown(start, label(start, "nodeTitle")));
        QVERIFY(!shown(start, button(start, "install")));
        QCOMPARE(*start->state().port, 4790);
    }

    void stepLineTakesACapitalAndAnEllipsis_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << QStringLiteral("ищу Node.js") << QStringLiteral("Ищу Node.js…");
        QTest::newRow("download counts") << QStringLiteral("скачиваю Node.js, 12 из 48 МБ") << QStringLiteral("Скачиваю Node.js, 12 из 48 МБ…");
        QTest::newRow("empty") << QString() << QString();
    }
    void stepLineTakesACapitalAndAnEllipsis()
    {
        QFETCH(QString, step);
        QTEST(ConnectStart::stepLine(step), "line");
    }

    void installShowsStepsThenPairsAfterTheRootSwappedScreens()
    {
        Office o;
        ScriptedOffice ops;
        ops.nodeFound = node22();
        ops.claudeAt = QStringLiteral("/usr/local/bin/claude");
        ops.installWaitMs = 1000;
        ops.result = Json{{"ok", true}, {"url", toStd(o.engine.baseUrl())}, {"token", "t-123"}};
        Root *root = new Root(*o.store);
        Navigator nav{root};
        Navigator::setApp(&nav);
        nav.resize(900, 700);
        QCOMPARE(root->screen(), Root::Screen::connect);
        auto *start = root->findChild<ConnectStart *>();
        QVERIFY(start);
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));

        button(start, "install")->click();
        QVERIFY(start->state().busy);
        QCOMPARE(*start->state().step, QStringLiteral("запускаю офис")); // the last reported step
        QCOMPARE(label(start, "step")->text(), QStringLiteral("Запускаю офис…"));
        QVERIFY(!button(start, "install")->isEnabled());
        QVERIFY(!button(start, "installClaude")->isEnabled());
        o.clock.advance(1000);

        QVERIFY(vektest::waitFor([&] { return nav.depth() == 1; }));
        auto *pairing = qobject_cast<PairQrPage *>(nav.top());
        QVERIFY(pairing);
        QVERIFY(pairing->fromSetup());
        QCOMPARE(o.store->conn, Conn::online);
        QCOMPARE(o.prefs->get(pref::server), o.engine.baseUrl());
        o.changed();
        QCOMPARE(root->screen(), Root::Screen::tabs);
        // The screen still exists under the tabs and is no longer busy.
        QVERIFY(!start->state().busy);
        QVERIFY(!start->state().step);
        Navigator::setApp(nullptr);
    }

    void installThatNeedsNodeTurnsTheLineAndChecksAgain()
    {
        Office o;
        ScriptedOffice ops;
        ops.claudeAt = QStringLiteral("/usr/local/bin/claude");
        ops.result = Json{{"ok", false}, {"error", "Node.js не скачался: похоже, нет интернета."}, {"needNode", true}};
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        QCOMPARE(label(start, "nodeTitle")->text(), QStringLiteral("Node.js поставится сам"));
        const int checks = ops.nodeCalls;
        start->install();
        QVERIFY(vektest::waitFor([&] { return ops.nodeCalls == checks + 1; }));
        QVERIFY(!start->state().busy);
        QCOMPARE(label(start, "error")->text(), QStringLiteral("Node.js не скачался: похоже, нет интернета."));
        QCOMPARE(label(start, "nodeTitle")->text(), QStringLiteral("Node.js не скачался"));
        QVERIFY(shown(start, button(start, "nodeManual")));

        // A later check that finds Node.js clears the failure.
        ops.nodeFound = node22();
        settle(start->check());
        QCOMPARE(label(start, "nodeTitle")->text(), QStringLiteral("Node.js 22.1.0"));
        QVERIFY(!start->state().nodeFailed);
        // The error stays until the next installation.
        QVERIFY(shown(start, label(start, "error")));
    }

    void installerAnswersOfTheWrongShape_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("no ok") << QByteArray("{\"url\":\"http://x\"}") << QStringLiteral("не получилось");
        QTest::newRow("ok as text") << QByteArray("{\"ok\":\"true\",\"error\":\"странно\"}") << QStringLiteral("странно");
        QTest::newRow("error a number") << QByteArray("{\"ok\":false,\"error\":42}") << QStringLiteral("42");
        QTest::newRow("not a map") << QByteArray("[1,2]") << QStringLiteral("не получилось");
    }
    void installerAnswersOfTheWrongShape()
    {
        QFETCH(QByteArray, answer);
        Office o;
        ScriptedOffice ops;
        ops.result = Json::parse(answer.toStdString());
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        settle(start->install());
        QTEST(*start->state().error, "error");
        QVERIFY(!start->state().busy);
        QCOMPARE(o.store->conn, Conn::setup);
    }

    void aRaisedInstallationClearsBusyAndSaysWhy()
    {
        Office o;
        ScriptedOffice ops;
        ops.raise = QStringLiteral("офис не записался на диск: нет места");
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        const int checks = ops.nodeCalls;
        settle(start->install());
        QVERIFY(!start->state().busy);
        QVERIFY(!start->state().step);
        QCOMPARE(label(start, "error")->text(), QStringLiteral("офис не записался на диск: нет места"));
        QCOMPARE(ops.nodeCalls, checks + 1);
        QVERIFY(button(start, "install")->isEnabled());
    }

    void anInstalledOfficeThatDoesNotAnswerShowsWhy()
    {
        Office o;
        ScriptedOffice ops;
        o.engine.stop();
        ops.result = Json{{"ok", true}, {"url", toStd(o.engine.baseUrl())}, {"token", ""}};
        Navigator nav{new QWidget};
        Navigator::setApp(&nav);
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        settle(start->install());
        QVERIFY(!start->state().busy);
        QVERIFY(start->state().error);
        QVERIFY(!start->state().error->isEmpty());
        QCOMPARE(nav.depth(), 0);
        Navigator::setApp(nullptr);
    }
    void installAndClaudeInstallBlockEachOther()
    {
        Office o;
        ScriptedOffice ops;
        ops.nodeFound = node22();
        ops.claudeWaitMs = 500;
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        BusyButton *claude = button(start, "installClaude");
        claude->click();
        QVERIFY(start->state().installingClaude);
        QCOMPARE(claude->label(), QStringLiteral("Ставлю Claude Code…"));
        QVERIFY(!button(start, "install")->isEnabled());
        QVERIFY(!button(start, "again")->isEnabled());
        start->install(); // refused while the tool installs
        QCOMPARE(ops.installs, 0);
        o.clock.advance(500);
        QVERIFY(vektest::waitFor([&] { return !start->state().installingClaude; }));
        QCOMPARE(*start->state().claudePath, QStringLiteral("/usr/local/bin/claude"));
        QCOMPARE(label(start, "claudeTitle")->text(), QStringLiteral("Claude Code"));
        QVERIFY(button(start, "install")->isEnabled());

        // And the other way round.
        ops.claudeAt.reset();
        settle(start->check());
        ops.installWaitMs = 500;
        start->install();
        QVERIFY(start->state().busy);
        QVERIFY(!button(start, "installClaude")->isEnabled());
        start->installClaude();
        QCOMPARE(ops.claudeInstalls, 1);
        o.clock.advance(500);
        QVERIFY(vektest::waitFor([&] { return !start->state().busy; }));
    }

    void aFailedClaudeInstallShowsItsMessageAndTheManualLink()
    {
        Office o;
        ScriptedOffice ops;
        ops.claudeAfterInstall = false;
        ops.claudeMessage = QStringLiteral("Claude Code не скачался: похоже, нет интернета. Проверь связь и попробуй ещё раз.");
        RecordingBrowser browser;
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        settle(start->installClaude());
        QCOMPARE(label(start, "claudeError")->text(), *ops.claudeMessage);
        BusyButton *manual = button(start, "claudeManual");
        QVERIFY(shown(start, manual));
        manual->click();
        QCOMPARE(browser.opened.size(), 1);
        QCOMPARE(browser.opened[0].scheme(), QStringLiteral("https"));
        // No message at all: the fallback text.
        ops.claudeMessage.reset();
        settle(start->installClaude());
        QCOMPARE(*start->state().claudeError, QStringLiteral("Claude Code не поставился. Попробуй ещё раз."));
    }

    // A build that cannot fetch Claude Code offers no button that can only fail: it says so
    // and leads to the manual way.
    void claudeInstallOfferedOnlyWhereTheBuildCanFetchIt_data()
    {
        QTest::addColumn<bool>("installer");
        QTest::newRow("the build knows the installer") << true;
        QTest::newRow("no installer in the build") << false;
    }
    void claudeInstallOfferedOnlyWhereTheBuildCanFetchIt()
    {
        QFETCH(bool, installer);
        Office o;
        ScriptedOffice ops;
        ops.nodeFound = node22();
        ops.claudeInstaller = installer;
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        QCOMPARE(shown(start, button(start, "installClaude")), installer);
        QCOMPARE(shown(start, button(start, "claudeManual")), !installer);
        QCOMPARE(label(start, "claudeText")->text().contains(QStringLiteral("Эта сборка не умеет ставить Claude Code сама")),
                 !installer);
    }

    void useLocalConnectsWithTheLocalToken()
    {
        Office o;
        ScriptedOffice ops;
        ops.port = o.engine.port();
        ops.token = QStringLiteral("local-token");
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        settle(start->useLocal(o.engine.port()));
        QCOMPARE(o.store->conn, Conn::online);
        QCOMPARE(o.store->token(), QStringLiteral("local-token"));
        QCOMPARE(o.engine.requests("/api/meta").last().header("authorization"), QByteArray("Bearer local-token"));
        QVERIFY(!start->state().busy);
    }

    void sampleOfficeComesOnline()
    {
        Office o;
        ScriptedOffice ops;
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        button(start, "sample")->click();
        QVERIFY(vektest::waitFor([&] { return o.store->conn == Conn::online; }));
        QVERIFY(o.store->isDemo());
        QVERIFY(!o.store->staff.isEmpty());
    }

    void addressFormTakesTheLinksPlaceForGood()
    {
        Office o;
        ScriptedOffice ops;
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        QVERIFY(!start->serverForm());
        button(start, "remote")->click();
        QVERIFY(start->serverForm());
        QVERIFY(!shown(start, button(start, "remote")));
        start->serverForm()->urlField()->setText(QStringLiteral("mini.local"));
        settle(start->check());
        QVERIFY(!shown(start, button(start, "remote")));
        QCOMPARE(start->serverForm()->urlField()->text(), QStringLiteral("mini.local"));
    }

    void showingTheScreenAgainChecksAgain()
    {
        Office o;
        ScriptedOffice ops;
        ConnectPage page(*o.store);
        page.show();
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        const int checks = ops.nodeCalls;
        ops.nodeFound = node22();
        page.hide();
        page.show();
        QVERIFY(vektest::waitFor([&] { return ops.nodeCalls == checks + 1; }));
        QCOMPARE(*start->state().nodeLabel, QStringLiteral("Node.js 22.1.0"));
    }

    // The same road on this computer's own installer, with a fake Node.js and engine archive.
    void installWithTheRealInstaller()
    {
        Office o;
        enginekit::EngineBench bench;
        bench.fakeNode(bench.setup.nodePlaces.at(1), QStringLiteral("20.3.0"));
        bench.shipEngine("echo '{\"ok\":true,\"url\":\"" + o.engine.baseUrl().toUtf8() + "\",\"token\":\"tk\"}'\n");
        Navigator nav{new QWidget};
        Navigator::setApp(&nav);
        ConnectPage page(*o.store);
        ConnectStart *start = page.start();
        QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
        QCOMPARE(*start->state().nodeLabel, QStringLiteral("Node.js 20.3.0"));
        settle(start->install());
        QVERIFY2(!start->state().error, qPrintable(start->state().error.value_or(QString())));
        QCOMPARE(o.store->conn, Conn::online);
        QCOMPARE(o.store->token(), QStringLiteral("tk"));
        QVERIFY(qobject_cast<PairQrPage *>(nav.top()));
        Navigator::setApp(nullptr);
    }
};

VEK_TEST(TestConnect)
#include "tst_connect.moc"
