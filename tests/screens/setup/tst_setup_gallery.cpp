// Pictures of the connect start (every road), the address form and the pairing page in
// both palettes, wide and narrow, saved under the build folder's gallery/ to be looked at.

#include "gallery_kit.h"
#include "test_registry.h"

#include "vek_office/screens/setup/connect_page.h"
#include "vek_office/screens/setup/connect_start.h"
#include "vek_office/screens/setup/pair_qr_page.h"
#include "vek_office/screens/setup/server_form.h"

#include <QBoxLayout>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace vek;
using namespace setupkit;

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
        });
        QVERIFY(QFile::exists(path));
        o.clock.advance(60'000);
        QTest::qWait(50);
    }

    void connectFailedWithForm()
    {
        Office o;
        ScriptedOffice ops;
        ops.nodeFound = MacOffice::NodeFound{QStringLiteral("/usr/bin/node"), QStringLiteral("22.1.0")};
        ops.claudeAfterInstall = false;
        ops.claudeMessage = QStringLiteral("Claude Code не скачался: похоже, нет интернета. Проверь связь и попробуй ещё раз.");
        ops.result = Json{{"ok", false}, {"error", "Node.js не скачался: похоже, нет интернета. Проверь связь и нажми «Поставить офис» ещё раз."}, {"needNode", true}};
        o.store->connError = QStringLiteral("Сервер не отвечает. Проверь, что Мак включён и офис запущен.");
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
            (void)QTest::qWaitFor([page] { return page->code().has_value() || page->error().has_value(); });
            page->showCode();
        });
        galleryPicture(QStringLiteral("setup-pairing-covered.png"), 900, [&](bool) { return new PairQrPage(*o.store, false); },
                       [](QWidget *w) {
                           auto *page = static_cast<PairQrPage *>(w);
                           (void)QTest::qWaitFor([page] { return page->code().has_value(); });
                       });
        PairQrPage::setStoreAddress(QString());
        QVERIFY(QFile::exists(path));
    }
};

VEK_TEST(TestSetupGallery)
#include "tst_setup_gallery.moc"
