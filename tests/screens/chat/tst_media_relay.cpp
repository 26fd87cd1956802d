// The loopback relay under the desktop's own player on the shipped media back-end: a file
// the engine serves opens through it while the window keeps turning (the back-end opens
// its source inside load(), on the window's thread); an engine that is slow, gone or stuck
// in the middle gets the player an answer soon; the chat's video page plays a real video,
// and waits for a slow engine with the window turning.

#include "async_wait.h"
#include "media_files.h"
#include "media_kit.h"
#include "test_registry.h"
#include "ui_watch.h"

#include "vek_office/core/engine/loopback_relay.h"
#include "vek_office/screens/media/chat_audio.h"
#include "vek_office/screens/media/chat_video_page.h"
#include "vek_office/widgets/platform/qt_media_player.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace vek;
using namespace mediatest;
using vektest::Reply;
using vektest::ReplyGate;

namespace {

const LoopbackRelay::Headers kAuth = {{"authorization", "Bearer tok-relay"}};

// A port nothing listens on.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}

QString stillText(const vektest::UiWatch &watch)
{
    return QStringLiteral("the window stood still for %1 ms").arg(watch.longestStillMs());
}

} // namespace

class TestMediaRelay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QtMediaPlayer::selectBackend(); }
    void init() { ChatAudio::resetForTests(); }
    void cleanup() { ChatAudio::resetForTests(); }

    // Qt's player opens a file of the engine through the relay; the engine hears the token
    // in its header, a video shows its frames, a sound its length, and the window never
    // stands still for a second.
    void opensWhileTheWindowTurns_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("video");
        QTest::newRow("video") << vektest::y4mBytes() << QByteArray("video/x-yuv4mpeg") << true;
        QTest::newRow("sound") << vektest::wavBytes() << QByteArray("audio/wav") << false;
    }
    void opensWhileTheWindowTurns()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, type);
        QFETCH(bool, video);
        vektest::FakeHttpServer engine;
        vektest::serveFile(engine, "/media", bytes, type);
        LoopbackRelay relay(QUrl(engine.baseUrl() + QStringLiteral("/media?f=clip")), kAuth);
        QVERIFY(relay.listening());

        vektest::UiWatch watch("opening a file through the loopback relay");
        QtMediaPlayer player;
        std::unique_ptr<QWidget> view(video ? player.makeVideoView(nullptr) : nullptr);
        player.load(relay.url(), false);
        QVERIFY2(vektest::settle(player.loaded()), qPrintable(player.error()));
        QCOMPARE(engine.requests("/media").first().header("authorization"), QByteArray("Bearer tok-relay"));
        if (video) {
            player.play();
            QTRY_VERIFY(!static_cast<VideoFrameView *>(view.get())->frame().isNull());
        } else {
            QTRY_VERIFY(std::abs(player.duration() - 500) < 60);
        }
        QVERIFY2(watch.longestStillMs() < 1000, qPrintable(stillText(watch)));
    }

    // What a player and a probe hear from an engine that does not answer, is gone, or
    // stops in the middle of its answer: each within the relay's limits.
    void slowEngine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("status"); // what the player hears first
        QTest::addColumn<int>("probed");
        QTest::newRow("no answer") << QStringLiteral("silent") << 504 << 504;
        QTest::newRow("gone") << QStringLiteral("gone") << 502 << 502;
        QTest::newRow("stops midway") << QStringLiteral("stops") << 200 << 200;
        QTest::newRow("refuses") << QStringLiteral("refuses") << 404 << 404;
    }
    void slowEngine()
    {
        QFETCH(QString, engine);
        QFETCH(int, status);
        QFETCH(int, probed);
        vektest::FakeHttpServer server;
        auto gate = std::make_shared<ReplyGate>();
        Reply reply = Reply::text(QByteArray(4096, 'v'));
        if (engine == QLatin1String("silent"))
            reply.gate = gate;
        else if (engine == QLatin1String("stops"))
            reply.bodyGate = gate;
        else if (engine == QLatin1String("refuses"))
            reply = Reply::json(R"({"error":"нет файла"})", 404);
        server.route("GET", "/media", reply);
        const QString base = engine == QLatin1String("gone") ? QStringLiteral("http://127.0.0.1:%1").arg(closedPort())
                                                             : server.baseUrl();
        LoopbackRelay::Limits limits;
        limits.answerMs = 300;
        limits.stallMs = 300;
        limits.probeMs = 300;
        LoopbackRelay relay(QUrl(base + QStringLiteral("/media?f=clip")), kAuth, limits);

        QCOMPARE(vektest::settle(relay.probe()), probed);

        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> asked(net.get(QNetworkRequest(relay.url())));
        QTRY_VERIFY(asked->isFinished());
        QCOMPARE(asked->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        if (engine == QLatin1String("stops"))
            QCOMPARE(asked->error(), QNetworkReply::RemoteHostClosedError); // cut, not ended
        QTRY_COMPARE(relay.openConnections(), 0);
        gate->open();
    }

    // A player that takes nothing for a while (paused) while the engine waits on it is no
    // stall: its answer is not cut, and it reads the whole file when it goes on.
    void pausedPlayerKeepsItsAnswer()
    {
        vektest::FakeHttpServer server;
        const QByteArray file(32 * 1024 * 1024, 'v'); // more than the sockets between them hold
        server.route("GET", "/media", Reply{200, "video/mp4", {}, file});
        // The engine here is a thread of this busy test process: a limit much shorter than a
        // second could see it starved before the pipes between them fill, and cut it as stuck.
        LoopbackRelay::Limits limits;
        limits.stallMs = 1000;
        LoopbackRelay relay(QUrl(server.baseUrl() + QStringLiteral("/media")), kAuth, limits);
        QTcpSocket player;
        player.setReadBufferSize(64 * 1024);
        player.connectToHost(QHostAddress::LocalHost, quint16(relay.url().port()));
        QVERIFY(player.waitForConnected());
        player.write("GET " + relay.url().path().toLatin1() + " HTTP/1.1\r\nhost: 127.0.0.1\r\n\r\n");
        QTRY_VERIFY(player.bytesAvailable() > 0);
        // The relay's stall limit is a timer of real time on the relay's side: the player
        // takes nothing for three of its periods, and the relay must keep the answer anyway.
        vektest::idle(3 * limits.stallMs);
        player.setReadBufferSize(0); // going on: it takes all there is
        QByteArray got;
        QTRY_VERIFY((got += player.readAll(), player.state() == QAbstractSocket::UnconnectedState && player.bytesAvailable() == 0));
        QVERIFY2(got.startsWith("HTTP/1.1 200 "),
                 qPrintable(QStringLiteral("%1 bytes came, starting %2").arg(got.size()).arg(QString::fromLatin1(got.left(40).toPercentEncoding()))));
        QCOMPARE(got.size() - (got.indexOf("\r\n\r\n") + 4), file.size());
    }

    // A relay that goes while the engine has not answered its probe: the probe ends.
    void probeEndsWithTheRelay()
    {
        vektest::FakeHttpServer server;
        auto gate = std::make_shared<ReplyGate>();
        Reply reply = Reply::text("v");
        reply.gate = gate;
        server.route("GET", "/media", reply);
        auto relay = std::make_unique<LoopbackRelay>(QUrl(server.baseUrl() + QStringLiteral("/media")), kAuth);
        std::optional<int> heard;
        [](LoopbackRelay *relay, std::optional<int> &heard) -> QCoro::Task<> { heard = co_await relay->probe(); }(relay.get(),
                                                                                                                  heard);
        QVERIFY(server.waitForRequests("/media", 1));
        relay.reset();
        QCOMPARE(heard, std::optional<int>(502));
        gate->open();
    }

    // The chat's video page on the shipped back-end. While the engine has not answered,
    // the page waits with no player and the window turning; once it answers, the video
    // plays and its frames show.
    void chatVideoPage()
    {
        MediaWorld world;
        auto gate = std::make_shared<ReplyGate>();
        const QByteArray video = vektest::y4mBytes();
        vektest::serveHeldVideo(world.engine, "/api/file", video, gate);
        world.window->show();
        vektest::UiWatch watch("opening the chat's video page");
        auto *page = new ChatVideoPage(*world.store, QStringLiteral("/v/clip.mp4"), QStringLiteral("clip.mp4"));
        world.nav->push(page);
        QVERIFY(world.engine.waitForRequests("/api/file", 1));
        QCOMPARE(page->shown(), ChatVideoPage::Shown::preparing);
        QVERIFY(!page->player());
        gate->open();
        QTRY_COMPARE(page->shown(), ChatVideoPage::Shown::playing);
        auto *view = page->findChild<VideoFrameView *>();
        QVERIFY(view);
        QTRY_VERIFY(!view->frame().isNull());
        QVERIFY2(watch.longestStillMs() < 1000, qPrintable(stillText(watch)));
    }
};

VEK_TEST(TestMediaRelay)
#include "tst_media_relay.moc"
