// Onboarding on the manual clock: the phase for each engine record, the 2-second poll of a
// long think and its back-off after failures, the provider check, the AI step for each
// provider and place, the proposal request, and nothing sent once the page is gone.

#include "setup_kit.h"
#include "test_registry.h"

#include "vek_office/screens/setup/onboarding_page.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <memory>

using namespace vek;
using namespace setupkit;

namespace {

using Phase = OnboardingPage::Phase;

const QByteArray kReady = "{\"active\":\"claude\",\"providers\":[{\"id\":\"claude\",\"installed\":true,\"signedIn\":true}]}";

// An engine whose onboarding record and provider list a test changes while it runs.
struct Engine {
    Office o;
    std::shared_ptr<std::atomic<int>> polls = std::make_shared<std::atomic<int>>(0);

    Engine(const QByteArray &onboard, const QByteArray &providers = kReady)
    {
        o.online();
        setOnboard(onboard);
        setProviders(providers);
        o.engine.route("POST", "/api/onboard/propose", vektest::Reply::json("{\"ok\":true}"));
        o.engine.route("POST", "/api/onboard/install", vektest::Reply::json("{\"ok\":true}"));
    }
    void setOnboard(const QByteArray &body, int status = 200)
    {
        auto count = polls;
        o.engine.route("GET", "/api/onboard", [count, body, status](const vektest::Recorded &) {
            ++*count;
            return vektest::Reply::json(body, status);
        });
    }
    void setProviders(const QByteArray &body, int status = 200)
    {
        o.engine.route("GET", "/api/providers", vektest::Reply::json(body, status));
    }
    bool waitPolls(int n) { return vektest::waitFor([&] { return *polls >= n; }); }
};

bool settled(OnboardingPage &page)
{
    return vektest::waitFor([&] { return page.aiReady().has_value(); }) && vektest::waitQuiet();
}

QByteArray provider(bool installed, bool claude, bool signedIn = false)
{
    return QByteArray("{\"providers\":[{\"id\":\"") + (claude ? "claude" : "chatgpt") + "\",\"name\":\""
           + (claude ? "Claude" : "ChatGPT") + "\",\"app\":\"" + (claude ? "Claude Code" : "Codex") + "\",\"installed\":"
           + (installed ? "true" : "false") + ",\"signedIn\":" + (signedIn ? "true" : "false") + "}]}";
}

} // namespace

