// The screening room: direct opening through the loopback relay, the wait for a video
// still being built, the light copy over the cloud relay (cache, progress, close, retry,
// a short copy), the review with its uploads and hand-offs, frame grabs and saving.

#include "fake_rtdb.h"
#include "media_files.h"
#include "studio_kit.h"
#include "test_registry.h"
#include "ui_watch.h"

#include "vek_office/core/engine/demo.h"
#include "vek_office/core/engine/relay.h"
#include "vek_office/screens/human/human_page.h"
#include "vek_office/screens/media/markup_page.h"
#include "vek_office/screens/studio/full_video_page.h"
#include "vek_office/screens/studio/video_page.h"
#include "vek_office/widgets/platform/qt_media_player.h"
#include "vek_office/widgets/spinner.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

using namespace vek;
using namespace studiokit;
using mediatest::FakeMediaPlayer;
using mediatest::FakePlayers;
using vektest::Recorded;
using vektest::Reply;

namespace {

const QString kToken = QStringLiteral("tok-studio");

// The light copy: ready after readyAfter polls; each part is partSize bytes, the announced
// size is parts * partSize + sizeSkew; failing[n] failures before part n comes.
void serveLite(Desk &desk, int readyAfter, int parts, int partSize = 4, int sizeSkew = 0, QList<int> failing = {},
               QByteArray id = "\"clip-1\"")
{
    auto polls = std::make_shared<std::atomic<int>>(0);
    auto tries = std::make_shared<QList<int>>(QList<int>(parts, 0));
    auto lock = std::make_shared<std::mutex>();
    desk.office.engine.route("GET", "/api/lite", [=](const Recorded &request) {
        const QString part = queryValue(request, QStringLiteral("part"));
        if (part.isEmpty()) {
            if (++*polls <= readyAfter)
                return Reply::json(R"({"ready":false})");
            QByteArray ready = "{\"ready\":true,\"parts\":" + QByteArray::number(parts)
                + ",\"size\":" + QByteArray::number(parts * partSize + sizeSkew);
            if (!id.isEmpty())
                ready += ",\"id\":" + id;
            return Reply::json(ready + "}");
        }
        const int n = part.toInt();
        {
            std::lock_guard guard(*lock);
            if ((*tries)[n]++ < failing.value(n))
                return Reply::json(R"({"error":"later"})", 503);
        }
        Reply reply;
        reply.contentType = "video/mp4";
        reply.body = QByteArray(partSize, char('a' + n));
        return reply;
    });
}

// The desk on the cloud relay.
struct RelayDesk {
    Desk desk;
    vektest::FakeRtdb db;
    std::unique_ptr<vektest::EngineBot> bot;
    std::shared_ptr<Relay> relay;
    RelayDesk()
    {
        bot = std::make_unique<vektest::EngineBot>(db, kToken, desk.office.engine.baseUrl());
        Relay::setDatabaseUrl(db.baseUrl());
        relay = std::make_shared<Relay>(kToken);
        desk.store().api = VekApi(VekApi::relayBase(), kToken, relay);
    }
    // Waits until every call sent over the relay is answered and its answer taken: the
    // database holds no request for the engine and no answer for the app, and what the
    // answers set going is over.
    [[nodiscard]] bool settle()
    {
        const auto emptied = [&] { return !db.has(bot->path(QStringLiteral("req"))) && !db.has(bot->path(QStringLiteral("res"))); };
        for (int round = 0; round < 50; ++round) {
            if (!desk.settle())
                return false;
            if (emptied())
                return true;
            if (!vektest::waitFor(emptied))
                return false;
        }
        return false;
    }
    ~RelayDesk()
    {
        desk.nav->popToFirst();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        relay->close();
        Relay::setDatabaseUrl({});
    }
};

VideoPage *open(Desk &desk, const Json &item)
{
    auto *page = new VideoPage(desk.store(), VideoItem::fromJson(item));
    desk.nav->push(page);
    return page;
}

void cleanLiteCopies()
{
    QDir dir(VekApi::privateTempDir());
    for (const QString &name : dir.entryList({QStringLiteral("vek-lite-*")}, QDir::Files))
        dir.remove(name);
}

} // namespace

