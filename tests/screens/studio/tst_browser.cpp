// The remote browser: which tab it follows, frames (stale, broken, too large, 410), the
// pause after an empty reply, input in frame units, the text bar, failures, a slow link
// where requests never pile up, and the frame pacing over the cloud relay.

#include "fake_rtdb.h"
#include "studio_kit.h"
#include "test_registry.h"

#include "vek_office/core/engine/relay.h"
#include "vek_office/screens/studio/browser_page.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vek;
using namespace studiokit;
using vektest::Recorded;
using vektest::Reply;

namespace {

QByteArray tabsJson(const QList<std::pair<const char *, const char *>> &tabs, bool running = true)
{
    Json list = Json::array();
    for (const auto &[id, url] : tabs)
        list.push_back({{"id", id}, {"title", std::string("Вкладка ") + id}, {"url", url}});
    return QByteArray::fromStdString(Json{{"running", running}, {"tabs", list}}.dump());
}

using FrameRoute = std::function<Reply(const Recorded &)>;

// The page on a fake engine; opened at once unless told otherwise.
struct Browsing {
    Desk desk;
    BrowserPage *page = nullptr;
    explicit Browsing(const QByteArray &tabs, FrameRoute frame = [](const Recorded &) { return Reply::text("", 204); },
                      bool openNow = true)
    {
        desk.office.engine.route("GET", "/api/browser/tabs", Reply::json(tabs));
        desk.office.engine.route("GET", "/api/browser/frame", frame);
        desk.office.engine.route("POST", "/api/browser/input", Reply::json(R"({"ok":true})"));
        if (openNow)
            open();
    }
    void open()
    {
        page = new BrowserPage(desk.store(), QStringLiteral("Аня"));
        desk.nav->push(page);
    }
    QList<Json> inputs() const { return bodies(desk, "/api/browser/input"); }
};

// The same page over the cloud relay: its requests are records in a fake database, which
// a bot answers from the fake engine.
struct RelayBrowsing {
    Browsing b;
    vektest::FakeRtdb db;
    std::unique_ptr<vektest::EngineBot> bot;
    std::shared_ptr<Relay> relay;

    RelayBrowsing(const QByteArray &tabs, FrameRoute frame)
        : b(tabs, std::move(frame), false)
    {
        const QString token = QStringLiteral("tok-browser");
        bot = std::make_unique<vektest::EngineBot>(db, token, b.desk.office.engine.baseUrl());
        Relay::setDatabaseUrl(db.baseUrl());
        relay = std::make_shared<Relay>(token);
        b.desk.store().api = VekApi(VekApi::relayBase(), token, relay);
        b.open();
    }
    ~RelayBrowsing()
    {
        b.desk.nav->popToFirst();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        relay->close();
        Relay::setDatabaseUrl({});
    }
    // The requests for an engine path written to the relay so far, answered or not.
    QStringList asked(const QString &path) const
    {
        QStringList out;
        for (const Recorded &r : db.requests("PUT", bot->path(QStringLiteral("req/")))) {
            const Json record = Json::parse(r.body.toStdString(), nullptr, false);
            const QString pq = record.is_object() ? toQString(record.value("p", std::string())) : QString();
            if (pq.startsWith(path))
                out << pq;
        }
        return out;
    }
};

// A frame; held back until the gate opens when one is given.
Reply frameReply(const QByteArray &picture, int seq, std::shared_ptr<vektest::ReplyGate> gate = {})
{
    Reply reply = Reply::text(picture);
    reply.contentType = "image/png";
    reply.headers = {{"x-seq", QByteArray::number(seq)}};
    reply.gate = std::move(gate);
    return reply;
}

// An engine with one new frame for a tab (asked after `after`), and nothing new after it:
// the page then waits on the clock before it asks again.
std::function<Reply(const Recorded &)> oneFrame(const QString &tab, int after, const Reply &frame)
{
    return [=](const Recorded &request) {
        if (queryValue(request, QStringLiteral("tab")) == tab
            && queryValue(request, QStringLiteral("after")) == QString::number(after))
            return frame;
        return Reply::text("", 204);
    };
}

} // namespace

