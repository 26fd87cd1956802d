// A time limit that runs out reads the same on every first-run and settings page that
// shows a failure's text: "Сервер не отвечает…", never an empty reason.

#include "setup_kit.h"
#include "test_registry.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/engine/net_error.h"
#include "vek_office/screens/page_kit/helpers.h"
#include "vek_office/screens/settings/connections_page.h"
#include "vek_office/screens/settings/keys_page.h"
#include "vek_office/screens/settings/kits_page.h"
#include "vek_office/screens/settings/settings_parts.h"
#include "vek_office/screens/setup/connect_page.h"
#include "vek_office/screens/setup/connect_start.h"
#include "vek_office/screens/setup/onboarding_page.h"
#include "vek_office/screens/setup/pair_qr_page.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QTest>

#include <memory>

using namespace vek;
using namespace setupkit;

namespace {

enum class Page { connections, keys, kits, pairing, onboarding, connectStart };

// The engine holds a request to path open without ever finishing its answer; the page's
// limit runs out on the manual clock.
void timeOut(Office &o, const QByteArray &path)
{
    QVERIFY(o.engine.waitForRequests(path, 1));
    for (int i = 0; i < 12; ++i) {
        o.clock.advance(10'000);
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestTimeOuts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The text itself: a failure with words of its own keeps them; one without any says
    // what kind it was.
    void shownTextOfEachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("refusal") << 0 << "директор занят";
        QTest::newRow("time-out") << 1 << QString::fromUtf8(kTimeoutText);
        QTest::newRow("time-out with words") << 2 << "облако не отвечает";
        QTest::newRow("lost link, no words") << 3 << QString::fromUtf8(kNoLinkText);
        QTest::newRow("lost link") << 4 << "облако 503";
    }
    void shownTextOfEachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        std::exception_ptr failure;
        switch (kind) {
        case 0: failure = std::make_exception_ptr(VekApiError(QStringLiteral("директор занят"), 409)); break;
        case 1: failure = std::make_exception_ptr(TimeoutError()); break;
        case 2: failure = std::make_exception_ptr(TimeoutError(QStringLiteral("облако не отвечает"))); break;
        case 3: failure = std::make_exception_ptr(NetError(QString())); break;
        default: failure = std::make_exception_ptr(NetError(QStringLiteral("облако 503"))); break;
        }
        QCOMPARE(shownText(failure), text);
    }

    void eachPageSaysWhatRanOut_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("connections") << int(Page::connections);
        QTest::newRow("keys") << int(Page::keys);
        QTest::newRow("kits") << int(Page::kits);
        QTest::newRow("pairing") << int(Page::pairing);
        QTest::newRow("onboarding") << int(Page::onboarding);
        QTest::newRow("connect start") << int(Page::connectStart);
    }
    void eachPageSaysWhatRanOut()
    {
        QFETCH(int, page);
        Office o;
        ScriptedOffice ops;
        o.online();
        const QString timeout = QString::fromUtf8(kTimeoutText);
        switch (Page(page)) {
        case Page::connections: {
            o.engine.stream("GET", "/api/providers", vektest::Reply::Framing::chunked, 200, "application/json");
            ConnectionsPage shown(*o.store);
            timeOut(o, "/api/providers");
            QTRY_COMPARE(shown.view()->failure(), timeout);
            break;
        }
        case Page::keys: {
            o.engine.stream("GET", "/api/keys", vektest::Reply::Framing::chunked, 200, "application/json");
            KeysPage shown(*o.store);
            timeOut(o, "/api/keys");
            QTRY_COMPARE(shown.view()->failure(), timeout);
            break;
        }
        case Page::kits: {
            o.engine.stream("GET", "/api/kits", vektest::Reply::Framing::chunked, 200, "application/json");
            KitsPage shown(*o.store);
            timeOut(o, "/api/kits");
            QTRY_COMPARE(shown.view()->failure(), timeout);
            break;
        }
        case Page::pairing: {
            o.engine.stream("GET", "/api/connect", vektest::Reply::Framing::chunked, 200, "application/json");
            PairQrPage shown(*o.store);
            timeOut(o, "/api/connect");
            QTRY_VERIFY(shown.error());
            QCOMPARE(*shown.error(),
                     QStringLiteral("QR-код показывается только на компьютере, где работает офис. (%1)").arg(timeout));
            break;
        }
        case Page::onboarding: {
            o.engine.route("GET", "/api/onboard", vektest::Reply::json("{\"status\":\"idle\"}"));
            o.engine.route("GET", "/api/providers",
                           vektest::Reply::json("{\"active\":\"claude\",\"providers\":[{\"id\":\"claude\","
                                                "\"installed\":true,\"signedIn\":true}]}"));
            o.engine.stream("POST", "/api/onboard/propose", vektest::Reply::Framing::chunked, 200, "application/json");
            OnboardingPage shown(*o.store);
            QVERIFY(vektest::waitFor([&] { return shown.aiReady().has_value(); }));
            shown.about()->setText(QStringLiteral("Кофейня у дома: хочу больше постоянных гостей по утрам"));
            shown.propose();
            timeOut(o, "/api/onboard/propose");
            QTRY_VERIFY(shown.error());
            QCOMPARE(*shown.error(), timeout);
            break;
        }
        case Page::connectStart: {
            o.store->conn = Conn::setup;
            ops.timesOut = true;
            ConnectPage shown(*o.store);
            ConnectStart *start = shown.start();
            QVERIFY(vektest::waitFor([&] { return start->state().probed; }));
            vektest::settle(start->install());
            QVERIFY(start->state().error);
            QCOMPARE(*start->state().error, timeout);
            break;
        }
        }
    }
};

VEK_TEST(TestTimeOuts)
#include "tst_time_outs.moc"