class TestStudioRoom : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QtMediaPlayer::selectBackend(); }
    void init() { cleanLiteCopies(); }

    // Straight from the engine on the shipped media back-end: while the engine has not
    // answered, the room waits with no player; then the video plays and shows its frames,
    // and the window never stands still for a second (the back-end opens its source on
    // the window's thread).
    void playsOnTheShippedBackEnd()
    {
        Desk desk;
        auto gate = std::make_shared<vektest::ReplyGate>();
        const QByteArray clip = vektest::y4mBytes();
        vektest::serveHeldVideo(desk.office.engine, "/media", clip, gate);
        vektest::UiWatch watch("opening the screening room");
        VideoPage *page = open(desk, video("ready/утро.mp4", "Утро"));
        QVERIFY(desk.office.engine.waitForRequests("/media", 1));
        QCOMPARE(page->media(), VideoPage::Media::loading);
        QVERIFY(!page->player());
        gate->open();
        QTRY_COMPARE(page->media(), VideoPage::Media::playing);
        auto *view = page->findChild<VideoFrameView *>();
        QVERIFY(view);
        QTRY_VERIFY(!view->frame().isNull());
        QVERIFY2(watch.longestStillMs() < 1000,
                 qPrintable(QStringLiteral("the window stood still for %1 ms").arg(watch.longestStillMs())));
    }

    // An engine that has no such file, or the sample office, which keeps none: the room
    // says so without ever making a player, and offers no retry.
    void noFile_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QString>("shown");
        QTest::newRow("engine without it") << false << QStringLiteral("Не получилось открыть ролик");
        QTest::newRow("sample office") << true << QStringLiteral("В примере офиса это недоступно. Подключи свой офис.");
    }
    void noFile()
    {
        QFETCH(bool, sample);
        QFETCH(QString, shown);
        Desk desk;
        FakePlayers players;
        desk.office.engine.route("GET", "/media", Reply::json(R"({"error":"нет файла"})", 404));
        if (sample)
            desk.store().api = VekApi(desk.office.engine.baseUrl(), kToken, {}, std::make_shared<DemoOffice>());
        VideoPage *page = open(desk, video("ready/пенка.mp4", "Пенка"));
        QTRY_COMPARE(page->media(), VideoPage::Media::failed);
        QCOMPARE(page->failureText(), shown);
        QVERIFY(!page->retryShown());
        QVERIFY(players.made.isEmpty());
        QCOMPARE(desk.office.engine.count("/media"), sample ? 0 : 1);
    }

    // Direct: the player gets a loopback address; the token goes to the engine only in a
    // header. A video still being built waits for the 15 s reload, then plays.
    void directAndBuilding()
    {
        Desk desk;
        FakePlayers players;
        desk.store().api = VekApi(desk.office.engine.baseUrl(), kToken);
        desk.office.engine.route("GET", "/media", Reply::text("VIDEO"));
        VideoPage *page = open(desk, video("ready/a b.mp4", "Утро"));
        QTRY_COMPARE(page->media(), VideoPage::Media::playing);
        const QUrl source = players.last()->loads.first();
        QCOMPARE(source.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(!source.toString().contains(kToken));
        QNetworkAccessManager net;
        QNetworkReply *reply = net.get(QNetworkRequest(source));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->readAll(), QByteArray("VIDEO"));
        reply->deleteLater();
        const Recorded asked = desk.office.engine.requests("/media").last();
        QCOMPARE(asked.header("authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        QVERIFY(!asked.rawQuery.contains(kToken.toUtf8()));
        QCOMPARE(queryValue(asked, QStringLiteral("f")), QStringLiteral("ready/a b.mp4"));
        QCOMPARE(players.last()->state(), MediaPlayer::State::playing);
        desk.nav->pop();

        desk.office.engine.route("GET", "/api/videos", Reply::json(QByteArray::fromStdString(
                                                           Json::array({video("ready/b.mp4", "B", {{"building", true}})}).dump())));
        VideoPage *built = open(desk, video("ready/b.mp4", "B", {{"building", true}}));
        QCOMPARE(built->media(), VideoPage::Media::building);
        const int made = int(players.made.size());
        desk.office.clock.advance(15'000);
        QTRY_COMPARE(desk.office.engine.count("/api/videos"), 1);
        QVERIFY(desk.settle());
        QCOMPARE(built->media(), VideoPage::Media::building);
        desk.office.engine.route("GET", "/api/videos",
                                 Reply::json(QByteArray::fromStdString(Json::array({video("ready/b.mp4", "B")}).dump())));
        desk.office.clock.advance(15'000);
        QTRY_COMPARE(built->media(), VideoPage::Media::playing);
        QCOMPARE(int(players.made.size()), made + 1);
        desk.office.clock.advance(15'000);
        QVERIFY(desk.settle());
        QCOMPARE(desk.office.engine.count("/api/videos"), 2); // the timer stopped
    }

    // The full-screen player: opened from the room on the whole screen; the first tap
    // pauses with the controls shown, the next plays and hides them; Space taps, Esc and
    // the cross close; only a quick swipe downwards closes, and a swipe is never a tap.
    // The player outlives every closing.
    void fullScreen()
    {
        Desk desk;
        FakePlayers players;
        desk.office.engine.route("GET", "/media", Reply::text("VIDEO"));
        VideoPage *page = open(desk, video("ready/a.mp4", "Утро"));
        QTRY_COMPARE(page->media(), VideoPage::Media::playing);
        QPointer<FakeMediaPlayer> player = players.last();
        const auto openFull = [&] {
            page->button(QStringLiteral("full"))->click();
            auto *full = qobject_cast<FullVideoPage *>(desk.nav->top());
            if (full)
                full->resize(800, 600);
            return full;
        };
        const auto closed = [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return desk.nav->top() == page && !desk.office.window.isFullScreen() && player
                   && page->player() == player;
        };
        // From one point to another in ms on the clock, as the mouse does it.
        const auto swipe = [&](FullVideoPage *full, QPoint from, QPoint to, qint64 ms) {
            QWidget *under = full->childAt(from);
            QTest::mousePress(under, Qt::LeftButton, {}, under->mapFrom(full, from));
            desk.office.clock.advance(ms);
            QTest::mouseRelease(under, Qt::LeftButton, {}, under->mapFrom(full, to));
        };

        FullVideoPage *full = openFull();
        QVERIFY(full);
        QVERIFY(desk.office.window.isFullScreen());
        QVERIFY(full->controlsShown());
        full->tap();
        QCOMPARE(player->state(), MediaPlayer::State::paused);
        QVERIFY(full->controlsShown());
        QVERIFY(full->controlsVisible());
        full->tap();
        QCOMPARE(player->state(), MediaPlayer::State::playing);
        QVERIFY(!full->controlsVisible());
        QVERIFY(!full->findChild<QPushButton *>(QStringLiteral("collapse"))->isVisibleTo(full));
        QTest::keyClick(full, Qt::Key_Space);
        QCOMPARE(player->state(), MediaPlayer::State::paused);
        QVERIFY(full->controlsVisible());
        QTest::keyClick(full, Qt::Key_Escape);
        QVERIFY(closed());

        full = openFull();
        const int plays = player->plays;
        const int pauses = player->pauses;
        swipe(full, QPoint(400, 200), QPoint(400, 300), 1'000); // 100 px a second: too slow
        swipe(full, QPoint(400, 300), QPoint(400, 100), 100);   // upwards
        swipe(full, QPoint(400, 200), QPoint(404, 230), 10);    // too short
        QCOMPARE(desk.nav->top(), full);
        QCOMPARE(player->plays, plays);
        QCOMPARE(player->pauses, pauses);
        swipe(full, QPoint(400, 200), QPoint(400, 300), 200); // 500 px a second
        QVERIFY(closed());
        QCOMPARE(player->state(), MediaPlayer::State::paused);

        // A press that stays put is a tap: it plays. The cross closes.
        swipe(openFull(), QPoint(400, 300), QPoint(400, 300), 0);
        QCOMPARE(player->state(), MediaPlayer::State::playing);
        static_cast<FullVideoPage *>(desk.nav->top())->findChild<QPushButton *>(QStringLiteral("collapse"))->click();
        QVERIFY(closed());
        QCOMPARE(player->state(), MediaPlayer::State::playing);
        QCOMPARE(page->media(), VideoPage::Media::playing);
    }

    // The light copy: progress by parts, the cache by id and size, one byte off, a part
    // that never comes and the retry, and a copy shorter than announced.
    void relayCopy()
    {
        RelayDesk r;
        FakePlayers players;
        serveLite(r.desk, 0, 4);
        VideoPage *page = open(r.desk, video("ready/long.mp4", "Выпуск"));
        QStringList seen;
        connect(page, &VideoPage::changed, page, [&] {
            if (page->media() == VideoPage::Media::preparing && !seen.contains(page->statusLine()))
                seen << page->statusLine();
        });
        QTRY_COMPARE(page->media(), VideoPage::Media::playing);
        QCOMPARE(seen, (QStringList{"Загружаю ролик · 0%", "Загружаю ролик · 25%", "Загружаю ролик · 50%",
                                    "Загружаю ролик · 75%"}));
        const QString local = players.last()->loads.first().toLocalFile();
        QCOMPARE(QFileInfo(local).size(), 16);
        r.desk.nav->pop();

        // Opened again: the finished copy plays without a part request.
        r.desk.office.engine.clearLog();
        page = open(r.desk, video("ready/long.mp4", "Выпуск"));
        QTRY_COMPARE(page->media(), VideoPage::Media::playing);
        QCOMPARE(r.desk.office.engine.count("/api/lite"), 1);
        r.desk.nav->pop();

        // One byte off: fetched again.
        {
            QFile file(local);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(15, 'x'));
        }
        r.desk.office.engine.clearLog();
        page = open(r.desk, video("ready/long.mp4", "Выпуск"));
        QTRY_COMPARE(page->media(), VideoPage::Media::playing);
        QCOMPARE(r.desk.office.engine.count("/api/lite"), 1 + 4);
        r.desk.nav->pop();

        // A part that fails three times: the failure and the retry, which plays.
        serveLite(r.desk, 0, 2, 4, 0, {0, 3}, "\"clip-2\"");
        page = open(r.desk, video("ready/x.mp4", "X"));
        QTRY_COMPARE(page->media(), VideoPage::Media::failed);
        QCOMPARE(page->failureText(), QStringLiteral("Связь оборвалась на загрузке"));
        QVERIFY(page->retryShown());
        page->button(QStringLiteral("retry"))->click();
        QTRY_COMPARE(page->media(), VideoPage::Media::playing);
        r.desk.nav->pop();

        // Shorter than announced: never kept as the copy.
        serveLite(r.desk, 0, 2, 4, 1, {}, "\"clip-3\"");
        page = open(r.desk, video("ready/y.mp4", "Y"));
        QTRY_COMPARE(page->media(), VideoPage::Media::failed);
        QCOMPARE(page->failureText(), QStringLiteral("Связь оборвалась на загрузке"));
        QVERIFY(QDir(VekApi::privateTempDir()).entryList({QStringLiteral("vek-lite-*-9.mp4")}).isEmpty());
        r.desk.nav->pop();

        // A reply without parts: the plain failure, with the retry.
        r.desk.office.engine.route("GET", "/api/lite", Reply::json(R"({"ready":true,"size":-4})"));
        page = open(r.desk, video("ready/z.mp4", "Z"));
        QTRY_COMPARE(page->media(), VideoPage::Media::failed);
        QCOMPARE(page->failureText(), QStringLiteral("Не получилось открыть ролик"));
        QVERIFY(page->retryShown());
    }

    // The long wait's text after the sixth poll; leaving during the polls is silent.
    void relayPolls()
    {
        RelayDesk r;
        FakePlayers players;
        serveLite(r.desk, 1000, 2);
        VideoPage *page = open(r.desk, video("ready/long.mp4", "Выпуск"));
        QCOMPARE(page->statusLine(), QStringLiteral("Готовлю ролик для просмотра…"));
        const QString longWait = QStringLiteral("Готовлю ролик для просмотра. Длинный выпуск занимает пару минут…");
        // Each poll waits 3 s on the clock before the next: the clock moves once a poll
        // has been answered and taken.
        for (int poll = 0; poll < 20; ++poll) {
            QVERIFY(r.settle());
            if (page->statusLine() == longWait)
                break;
            r.desk.office.clock.advance(3'000);
        }
        QCOMPARE(page->statusLine(), longWait);
        QCOMPARE(r.desk.office.engine.count("/api/lite"), 6);
        QVERIFY(page->relayNote().contains(QStringLiteral("лёгком качестве")));
        r.desk.nav->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int polls = r.desk.office.engine.count("/api/lite");
        r.desk.office.clock.advance(3'000);
        QVERIFY(r.settle());
        QVERIFY(r.desk.office.engine.count("/api/lite") <= polls + 1);
        r.desk.office.clock.advance(3'000);
        QVERIFY(r.settle());
        QVERIFY(r.desk.office.engine.count("/api/lite") <= polls + 1);
        QCOMPARE(r.desk.toastText(), QString());
        QVERIFY(players.made.isEmpty());
    }

    // The review: what is posted and uploaded in which order, the note, the toast and
    // whether the room closes.
    void review_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("human");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("reviewStatus"); // the engine's answer to the review post
        QTest::addColumn<QString>("sentNote"); // none sent: "-"
        QTest::addColumn<QStringList>("humanOps");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("mark"); // the store's item afterwards, "" for none
        QTest::newRow("approve with frames sends only the note")
            << " хорошо " << 2 << false << "approved" << 200 << "хорошо" << QStringList{}
            << "Утверждён — задача ушла на публикацию" << true << "approved";
        QTest::newRow("rework without a note")
            << "   " << 0 << false << "rework" << 200 << "-" << QStringList{}
            << "Напиши, что поправить, или сделай кадр и обведи место — монтажёр это получит" << false << "";
        QTest::newRow("rework with two frames")
            << "" << 2 << false << "rework" << 200
            << "Смотри кадры, я обвёл, что не так.\n[Картинка: /up/1.png]\n[Картинка: /up/2.png]" << QStringList{}
            << "Отправлен монтажёру на доработку" << true << "rework";
        QTest::newRow("rework with a note and a frame")
            << "звук тише" << 1 << false << "rework" << 200 << "звук тише\n[Картинка: /up/1.png]" << QStringList{}
            << "Отправлен монтажёру на доработку" << true << "rework";
        QTest::newRow("take the mark off") << "" << 0 << false << "new" << 200 << "" << QStringList{} << "Отметка снята"
                                           << false << "";
        QTest::newRow("refused review stays open")
            << "да" << 0 << false << "approved" << 409 << "да" << QStringList{} << "занято" << false << "";
        QTest::newRow("contractor rework") << "перемонтируй" << 0 << true << "rework" << 200 << "-"
                                           << QStringList{"rework"} << "" << true << "rework";
        QTest::newRow("contractor approve") << "" << 0 << true << "approved" << 200 << "" << QStringList{"accept"}
                                            << "Утверждён — задача ушла на публикацию, работа исполнителя принята"
                                            << true << "approved";
    }
    void review()
    {
        QFETCH(QString, note);
        QFETCH(int, frames);
        QFETCH(bool, human);
        QFETCH(QString, status);
        QFETCH(int, reviewStatus);
        QFETCH(QString, sentNote);
        QFETCH(QStringList, humanOps);
        QFETCH(QString, toast);
        QFETCH(bool, closes);
        QFETCH(QString, mark);
        Desk desk;
        FakePlayers players;
        auto uploads = std::make_shared<std::atomic<int>>(0);
        desk.office.engine.route("POST", "/api/upload", [uploads](const Recorded &) {
            return Reply::json("{\"path\":\"/up/" + QByteArray::number(++*uploads) + ".png\"}");
        });
        desk.office.engine.route("POST", "/api/videos/review",
                                 Reply::json(reviewStatus == 200 ? R"({"ok":true})" : R"({"error":"занято"})", reviewStatus));
        desk.office.engine.route("POST", "/api/ask", Reply::json(R"({"ok":true})"));
        desk.office.engine.route("GET", "/media", Reply::text("VIDEO"));
        const Json item = video("ready/a.mp4", "Утро", human ? Json{{"human", {{"id", "h1"}, {"person", "Ира"}}}} : Json::object());
        desk.answer(QStringLiteral("rework"), Json{{"item", humankit::request(QStringLiteral("h1"), QStringLiteral("rework"))}});
        desk.answer(QStringLiteral("accept"), Json{{"item", humankit::request(QStringLiteral("h1"), QStringLiteral("accepted"))}});
        putVideos(desk, {item});
        VideoPage *page = open(desk, item);
        QTRY_COMPARE(page->media(), VideoPage::Media::playing);
        page->note()->setText(note);
        QList<QByteArray> taken;
        for (int i = 0; i < frames; ++i) {
            taken << png(4 + i, 4);
            page->addFrame(taken.last());
        }
        QPointer<VideoPage> alive(page);
        QCoro::waitFor(page->set(status));
        QVERIFY(desk.settle());

        const QList<Json> reviews = bodies(desk, "/api/videos/review");
        if (sentNote == QLatin1String("-")) {
            QVERIFY(reviews.isEmpty());
        } else {
            QCOMPARE(reviews.size(), 1);
            QCOMPARE(toQString(reviews.first()["note"].get<std::string>()), sentNote);
            QCOMPARE(toQString(reviews.first()["status"].get<std::string>()), status);
        }
        // Frames go up one by one in the order taken, and only for a rework.
        const QList<Recorded> sentFrames = desk.office.engine.requests("/api/upload");
        QCOMPARE(sentFrames.size(), status == QLatin1String("rework") ? frames : 0);
        for (int i = 0; i < sentFrames.size(); ++i)
            QCOMPARE(sentFrames[i].body, taken[i]);
        QStringList ops;
        for (const QString &op : {QStringLiteral("rework"), QStringLiteral("accept")})
            if (!desk.bodies(op).isEmpty())
                ops << op;
        QCOMPARE(ops, humanOps);
        if (!toast.isEmpty())
            QCOMPARE(desk.toastText(), toast);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(!alive || alive->isHidden(), closes);
        if (human && status == QLatin1String("rework"))
            QVERIFY(qobject_cast<HumanRequestPage *>(desk.nav->top()));
        // The store's item carries the mark (the grid and the tab count read it), also
        // when the rework went to the contractor; a refused review put the old one back.
        QCOMPARE(desk.store().videos.first().status.value_or(QString()), mark);
    }

    // Frames: a grab at 12.3456 s asks for t 12345; a carousel's third slide is its own
    // file; the markup page's result joins the frames.
    void grabs()
    {
        Desk desk;
        FakePlayers players;
        desk.office.engine.route("GET", "/api/frame", Reply::text(png(20, 10)));
        desk.office.engine.route("GET", "/media", Reply::text(png(20, 10, Qt::blue)));
        VideoPage *page = open(desk, video("ready/a.mp4", "Утро"));
        QTRY_COMPARE(page->media(), VideoPage::Media::playing);
        players.last()->advance(12345); // 12.3456 s in whole milliseconds
        page->grab();
        QTRY_VERIFY(qobject_cast<MarkupPage *>(desk.nav->top()));
        QCOMPARE(players.last()->state(), MediaPlayer::State::paused);
        const Recorded asked = desk.office.engine.requests("/api/frame").last();
        QCOMPARE(queryValue(asked, QStringLiteral("t")), QStringLiteral("12345"));
        QCOMPARE(queryValue(asked, QStringLiteral("f")), QStringLiteral("ready/a.mp4"));
        static_cast<ResultPage *>(desk.nav->top())->finish(png(3, 3));
        QTRY_COMPARE(page->frames().size(), 1);
        desk.nav->pop();

        // The third slide has a colour of its own: the grab's picture tells which file it took,
        // whatever order the page's own loads of the slides reach the engine in.
        desk.office.engine.route("GET", "/media", [](const Recorded &asked) {
            const bool third = queryValue(asked, QStringLiteral("f")) == QLatin1String("s/3.png");
            return Reply::text(png(20, 10, third ? Qt::green : Qt::blue));
        });
        VideoPage *slides = open(desk, video("ready/c.json", "Карусель",
                                             {{"type", "carousel"}, {"slides", {"s/1.png", "s/2.png", "s/3.png"}}}));
        QCOMPARE(slides->counter(), QStringLiteral("1 / 3"));
        slides->showSlide(2);
        QCOMPARE(slides->counter(), QStringLiteral("3 / 3"));
        slides->grab();
        QTRY_VERIFY(qobject_cast<MarkupPage *>(desk.nav->top()));
        const auto *markup = static_cast<MarkupPage *>(desk.nav->top());
        QTRY_VERIFY(!markup->canvas()->image().isNull());
        QCOMPARE(markup->canvas()->image().pixelColor(0, 0), QColor(Qt::green));
        static_cast<ResultPage *>(desk.nav->top())->cancel();
        QVERIFY(desk.settle());
        QCOMPARE(slides->frames().size(), 0);
        QCOMPARE(slides->saveTooltip(), QStringLiteral("Скачать все 3 слайда в Фото"));

        desk.office.engine.route("GET", "/api/frame", Reply::json(R"({"error":"нет"})", 500));
        desk.nav->pop();
        VideoPage *again = open(desk, video("ready/a.mp4", "Утро"));
        QTRY_COMPARE(again->media(), VideoPage::Media::playing);
        QCoro::waitFor(again->grab());
        QCOMPARE(desk.toastText(), QStringLiteral("Не получилось взять кадр"));
    }

    // While a frame is taken the frame button turns a ring in place of its camera, with no
    // text; the camera comes back when the frame is in (here: refused).
    void grabSpins()
    {
        Desk desk;
        FakePlayers players;
        Reply refused = Reply::json(R"({"error":"нет"})", 500);
        refused.delayHeadMs = 300;
        desk.office.engine.route("GET", "/api/frame", refused);
        desk.office.engine.route("GET", "/media", Reply::text(png(20, 10)));
        VideoPage *page = open(desk, video("ready/a.mp4", "Утро"));
        QTRY_COMPARE(page->media(), VideoPage::Media::playing);
        auto *button = page->findChild<QPushButton *>(QStringLiteral("grab"));
        QVERIFY(button);
        const auto ring = [button] {
            const Spinner *spinner = button->findChild<Spinner *>();
            return spinner && spinner->isVisible();
        };
        QVERIFY(!ring());
        QVERIFY(!button->icon().isNull());
        auto grabbing = page->grab();
        QVERIFY(ring());
        QVERIFY(!button->isEnabled());
        QVERIFY(button->text().isEmpty());
        QVERIFY(button->icon().isNull());
        QCoro::waitFor(std::move(grabbing));
        QCOMPARE(desk.toastText(), QStringLiteral("Не получилось взять кадр"));
        QVERIFY(!ring());
        QVERIFY(button->isEnabled());
        QVERIFY(!button->icon().isNull());
    }

    // Saving: slides into the office's album in order; a missing one stops with the count.
    void saving()
    {
        Desk desk;
        Photos photos;
        desk.office.engine.route("GET", "/media", [](const Recorded &request) {
            const QString f = queryValue(request, QStringLiteral("f"));
            return f == QLatin1String("s/2.png") ? Reply::json(R"({"error":"нет"})", 404) : Reply::text(png());
        });
        VideoPage *page = open(desk, video("ready/c.json", "Карусель",
                                           {{"type", "carousel"}, {"slides", {"s/1.png", "s/2.png", "s/3.png"}}}));
        QCoro::waitFor(page->download());
        QCOMPARE(desk.toastText(), QStringLiteral("Не получилось сохранить (сохранено 1): файл не скачался"));
        QCOMPARE(photos.library.added.size(), 1);
        QCOMPARE(photos.library.added.first().album, QStringLiteral("Зерно"));
        QCOMPARE(photos.library.added.first().name, QStringLiteral("1"));
        desk.nav->pop();

        desk.office.engine.route("GET", "/media", Reply::text("MP4"));
        VideoPage *single = open(desk, video("ready/../a b.mp4", "Ролик", {{"building", true}}));
        QCoro::waitFor(single->download());
        QCOMPARE(desk.toastText(), QStringLiteral("Ролик сохранён в Фото, альбом «Зерно»"));
        QCOMPARE(photos.library.added.last().kind, QStringLiteral("video"));
        QCOMPARE(photos.library.added.last().name, QStringLiteral("a b.mp4"));
        QCOMPARE(photos.library.added.last().bytes, QByteArray("MP4"));
        // The temporary folder went with the save.
        QVERIFY(QDir(VekApi::privateTempDir()).entryList({QStringLiteral("vekvid*")}, QDir::Dirs).isEmpty());

        photos.library.refuseAdd = QStringLiteral("нет доступа к Фото");
        desk.office.engine.route("GET", "/media", Reply::text(png()));
        desk.nav->pop();
        VideoPage *picture = open(desk, video("ready/p.png", "Обложка", {{"type", "cover"}}));
        QCoro::waitFor(picture->download());
        QCOMPARE(desk.toastText(), QStringLiteral("Не получилось сохранить: нет доступа к Фото"));
        photos.library.refuseAdd.reset();
        QCoro::waitFor(picture->download());
        QCOMPARE(desk.toastText(), QStringLiteral("Сохранено в Фото: 1 картинка, альбом «Зерно»"));
    }

    // The desktop library: into <Pictures or Videos>/<album>/, never over a file there,
    // names from outside as one safe segment.
    void desktopAlbum()
    {
        vektest::TempEnv env;
        QTemporaryDir pictures;
        QTemporaryDir videos;
        DesktopPhotoLibrary library(pictures.path());
        library.setVideoFolder(videos.path());
        for (int i = 0; i < 2; ++i)
            QVERIFY(!QCoro::waitFor(library.addPicture(png(), QStringLiteral("../обложка"), QStringLiteral("../../Зерно/x"))));
        const QString album = pictures.path() + QStringLiteral("/_.._Зерно_x");
        QCOMPARE(QDir(album).entryList(QDir::Files), (QStringList{"_обложка (2).png", "_обложка.png"}));
        QVERIFY(QCoro::waitFor(library.addPicture("not a picture", QStringLiteral("a"), QStringLiteral("A"))).has_value());
        QFile clip(env.configDir() + QStringLiteral("/clip.mp4"));
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.write("MP4");
        clip.close();
        QVERIFY(!QCoro::waitFor(library.addVideo(clip.fileName(), QStringLiteral("Зерно"))));
        QVERIFY(QFileInfo::exists(videos.path() + QStringLiteral("/Зерно/clip.mp4")));
        QVERIFY(clip.exists());
    }
};

VEK_TEST(TestStudioRoom)
#include "tst_studio_room.moc"