class TestBrowser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The control toggle is a tonal button: on its fill the eye (watching) and the pointer
    // (controlling) both stand out.
    void controlToggle()
    {
        Browsing b(tabsJson({{"t1", "https://a.ru"}}));
        auto *control = b.page->findChild<QPushButton *>(QStringLiteral("control"));
        QVERIFY(control);
        const auto apart = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        for (const char *label : {"Управлять", "Управляю"}) {
            QCOMPARE(control->text(), QString::fromUtf8(label));
            QWidget *window = control->window();
            const QImage look = window->grab(QRect(control->mapTo(window, QPoint()), control->size())).toImage();
            const QColor fill = look.pixelColor(6, look.height() / 2);
            const QImage icon = control->icon().pixmap(16).toImage();
            int most = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    if (icon.pixelColor(x, y).alpha() > 128)
                        most = std::max(most, apart(icon.pixelColor(x, y), fill));
            QVERIFY2(most > 120, qPrintable(QStringLiteral("%1: icon %2 on %3").arg(label).arg(most).arg(fill.name())));
            control->click();
        }
    }

    void tabRules()
    {
        Browsing b(tabsJson({{"a", "about:blank"}, {"b", "https://b.example/"}}));
        QTRY_VERIFY(!b.page->loading());
        QCOMPARE(b.page->tabId(), QStringLiteral("a"));
        QVERIFY(!b.page->pinned());
        QCOMPARE(b.page->addressField()->text(), QString()); // about:blank
        QCOMPARE(queryValue(b.desk.office.engine.requests("/api/browser/tabs").first(), QStringLiteral("start")),
                 QStringLiteral("1"));
        QCOMPARE(b.page->chipLabels(), (QStringList{"Вкладка a", "Вкладка b"}));
        b.page->chooseTab(QStringLiteral("b"));
        QVERIFY(b.page->pinned());
        QCOMPARE(b.page->shown(), QStringLiteral("spinner"));

        // A new first tab does not move a picked one; the timer reloads every 3 s.
        b.desk.office.engine.route("GET", "/api/browser/tabs", Reply::json(tabsJson({{"c", ""}, {"a", ""}, {"b", "https://b2/"}})));
        b.desk.office.clock.advance(3'000);
        QTRY_COMPARE(b.page->tabs().size(), 3);
        QCOMPARE(b.page->tabId(), QStringLiteral("b"));
        QCOMPARE(b.page->addressField()->text(), QStringLiteral("https://b2/"));
        // While the owner types an address, reloads leave it.
        b.page->setControlMode(true);
        QApplication::setActiveWindow(&b.desk.office.window);
        b.page->addressField()->setFocus();
        QTRY_VERIFY(b.page->addressField()->hasFocus());
        b.page->addressField()->setText(QStringLiteral("печатаю"));
        b.desk.office.engine.route("GET", "/api/browser/tabs", Reply::json(tabsJson({{"c", ""}, {"a", ""}})));
        b.desk.office.clock.advance(3'000);
        QTRY_COMPARE(b.page->tabs().size(), 2);
        // The picked tab closed: back to the first.
        QCOMPARE(b.page->tabId(), QStringLiteral("c"));
        QVERIFY(!b.page->pinned());
        QCOMPARE(b.page->addressField()->text(), QStringLiteral("печатаю"));

        b.desk.office.engine.route("GET", "/api/browser/tabs", Reply::json(tabsJson({})));
        b.desk.office.clock.advance(3'000);
        QTRY_COMPARE(b.page->shown(), QStringLiteral("note: Вкладок нет"));
        QVERIFY(!b.page->textBarShown());
        QCoro::waitFor(b.page->send(Json{{"type", "go"}, {"url", "x"}}));
        QCOMPARE(b.inputs().size(), 0); // nothing without a tab
        QCOMPARE(b.page->chipLabels(), QStringList{"+ вкладка"});

        b.desk.office.engine.route("GET", "/api/browser/tabs", Reply::json(tabsJson({}, false)));
        b.desk.office.clock.advance(3'000);
        QTRY_COMPARE(b.page->shown(), QStringLiteral("note: Офисный браузер закрыт"));
        b.desk.office.engine.route("GET", "/api/browser/tabs", Reply::json(R"({"error":"нет браузера"})", 500));
        b.desk.office.clock.advance(3'000);
        QTRY_COMPARE(b.page->shown(), QStringLiteral("note: Нет связи с офисом"));
        QCOMPARE(b.page->loadError(), QStringLiteral("нет браузера"));
    }

    // Frames: shown once decoded; one of a tab no longer current is dropped; bytes that are
    // no picture leave the last one; a 410 reloads the tabs.
    void frames()
    {
        Browsing b(tabsJson({{"a", ""}, {"b", ""}}), oneFrame("a", 0, frameReply(png(40, 30), 5)));
        vektest::FakeHttpServer &engine = b.desk.office.engine;
        QTRY_COMPARE(b.page->shown(), QStringLiteral("frame"));
        QCOMPARE(b.page->view()->frameSize(), QSize(40, 30));
        QTRY_COMPARE(engine.count("/api/browser/frame"), 2);
        QCOMPARE(queryValue(engine.requests("/api/browser/frame")[0], QStringLiteral("wait")), QStringLiteral("4000"));
        QCOMPARE(queryValue(engine.requests("/api/browser/frame")[0], QStringLiteral("after")), QStringLiteral("0"));
        QCOMPARE(queryValue(engine.requests("/api/browser/frame")[1], QStringLiteral("after")), QStringLiteral("5"));

        // A slow frame of tab a arrives after the owner picked b: dropped.
        const auto slowFrame = std::make_shared<vektest::ReplyGate>();
        engine.route("GET", "/api/browser/frame", oneFrame("a", 5, frameReply(png(50, 50), 6, slowFrame)));
        const int taken = b.page->framesTaken();
        b.desk.office.clock.advance(500);
        QTRY_COMPARE(engine.count("/api/browser/frame"), 3);
        b.page->chooseTab(QStringLiteral("b"));
        slowFrame->open();
        QTRY_COMPARE(engine.count("/api/browser/frame"), 4); // b, after a's reply
        QVERIFY(b.desk.settle());
        QCOMPARE(b.page->framesTaken(), taken);
        QCOMPARE(b.page->shown(), QStringLiteral("spinner"));
        engine.route("GET", "/api/browser/frame", oneFrame("b", 0, frameReply(png(60, 20), 9)));
        b.desk.office.clock.advance(500);
        QTRY_COMPARE(b.page->view()->frameSize(), QSize(60, 20));

        // No picture: the last one stays.
        engine.route("GET", "/api/browser/frame", oneFrame("b", 9, frameReply("<html>", 10)));
        b.desk.office.clock.advance(500);
        QTRY_COMPARE(b.page->framesTaken(), taken + 2);
        b.page->decoder()->waitIdle();
        QCOMPARE(b.page->view()->frameSize(), QSize(60, 20));
        QCOMPARE(b.page->shown(), QStringLiteral("frame"));

        // The tab is gone: the tab list again, then a second's pause.
        QTRY_COMPARE(engine.count("/api/browser/frame"), 8); // the next one, with nothing new
        const int tabLoads = engine.count("/api/browser/tabs");
        engine.route("GET", "/api/browser/frame", Reply::json(R"({"error":"gone"})", 410));
        b.desk.office.clock.advance(500);
        QTRY_COMPARE(engine.count("/api/browser/tabs"), tabLoads + 1);
        QVERIFY(b.desk.settle());
        QCOMPARE(engine.count("/api/browser/frame"), 9);
        b.desk.office.clock.advance(1'000);
        QTRY_COMPARE(engine.count("/api/browser/frame"), 10);
    }

    // A frame larger than 16 megapixels by its header is never decoded.
    void tooLargeFrame()
    {
        QVERIFY(!decodeFrame(png(4100, 4000), QSize(800, 600)));
        QVERIFY(!decodeFrame("not a picture", QSize(800, 600)));
        const auto small = decodeFrame(png(1440, 900), QSize(720, 450));
        QVERIFY(small);
        QCOMPARE(small->own, QSize(1440, 900));
        QCOMPARE(small->fitted.size(), QSize(720, 450));
    }

    // An engine that answers at once without a picture is asked again only after 500 ms.
    void pauseAfterEmptyReply()
    {
        Browsing b(tabsJson({{"a", ""}}));
        QTRY_COMPARE(b.desk.office.engine.count("/api/browser/frame"), 1);
        QVERIFY(b.desk.settle());
        QCOMPARE(b.desk.office.engine.count("/api/browser/frame"), 1);
        b.desk.office.clock.advance(500);
        QTRY_COMPARE(b.desk.office.engine.count("/api/browser/frame"), 2);
    }

    // Input in frame units: drags of 30 and 31, a tap at the corner, the wheel.
    void input()
    {
        Browsing b(tabsJson({{"a", ""}}), oneFrame("a", 0, frameReply(png(400, 200), 1)));
        QTRY_COMPARE(b.page->shown(), QStringLiteral("frame"));
        b.page->setControlMode(true);
        QVERIFY(b.page->textBarShown());
        QCOMPARE(b.page->subtitle(), QStringLiteral("Ты управляешь: нажимай и печатай"));
        b.page->dragStart(QPointF(100, 50));
        b.page->dragBy(-10);
        b.page->dragBy(-20);
        QVERIFY(b.desk.settle());
        QCOMPARE(b.inputs().size(), 0);
        b.page->dragStart(QPointF(100, 50));
        b.page->dragBy(31);
        QTRY_COMPARE(b.inputs().size(), 1);
        QVERIFY(b.inputs()[0] == Json::parse(R"({"tab":"a","type":"scroll","x":0.25,"y":0.25,"dy":-31.0})"));

        const Letterbox box = b.page->view()->letterbox();
        b.page->view()->tapAt(box.shown.bottomRight());
        QTRY_COMPARE(b.inputs().size(), 2);
        QVERIFY(b.inputs()[1] == Json::parse(R"({"tab":"a","type":"tap","x":1.0,"y":1.0})"));
        b.page->view()->tapAt(box.shown.topLeft() - QPointF(5, 5)); // on the letterbox: the nearest edge
        QTRY_COMPARE(b.inputs().size(), 3);
        QVERIFY(b.inputs()[2] == Json::parse(R"({"tab":"a","type":"tap","x":0.0,"y":0.0})"));

        // The text bar: an empty submit still sends Enter; text goes before it.
        QCoro::waitFor(b.page->submitText());
        QVERIFY(b.inputs().last() == Json::parse(R"({"tab":"a","type":"key","key":"Enter"})"));
        b.page->typingField()->setText(QStringLiteral("привет"));
        QCoro::waitFor(b.page->submitText());
        const QList<Json> sent = b.inputs();
        QVERIFY(sent[sent.size() - 2] == Json::parse(R"({"tab":"a","type":"text","text":"привет"})"));
        QVERIFY(sent.last() == Json::parse(R"({"tab":"a","type":"key","key":"Enter"})"));
        QCOMPARE(b.page->typingField()->text(), QString());
        b.page->addressField()->setText(QStringLiteral("кофе рядом"));
        b.page->submitAddress();
        QTRY_VERIFY(b.inputs().last() == Json::parse(R"({"tab":"a","type":"go","url":"кофе рядом"})"));
    }

    // The office computer's browser opens only web pages: other schemes stay here with a
    // toast; a bare host goes as https; words to look up go as typed.
    void addressSchemes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: refused
        QTest::newRow("https") << "https://example.com/a?b=1" << "https://example.com/a?b=1";
        QTest::newRow("http") << " http://10.0.0.2:8080/ " << "http://10.0.0.2:8080/";
        QTest::newRow("scheme in capitals") << "HTTPS://Example.com" << "HTTPS://Example.com";
        QTest::newRow("bare host") << "example.com" << "https://example.com";
        QTest::newRow("bare host and path") << "мой-магазин.рф/заказы" << "https://мой-магазин.рф/заказы";
        QTest::newRow("localhost and a port") << "localhost:3000" << "https://localhost:3000";
        QTest::newRow("IPv6 and a port") << "[::1]:8080/x" << "https://[::1]:8080/x";
        QTest::newRow("words") << "кофе рядом" << "кофе рядом";
        QTest::newRow("one word") << "погода" << "погода";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("file, a path with blanks") << "file:///Users/me/Мои документы/ключ.txt" << "";
        QTest::newRow("file without slashes") << "file:/etc/passwd" << "";
        QTest::newRow("script") << "javascript:alert(document.cookie)" << "";
        QTest::newRow("script in capitals") << "JavaScript:alert(1)" << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << "";
        QTest::newRow("browser settings") << "chrome://settings/passwords" << "";
        QTest::newRow("view source") << "view-source:https://example.com" << "";
        QTest::newRow("about") << "about:blank" << "";
        QTest::newRow("ftp") << "ftp://example.com/file" << "";
        QTest::newRow("http without its slashes") << "http:example.com" << "";
        const QChar zeroWidth(0x200B);
        QTest::newRow("a zero-width space before an address")
            << zeroWidth + QStringLiteral("https://example.com/a") << "https://example.com/a";
        QTest::newRow("a zero-width space before a bare host") << zeroWidth + QStringLiteral("example.com") << "https://example.com";
        QTest::newRow("a byte order mark, direction marks and blanks")
            << QChar(0xFEFF) + QStringLiteral(" ") + QChar(0x200E) + QStringLiteral("localhost:3000 ") + QChar(0x200F)
            << "https://localhost:3000";
        QTest::newRow("a word joiner before a file") << QChar(0x2060) + QStringLiteral("file:///etc/passwd") << "";
        QTest::newRow("a zero-width space around words")
            << zeroWidth + QStringLiteral("кофе рядом") + zeroWidth << "кофе рядом";
    }
    void addressSchemes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(BrowserPage::addressToOpen(typed), sent.isEmpty() ? std::nullopt : std::optional<QString>(sent));
        Browsing b(tabsJson({{"a", ""}}));
        QTRY_COMPARE(b.page->tabId(), QStringLiteral("a"));
        b.page->setControlMode(true);
        b.page->addressField()->setText(typed);
        b.page->submitAddress();
        if (sent.isEmpty()) {
            QVERIFY(b.desk.settle());
            QCOMPARE(b.inputs().size(), 0);
            QCOMPARE(b.desk.toastText(), QStringLiteral("Офисный браузер открывает только адреса http:// и https://"));
            return;
        }
        QTRY_COMPARE(b.inputs().size(), 1);
        QVERIFY(b.inputs()[0] == (Json{{"tab", "a"}, {"type", "go"}, {"url", toStd(sent)}}));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("did not answer") << "Браузер не ответил" << "Браузер офиса задумался, нажми ещё раз";
        QTest::newRow("closed") << "вкладка закрыта" << "Браузер офиса задумался, нажми ещё раз";
        QTest::newRow("other") << "Нет такой кнопки" << "Нет такой кнопки";
    }
    void failures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        Browsing b(tabsJson({{"a", ""}}));
        QTRY_COMPARE(b.page->tabId(), QStringLiteral("a"));
        b.desk.office.engine.route(
            "POST", "/api/browser/input",
            Reply::json(QByteArray::fromStdString(Json{{"error", toStd(failure)}}.dump()), 500));
        QCoro::waitFor(b.page->send(Json{{"type", "scroll"}, {"x", 0}, {"y", 0}, {"dy", 40}}));
        QCOMPARE(b.desk.toastText(), QString()); // scrolls fail silently
        QCoro::waitFor(b.page->send(Json{{"type", "reload"}}));
        QCOMPARE(b.desk.toastText(), shown);
    }

    // A slow link: one frame request at a time, the picture stays without a spinner,
    // input goes out at once, timed tab loads never pile up.
    void slowLink()
    {
        Browsing b(tabsJson({{"a", ""}}), oneFrame("a", 0, frameReply(png(40, 30), 1)));
        vektest::FakeHttpServer &engine = b.desk.office.engine;
        QTRY_COMPARE(b.page->shown(), QStringLiteral("frame"));
        QTRY_COMPARE(engine.count("/api/browser/frame"), 2);
        QVERIFY(b.desk.settle());
        // Both answer only when the engine stops.
        const auto slow = std::make_shared<vektest::ReplyGate>();
        engine.route("GET", "/api/browser/frame", frameReply(png(40, 30), 2, slow));
        Reply slowTabs = Reply::json(tabsJson({{"a", ""}}));
        slowTabs.gate = slow;
        engine.route("GET", "/api/browser/tabs", slowTabs);
        const int tabsBefore = engine.count("/api/browser/tabs");
        for (int i = 0; i < 3; ++i) {
            b.desk.office.clock.advance(3'000);
            QVERIFY(b.desk.settle());
        }
        QCOMPARE(engine.count("/api/browser/tabs"), tabsBefore + 1);
        QCOMPARE(engine.count("/api/browser/frame"), 3);
        QCOMPARE(b.page->shown(), QStringLiteral("frame"));
        b.page->setControlMode(true);
        b.page->send(Json{{"type", "key"}, {"key", "Tab"}});
        QTRY_COMPARE(b.inputs().size(), 1);
        QCOMPARE(engine.count("/api/browser/frame"), 3);
    }

    // Over the relay the newest frame is fetched without a wait at the engine, and the
    // next request goes out 900 ms after the reply.
    void relayPacing()
    {
        RelayBrowsing r(tabsJson({{"a", ""}}), [](const Recorded &) { return frameReply(png(40, 30), 1); });
        Browsing &b = r.b;
        const QString frames = QStringLiteral("/api/browser/frame");
        for (int n = 1; n <= 3; ++n) {
            // The reply was taken: the loop waits on the clock now.
            QTRY_COMPARE(b.page->framesTaken(), n);
            b.desk.office.clock.advance(899);
            QVERIFY(b.desk.settle());
            QCOMPARE(r.asked(frames).size(), n);
            b.desk.office.clock.advance(1);
            QTRY_COMPARE(r.asked(frames).size(), n + 1);
        }
        QTRY_COMPARE(b.page->shown(), QStringLiteral("frame"));
        QCOMPARE(r.asked(frames).first(), QStringLiteral("/api/browser/frame?tab=a&after=0&wait=0"));
    }

    // A relay that holds every answer: one frame request waits, timed tab loads do not
    // pile up, input goes out at once, and the last picture stays without a spinner.
    void relaySlowLink()
    {
        RelayBrowsing r(tabsJson({{"a", ""}}), [](const Recorded &) { return frameReply(png(40, 30), 1); });
        Browsing &b = r.b;
        const QString frames = QStringLiteral("/api/browser/frame");
        const QString tabs = QStringLiteral("/api/browser/tabs");
        QTRY_COMPARE(b.page->shown(), QStringLiteral("frame"));
        QTRY_COMPARE(b.page->framesTaken(), 1);
        r.bot->hold(true);
        b.desk.office.clock.advance(900);
        QTRY_COMPARE(r.asked(frames).size(), 2);
        const qsizetype tabLoads = r.asked(tabs).size();
        b.desk.office.clock.advance(3'000);
        QTRY_COMPARE(r.asked(tabs).size(), tabLoads + 1);
        for (int i = 0; i < 2; ++i) {
            b.desk.office.clock.advance(3'000);
            QVERIFY(b.desk.settle());
        }
        QCOMPARE(r.asked(tabs).size(), tabLoads + 1);
        QCOMPARE(r.asked(frames).size(), 2);
        QCOMPARE(b.page->tabLoadsRunning(), 1);
        QCOMPARE(b.page->shown(), QStringLiteral("frame"));
        b.page->setControlMode(true);
        b.page->send(Json{{"type", "key"}, {"key", "Tab"}});
        QTRY_COMPARE(r.asked(QStringLiteral("/api/browser/input")).size(), 1);
        r.bot->hold(false);
        QTRY_COMPARE(b.inputs().size(), 1);
        QVERIFY(b.inputs().first() == Json::parse(R"({"tab":"a","type":"key","key":"Tab"})"));
        QTRY_COMPARE(b.page->tabLoadsRunning(), 0);
        QCOMPARE(b.page->shown(), QStringLiteral("frame"));
    }
};

VEK_TEST(TestBrowser)
#include "tst_browser.moc"
