#include "fake_identity.h"
#include "fake_voice.h"
#include "waits.h"
#include "manual_clock.h"
#include "temp_env.h"
#include "test_registry.h"

#include "vek_office/core/account/auth.h"
#include "vek_office/core/platform/microphone.h"
#include "vek_office/core/platform/wake_lock.h"
#include "vek_office/core/account/voice.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <qcorotask.h>

#include <algorithm>
#include <mutex>

using vek::Json;
using vek::Voice;

namespace {

const QByteArray kStartFrame1 =
    "{\"api_key\":\"key1\",\"model\":\"stt-rt\",\"audio_format\":\"pcm_s16le\",\"sample_rate\":16000,\"num_channels\":1,\"language_hints\":[\"ru\",\"en\"]}";

} // namespace

class TestVoice : public QObject {
    Q_OBJECT

    vektest::ManualClock m_clock;
    std::unique_ptr<vektest::VoiceRig> m_rig;
    int m_office = 0;

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<vektest::VoiceRig>(m_clock, QStringLiteral("office-%1").arg(++m_office));
    }
    void cleanup()
    {
        m_rig.reset();
    }

    // Audio spoken before the socket opens follows the start frame, in order; the end of
    // audio follows at stop, and the words come from the replies.
    void dictation()
    {
        Voice voice;
        QVERIFY(QCoro::waitFor(voice.start()));
        QVERIFY(voice.listening());
        QCOMPARE(m_rig->wake.calls, QList<bool>{true});
        m_rig->mic->feed("AAAA");
        m_rig->mic->feed("BB");
        QTRY_COMPARE(m_rig->service->received(0), 3);
        const auto &got = m_rig->service->clients[0].got;
        QVERIFY(got[0].text);
        QCOMPARE(got[0].data, kStartFrame1);
        QCOMPARE(got[1].data, QByteArray("AAAA"));
        QCOMPARE(got[2].data, QByteArray("BB"));

        m_rig->mic->feed("CC"); // live now
        QTRY_COMPARE(m_rig->service->received(0), 4);
        QCOMPARE(m_rig->service->clients[0].got[3].data, QByteArray("CC"));

        m_rig->service->reply(0, Json{{"tokens", Json::array({Json{{"text", "Привет "}, {"is_final", true}},
                                                         Json{{"text", "<end>"}, {"is_final", true}},
                                                         Json{{"text", " мир"}, {"is_final", false}}})}});
        QTRY_COMPARE(voice.words(), QStringLiteral("Привет мир"));

        auto stopping = voice.stop();
        QTRY_COMPARE(m_rig->service->received(0), 5);
        QVERIFY(m_rig->service->clients[0].got[4].text);
        QCOMPARE(m_rig->service->clients[0].got[4].data, QByteArray());
        m_rig->service->reply(0, Json{{"tokens", Json::array({Json{{"text", " мир!"}, {"is_final", true}}})}, {"finished", true}});
        QCOMPARE(QCoro::waitFor(std::move(stopping)), QStringLiteral("Привет мир!"));
        QVERIFY(!voice.listening());
        QCOMPARE(m_rig->wake.calls, (QList<bool>{true, false}));
        QCOMPARE(m_rig->engine->calls(), 1);
    }

    // An error before any reply gets one silent retry with a fresh token and the held
    // audio from its beginning; a second error is shown.
    void earlyErrorRetriesOnce()
    {
        Voice voice;
        QVERIFY(QCoro::waitFor(voice.start()));
        m_rig->mic->feed("AAAA");
        m_rig->mic->feed("BB");
        QTRY_COMPARE(m_rig->service->received(0), 3);
        m_rig->service->reply(0, Json{{"error_code", 401}, {"error_message", "bad key"}});

        QTRY_COMPARE(m_rig->service->received(1), 3);
        QCOMPARE(m_rig->engine->calls(), 2);
        const auto &again = m_rig->service->clients[1].got;
        const QByteArray secondKey = "{\"api_key\":\"key2\"";
        QVERIFY(again[0].data.startsWith(secondKey));
        QCOMPARE(again[1].data, QByteArray("AAAA"));
        QCOMPARE(again[2].data, QByteArray("BB"));
        QVERIFY(!voice.error());
        QVERIFY(voice.listening());

        m_rig->service->reply(1, Json{{"error_code", 401}, {"error_message", "bad key"}});
        QTRY_COMPARE(voice.error(), std::optional<QString>(QStringLiteral("Распознавание: bad key")));
        QVERIFY(voice.listening());
        QCOMPARE(m_rig->engine->calls(), 2);
        QCOMPARE(m_rig->service->clients.size(), 2);
        voice.cancel();
    }

    // Stopping before the connection is up: once connected, the end of audio follows the
    // held audio at once.
    void stopWhileFetchingToken()
    {
        const auto token = m_rig->engine->hold();
        Voice voice;
        QVERIFY(QCoro::waitFor(voice.start()));
        m_rig->mic->feed("AAAA");
        auto stopping = voice.stop();
        QVERIFY(!m_rig->mic->running);
        QVERIFY(token->waitReached()); // the token is on its way while the dictation stops
        QVERIFY(m_rig->service->clients.isEmpty());
        token->open();
        QTRY_COMPARE(m_rig->service->received(0), 3);
        const auto &got = m_rig->service->clients[0].got;
        QCOMPARE(got[1].data, QByteArray("AAAA"));
        QVERIFY(got[2].text && got[2].data.isEmpty());
        m_rig->service->reply(0, Json{{"tokens", Json::array({Json{{"text", "да"}, {"is_final", true}}})}, {"finished", true}});
        QCOMPARE(QCoro::waitFor(std::move(stopping)), QStringLiteral("да"));
    }

    void level()
    {
        Voice voice;
        QSignalSpy levels(&voice, &Voice::levelChanged);
        QVERIFY(QCoro::waitFor(voice.start()));
        Q_EMIT m_rig->mic->level(-25);
        QCOMPARE(voice.level(), 6.0);
        Q_EMIT m_rig->mic->level(-80);
        QCOMPARE(voice.level(), 0.0);
        Q_EMIT m_rig->mic->level(3);
        QCOMPARE(voice.level(), 12.0);
        voice.cancel();
        QCOMPARE(voice.level(), 0.0);
        QCOMPARE(levels.count(), 4);
    }

    void cancelWhileFetchingToken()
    {
        const auto token = m_rig->engine->hold();
        Voice voice;
        QVERIFY(QCoro::waitFor(voice.start()));
        m_rig->mic->feed("AAAA");
        voice.cancel();
        QVERIFY(!voice.listening());
        QVERIFY(token->waitReached());
        token->open();
        // A dictation started now opens its socket once the token has come (sharing the
        // request or from the cache); by then the cancelled one has heard it too.
        Voice later;
        QVERIFY(QCoro::waitFor(later.start()));
        QTRY_VERIFY(m_rig->service->received(0) >= 1);
        QCOMPARE(m_rig->service->clients.size(), 1);
        QVERIFY(voice.findChildren<QWebSocket *>().isEmpty());
        QVERIFY(!voice.error());
        QCOMPARE(m_rig->engine->calls(), 1);
        later.cancel();
    }

    void cancelWhileSocketOpens()
    {
        {
            // A dictation that reached the service has put a token into the cache, so the
            // next start goes straight to the socket.
            Voice warmUp;
            QVERIFY(QCoro::waitFor(warmUp.start()));
            QTRY_VERIFY(m_rig->service->received(0) >= 1);
            warmUp.cancel();
        }
        Voice voice;
        QVERIFY(QCoro::waitFor(voice.start()));
        QCOMPARE(voice.findChildren<QWebSocket *>().size(), 1); // opening
        m_rig->mic->feed("AAAA");
        voice.cancel();
        QVERIFY(!voice.listening());
        // The socket is let go (once it is up, as it may be); what reached the service of it
        // has all come in once the service saw it close: nothing went over it.
        QTRY_VERIFY(voice.findChildren<QWebSocket *>().isEmpty());
        QTRY_VERIFY(std::all_of(m_rig->service->clients.cbegin() + 1, m_rig->service->clients.cend(),
                                [](const vektest::FakeRecognizer::Client &c) {
                                    return c.socket->state() == QAbstractSocket::UnconnectedState;
                                }));
        QVERIFY(m_rig->service->received(1) <= 0);
        QCOMPARE(m_rig->engine->calls(), 1);
    }

    void tokenReuse()
    {
        Voice first;
        Voice second;
        // Two Voices asking at once share one request.
        QTRY_COMPARE(m_rig->engine->calls(), 1);
        QVERIFY(QCoro::waitFor(first.start()));
        QTRY_COMPARE(m_rig->service->received(0), 1); // the token has come and served
        first.cancel();
        m_clock.advance(Voice::tokenReuseMs - 1);
        QVERIFY(QCoro::waitFor(second.start()));
        second.cancel();
        QCOMPARE(m_rig->engine->calls(), 1);
        // Another office: its own token, whatever the age of the cached one.
        Voice::setEngine(m_rig->engine->client(QStringLiteral("another office")));
        QVERIFY(QCoro::waitFor(second.start()));
        QTRY_COMPARE(m_rig->engine->calls(), 2);
        second.cancel();
    }

    // An engine without a key sends the dictation to the cloud function, which is called
    // with the ID token of an anonymous account made for it.
    void cloudToken()
    {
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        const Json cloudAnswer{{"apiKey", "cloud-key"}, {"url", m_rig->service->url().toStdString()}};
        identity.server.route("POST", "/voiceToken", vektest::Reply::json(QByteArray::fromStdString(cloudAnswer.dump())));
        m_rig->engine->setAnswer(Json{{"error", "нет ключа"}});
        Voice::setEngine(m_rig->engine->client(QStringLiteral("keyless office")));
        Voice voice;
        QVERIFY(QCoro::waitFor(voice.start()));
        QTRY_COMPARE(m_rig->service->received(0), 1);
        QVERIFY(m_rig->service->clients[0].got[0].data.startsWith("{\"api_key\":\"cloud-key\""));
        const vektest::Recorded call = identity.server.requests("/voiceToken").value(0);
        QVERIFY(call.header("authorization").startsWith("Bearer id."));
        QVERIFY(call.body.isEmpty());
        QVERIFY(!vek::VekAuth::user());
        voice.cancel();
    }

    void failures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("error");
        QTest::newRow("no engine") << "no engine" << "Нет связи с офисом";
        QTest::newRow("permission") << "refused" << "Нет доступа к микрофону. Разреши его в Настройках → Vek.";
        QTest::newRow("recorder") << "dead mic" << "Микрофон не включился";
        QTest::newRow("no key, cloud silent") << "no key" << "Распознавание недоступно: облако не ответило";
        QTest::newRow("plain socket elsewhere") << "ws remote" << "Не удалось подключиться к распознаванию";
    }
    void failures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, error);
        if (setup == QLatin1String("ws remote"))
            m_rig->engine->setUrl(QStringLiteral("ws://192.0.2.1:80/stt"));
        Voice voice;
        if (setup == QLatin1String("no engine"))
            Voice::setEngine(std::nullopt);
        m_rig->mic->allowed = setup != QLatin1String("refused");
        m_rig->mic->works = setup != QLatin1String("dead mic");
        if (setup == QLatin1String("no key")) {
            vektest::FakeIdentity identity; // the cloud function has no address: no answer
            identity.config.voiceTokenUrl.clear();
            m_rig->engine->setAnswer(Json{{"error", "квота"}});
            Voice::setEngine(m_rig->engine->client(QStringLiteral("keyless office")));
            QCoro::waitFor(voice.start());
            QTRY_COMPARE(voice.error().value_or(QString()), error);
            return;
        }
        const bool started = QCoro::waitFor(voice.start());
        QTRY_COMPARE(voice.error().value_or(QString()), error);
        QVERIFY(!voice.listening());
        QVERIFY(!m_rig->mic->running);
        QCOMPARE(started, setup.startsWith(QLatin1String("ws")) || setup == QLatin1String("no key"));
        QVERIFY(m_rig->service->clients.isEmpty());
    }

    void microphoneLost()
    {
        Voice voice;
        QVERIFY(QCoro::waitFor(voice.start()));
        QTRY_COMPARE(m_rig->service->received(0), 1);
        m_rig->mic->running = false;
        Q_EMIT m_rig->mic->failed();
        QCOMPARE(voice.error().value_or(QString()), QStringLiteral("Микрофон не включился"));
        QVERIFY(!voice.listening());
        QCOMPARE(m_rig->wake.calls, (QList<bool>{true, false}));
    }

    void capStopsDictation()
    {
        Voice voice;
        QString heard;
        voice.onAutoStop = [&heard](QString words) { heard = words.isEmpty() ? QStringLiteral("(empty)") : words; };
        QVERIFY(QCoro::waitFor(voice.start()));
        QTRY_COMPARE(m_rig->service->received(0), 1);
        m_rig->service->reply(0, Json{{"tokens", Json::array({Json{{"text", "долго"}, {"is_final", true}}})}});
        QTRY_COMPARE(voice.words(), QStringLiteral("долго"));
        m_clock.advance(Voice::capMs);
        QTRY_COMPARE(m_rig->service->received(0), 2); // the end of audio
        m_clock.advance(Voice::stopReplyLimitMs);
        QCOMPARE(heard, QStringLiteral("долго"));
        QVERIFY(!voice.listening());
    }
};

VEK_TEST(TestVoice)
#include "tst_voice.moc"
