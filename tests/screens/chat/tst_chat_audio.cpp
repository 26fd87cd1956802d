#include "async_wait.h"
#include "fake_media_player.h"
#include "media_kit.h"
#include "test_registry.h"

#include "vek_office/screens/media/chat_audio.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace mediatest;
using vektest::Reply;

namespace {

// Runs a toggle to its end; the failure's text, or empty.
QString toggled(VekStore &store, const QString &path)
{
    try {
        vektest::settle(ChatAudio::one().toggle(store, path));
    } catch (const VekApiError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class TestChatAudio : public QObject {
    Q_OBJECT

    std::unique_ptr<MediaWorld> m_world;
    std::unique_ptr<FakePlayers> m_players;
    std::shared_ptr<vektest::ReplyGate> m_slow; // holds the downloads of the "slow" files

    FakeMediaPlayer *player() const { return m_players->last(); }
    ChatAudio &audio() const { return ChatAudio::one(); }

private Q_SLOTS:
    void init()
    {
        ChatAudio::resetForTests();
        m_world = std::make_unique<MediaWorld>();
        m_players = std::make_unique<FakePlayers>();
        m_slow = std::make_shared<vektest::ReplyGate>();
        m_world->engine.route("GET", "/api/file", [slow = m_slow](const vektest::Recorded &r) {
            Reply reply = Reply::text("audio of " + r.rawQuery);
            if (r.rawQuery.contains("slow"))
                reply.gate = slow;
            if (r.rawQuery.contains("missing"))
                return Reply::json(R"({"error":"нет файла"})", 404);
            return reply;
        });
    }
    void cleanup()
    {
        ChatAudio::resetForTests();
        m_players.reset();
        m_world.reset();
    }

    void isAudio_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("audio");
        QTest::newRow("Memo.M4A") << QStringLiteral("Memo.M4A") << true;
        QTest::newRow("song.mp3") << QStringLiteral("song.mp3") << true;
        QTest::newRow("a.aac") << QStringLiteral("a.aac") << true;
        QTest::newRow("song.mp3.txt") << QStringLiteral("song.mp3.txt") << false;
        QTest::newRow("bare wav") << QStringLiteral("wav") << true;
        QTest::newRow("track.ogg") << QStringLiteral("track.ogg") << false;
        QTest::newRow("clip.flac") << QStringLiteral("clip.flac") << false;
    }
    void isAudio()
    {
        QFETCH(QString, name);
        QFETCH(bool, audio);
        QCOMPARE(isChatAudio(name), audio);
    }

    // Play, pause, resume, the end, a start from the beginning; one download for it all.
    void playPauseResumeEnd()
    {
        VekStore &store = *m_world->store;
        QSignalSpy changes(&audio(), &ChatAudio::changed);
        QCOMPARE(toggled(store, QStringLiteral("/a/one.mp3")), QString());
        QCOMPARE(audio().path, QStringLiteral("/a/one.mp3"));
        QVERIFY(audio().playing);
        QVERIFY(!audio().loading);
        QCOMPARE(audio().duration, 5000);
        QVERIFY(player()->lastSoundOnly);
        QVERIFY(changes.size() >= 2);

        player()->advance(1200);
        QCOMPARE(toggled(store, QStringLiteral("/a/one.mp3")), QString()); // pause
        QVERIFY(!audio().playing);
        QCOMPARE(player()->state(), MediaPlayer::State::paused);
        QCOMPARE(audio().position, 1200);

        const int loads = int(player()->loads.size());
        QCOMPARE(toggled(store, QStringLiteral("/a/one.mp3")), QString()); // resume
        QVERIFY(audio().playing);
        QCOMPARE(player()->loads.size(), loads); // resumed, not reloaded
        QCOMPARE(audio().position, 1200);

        player()->reachEnd();
        QVERIFY(!audio().playing);
        QCOMPARE(audio().position, 0);
        QCOMPARE(audio().path, QStringLiteral("/a/one.mp3")); // still current at 0:00

        QCOMPARE(toggled(store, QStringLiteral("/a/one.mp3")), QString()); // from the start
        QVERIFY(audio().playing);
        QCOMPARE(player()->loads.size(), loads + 1);
        QCOMPARE(m_world->engine.count("/api/file"), 1);
        QCOMPARE(m_players->made.size(), 1); // one player for every file
    }

    // A file paused at 0 starts again instead of resuming.
    void pauseAtZero()
    {
        VekStore &store = *m_world->store;
        toggled(store, QStringLiteral("/a/one.mp3"));
        toggled(store, QStringLiteral("/a/one.mp3"));
        QCOMPARE(audio().position, 0);
        const int loads = int(player()->loads.size());
        toggled(store, QStringLiteral("/a/one.mp3"));
        QCOMPARE(player()->loads.size(), loads + 1);
        QVERIFY(audio().playing);
    }

    // Another file stops the first and starts from zero.
    void switching()
    {
        VekStore &store = *m_world->store;
        toggled(store, QStringLiteral("/a/one.mp3"));
        player()->advance(3000);
        auto second = audio().toggle(store, QStringLiteral("/a/slow-two.wav"));
        QCOMPARE(audio().path, QStringLiteral("/a/slow-two.wav"));
        QVERIFY(audio().loading);
        QVERIFY(!audio().playing);
        QCOMPARE(audio().position, 0);
        QCOMPARE(audio().duration, 0);
        QVERIFY(player()->stops >= 1);
        m_slow->open();
        vektest::settle(std::move(second));
        QVERIFY(audio().playing);
        QCOMPARE(audio().path, QStringLiteral("/a/slow-two.wav"));
    }

    // Two quick taps: the first download ends but does not play; both copies are kept.
    void quickTaps()
    {
        VekStore &store = *m_world->store;
        auto first = audio().toggle(store, QStringLiteral("/a/slow-one.mp3"));
        auto again = audio().toggle(store, QStringLiteral("/a/slow-one.mp3")); // dropped while loading
        vektest::settle(std::move(again));
        auto second = audio().toggle(store, QStringLiteral("/a/two.mp3"));
        vektest::settle(std::move(second));
        m_slow->open();
        vektest::settle(std::move(first));
        QCOMPARE(audio().path, QStringLiteral("/a/two.mp3"));
        QVERIFY(audio().playing);
        QVERIFY(!audio().loading);
        QCOMPARE(player()->loads.size(), 1);
        QVERIFY(player()->loads.first().toLocalFile().endsWith(QStringLiteral("two.mp3")));
        QCOMPARE(audio().localCopies().size(), 2);
        QCOMPARE(m_world->engine.count("/api/file"), 2);
    }

    // A failed start forgets the file and its copy; the next tap fetches afresh.
    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("playerFails");
        QTest::addColumn<QString>("text");
        QTest::newRow("download refused") << QStringLiteral("/a/missing.mp3") << false << QStringLiteral("нет файла");
        QTest::newRow("nothing plays it") << QStringLiteral("/a/bad.mp3") << true << MediaPlayer::cannotPlayText();
    }
    void failures()
    {
        QFETCH(QString, path);
        QFETCH(bool, playerFails);
        QFETCH(QString, text);
        VekStore &store = *m_world->store;
        if (playerFails)
            m_players->next = FakeMediaPlayer::Outcome::fails;
        QCOMPARE(toggled(store, path), text);
        QVERIFY(!audio().path);
        QVERIFY(!audio().loading);
        QVERIFY(!audio().playing);
        QVERIFY(!audio().localCopies().contains(path));
        const int fetched = m_world->engine.count("/api/file");
        toggled(store, path);
        QCOMPARE(m_world->engine.count("/api/file"), fetched + 1);
    }

    // stop forgets the file and tells the cards at once; video(true) stops, false does not.
    void stopAndVideo()
    {
        VekStore &store = *m_world->store;
        QSignalSpy changes(&audio(), &ChatAudio::changed);
        audio().stop(); // nothing current: no news
        QCOMPARE(changes.size(), 0);

        toggled(store, QStringLiteral("/a/one.mp3"));
        changes.clear();
        audio().stop();
        QCOMPARE(changes.size(), 1);
        QVERIFY(!audio().path);
        QVERIFY(!audio().playing);
        QCOMPARE(audio().duration, 0);

        toggled(store, QStringLiteral("/a/one.mp3"));
        audio().video(false);
        QVERIFY(audio().playing);
        audio().video(true);
        QVERIFY(!audio().playing);
        QVERIFY(!audio().path);

        // A stop during a download: the start gives up, the copy stays.
        auto start = audio().toggle(store, QStringLiteral("/a/slow-three.mp3"));
        audio().stop();
        m_slow->open();
        vektest::settle(std::move(start));
        QVERIFY(!audio().path);
        QVERIFY(!audio().playing);
        QVERIFY(audio().localCopies().contains(QStringLiteral("/a/slow-three.mp3")));
    }

    void seek()
    {
        VekStore &store = *m_world->store;
        toggled(store, QStringLiteral("/a/one.mp3"));
        audio().seek(2500);
        QCOMPARE(audio().position, 2500);
        QCOMPARE(player()->position(), 2500);
    }
};

VEK_TEST(TestChatAudio)
#include "tst_chat_audio.moc"
