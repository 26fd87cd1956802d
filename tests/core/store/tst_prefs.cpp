// Preferences of the store: defaults, the token's home, theme, night, pet and bubbles.

#include "store_kit.h"

#include "vek_office/core/engine/relay.h"
#include "vek_office/core/store/ini_text.h"

#include <QDateTime>
#include <QDir>
#include <QRect>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace vek;
using namespace storetest;

namespace {

struct FakePlayer final : SoundPlayer {
    QStringList *played;
    explicit FakePlayer(QStringList *log) : played(log) {}
    void stop() override {}
    bool play(const QString &asset, double) override
    {
        played->append(asset);
        return true;
    }
};

QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPrefs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Relay::setDatabaseUrl(QStringLiteral("http://127.0.0.1:9")); }

    void freshInstallDefaults()
    {
        World world;
        auto store = world.store();
        QCOMPARE(store->server1(), QStringLiteral("http://localhost:4777"));
        QCOMPARE(store->server2(), QString());
        QCOMPARE(store->token(), QString());
        QCOMPARE(store->api.base(), QStringLiteral("http://localhost:4777"));
        QCOMPARE(store->theme().value, ThemeMode::system);
        QCOMPARE(store->night().value, QStringLiteral("auto"));
        QVERIFY(!store->petIsDog());
        QCOMPARE(store->petName(), QStringLiteral("Томас"));
        QCOMPARE(store->dogName(), QStringLiteral("Снежок"));
        QVERIFY(store->catSound());
        QVERIFY(store->closedBubbles().isEmpty());
        QCOMPARE(store->conn, Conn::connecting);
        QCOMPARE(store->size, QSizeF(41, 29));
        QCOMPARE(store->director, QStringLiteral("tavo"));
        QVERIFY(!store->newStats());
    }

    // The token is a secret: saving an address keeps it out of the preferences file.
    void savedTokenStaysOutOfPreferences()
    {
        World world;
        vektest::FakeHttpServer dead;
        dead.stop();
        world.prefs->set(pref::server2, QStringLiteral("http://10.1.2.3:4777"));
        auto store = world.store();
        QCoro::waitFor(store->saveServer(QStringLiteral(" 127.0.0.1:%1 ").arg(dead.port()),
                                         QStringLiteral("  s3cret-token \t")));
        QCOMPARE(world.prefs->get(pref::server), QStringLiteral("http://127.0.0.1:%1").arg(dead.port()));
        QCOMPARE(world.prefs->get(pref::server2), QStringLiteral("http://10.1.2.3:4777")); // kept
        QCOMPARE(store->token(), QStringLiteral("s3cret-token"));
        QCOMPARE(world.secrets.all().value(QStringLiteral("office-token")), QStringLiteral("s3cret-token"));
        world.prefs->sync();
        QVERIFY(!world.env.configContents().isEmpty());
        QVERIFY(!world.env.configContents().contains("s3cret-token"));
        QVERIFY(!world.prefs->has(pref::legacyToken));
    }

    // A token left in the preferences by an older version moves into the secret store.
    void legacyTokenMovesToSecretStore()
    {
        World world;
        vektest::FakeHttpServer dead;
        dead.stop();
        world.prefs->set(pref::server, dead.baseUrl());
        world.prefs->set(pref::legacyToken, QStringLiteral(" old-token "));
        world.prefs->sync();
        QVERIFY(world.env.configContents().contains("old-token"));
        auto store = world.store();
        QCoro::waitFor(store->boot());
        QCOMPARE(store->token(), QStringLiteral("old-token"));
        QCOMPARE(store->api.token(), QStringLiteral("old-token"));
        QCOMPARE(world.secrets.all().value(QStringLiteral("office-token")), QStringLiteral("old-token"));
        world.prefs->sync();
        QVERIFY(!world.env.configContents().contains("old-token"));
        // Nothing reachable and no office known: the connect page, no retry.
        QCOMPARE(store->conn, Conn::setup);
        QCOMPARE(store->retries, 0);
    }

    void normalisesAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("bare host") << " mac.local " << "http://mac.local:4777";
        QTest::newRow("scheme, no port") << "https://office.example" << "https://office.example:4777";
        QTest::newRow("port") << "10.0.0.5:5000" << "http://10.0.0.5:5000";
        QTest::newRow("path") << "http://host/base" << "http://host/base";
        QTest::newRow("empty") << "   " << "";
        QTest::newRow("scheme in capitals") << "HTTP://mac.local" << "http://mac.local:4777";
        QTest::newRow("mixed-case https, port and path") << "HtTpS://office.example:8443/x" << "https://office.example:8443/x";
        QTest::newRow("host that starts with http") << "httpbin.local" << "http://httpbin.local:4777";
        QTest::newRow("such a host with a port") << "httpserver:5000" << "http://httpserver:5000";
        QTest::newRow("a host and its port, no scheme") << "localhost:4777" << "http://localhost:4777";
        QTest::newRow("IPv6 host alone") << "http://[::1]" << "http://[::1]:4777";
        QTest::newRow("bare IPv6 host") << "[fd7a:115c::5]" << "http://[fd7a:115c::5]:4777";
        QTest::newRow("IPv6 host with a port") << "https://[::1]:8443" << "https://[::1]:8443";
        QTest::newRow("an empty port") << "http://mac.local:" << "http://mac.local:4777";
        QTest::newRow("Cyrillic host") << "имя-мака.local" << "http://имя-мака.local:4777";
        QTest::newRow("dots inside a step") << "http://mac.local:4777/v1..2/.well" << "http://mac.local:4777/v1..2/.well";
        QTest::newRow("port 1") << "mac.local:1" << "http://mac.local:1";
    }
    void normalisesAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(VekStore::_norm(typed), stored);
    }

    // Only http and https with a host, an optional port and path: the rest is refused
    // with its reason, and saving it changes nothing.
    void refusesWhatIsNoEngineAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString scheme = QStringLiteral("можно только адрес http:// или https://");
        const QString userInfo = QStringLiteral("в адресе не должно быть имени и пароля перед «@»");
        const QString unreadable = QStringLiteral("не получилось разобрать адрес, нужен вид http://имя-компьютера.local:4777");
        QTest::newRow("a name and password before the host") << "http://127.0.0.1:4777@evil.example" << userInfo;
        QTest::newRow("a name before a bare host") << "me@mac.local" << userInfo;
        QTest::newRow("an empty name") << "http://@mac.local:4777" << userInfo;
        QTest::newRow("a file") << "file:///etc/passwd" << scheme;
        QTest::newRow("a file without slashes") << "file:/etc/passwd" << scheme;
        QTest::newRow("a script") << "javascript:alert(1)" << scheme;
        QTest::newRow("mail") << "mailto:owner@example.com" << scheme;
        QTest::newRow("another scheme") << "ftp://mac.local" << scheme;
        QTest::newRow("http without its slashes") << "http:mac.local" << scheme;
        QTest::newRow("no host") << "http://" << unreadable;
        QTest::newRow("a path but no host") << "http:///api" << unreadable;
        QTest::newRow("IPv6 without brackets") << "::1" << unreadable;
        QTest::newRow("a port out of range") << "mac.local:99999" << unreadable;
        QTest::newRow("a port that is no number") << "http://mac.local:port" << unreadable;
        QTest::newRow("a blank inside") << "mac book.local" << unreadable;
        QTest::newRow("a query") << "http://mac.local:4777/?next=evil" << unreadable;
        QTest::newRow("a fragment") << "http://mac.local:4777#x" << unreadable;
        const QString port0 = QStringLiteral("порт 0 не годится, нужен порт от 1 до 65535");
        const QString hidden = QStringLiteral("в адресе есть невидимые или управляющие символы, набери его заново");
        const QString dots = QStringLiteral("в пути адреса не должно быть частей «.» и «..»");
        QTest::newRow("port 0") << "http://mac.local:0" << port0;
        QTest::newRow("port 0 written long, no scheme") << "mac.local:000" << port0;
        QTest::newRow("a right-to-left override after the path")
            << QStringLiteral("http://mac.local/") + QChar(0x202E) << hidden;
        QTest::newRow("a right-to-left override in the host")
            << QStringLiteral("http://mac") + QChar(0x202E) + QStringLiteral("lacol.") << hidden;
        QTest::newRow("a zero-width space in front") << QChar(0x200B) + QStringLiteral("mac.local") << hidden;
        QTest::newRow("a byte order mark at the end") << QStringLiteral("mac.local:4777") + QChar(0xFEFF) << hidden;
        QTest::newRow("a direction isolate") << QStringLiteral("mac.local:4777/a") + QChar(0x2066) << hidden;
        QTest::newRow("a control character") << QStringLiteral("mac.local:4777/a") + QChar(0x07) << hidden;
        QTest::newRow("a line separator") << QStringLiteral("mac.local:4777/a") + QChar(0x2028) + QStringLiteral("b") << hidden;
        QTest::newRow("two dots up") << "localhost:4777/api/../../x" << dots;
        QTest::newRow("one dot") << "http://mac.local:4777/./api" << dots;
        QTest::newRow("two dots at the end") << "http://mac.local/api/.." << dots;
        QTest::newRow("escaped dots") << "http://mac.local:4777/%2e%2E/x" << dots;
    }
    void refusesWhatIsNoEngineAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QCOMPARE(VekStore::serverError(typed), std::optional<QString>(error));
        QCOMPARE(VekStore::_norm(typed), QString());

        World world;
        world.prefs->set(pref::server, QStringLiteral("http://mini.local:4777"));
        auto store = world.store();
        const int gen = store->gen;
        QCOMPARE(QCoro::waitFor(store->saveServer(typed, QStringLiteral("new-token"))),
                 std::optional<QString>(QStringLiteral("Адрес сервера: ") + error + QLatin1Char('.')));
        QCOMPARE(QCoro::waitFor(store->saveServer(QStringLiteral("mini.local"), QStringLiteral("new-token"), typed)),
                 std::optional<QString>(QStringLiteral("Адрес вне дома: ") + error + QLatin1Char('.')));
        QCOMPARE(world.prefs->get(pref::server), QStringLiteral("http://mini.local:4777"));
        QVERIFY(!world.prefs->has(pref::server2));
        QCOMPARE(store->token(), QString());
        QCOMPARE(store->gen, gen); // no connection attempt
    }

    // The preferences hold unsent messages: their folder and file are the owner's only,
    // also when an older version left them open to everyone.
    void preferencesAreTheOwnersOnly_data()
    {
        QTest::addColumn<bool>("openBefore");
        QTest::newRow("made now") << false;
        QTest::newRow("open to everyone before") << true;
    }
    void preferencesAreTheOwnersOnly()
    {
        QFETCH(bool, openBefore);
        vektest::TempEnv env;
        const QString file = QSettings().fileName();
        const QString folder = QFileInfo(file).absolutePath();
        QVERIFY(file.startsWith(env.configDir()));
        const auto mode = [](const QString &path) {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
        };
        if (openBefore) {
            QVERIFY(QDir().mkpath(folder));
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[General]\noutbox=\"[]\"\n");
            old.close();
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        }
        {
            Prefs prefs;
            prefs.set(pref::outbox, QStringLiteral(R"([{"text":"личное"}])"));
            prefs.sync();
            QCOMPARE(mode(folder), 0700);
            QCOMPARE(mode(file), 0600);
        }
        // Written again by a later run: still the owner's only.
        Prefs again;
        again.set(pref::theme, QStringLiteral("dark"));
        again.sync();
        QCOMPARE(again.get(pref::outbox), QStringLiteral(R"([{"text":"личное"}])"));
        QCOMPARE(mode(folder), 0700);
        QCOMPARE(mode(file), 0600);
    }

    // The file is written as QSettings writes it: QSettings reads every kind of value back
    // as from its own file, and for the values QSettings writes the same way the bytes are
    // the same. (Earlier versions wrote the file with QSettings.)
    void fileReadsBackAsQSettingsWroteIt_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("sameBytes");
        const QByteArray everyByte = [] {
            QByteArray bytes;
            for (int b = 0; b < 256; ++b)
                bytes += char(b);
            return bytes;
        }();
        QTest::newRow("address") << QVariant(QStringLiteral("http://localhost:4777")) << true;
        QTest::newRow("Cyrillic") << QVariant(QStringLiteral("Томас")) << true;
        QTest::newRow("an outbox") << QVariant(QStringLiteral("[{\"q\":\"1-2\",\"id\":\"dev1\",\"text\":\"Привет, мир; a=b \\\"x\\\"\\n\",\"at\":5}]"))
                                   << true;
        QTest::newRow("blanks at the ends") << QVariant(QStringLiteral("  рядом  ")) << true;
        QTest::newRow("controls, then hex digits") << QVariant(QStringLiteral("\t\x01" "abc\x1f" "9\r\n\a\b\f\v")) << true;
        QTest::newRow("backslash and quote") << QVariant(QStringLiteral("C:\\dir\\\"name\"")) << true;
        QTest::newRow("delete") << QVariant(QStringLiteral("a\x7f" "b")) << true;
        QTest::newRow("starts with @") << QVariant(QStringLiteral("@ByteArray(not bytes)")) << true;
        QTest::newRow("starts with @@") << QVariant(QStringLiteral("@@two")) << true;
        QTest::newRow("empty text") << QVariant(QString()) << true;
        QTest::newRow("emoji") << QVariant(QStringLiteral("кот 🐱 и 𝄞")) << true;
        QTest::newRow("a nul") << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("1b")) << false;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << true;
        QTest::newRow("large integer") << QVariant(qint64(1'750'000'000'123)) << true;
        QTest::newRow("negative integer") << QVariant(-42) << true;
        QTest::newRow("list") << QVariant(QStringList{"a", " b ", "c,d", "@e", "", "ж\x01к"}) << true;
        QTest::newRow("empty list") << QVariant(QStringList()) << true;
        QTest::newRow("list of one") << QVariant(QStringList{"один"}) << true;
        QTest::newRow("list of one empty text") << QVariant(QStringList{QString()}) << true;
        QTest::newRow("every byte") << QVariant(everyByte) << true;
        QTest::newRow("no bytes") << QVariant(QByteArray()) << true;
        QTest::newRow("nothing") << QVariant() << true;
        QTest::newRow("a rectangle") << QVariant(QRect(1, 2, 3, 4)) << false;
        QTest::newRow("a time") << QVariant(QDateTime::fromMSecsSinceEpoch(1'750'000'000'123, Qt::UTC)) << true;
    }
    void fileReadsBackAsQSettingsWroteIt()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, sameBytes);
        QTemporaryDir dir;
        const QString theirs = dir.filePath(QStringLiteral("theirs.ini"));
        const QString ours = dir.filePath(QStringLiteral("ours.ini"));
        const QStringList keys{QStringLiteral("key"), QStringLiteral("shell/providerApps/claude")};
        {
            QSettings qt(theirs, QSettings::IniFormat);
            for (const QString &key : keys)
                qt.setValue(key, value);
        }
        QMap<QString, QVariant> values;
        for (const QString &key : keys)
            values.insert(key, value);
        QFile file(ours);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(iniText(values));
        file.close();

        // Read from a copy: QSettings answers for a file it wrote in this run from memory.
        const QString theirsRead = dir.filePath(QStringLiteral("theirs-read.ini"));
        QVERIFY(QFile::copy(theirs, theirsRead));
        const QSettings readTheirs(theirsRead, QSettings::IniFormat);
        const QSettings readOurs(ours, QSettings::IniFormat);
        QCOMPARE(readOurs.allKeys(), readTheirs.allKeys());
        for (const QString &key : keys)
            QCOMPARE(readOurs.value(key), readTheirs.value(key));
        if (sameBytes)
            QCOMPARE(bytesOf(ours), bytesOf(theirs));
    }

    // A file written by an earlier version (with QSettings) keeps every key, its groups and
    // the window's frame included, when preferences are written over it.
    void keepsEveryKeyOfAnOlderFile()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("older.conf"));
        const QChar sep(0x0001);
        const QMap<QString, QVariant> older{
            {QStringLiteral("server"), QStringLiteral("http://mini.local:4777")},
            {QStringLiteral("theme"), QStringLiteral("dark")},
            {QStringLiteral("outbox"), QStringLiteral(R"([{"q":"1-2","id":"dev1","text":"Сделай, пожалуйста","at":5}])")},
            {QStringLiteral("closedBubbles"), QStringList{QStringLiteral("a") + sep + QStringLiteral("needs:x, y")}},
            {QStringLiteral("statsSeen"), qint64(1'750'000'000'000)},
            {QStringLiteral("catSound"), false},
            {QStringLiteral("KAVOVekMainWindow"), QByteArray("\x01\xd9\xd0\xcb\0\x03\0\0", 8)},
            {QStringLiteral("shell/providerApps/claude"), QStringList{QStringLiteral("claude"), QStringLiteral("claude-desktop")}},
        };
        {
            QSettings qt(name, QSettings::IniFormat);
            for (auto it = older.cbegin(); it != older.cend(); ++it)
                qt.setValue(it.key(), it.value());
        }
        {
            Prefs prefs(name);
            QCOMPARE(prefs.get(pref::server), QStringLiteral("http://mini.local:4777"));
            QCOMPARE(prefs.get(pref::statsSeen), qint64(1'750'000'000'000));
            QVERIFY(!prefs.get(pref::catSound));
            QCOMPARE(prefs.get(pref::closedBubbles), older.value(QStringLiteral("closedBubbles")).toStringList());
            QCOMPARE(prefs.get(PrefKey<QByteArray>{"KAVOVekMainWindow", {}}), older.value(QStringLiteral("KAVOVekMainWindow")).toByteArray());
            prefs.set(pref::theme, QStringLiteral("light"));
            QVERIFY(prefs.sync());
            QVERIFY(!prefs.unsaved(pref::theme));
        }
        const QSettings after(name, QSettings::IniFormat);
        QCOMPARE(after.allKeys().size(), older.size());
        for (auto it = older.cbegin(); it != older.cend(); ++it) {
            const QVariant expected = it.key() == QLatin1String("theme") ? QVariant(QStringLiteral("light")) : it.value();
            if (expected.typeId() == QMetaType::QStringList) // a list of one reads back as its text
                QCOMPARE(after.value(it.key()).toStringList(), expected.toStringList());
            else if (expected.typeId() == QMetaType::QByteArray)
                QCOMPARE(after.value(it.key()), expected);
            else
                QCOMPARE(after.value(it.key()).toString(), expected.toString());
        }
    }

    // Two Prefs on one file share it: what one sets the other reads and writes along.
    void prefsOfOneFileShareIt()
    {
        vektest::TempEnv env;
        Prefs first;
        first.set(pref::theme, QStringLiteral("dark"));
        {
            Prefs second;
            QCOMPARE(second.get(pref::theme), QStringLiteral("dark"));
            second.set(PrefKey<QByteArray>{"KAVOVekMainWindow", {}}, QByteArray("frame"));
            QVERIFY(second.sync());
        }
        QVERIFY(!first.unsaved(pref::theme));
        const QSettings file(first.fileName(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("theme")).toString(), QStringLiteral("dark"));
        QCOMPARE(file.value(QStringLiteral("KAVOVekMainWindow")).toByteArray(), QByteArray("frame"));
    }

    void nightFollowsModeAndHour_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("hour");
        QTest::addColumn<bool>("night");
        QTest::newRow("auto 20:00") << "auto" << 20 << true;
        QTest::newRow("auto 06:59") << "auto" << 6 << true;
        QTest::newRow("auto 07:00") << "auto" << 7 << false;
        QTest::newRow("auto 19:59") << "auto" << 19 << false;
        QTest::newRow("on at noon") << "on" << 12 << true;
        QTest::newRow("off at night") << "off" << 23 << false;
    }
    void nightFollowsModeAndHour()
    {
        QFETCH(QString, mode);
        QFETCH(int, hour);
        QFETCH(bool, night);
        World world;
        auto store = world.store();
        store->setNight(mode);
        QCOMPARE(store->isNightAt(hour), night);
    }

    // Theme and night have notifiers of their own; the store's listeners are not told.
    void themeAndNightNotifyOnlyThemselves()
    {
        World world;
        auto store = world.store();
        QSignalSpy themeSpy(&store->theme(), &ThemeNotifier::changed);
        store->setTheme(ThemeMode::dark);
        store->setNight(QStringLiteral("on"));
        QCoreApplication::processEvents();
        QCOMPARE(store->changeCount(), quint64(0));
        QCOMPARE(themeSpy.count(), 1);
        QCOMPARE(world.prefs->get(pref::theme), QStringLiteral("dark"));
        QCOMPARE(world.prefs->get(pref::night), QStringLiteral("on"));
        QCOMPARE(world.store()->theme().value, ThemeMode::dark);
    }

    void petNamesAndKind()
    {
        World world;
        world.prefs->set(pref::catName, QStringLiteral("   "));
        auto store = world.store();
        QCOMPARE(store->catName(), QStringLiteral("Томас"));
        store->setPetName(true, QStringLiteral("  Рекс "));
        store->setPetIsDog(true);
        QCOMPARE(store->petName(), QStringLiteral("Рекс"));
        store->setPetName(true, QStringLiteral(" "));
        QCOMPARE(store->petName(), QStringLiteral("Снежок"));
        store->flushChanges();
        QCOMPARE(store->changeCount(), quint64(1)); // three changes, one notification
    }

    void meowNeverRepeatsAndRespectsSound()
    {
        World world;
        QStringList played;
        installSoundPlayerFactory([&played] { return std::make_unique<FakePlayer>(&played); });
        auto store = world.store();
        store->setCatSound(false);
        world.clock.advance(2500);
        QCoro::waitFor(store->meow());
        QCOMPARE(store->lastMeowAt, 2.5);
        QVERIFY(played.isEmpty());

        store->setCatSound(true);
        for (int i = 0; i < 40; ++i)
            QCoro::waitFor(store->meow());
        store->setPetIsDog(true);
        for (int i = 0; i < 20; ++i)
            QCoro::waitFor(store->meow());
        installSoundPlayerFactory({});
        QCOMPARE(played.size(), 60);
        for (int i = 1; i < played.size(); ++i)
            QVERIFY2(played[i] != played[i - 1], qPrintable(played[i]));
        QStringList meows;
        for (int n = 1; n <= 13; ++n)
            meows << QStringLiteral("sounds/meow%1.wav").arg(n);
        for (int i = 0; i < 40; ++i)
            QVERIFY2(meows.contains(played[i]), qPrintable(played[i]));
        for (int i = 40; i < 60; ++i)
            QVERIFY(QStringList({"sounds/bark1.wav", "sounds/bark2.wav", "sounds/bark3.wav"}).contains(played[i]));
    }

    void closedBubblesRoundTrip()
    {
        World world;
        const QChar sep(0x0001);
        world.prefs->set(pref::closedBubbles,
                         QStringList{QStringLiteral("a") + sep + QStringLiteral("needs:x"), QStringLiteral("broken"),
                                     QStringLiteral("b") + sep + QStringLiteral("done:1") + sep + QStringLiteral("2")});
        auto store = world.store();
        QCOMPARE(store->closedBubbles().size(), 2);
        QCOMPARE(store->closedBubbles().value(QStringLiteral("a")), QStringLiteral("needs:x"));
        QCOMPARE(store->closedBubbles().value(QStringLiteral("b")), QStringLiteral("done:1") + sep + QStringLiteral("2"));
        store->closeBubble(QStringLiteral("a"), QStringLiteral("done:7"));
        QCOMPARE(world.prefs->get(pref::closedBubbles),
                 (QStringList{QStringLiteral("a") + sep + QStringLiteral("done:7"),
                              QStringLiteral("b") + sep + QStringLiteral("done:1") + sep + QStringLiteral("2")}));
    }
};

VEK_TEST(TestPrefs)
#include "tst_prefs.moc"
