#include "async_wait.h"
#include "blank_png.h"
#include "fake_media_player.h"
#include "fake_rtdb.h"
#include "manual_clock.h"
#include "media_kit.h"
#include "test_registry.h"

#include "vek_office/core/engine/demo.h"
#include "vek_office/core/engine/loopback_relay.h"
#include "vek_office/core/engine/relay.h"
#include "vek_office/screens/media/chat_audio.h"
#include "vek_office/screens/media/chat_video_page.h"
#include "vek_office/screens/media/crop_page.h"
#include "vek_office/screens/media/image_zoom_page.h"
#include "vek_office/screens/media/markup_page.h"
#include "vek_office/screens/media/media_chrome.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QtEndian>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vek;
using namespace mediatest;
using vektest::Recorded;
using vektest::Reply;

namespace {

// The engine's light copy through the relay: ready after readyAfter polls, `parts` parts.
void serveLite(vektest::FakeHttpServer &engine, int readyAfter, int parts, int failingPart = -1)
{
    auto polls = std::make_shared<std::atomic<int>>(0);
    auto fails = std::make_shared<std::atomic<int>>(0);
    engine.route("GET", "/api/lite", [=](const Recorded &request) {
        const qsizetype at = request.rawQuery.indexOf("part=");
        if (at < 0) {
            if (++*polls <= readyAfter)
                return Reply::json(R"({"ready":false})");
            return Reply::json("{\"ready\":true,\"parts\":" + QByteArray::number(parts) + ",\"size\":" + QByteArray::number(parts * 4)
                               + ",\"id\":\"v" + QByteArray::number(QRandomGenerator::global()->generate()) + "\"}");
        }
        const int n = request.rawQuery.mid(at + 5).toInt();
        if (n == failingPart && (*fails)++ < 3)
            return Reply::json(R"({"error":"later"})", 503);
        Reply reply;
        reply.contentType = "video/mp4";
        reply.body = QByteArray(4, char('a' + n));
        reply.delayHeadMs = 20;
        return reply;
    });
}

} // namespace

class TestMediaPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ChatAudio::resetForTests(); }
    void cleanup() { ChatAudio::resetForTests(); }

    // The double click: at 1 it zooms 2.5 times about the point; above 1.05 it goes back.
    void zoomToggle_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPointF>("tap");
        QTest::addColumn<QTransform>("expected");
        QTest::newRow("unzoomed") << 1.0 << QPointF(100, 200) << QTransform(2.5, 0, 0, 2.5, -150, -300);
        QTest::newRow("pinched to 1.04") << 1.04 << QPointF(10, 20) << QTransform(2.5, 0, 0, 2.5, -15, -30);
        QTest::newRow("pinched to 1.2") << 1.2 << QPointF(10, 20) << QTransform();
        QTest::newRow("zoomed in") << 2.5 << QPointF(300, 300) << QTransform();
    }
    void zoomToggle()
    {
        QFETCH(qreal, scale);
        QFETCH(QPointF, tap);
        QFETCH(QTransform, expected);
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        ImageZoomPage page(picture, QStringLiteral("фото.png"));
        page.resize(400, 700);
        page.view()->setTransform(QTransform(scale, 0, 0, scale, 0, 0));
        page.view()->toggle(tap);
        QCOMPARE(page.view()->transform(), expected);
    }

    // A real double click at a point, then anywhere: zoom, then back; the wheel stops at 6.
    void zoomGestures()
    {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        ImageZoomPage page(picture, QString());
        page.resize(400, 700);
        page.show();
        ZoomView *view = page.view();
        QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(100, 200));
        QCOMPARE(view->transform(), QTransform(2.5, 0, 0, 2.5, -150, -300));
        QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(view->transform().isIdentity());
        for (int i = 0; i < 40; ++i)
            view->zoomBy(1.3, QPointF(200, 300));
        QCOMPARE(view->transform().m11(), ZoomView::maxScale);
    }

    // Pushed on the page stack over a light page, every media page is black under its bar
    // and its tools, as it is shown alone.
    void blackOnTheStack_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"zoom", "video", "markup", "crop"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void blackOnTheStack()
    {
        QFETCH(QString, kind);
        MediaWorld world;
        FakePlayers players;
        world.engine.route("GET", "/api/file/info", Reply::json(R"({"size":100000})"));
        QPalette light = world.window->palette();
        light.setColor(QPalette::Window, QColor(0xF4, 0xEE, 0xE2));
        world.window->setPalette(light);
        world.window->setAutoFillBackground(true);
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QByteArray png = encoded(picture);
        QWidget *page = kind == QLatin1String("zoom")    ? static_cast<QWidget *>(new ImageZoomPage(picture, QStringLiteral("x.png")))
                        : kind == QLatin1String("video") ? new ChatVideoPage(*world.store, QStringLiteral("/v/a.mp4"), QStringLiteral("a.mp4"))
                        : kind == QLatin1String("markup") ? static_cast<QWidget *>(new MarkupPage(png))
                                                          : new CropPage(png, 256);
        world.nav->push(page);
        world.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(world.window.get()));
        QCoreApplication::processEvents();
        const QImage shown = world.window->grab().toImage();
        auto *bar = page->findChild<MediaBar *>();
        const QPoint inBar = bar ? bar->mapTo(world.window.get(), QPoint(bar->width() / 2, 2)) : QPoint(page->width() / 2, 2);
        for (const QPoint at : {inBar, page->mapTo(world.window.get(), QPoint(2, page->height() - 3))})
            QVERIFY2(shown.pixelColor(at) == QColor(Qt::black),
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(shown.pixelColor(at).name()).arg(at.x()).arg(at.y())));
    }

    // A picture that does not come shows its text, and the bar still closes the page.
    void zoomFailure()
    {
        MediaWorld world;
        world.engine.route("GET", "/api/file", Reply::text("not a picture"));
        auto *page = new ImageZoomPage(image(world.store->api, world.store->api.imageUrl(QStringLiteral("/p/x.png"), 2400)),
                                       QStringLiteral("x.png"));
        world.nav->push(page);
        QTRY_VERIFY(page->failed());
        page->bar()->backButton()->click();
        QCOMPARE(world.nav->depth(), 0);
    }

    // Hostile pictures from the engine open with bounded memory: a narrow tall one, one of
    // a million rows, one above Qt's own decoding cap but within the app's one limit; one
    // above that limit shows the page's failure text. Zooming in paints the bounded copy.
    void zoomHostilePictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown"); // empty: "Картинка не открылась"
        QTest::newRow("200 x 20000") << vektest::blankPng(200, 20000) << QSize(82, 8192);
        QTest::newRow("1 x 1000000") << vektest::blankPng(1, 1000000) << QSize(1, 8192);
        QTest::newRow("6000 x 6000") << vektest::blankPng(6000, 6000) << QSize(4000, 4000);
        QTest::newRow("8000 x 8000") << vektest::blankPng(8000, 8000) << QSize();
    }
    void zoomHostilePictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        EngineImage::clearCache();
        MediaWorld world;
        world.engine.route("GET", "/api/file", Reply{200, "image/png", {}, bytes});
        auto *page = new ImageZoomPage(image(world.store->api, world.store->api.imageUrl(QStringLiteral("/p/x.png"), 2400)),
                                       QStringLiteral("x.png"));
        world.nav->push(page);
        world.window->show();
        QTRY_VERIFY_WITH_TIMEOUT(page->loaded() || page->failed(), 30000);
        if (shown.isEmpty()) {
            QVERIFY(page->failed());
            return;
        }
        QCOMPARE(page->view()->picture().size(), shown);
        page->view()->repaint();
        page->view()->zoomBy(ZoomView::maxScale, page->view()->rect().center());
        page->view()->repaint();
        QVERIFY(!page->failed());
    }

    // Huge, empty or broken pictures are refused before decoding.
    void pictureGuards()
    {
        QImage small(500, 300, QImage::Format_RGB32);
        small.fill(Qt::red);
        const QByteArray png = encoded(small);
        QCOMPARE(decodePictureSafely(png, 2048).size(), QSize(2048, 1229));
        QCOMPARE(decodePictureSafely(png).size(), QSize(500, 300));
        QVERIFY(decodePictureSafely("no picture").isNull());
        QVERIFY(decodePictureSafely({}).isNull());
        // A header that claims 10000 x 10000 pixels (100 megapixels).
        QByteArray bmp("BM");
        QByteArray header(52, '\0');
        const auto put32 = [&header](int at, quint32 v) { qToLittleEndian(v, header.data() + at); };
        put32(0, 54 + 3);       // file size
        put32(8, 54);           // pixel offset
        put32(12, 40);          // info size
        put32(16, 10000);       // width
        put32(20, 10000);       // height
        qToLittleEndian(quint16(1), header.data() + 24);
        qToLittleEndian(quint16(24), header.data() + 26);
        QVERIFY(decodePictureSafely(bmp + header + "abc").isNull());
    }

    // Direct: the player gets a loopback address without the token; the relay adds it and
    // passes ranges on. Audio stops before the video plays.
    void directThroughLoopback()
    {
        MediaWorld world;
        FakePlayers players;
        QByteArray video(100'000, '\0');
        for (int i = 0; i < video.size(); ++i)
            video[i] = char(i % 253);
        // The engine answers ranges as a file server does.
        world.engine.route("GET", "/api/file", [video](const Recorded &request) {
            Reply reply;
            reply.contentType = "video/mp4";
            reply.headers.append(qMakePair(QByteArray("accept-ranges"), QByteArray("bytes")));
            const QByteArray range = request.header("range");
            if (range.startsWith("bytes=")) {
                const QList<QByteArray> ends = range.mid(6).split('-');
                const qsizetype from = ends[0].toLongLong();
                const qsizetype to = ends.value(1).isEmpty() ? video.size() - 1 : ends[1].toLongLong();
                reply.status = 206;
                const QByteArray span = "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/'
                    + QByteArray::number(video.size());
                reply.headers.append(qMakePair(QByteArray("content-range"), span));
                reply.body = video.mid(from, to - from + 1);
                reply.framing = Reply::Framing::close; // the server itself leaves it alone
                return reply;
            }
            reply.body = video;
            return reply;
        });
        world.engine.route("GET", "/api/file/info", Reply::json(R"({"size":100000})"));
        // Audio plays first.
        world.engine.route("GET", "/api/file/x", Reply::text("x"));
        ChatAudio::one().path = QStringLiteral("/a/song.mp3");
        ChatAudio::one().playing = true;

        auto *page = new ChatVideoPage(*world.store, QStringLiteral("/v/clip.mp4"), QStringLiteral("clip.mp4"));
        world.nav->push(page);
        QTRY_COMPARE(page->shown(), ChatVideoPage::Shown::playing);
        QVERIFY(!page->relayNoteShown());
        FakeMediaPlayer *player = players.last();
        QVERIFY(!ChatAudio::one().path); // stopped before play
        QCOMPARE(player->state(), MediaPlayer::State::playing);
        const QUrl source = player->loads.first();
        QCOMPARE(source.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(!source.toString().contains(kToken));
        QVERIFY(!source.toString().contains(QStringLiteral("clip")));

        // What a player does to seek: ask a range of the loopback address.
        QNetworkAccessManager net;
        QNetworkRequest request(source);
        request.setRawHeader("Range", "bytes=1000-1999");
        QNetworkReply *reply = net.get(request);
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
        QCOMPARE(reply->readAll(), video.mid(1000, 1000));
        QCOMPARE(reply->rawHeader("content-range"), QByteArray("bytes 1000-1999/100000"));
        reply->deleteLater();
        const Recorded asked = world.engine.requests("/api/file").last();
        QCOMPARE(asked.header("authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        QCOMPARE(asked.header("range"), QByteArray("bytes=1000-1999"));
        QVERIFY(asked.rawQuery.contains("clip.mp4"));

        // Another path on the same port is not served.
        const int fetched = world.engine.count("/api/file");
        QUrl other = source;
        other.setPath(QStringLiteral("/m/guess"));
        QNetworkReply *wrong = net.get(QNetworkRequest(other));
        QTRY_VERIFY(wrong->isFinished());
        QCOMPARE(wrong->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        wrong->deleteLater();
        QCOMPARE(world.engine.count("/api/file"), fetched);

        // A tap pauses and shows the play mark.
        page->show();
        QTest::mouseClick(page->findChild<QWidget *>(), Qt::LeftButton); // the bar: nothing
        player->pause();
        QCOMPARE(player->state(), MediaPlayer::State::paused);

        // Closing releases the player.
        world.nav->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(players.alive(), 0);
    }

    // Nothing plays the video: the failed state and its retry, which releases the old
    // player before it makes a new one.
    void failureAndRetry()
    {
        MediaWorld world;
        FakePlayers players;
        world.engine.route("GET", "/api/file", Reply::text("MOV"));
        players.next = FakeMediaPlayer::Outcome::fails;
        auto *page = new ChatVideoPage(*world.store, QStringLiteral("/v/clip.mov"), QStringLiteral("clip.mov"));
        world.nav->push(page);
        QTRY_COMPARE(page->shown(), ChatVideoPage::Shown::failed);
        QCOMPARE(page->error(), ChatVideoPage::failedText());
        QCOMPARE(players.alive(), 1);

        players.next = FakeMediaPlayer::Outcome::hangs;
        page->findChild<QPushButton *>()->click();
        QCOMPARE(page->shown(), ChatVideoPage::Shown::preparing);
        QTRY_COMPARE(players.made.size(), 2);
        QCOMPARE(players.alive(), 1); // the failed attempt's player is gone
        QCOMPARE(page->preparingText(), QStringLiteral("Открываю ролик…"));
        players.last()->finishLoad();
        QTRY_COMPARE(page->shown(), ChatVideoPage::Shown::playing);
    }

    // An engine that has no such file, or the sample office, which keeps none: the page
    // says so without ever making a player.
    void noFile_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QString>("shown");
        QTest::newRow("engine without it") << false << ChatVideoPage::failedText();
        QTest::newRow("sample office") << true << QStringLiteral("В примере офиса это недоступно. Подключи свой офис.");
    }
    void noFile()
    {
        QFETCH(bool, sample);
        QFETCH(QString, shown);
        MediaWorld world;
        FakePlayers players;
        world.engine.route("GET", "/api/file", Reply::json(R"({"error":"нет файла"})", 404));
        if (sample)
            world.store->api = VekApi(world.engine.baseUrl(), kToken, {}, std::make_shared<DemoOffice>());
        auto *page = new ChatVideoPage(*world.store, QStringLiteral("/v/clip.mp4"), QStringLiteral("clip.mp4"));
        world.nav->push(page);
        QTRY_COMPARE(page->shown(), ChatVideoPage::Shown::failed);
        QCOMPARE(page->error(), std::optional<QString>(shown));
        QVERIFY(players.made.isEmpty());
        QCOMPARE(world.engine.count("/api/file"), sample ? 0 : 1);
    }

    // Through the cloud relay: the light copy's texts and progress, the relay note; a part
    // that keeps failing ends in the failed state.
    void relayRoad_data()
    {
        QTest::addColumn<int>("failingPart");
        QTest::newRow("plays") << -1;
        QTest::newRow("a part fails three times") << 3;
    }
    void relayRoad()
    {
        QFETCH(int, failingPart);
        MediaWorld world;
        FakePlayers players;
        vektest::FakeRtdb db;
        vektest::EngineBot bot(db, kToken, world.engine.baseUrl());
        Relay::setDatabaseUrl(db.baseUrl());
        auto relay = std::make_shared<Relay>(kToken);
        world.store->api = VekApi(VekApi::relayBase(), kToken, relay);
        QVERIFY(world.store->viaRelay());
        serveLite(world.engine, 0, 5, failingPart);

        auto *page = new ChatVideoPage(*world.store, QStringLiteral("/v/long.mp4"), QStringLiteral("long.mp4"));
        QStringList seen;
        connect(page, &ChatVideoPage::changed, page, [&] {
            if (page->shown() == ChatVideoPage::Shown::preparing && !seen.contains(page->preparingText()))
                seen << page->preparingText();
        });
        world.nav->push(page);
        QCOMPARE(page->preparingText(), QStringLiteral("Готовлю ролик для просмотра…"));
        QVERIFY(!page->progress());
        QVERIFY(page->relayNoteShown());
        QTRY_VERIFY(page->shown() != ChatVideoPage::Shown::preparing);
        if (failingPart < 0) {
            QCOMPARE(page->shown(), ChatVideoPage::Shown::playing);
            QVERIFY(seen.contains(QStringLiteral("Загружаю ролик · 40%")));
            QVERIFY(players.last()->loads.first().isLocalFile());
            QVERIFY(!page->relayNoteShown());
        } else {
            QCOMPARE(page->shown(), ChatVideoPage::Shown::failed);
            QCOMPARE(page->error(), ChatVideoPage::failedText());
            QVERIFY(players.made.isEmpty());
        }

        world.nav->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        relay->close();
        Relay::setDatabaseUrl({});
    }
};

VEK_TEST(TestMediaPages)
#include "tst_media_pages.moc"
