#include "async_wait.h"
#include "media_files.h"
#include "temp_env.h"
#include "test_registry.h"

#include "vek_office/widgets/platform/qt_media_player.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QTest>

using namespace vek;

namespace {

QString writeWav(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(vektest::wavBytes());
    return path;
}

bool hasSoundDevice()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

} // namespace

// The desktop's player on the media back-end this machine has.
class TestMediaPlayer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QtMediaPlayer::selectBackend(); }

    // A short WAV plays to its end with its length known; without a sound device the
    // player says plainly that it cannot play it.
    void playsWav()
    {
        vektest::TempEnv env;
        const QString wav = writeWav(env.tempDir() + QStringLiteral("/beep.wav"));
        QtMediaPlayer player;
        player.load(QUrl::fromLocalFile(wav), true);
        const bool ok = vektest::settle(player.loaded());
        if (!hasSoundDevice()) {
            QVERIFY(!ok);
            QCOMPARE(player.state(), MediaPlayer::State::failed);
            QCOMPARE(player.error(), MediaPlayer::cannotPlayText());
            return;
        }
        QVERIFY2(ok, qPrintable(player.error()));
        QTRY_VERIFY(std::abs(player.duration() - 500) < 60);
        player.play();
        QTRY_COMPARE(player.state(), MediaPlayer::State::ended);
    }

    // Bytes nothing decodes fail with the same clear text, never a crash.
    void undecodable()
    {
        vektest::TempEnv env;
        const QString path = env.tempDir() + QStringLiteral("/noise.mp4");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'z'));
        file.close();
        QtMediaPlayer player;
        player.load(QUrl::fromLocalFile(path), false);
        QVERIFY(!vektest::settle(player.loaded()));
        QCOMPARE(player.state(), MediaPlayer::State::failed);
        QVERIFY(player.error() == MediaPlayer::cannotPlayText() || player.error() == MediaPlayer::cannotOpenText());
        player.play(); // nothing happens after a failure
        QCOMPARE(player.state(), MediaPlayer::State::failed);
    }
};

VEK_TEST(TestMediaPlayer)
#include "tst_media_player.moc"
