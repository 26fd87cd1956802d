#include "shell_kit.h"
#include "test_registry.h"
#include "waits.h"

#include "vek_office/shell/platform/qt_sound_player.h"

#include <QFile>
#include <QSet>
#include <QSoundEffect>
#include <QTest>
#include <QtEndian>

#include <optional>

using namespace vek;

namespace {

// The sound player the app installs, noting each sound the store asks for and those it
// could not play.
struct NotingPlayer final : SoundPlayer {
    QStringList *asked;
    QStringList *missing;
    QtSoundPlayer real;
    NotingPlayer(QStringList *a, QStringList *m) : asked(a), missing(m) {}
    void stop() override { real.stop(); }
    bool play(const QString &asset, double volume) override
    {
        asked->append(asset);
        const bool ok = real.play(asset, volume);
        if (!ok)
            missing->append(asset);
        return ok;
    }
};

struct WavInfo {
    int format = 0, channels = 0, rate = 0, bits = 0;
    qint64 dataBytes = 0;
};

// The format and the length of the samples of a RIFF WAVE file; nothing when it is not one.
std::optional<WavInfo> wavInfo(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    WavInfo info;
    bool format = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const char *body = bytes.constData() + at + 8;
        if (id == "fmt " && size >= 16 && at + 8 + 16 <= bytes.size()) {
            info.format = qFromLittleEndian<quint16>(body);
            info.channels = qFromLittleEndian<quint16>(body + 2);
            info.rate = int(qFromLittleEndian<quint32>(body + 4));
            info.bits = qFromLittleEndian<quint16>(body + 14);
            format = true;
        } else if (id == "data") {
            info.dataBytes = std::min<qint64>(size, bytes.size() - at - 8);
            return format ? std::optional(info) : std::nullopt;
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

QStringList allSounds()
{
    QStringList names;
    for (int n = 1; n <= 13; ++n)
        names << QStringLiteral("sounds/meow%1.wav").arg(n);
    for (int n = 1; n <= 3; ++n)
        names << QStringLiteral("sounds/bark%1.wav").arg(n);
    return names;
}

} // namespace

// The pet's sounds as the program ships them, played by Qt's own sound effect.
class TestPetSounds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each sound is a short 16-bit mono clip among the program's resources that Qt's sound
    // effect loads (it needs no sound device for that).
    void shipped_data()
    {
        QTest::addColumn<QString>("asset");
        for (const QString &name : allSounds())
            QTest::newRow(qPrintable(name)) << name;
    }

    void shipped()
    {
        QFETCH(QString, asset);
        QtSoundPlayer player; // the player brings its resources
        QFile file(QStringLiteral(":/assets/") + asset);
        QVERIFY2(file.open(QIODevice::ReadOnly), "not among the resources");
        const std::optional<WavInfo> info = wavInfo(file.readAll());
        QVERIFY2(info, "not a WAVE file");
        QCOMPARE(info->format, 1); // PCM
        QCOMPARE(info->channels, 1);
        QCOMPARE(info->bits, 16);
        QVERIFY2(info->rate >= 8000 && info->rate <= 22050, qPrintable(QString::number(info->rate)));
        const double seconds = double(info->dataBytes) / (2.0 * info->rate);
        QVERIFY2(seconds >= 0.3 && seconds <= 1.2, qPrintable(QString::number(seconds)));

        QSoundEffect effect;
        effect.setSource(QUrl(QStringLiteral("qrc:/assets/") + asset));
        QTRY_COMPARE(effect.status(), QSoundEffect::Ready);
    }

    // Every sound the store picks is there to play, and each of the cat's thirteen and the
    // dog's three comes up.
    void everySoundTheStorePicksPlays()
    {
        QStringList asked, missing;
        installSoundPlayerFactory([&] { return std::make_unique<NotingPlayer>(&asked, &missing); });
        shellkit::StoreFixture f;
        f.store->rng.seed(56);
        for (int i = 0; i < 150; ++i)
            QCoro::waitFor(f.store->meow());
        f.store->setPetIsDog(true);
        for (int i = 0; i < 30; ++i)
            QCoro::waitFor(f.store->meow());
        installSoundPlayerFactory({});
        QCOMPARE(missing, QStringList());
        const QStringList names = allSounds();
        QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()), QSet<QString>(names.cbegin(), names.cend()));
    }
};

VEK_TEST(TestPetSounds)
#include "tst_pet_sounds.moc"
