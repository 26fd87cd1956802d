// Pictures of the connect start (every road), the address form and the pairing page in
// both palettes, wide and narrow, saved under the build folder's gallery/ to be looked at.

#include "fake_identity.h"
#include "gallery_kit.h"
#include "test_registry.h"

#include "vek_office/screens/page_kit/page_frame.h"
#include "vek_office/screens/setup/auth_page.h"
#include "vek_office/screens/setup/connect_page.h"
#include "vek_office/screens/setup/connect_start.h"
#include "vek_office/screens/setup/onboarding_page.h"
#include "vek_office/screens/setup/pair_qr_page.h"
#include "vek_office/screens/setup/server_form.h"
#include "vek_office/screens/settings/settings_page.h"
#include "vek_office/widgets/alert_dialog.h"

#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QTest>

using namespace vek;
using namespace setupkit;

namespace {

// Whether a label shown under root holds the text.
bool shows(const QWidget *root, const QString &text)
{
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root) && label->text().contains(text))
            return true;
    return false;
}

// The page background behind a card.
class SetupBackdrop final : public QWidget {
public:
    SetupBackdrop() { fillWithPageColour(this); }
};

} // namespace

class TestSetupGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectStart()
    {
        Office o;
        ScriptedOffice ops;
        ops.claudeAt.reset();
        ops.installWaitMs = 60'000;
        ops.steps = {QStringLiteral("скачиваю Node.js, 12 из 48 МБ")};
        const QString path = galleryPicture(QStringLiteral("setup-connect-install.png"), 1000, [&](bool) {
            return new ConnectPage(*o.store);
        }, [](QWidget *w) {
            auto *start = static_cast<ConnectPage *>(w)->start();
            start->install();
            QVERIFY(vektest::waitFor([w] { return shows(w, QStringLiteral("Скачиваю Node.js")); }));
        });
        QVERIFY(QFile::exists(path));
        o.clock.advance(60'000);
        QVERIFY(o.settle());
    }

    void connectFailedWithForm()
    {
        Office o;
        ScriptedOffice ops;
        ops.nodeFound = MacOffice::NodeFound{QStringLiteral("/usr/bin/node"), QStringLiteral("22.1.0")};
        ops.claudeAfterInstall = false;
        ops.claudeMessage = QStringLiteral("Claude Code не скачался: похоже, нет интернета. Проверь связь и попробуй ещё раз.");
        ops.result = Json{{"ok", false}, {"error", "Node.js не скачался: похоже, нет интернета. Проверь связь и нажми «Поставить офис» ещё раз."}, {"needNode", true}};
        o.store->connError = QStringLiteral("Сервер не отвечает. Проверь, что компьютер с офисом включён и офис запущен.");
        ops.nodeFound.reset();
        const QString path = galleryPicture(QStringLiteral("setup-connect-failed.png"), 1500, [&](bool) {
            return new ConnectPage(*o.store);
        }, [](QWidget *w) {
            auto *start = static_cast<ConnectPage *>(w)->start();
            vektest::settle(start->install());
            vektest::settle(start->installClaude());
            start->chooseRemote();
            start->serverForm()->urlField()->setText(QStringLiteral("http://mini.local:4777"));
        });
        QVERIFY(QFile::exists(path));
    }

    void connectOtherRoads()
    {
        Office o;
        ScriptedOffice ops;
        ops.port = 4777;
        galleryPicture(QStringLiteral("setup-connect-running.png"), 560, [&](bool) { return new ConnectPage(*o.store); });
        ops.port.reset();
        ops.engine = false;
        ops.claudeAt = QStringLiteral("/usr/local/bin/claude");
        galleryPicture(QStringLiteral("setup-connect-no-engine.png"), 900, [&](bool) { return new ConnectPage(*o.store); });
    }

    void pairing()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/connect",
                       vektest::Reply::json("{\"token\":\"ab12-cd34-ef56\",\"urls\":[\"http://mini.local:4777\",\"http://100.64.0.7:4777\"]}"));
        PairQrPage::setStoreAddress(QStringLiteral("https://apps.example.com/app/vekmora/id000000"));
        const QString path = galleryPicture(QStringLiteral("setup-pairing.png"), 1200, [&](bool) {
            return new PairQrPage(*o.store, true);
        }, [](QWidget *w) {
            auto *page = static_cast<PairQrPage *>(w);
            (void)vektest::waitFor([page] { return page->code().has_value() || page->error().has_value(); });
            page->showCode();
        });
        galleryPicture(QStringLiteral("setup-pairing-covered.png"), 900, [&](bool) { return new PairQrPage(*o.store, false); },
                       [](QWidget *w) {
                           auto *page = static_cast<PairQrPage *>(w);
                           (void)vektest::waitFor([page] { return page->code().has_value(); });
                       });
        PairQrPage::setStoreAddress(QString());
        QVERIFY(QFile::exists(path));
    }

    void onboarding()
    {
        Office o;
        o.online();
        o.engine.route("GET", "/api/providers", vektest::Reply::json("{\"providers\":[]}"));
        o.engine.route("GET", "/api/onboard", vektest::Reply::json("{\"status\":\"idle\"}"));
        const auto ready = [](QWidget *w) {
            auto *page = static_cast<OnboardingPage *>(w);
            (void)vektest::waitFor([page] { return page->aiReady().has_value(); });
        };
        galleryPicture(QStringLiteral("setup-onboarding-intro.png"), 980, [&](bool) { return new OnboardingPage(*o.store); },
                       [&](QWidget *w) {
                           ready(w);
                           auto *page = static_cast<OnboardingPage *>(w);
                           vektest::settle(page->propose());
                       });
        o.engine.route("GET", "/api/providers",
                       vektest::Reply::json("{\"providers\":[{\"id\":\"claude\",\"name\":\"Claude\",\"app\":\"Claude Code\",\"installed\":false}]}"));
        galleryPicture(QStringLiteral("setup-onboarding-ai.png"), 760, [&](bool) { return new OnboardingPage(*o.store); }, ready);
        o.engine.route("GET", "/api/onboard", vektest::Reply::json("{\"status\":\"thinking\"}"));
        galleryPicture(QStringLiteral("setup-onboarding-thinking.png"), 500, [&](bool) { return new OnboardingPage(*o.store); },
                       [](QWidget *w) {
                           auto *page = static_cast<OnboardingPage *>(w);
                           QVERIFY(vektest::waitFor([page] { return page->phase() == OnboardingPage::Phase::thinking; }));
                       });
        const QByteArray offer =
            "{\"status\":\"ready\",\"history\":{\"chats\":12,\"folders\":3},\"proposal\":{\"company\":\"Кофейня «Зерно»\","
            "\"summary\":\"Утренние гости, Instagram и учёт закупок.\",\"director\":{\"name\":\"Таво\"},\"depts\":["
            "{\"name\":\"Бар\",\"staff\":[{\"id\":\"ann\",\"name\":\"Аня\",\"role\":\"Бариста\",\"why\":\"Следит за меню и утренними гостями\",\"badge\":\"☕\"},"
            "{\"id\":\"bo\",\"name\":\"Бо\",\"role\":\"Пекарь\",\"why\":\"Считает муку и выпечку\",\"badge\":\"🥐\"}]},"
            "{\"name\":\"Студия\",\"kit\":\"studio\",\"kitRepos\":3,\"kitFolder\":\"studio\",\"kitExtras\":[{\"name\":\"skills\",\"terms\":\"бесплатно, около 200 МБ\"}],"
            "\"staff\":[{\"id\":\"cam\",\"name\":\"Кэм\",\"role\":\"Оператор\",\"why\":\"Снимает ролики\",\"badge\":\"🎬\"}]}]}}";
        o.engine.route("GET", "/api/onboard", vektest::Reply::json(offer));
        o.engine.route("POST", "/api/onboard/install", vektest::Reply::json("{\"error\":\"Диск заполнен\"}", 507));
        galleryPicture(QStringLiteral("setup-onboarding-team.png"), 1100, [&](bool) { return new OnboardingPage(*o.store); },
                       [&](QWidget *w) {
                           auto *page = static_cast<OnboardingPage *>(w);
                           (void)vektest::waitFor([page] { return page->phase() == OnboardingPage::Phase::review; });
                           page->toggle(QStringLiteral("bo"));
                           if (auto *box = page->findChild<QCheckBox *>(QStringLiteral("extra")))
                               box->click();
                           vektest::settle(page->install());
                       });
    }

    void settings()
    {
        Office o;
        o.online();
        Json meta = officeMeta();
        meta["staff"].push_back({{"id", "bo"}, {"dept", "dir"}, {"name", "Бо"}, {"role", "Пекарь"}});
        o.store->_applyMeta(meta);
        o.store->_applyState(Json{{"runner", "cli"}, {"claude", false}, {"fired", {"bo"}}, {"tasks", Json::array()}});
        o.store->setupRequests = {Json{{"id", "r1"}, {"status", "pending"}}, Json{{"id", "r2"}, {"status", "pending"}}};
        o.store->perms = {PermRequest::fromJson(Json{{"id", "p1"}, {"status", "pending"}})};
        o.store->theme().set(ThemeMode::system);
        o.store->night().set(QStringLiteral("auto"));
        o.store->setPetIsDog(true);
        o.engine.route("GET", "/api/limits",
                       vektest::Reply::json("{\"five\":{\"used\":42},\"week\":{\"used\":17}}"));
        const QString path = galleryPicture(QStringLiteral("settings-page.png"), 2900, [&](bool) {
            return new SettingsPage(*o.store);
        });
        QVERIFY(QFile::exists(path));
        // The question before allowing everything, over the page.
        galleryPicture(QStringLiteral("settings-allow-all.png"), 700, [&](bool) { return new SettingsPage(*o.store); },
                       [](QWidget *w) {
                           static_cast<SettingsPage *>(w)->setAutoAllow(true);
                           QVERIFY(vektest::waitFor([w] { return shows(w->window(), QStringLiteral("Разрешать всё без вопросов?")); }));
                       });
    }

    void signIn()
    {
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        vektest::settle(VekAuth::init());
        galleryPicture(QStringLiteral("setup-sign-up.png"), 900, [](bool) { return new AuthPage([] {}); }, [](QWidget *w) {
            auto *page = static_cast<AuthPage *>(w);
            page->nameField()->setText(QStringLiteral("  "));
            page->emailField()->setText(QStringLiteral("anna.example.com"));
            page->passwordField()->setText(QStringLiteral("12345"));
            vektest::settle(page->submit());
        });
        identity.server.route("POST", "/v1/accounts:sendOobCode", vektest::Reply::json("{}"));
        galleryPicture(QStringLiteral("setup-sign-in.png"), 900, [](bool) { return new AuthPage([] {}); }, [](QWidget *w) {
            auto *page = static_cast<AuthPage *>(w);
            page->switchMode();
            page->emailField()->setText(QStringLiteral("anna@example.com"));
            vektest::settle(page->reset());
        });
        vektest::settle(VekAuth::signUp(QStringLiteral("Аня"), QStringLiteral("anna@example.com"), QStringLiteral("secret1")));
        galleryPicture(QStringLiteral("setup-account-card.png"), 300, [](bool) {
            auto *holder = new SetupBackdrop;
            auto *box = new QVBoxLayout(holder);
            box->setContentsMargins(20, 20, 20, 20);
            box->addWidget(new AccountCard);
            box->addStretch(1);
            return holder;
        });
        vektest::settle(VekAuth::signOut());
    }
};

VEK_TEST(TestSetupGallery)
#include "tst_setup_gallery.moc"
