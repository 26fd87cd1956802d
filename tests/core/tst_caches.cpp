#include "small_disk.h"
#include "temp_env.h"
#include "test_registry.h"

#include "vek_office/core/account/img_cache.h"
#include "vek_office/core/account/office_cache.h"
#include "vek_office/core/base/whole_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

using vek::ImgCache;
using vek::Json;
using vek::OfficeCache;

namespace {

QString folder(const char *name)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') +
           QLatin1String(name);
}

QStringList files(const char *name)
{
    return QDir(folder(name)).entryList(QDir::Files);
}

// The permission bits of a path, as in "ls -l" (0700).
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

class TestCaches : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A disk that will not take a new entry whole leaves the one before as it was, never
    // half of the new one (for real on a nearly full tmpfs, or through the write seam).
    void brokenDiskKeepsTheEntryBefore_data()
    {
        QTest::addColumn<int>("fault"); // a vek::DiskFault, none for the real disk
        QTest::newRow("one page left") << int(vek::DiskFault::none);
        QTest::newRow("seam: full") << int(vek::DiskFault::full);
        QTest::newRow("seam: read-only") << int(vek::DiskFault::readOnly);
        QTest::newRow("seam: stopped before the replace") << int(vek::DiskFault::stopBeforeReplace);
    }
    void brokenDiskKeepsTheEntryBefore()
    {
        QFETCH(int, fault);
        vektest::TempEnv env;
        std::unique_ptr<vektest::SmallDisk> disk;
        if (fault == int(vek::DiskFault::none)) {
            disk = std::make_unique<vektest::SmallDisk>(env.dataDir(), 64);
            if (!disk->mounted())
                QSKIP(qPrintable(disk->whyNot()));
        }
        const auto putBack = qScopeGuard([] { vek::setDiskFault({}); });
        const Json before{{"staff", Json::array({Json{{"id", "tavo"}, {"name", "Таво"}}})}};
        const QByteArray picture(3000, 'p');
        OfficeCache::write(QStringLiteral("office"), before);
        ImgCache::write(QStringLiteral("icon:desk"), picture);
        QVERIFY(OfficeCache::read(QStringLiteral("office")) == before);

        if (disk)
            QVERIFY(disk->fill(1));
        else
            vek::setDiskFault([fault](const QString &) { return vek::DiskFault(fault); });
        // Entries larger than the page left, smaller than Qt's write buffer.
        Json bigger = Json::array();
        for (int i = 0; i < 300; ++i)
            bigger.push_back(Json{{"id", "staff-" + std::to_string(i)}, {"name", "Сотрудник"}});
        OfficeCache::write(QStringLiteral("office"), Json{{"staff", bigger}});
        ImgCache::write(QStringLiteral("icon:desk"), QByteArray(9000, 'q'));

        QVERIFY(OfficeCache::read(QStringLiteral("office")) == before);
        QCOMPARE(ImgCache::read(QStringLiteral("icon:desk")), std::optional<QByteArray>(picture));
    }

    void officeRoundTrip()
    {
        vektest::TempEnv env;
        QVERIFY(!OfficeCache::read(QStringLiteral("office")));
        const Json office{{"staff", Json::array({Json{{"id", "tavo"}, {"name", "Таво"}}})}, {"size", 3}};
        OfficeCache::write(QStringLiteral("office"), office);
        QVERIFY(OfficeCache::read(QStringLiteral("office")) == office);
        // Replacing keeps one file.
        OfficeCache::write(QStringLiteral("office"), Json{{"size", 4}});
        QCOMPARE(OfficeCache::read(QStringLiteral("office"))->at("size").get<int>(), 4);
        QCOMPARE(files("office-cache").size(), 1);
    }

    // Keys that a character-by-character name would fold together keep files of their own.
    void distinctKeysDistinctFiles_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("cyrillic ids of one length") << QStringLiteral("log-анна-abc") << QStringLiteral("log-олег-abc");
        QTest::newRow("cyrillic and digit") << QStringLiteral("log-а-x") << QStringLiteral("log-0-x");
        QTest::newRow("slash and underscore") << QStringLiteral("log/tavo:abc") << QStringLiteral("log_tavo_abc");
    }
    void distinctKeysDistinctFiles()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        vektest::TempEnv env;
        OfficeCache::write(a, Json{{"who", "a"}});
        OfficeCache::write(b, Json{{"who", "b"}});
        QCOMPARE(files("office-cache").size(), 2);
        QVERIFY(OfficeCache::read(a) == Json({{"who", "a"}}));
        QVERIFY(OfficeCache::read(b) == Json({{"who", "b"}}));

        ImgCache::write(a, "picture a");
        ImgCache::write(b, "picture b");
        QCOMPARE(files("img-cache").size(), 2);
        QCOMPARE(ImgCache::read(a), std::optional<QByteArray>("picture a"));
        QCOMPARE(ImgCache::read(b), std::optional<QByteArray>("picture b"));
    }

    // A file cut short (a crash mid-write of an older build, a full disk) reads as missing,
    // is dropped, and the next write replaces it.
    void damagedEntryReadsAsMissing_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("truncated") << QByteArray("{\"staff\":[{\"id\":\"ta");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("\xff\xfe garbage");
        // Deeper than any document reads: it must not reach the code that copies values.
        QTest::newRow("nested 65 deep") << QByteArray(65, '[') + QByteArray(65, ']');
        QTest::newRow("nested 20000 deep") << QByteArray(20'000, '[') + QByteArray(20'000, ']');
    }
    void damagedEntryReadsAsMissing()
    {
        QFETCH(QByteArray, contents);
        vektest::TempEnv env;
        const QString key = QStringLiteral("log-tavo-owner");
        OfficeCache::write(key, Json{{"entries", Json::array({1, 2, 3})}});
        const QStringList written = files("office-cache");
        QCOMPARE(written.size(), 1);
        QFile file(folder("office-cache") + QLatin1Char('/') + written.first());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();

        QVERIFY(!OfficeCache::read(key));
        QVERIFY(files("office-cache").isEmpty());
        OfficeCache::write(key, Json{{"entries", Json::array({4})}});
        QVERIFY(OfficeCache::read(key) == Json({{"entries", Json::array({4})}}));
    }

    // Chat logs and pictures are the owner's alone: files 0600 in a 0700 folder, also when
    // an older build left the folder open.
    void cachesArePrivate()
    {
        vektest::TempEnv env;
        QVERIFY(QDir().mkpath(folder("img-cache")));
        QFile::setPermissions(folder("img-cache"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                      | QFile::ExeOther);
        OfficeCache::write(QStringLiteral("log-tavo-owner"), Json{{"entries", Json::array({1})}});
        ImgCache::write(QStringLiteral("abc"), QByteArray("picture"));
        for (const char *name : {"office-cache", "img-cache"}) {
            QCOMPARE(modeOf(folder(name)), 0700);
            const QStringList written = files(name);
            QCOMPARE(written.size(), 1);
            QCOMPARE(modeOf(folder(name) + QLatin1Char('/') + written.first()), 0600);
        }
    }

    void imageNamedByDigest()
    {
        vektest::TempEnv env;
        QVERIFY(!ImgCache::read(QStringLiteral("icon:chat")));
        ImgCache::write(QStringLiteral("abc"), QByteArray("\x89PNG\r\n", 6));
        const QString expected = QString::fromLatin1(QCryptographicHash::hash("abc", QCryptographicHash::Sha1).toHex());
        QCOMPARE(files("img-cache"), QStringList{expected});
        QCOMPARE(ImgCache::read(QStringLiteral("abc")), std::optional<QByteArray>(QByteArray("\x89PNG\r\n", 6)));
        ImgCache::remove(QStringLiteral("abc"));
        QVERIFY(!ImgCache::read(QStringLiteral("abc")));
    }
};

VEK_TEST(TestCaches)
#include "tst_caches.moc"