class TestOnboarding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void phaseFollowsTheRecord_data()
    {
        QTest::addColumn<QByteArray>("onboard");
        QTest::addColumn<QByteArray>("providers");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("status"); // the page's once the answer is in
        QTest::newRow("thinking") << QByteArray("{\"status\":\"thinking\"}") << kReady << int(Phase::thinking) << QStringLiteral("thinking");
        QTest::newRow("installing") << QByteArray("{\"status\":\"installing\"}") << kReady << int(Phase::installing) << QStringLiteral("installing");
        QTest::newRow("ready with a proposal") << QByteArray("{\"status\":\"ready\",\"proposal\":{\"company\":\"Зерно\",\"director\":{\"name\":\"Таво\"},\"depts\":[]}}")
                                               << kReady << int(Phase::review) << QStringLiteral("ready");
        QTest::newRow("ready, proposal not a map") << QByteArray("{\"status\":\"ready\",\"proposal\":[1]}") << kReady << int(Phase::intro) << QStringLiteral("ready");
        QTest::newRow("idle, AI ready") << QByteArray("{\"status\":\"idle\"}") << kReady << int(Phase::intro) << QStringLiteral("idle");
        QTest::newRow("status a number") << QByteArray("{\"status\":5}") << kReady << int(Phase::intro) << QStringLiteral("5");
        QTest::newRow("no status") << QByteArray("{}") << kReady << int(Phase::intro) << QStringLiteral("null");
        QTest::newRow("idle, not signed in") << QByteArray("{\"status\":\"idle\"}") << provider(true, true) << int(Phase::login) << QStringLiteral("idle");
        QTest::newRow("no providers at all") << QByteArray("{\"status\":\"idle\"}") << QByteArray("{}") << int(Phase::intro) << QStringLiteral("idle");
        QTest::newRow("providers a number") << QByteArray("{\"status\":\"idle\"}") << QByteArray("{\"providers\":3}") << int(Phase::intro) << QStringLiteral("idle");
        QTest::newRow("signedIn absent counts") << QByteArray("{\"status\":\"idle\"}")
                                               << QByteArray("{\"providers\":[{\"id\":\"claude\",\"installed\":true}]}") << int(Phase::intro) << QStringLiteral("idle");
        QTest::newRow("active picks the entry") << QByteArray("{\"status\":\"idle\"}")
                                                << QByteArray("{\"active\":\"chatgpt\",\"providers\":[{\"id\":\"claude\",\"installed\":true},{\"id\":\"chatgpt\"}]}")
                                                << int(Phase::login) << QStringLiteral("idle");
    }
    void phaseFollowsTheRecord()
    {
        QFETCH(QByteArray, onboard);
        QFETCH(QByteArray, providers);
        Engine e(onboard, providers);
        OnboardingPage page(*e.o.store);
        QVERIFY(settled(page));
        QVERIFY(e.waitPolls(1));
        QFETCH(QString, status);
        QVERIFY(vektest::waitFor([&] { return page.status() == status; }));
        QTEST(int(page.phase()), "phase");
    }

    void aLongThinkPollsEveryTwoSecondsThenShowsTheTeam()
    {
        Engine e("{\"status\":\"thinking\"}");
        OnboardingPage page(*e.o.store);
        QVERIFY(e.waitPolls(1));
        QVERIFY(vektest::waitFor([&] { return page.phase() == Phase::thinking; }));
        for (int i = 1; i <= 30; ++i) { // a minute
            // The reply is in once the next poll is armed, 2 s ahead.
            QVERIFY(vektest::waitFor([&] { return e.o.clock.nextIn() == 2000; }));
            e.o.clock.advance(2000);
            QVERIFY(e.waitPolls(i + 1));
        }
        QCOMPARE(*e.polls, 31);
        // The last reply is in too before the clock moves on, or its poll would be armed late.
        QVERIFY(vektest::waitFor([&] { return e.o.clock.nextIn() == 2000; }));
        e.setOnboard("{\"status\":\"ready\",\"proposal\":{\"company\":\"Зерно\",\"director\":{\"name\":\"Таво\"},\"depts\":[]}}");
        e.o.clock.advance(2000);
        QVERIFY(vektest::waitFor([&] { return page.phase() == Phase::review; }));
        const int polls = *e.polls;
        e.o.clock.advance(20000);
        QVERIFY(e.o.settle());
        QCOMPARE(*e.polls, polls);
    }

    void aFailedPollWhileThinkingKeepsAskingLessOften()
    {
        QCOMPARE(OnboardingPage::pollBackoffMs(1), 2000);
        QCOMPARE(OnboardingPage::pollBackoffMs(2), 4000);
        QCOMPARE(OnboardingPage::pollBackoffMs(3), 8000);
        QCOMPARE(OnboardingPage::pollBackoffMs(5), 30000);
        QCOMPARE(OnboardingPage::pollBackoffMs(9), 30000);
        Engine e("{\"status\":\"thinking\"}");
        OnboardingPage page(*e.o.store);
        QVERIFY(e.waitPolls(1));
        QVERIFY(vektest::waitFor([&] { return page.phase() == Phase::thinking && e.o.clock.nextIn() == 2000; }));
        e.setOnboard("{\"error\":\"перезапуск\"}", 503);
        e.o.clock.advance(2000);
        QVERIFY(e.waitPolls(2));
        QVERIFY(vektest::waitFor([&] { return e.o.clock.nextIn() == 2000; })); // first failure: 2 s
        e.o.clock.advance(2000);
        QVERIFY(e.waitPolls(3));
        QVERIFY(vektest::waitFor([&] { return e.o.clock.nextIn() == 4000; })); // second failure: 4 s
        e.o.clock.advance(3999);
        QVERIFY(e.o.settle());
        QCOMPARE(*e.polls, 3);
        QCOMPARE(page.phase(), Phase::thinking);
        e.setOnboard("{\"status\":\"ready\",\"proposal\":{\"company\":\"Зерно\",\"director\":{\"name\":\"Таво\"},\"depts\":[]}}");
        e.o.clock.advance(1);
        QVERIFY(vektest::waitFor([&] { return page.phase() == Phase::review; }));
    }

    void aLostLoginBringsTheAiStepBack()
    {
        Engine e("{\"status\":\"idle\"}");
        OnboardingPage page(*e.o.store);
        QVERIFY(settled(page));
        QVERIFY(vektest::waitFor([&] { return page.phase() == Phase::intro; }));
        e.setProviders(provider(true, true, false));
        e.setOnboard("{\"status\":\"error\",\"error\":\"Claude: NOT LOGGED IN, run /login\"}");
        vektest::settle(page.refresh());
        QVERIFY(vektest::waitFor([&] { return page.phase() == Phase::login && page.error(); }));
        QCOMPARE(page.error().value_or(QString()), QStringLiteral("Claude: NOT LOGGED IN, run /login"));
        // Not ready: checked again every 3 s until signed in.
        QCOMPARE(e.o.clock.nextIn(), 3000);
        e.setProviders(kReady);
        e.o.clock.advance(3000);
        QVERIFY(vektest::waitFor([&] { return page.phase() == Phase::intro; }));
    }

    void providerCheckFailures()
    {
        // A failed first check lets onboarding go on, with no retry.
        Engine e("{\"status\":\"idle\"}");
        e.setProviders("{\"error\":\"нет\"}", 500);
        auto page = std::make_unique<OnboardingPage>(*e.o.store);
        QVERIFY(settled(*page));
        QCOMPARE(page->phase(), Phase::intro);
        const int checks = e.o.engine.count("/api/providers");
        e.o.clock.advance(60000);
        QVERIFY(e.o.settle());
        QCOMPARE(e.o.engine.count("/api/providers"), checks);
        // A failure while the AI step shows keeps checking every 3 s.
        e.setProviders(provider(true, true));
        vektest::settle(page->checkAi());
        QCOMPARE(page->phase(), Phase::login);
        e.setProviders("{}", 500);
        e.o.clock.advance(3000);
        QVERIFY(vektest::waitFor([&] { return e.o.clock.nextIn() == 3000; }));
        QCOMPARE(page->phase(), Phase::login);
        // Nothing is sent once the page is gone.
        page.reset();
        const int requests = e.o.engine.requests().size();
        e.o.clock.advance(60000);
        QVERIFY(e.o.settle());
        QCOMPARE(e.o.engine.requests().size(), requests);
    }

    void nothingIsSentAfterThePageCloses()
    {
        Engine e("{\"status\":\"thinking\"}");
        auto page = std::make_unique<OnboardingPage>(*e.o.store);
        QVERIFY(e.waitPolls(1));
        QVERIFY(vektest::waitFor([&] { return page->phase() == Phase::thinking; }));
        page.reset();
        e.o.clock.advance(60000);
        QVERIFY(e.o.settle());
        QCOMPARE(*e.polls, 1);
    }

    void aiStepForEachProviderAndPlace_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("here");
        QTest::addColumn<bool>("claude");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("textStart");
        QTest::addColumn<QString>("action");
        QTest::newRow("claude here, signed out") << true << true << true << QStringLiteral("Войди в Claude")
                                                 << QStringLiteral("Сотрудники работают на твоём аккаунте Claude.") << QStringLiteral("Войти в Claude");
        QTest::newRow("chatgpt here") << true << true << false << QStringLiteral("Войди в ChatGPT")
                                      << QStringLiteral("Сотрудники работают на твоём аккаунте ChatGPT.") << QStringLiteral("Войти в ChatGPT");
        QTest::newRow("claude there") << true << false << true << QStringLiteral("Войди в Claude")
                                      << QStringLiteral("Сотрудники работают на твоём аккаунте Claude.") << QStringLiteral("Открыть вход на компьютере");
        QTest::newRow("claude missing here") << false << true << true << QStringLiteral("Поставь Claude Code")
                                             << QStringLiteral("Сотрудники работают через Claude Code на этом компьютере.") << QStringLiteral("Поставить Claude Code");
        QTest::newRow("codex missing here") << false << true << false << QStringLiteral("Поставь Codex")
                                            << QStringLiteral("Сотрудники работают через Codex на этом компьютере.") << QStringLiteral("Скачать Codex");
        QTest::newRow("claude missing there") << false << false << true << QStringLiteral("Поставь Claude Code")
                                              << QStringLiteral("Сотрудники работают через Claude Code на компьютере офиса.") << QString();
    }
    void aiStepForEachProviderAndPlace()
    {
        QFETCH(bool, installed);
        QFETCH(bool, here);
        QFETCH(bool, claude);
        Engine e("{\"status\":\"idle\"}", provider(installed, claude));
        OnboardingPage page(*e.o.store);
        QVERIFY(settled(page));
        QCOMPARE(page.phase(), Phase::login);
        if (!here)
            e.o.store->api = VekApi(QStringLiteral("http://office.example:4777"), QString());
        QTEST(page.aiTitle(), "title");
        QFETCH(QString, textStart);
        QVERIFY2(page.aiText().startsWith(textStart), qPrintable(page.aiText()));
        QTEST(page.aiActionLabel(), "action");
    }

    void loginOnTheOfficesComputer()
    {
        Engine e("{\"status\":\"idle\"}", provider(true, false));
        e.o.engine.route("POST", "/api/setup/act", vektest::Reply::json("{\"error\":\"Окно входа не открылось.\"}", 409));
        OnboardingPage page(*e.o.store);
        QVERIFY(settled(page));
        vektest::settle(page.openLoginThere());
        const vektest::Recorded sent = e.o.engine.requests("/api/setup/act").last();
        QCOMPARE(QString::fromStdString((Json::parse(sent.body.toStdString())).dump()), QString::fromStdString((Json{{"guide", "codex-login"}, {"step", 0}}).dump()));
        auto *error = page.findChild<QLabel *>(QStringLiteral("aiError"));
        QCOMPARE(error->text(), QStringLiteral("Не получилось открыть вход на компьютере: Окно входа не открылось."));
        e.o.engine.route("POST", "/api/setup/act", vektest::Reply::json("{\"ok\":true}"));
        vektest::settle(page.openLoginThere());
        QCOMPARE(page.aiActionLabel(), QStringLiteral("Открыть вход ещё раз"));
        QVERIFY(!error->isVisibleTo(&page));
    }

    void installTheToolHere()
    {
        Engine e("{\"status\":\"idle\"}", provider(false, true));
        ScriptedOffice ops;
        ops.restartOk = false;
        OnboardingPage page(*e.o.store);
        QVERIFY(settled(page));
        vektest::settle(page.installClaude());
        QCOMPARE(ops.claudeInstalls, 1);
        QCOMPARE(ops.restartedAt, QStringList{e.o.engine.baseUrl()});
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("aiError"))->text(),
                 QStringLiteral("Claude Code поставлен, но офис его пока не видит. Перезагрузи компьютер и открой Vekmora снова."));
        ops.restartOk = true;
        e.setProviders(kReady);
        vektest::settle(page.installClaude());
        QVERIFY(vektest::waitFor([&] { return page.phase() == Phase::intro; }));
        // The login here that cannot start says so.
        ops.loginOpens = false;
        vektest::settle(page.openLogin());
        QCOMPARE(Office::toastText(), QStringLiteral("Claude Code не найден на этом компьютере. Поставь его и вернись сюда."));
    }

    void proposalNeedsTwentyCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::newRow("19") << QStringLiteral("  ") + QString(19, QChar(0x0436)) + QStringLiteral("  ") << false;
        QTest::newRow("20") << QStringLiteral(" ") + QString(20, QChar(0x0436)) + QStringLiteral("\n") << true;
    }
    // A poll that left before the owner asked for a proposal answers "idle" after it: the
    // page keeps thinking.
    void olderPollKeepsThinking()
    {
        Engine e("{\"status\":\"idle\"}");
        OnboardingPage page(*e.o.store);
        QVERIFY(settled(page));
        auto gate = std::make_shared<vektest::ReplyGate>();
        vektest::Reply idle = vektest::Reply::json("{\"status\":\"idle\"}");
        idle.gate = gate;
        e.o.engine.route("GET", "/api/onboard", idle);
        auto polling = page.refresh();
        QVERIFY(e.o.engine.waitForRequests("/api/onboard", 2));
        page.about()->setText(QString(20, QChar(0x0436)));
        vektest::settle(page.propose());
        QCOMPARE(page.phase(), Phase::thinking);
        gate->open();
        vektest::settle(std::move(polling));
        QCOMPARE(page.phase(), Phase::thinking);
    }

    void proposalNeedsTwentyCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        Engine e("{\"status\":\"idle\"}");
        OnboardingPage page(*e.o.store);
        QVERIFY(settled(page));
        page.about()->setText(typed);
        vektest::settle(page.propose());
        QCOMPARE(e.o.engine.count("/api/onboard/propose"), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(page.phase(), Phase::thinking);
            const Json body = Json::parse(e.o.engine.requests("/api/onboard/propose").last().body.toStdString());
            QCOMPARE(QString::fromStdString((body).dump()), QString::fromStdString((Json{{"about", toStd(typed.trimmed())}}).dump()));
            QCOMPARE(e.o.clock.nextIn(), 2000);
        } else {
            QCOMPARE(*page.error(), QStringLiteral("Расскажи чуть подробнее: чем занимаешься и что хочешь поручить команде."));
            QCOMPARE(page.phase(), Phase::intro);
        }
    }

    void proposalFromChatsAndItsFailure()
    {
        Engine e("{\"status\":\"idle\"}");
        e.o.engine.route("POST", "/api/onboard/propose", vektest::Reply::json("{\"error\":\"директор занят\"}", 409));
        OnboardingPage page(*e.o.store);
        QVERIFY(settled(page));
        page.findChild<QPushButton *>(QStringLiteral("fromChats"))->click();
        QCOMPARE(page.phase(), Phase::thinking);
        QVERIFY(page.findChild<QLabel *>(QStringLiteral("waitText"))->text().startsWith(QStringLiteral("Смотрит, чем ты уже занимался")));
        QVERIFY(vektest::waitFor([&] { return page.status() == QLatin1String("error"); }));
        const Json body = Json::parse(e.o.engine.requests("/api/onboard/propose").last().body.toStdString());
        QCOMPARE(QString::fromStdString((body).dump()), QString::fromStdString((Json{{"about", ""}, {"fromChats", true}}).dump()));
        QCOMPARE(page.phase(), Phase::intro);
        QCOMPARE(*page.error(), QStringLiteral("директор занят"));
        QVERIFY(page.findChild<QLabel *>(QStringLiteral("introError"))->isVisibleTo(&page));
    }
};

VEK_TEST(TestOnboarding)
#include "tst_onboarding.moc"
