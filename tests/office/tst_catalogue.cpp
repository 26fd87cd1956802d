#include "test_registry.h"

#include "async_wait.h"
#include "scene_kit.h"

#include "vek_office/office/furniture.h"
#include "vek_office/office/scene_state.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vek;

class CatalogueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetScene(); }
    void cleanup()
    {
        Furn::setAssetRoot(QStringLiteral(":/scene"));
        resetScene();
    }

    void countsAndOrder()
    {
        QCOMPARE(Furn::desks().size(), 5);
        QCOMPARE(Furn::chairs().size(), 3);
        QCOMPARE(Furn::rugs().size(), 5);
        QCOMPARE(Furn::floors().size(), 43);
        QCOMPARE(Furn::decor().size(), 21);
        QCOMPARE(Furn::walls().size(), 15);
        QCOMPARE(Furn::art().size(), 30);
        QCOMPARE(Furn::floors().first().id, QStringLiteral("plain"));
        QCOMPARE(Furn::floors().last().id, QStringLiteral("carpet_stripe"));
        QCOMPARE(Furn::decor().last().id, QStringLiteral("reception"));
        QCOMPARE(Furn::walls().first().label, QStringLiteral("Кремовые"));
        QCOMPARE(Furn::art().at(2).id, QStringLiteral("orvena"));
        QVERIFY(!Furn::art().at(2).title.isEmpty());
        QCOMPARE(Furn::kindText(Furn::FurnKind::floor), QStringLiteral("FurnKind.floor"));
        // Everything but decorations carries the neutral size.
        const Furn::FurnItem boss = Furn::desks().last();
        QCOMPARE(boss.width, 0.6);
        QCOMPARE(boss.height, 1.0);
        const auto beanbag = Furn::decorItem(QStringLiteral("beanbag"));
        QVERIFY(beanbag && beanbag->personal && beanbag->tier == 2 && beanbag->height == 0.7);
        QVERIFY(!Furn::decorItem(QStringLiteral("sofa_boss"))->personal);
    }

    void assetKeys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key"); // empty: none
        QTest::newRow("desk") << int(Furn::FurnKind::desk) << "basic" << "desk_basic";
        QTest::newRow("chair") << int(Furn::FurnKind::chair) << "gamer" << "chair_gamer";
        QTest::newRow("plain floor") << int(Furn::FurnKind::floor) << "plain" << "";
        QTest::newRow("floor") << int(Furn::FurnKind::floor) << "oak_ash" << "floor_oak_ash";
        QTest::newRow("rug") << int(Furn::FurnKind::rug) << "boss" << "";
        QTest::newRow("boss sofa") << int(Furn::FurnKind::decor) << "sofa_boss" << "sofa";
        QTest::newRow("decoration") << int(Furn::FurnKind::decor) << "plant" << "plant";
    }
    void assetKeys()
    {
        QFETCH(int, kind);
        QFETCH(QString, id);
        QFETCH(QString, key);
        Furn::FurnItem item;
        item.kind = Furn::FurnKind(kind);
        item.id = id;
        const std::optional<QString> asset = item.asset();
        QCOMPARE(asset.value_or(QString()), key);
        QCOMPARE(asset.has_value(), !key.isEmpty());
    }

    void lookUps()
    {
        QVERIFY(!Furn::decorItem(QStringLiteral("nope")));
        QVERIFY(Furn::find(QStringLiteral("persian")));
        QVERIFY(!Furn::find(QStringLiteral("plant"))); // a decoration is no rug
        for (const Json &value : {Json(), Json("nope"), Json(7), Json::array()}) {
            const Furn::WallStyle &w = Furn::wall(value);
            QCOMPARE(w.id, QStringLiteral("plain"));
            QCOMPARE(w.color, 0xFFF8F2E8u);
        }
        QCOMPARE(Furn::wall(Json("navy")).pattern, QStringLiteral("plain"));
        QCOMPARE(Furn::wall(Json("brick")).color, 0xFFB0573Au);
        QCOMPARE(Furn::rugSize(QStringLiteral("boss"), true), QSizeF(4.6, 4.6));
        QCOMPARE(Furn::rugSize(QStringLiteral("round"), true), QSizeF(2.2, 3.0));
        QCOMPARE(Furn::rugSize(QStringLiteral("round"), false), QSizeF(3.0, 2.2));
        QCOMPARE(Furn::rugSize(QStringLiteral("unknown"), false), QSizeF(3.0, 2.2));
        auto group = [](const char *id) {
            Furn::FurnItem f;
            f.kind = Furn::FurnKind::floor;
            f.id = QLatin1String(id);
            return Furn::floorGroup(f);
        };
        QCOMPARE(group("carpet"), QStringLiteral("Ковролин"));
        QCOMPARE(group("carpet_navy"), QStringLiteral("Ковролин"));
        QCOMPARE(group("slate"), QStringLiteral("Плитка и камень"));
        QCOMPARE(group("wenge"), QStringLiteral("Дерево"));
        QCOMPARE(group("plain"), QStringLiteral("Дерево"));
    }

    void imageList()
    {
        const QList<Furn::ImageFile> files = Furn::imageFiles();
        QCOMPARE(files.size(), 154);
        QSet<QString> keys;
        for (const Furn::ImageFile &f : files)
            keys.insert(f.key);
        QCOMPARE(keys.size(), 154); // "sofa" once
        QCOMPARE(files.at(0).key, QStringLiteral("mug"));
        auto of = [&](const QString &key) {
            for (const Furn::ImageFile &f : files)
                if (f.key == key)
                    return f;
            return Furn::ImageFile();
        };
        QCOMPARE(of(QStringLiteral("floor_oak")).file, QStringLiteral("furniture/floor_oak.jpg"));
        QCOMPARE(of(QStringLiteral("floor_oak")).width, 512);
        QCOMPARE(of(QStringLiteral("desk_wood")).width, 384);
        QCOMPARE(of(QStringLiteral("art_kiss")).file, QStringLiteral("art/kiss.jpg"));
        QCOMPARE(of(QStringLiteral("out_house2")).width, 512);
        QCOMPARE(of(QStringLiteral("out_car2_b")).width, 256);
        QCOMPARE(of(QStringLiteral("out_lawn")).file, QStringLiteral("outside/out_lawn.jpg"));
        QCOMPARE(of(QStringLiteral("client_c7")).file, QStringLiteral("clients/c7.png"));
    }

    void emptyFolderStillReady()
    {
        QTemporaryDir dir;
        Furn::setAssetRoot(dir.path());
        vektest::settle(Furn::load());
        QCOMPARE(Furn::ready().value(), 1);
        QVERIFY(Furn::available().isEmpty());
        // A second pass completes at once and loads nothing.
        vektest::settle(Furn::load());
        QCOMPARE(Furn::ready().value(), 1);
    }

    // A pass has just told that it ended, its waits have not resumed yet, and the test
    // resets twice: no wait is resumed twice or after it finished, and a later pass still
    // settles. Waits kept and waits dropped (as the floor and the start-up drop theirs).
    void resetsRightAfterAPass()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("furniture"));
        QImage plant(100, 50, QImage::Format_ARGB32);
        plant.fill(Qt::green);
        QVERIFY(plant.save(dir.filePath(QStringLiteral("furniture/plant.png"))));
        Furn::setAssetRoot(dir.path());
        for (int round = 0; round < 3; ++round) {
            Furn::load(); // dropped at once
            auto kept = Furn::load();
            QVERIFY(vektest::pumpUntil([] { return Furn::ready().value() > 0; }));
            Furn::resetForTests();
            Furn::resetForTests();
            QCoreApplication::processEvents();
            QVERIFY(kept.isReady());
        }
        auto last = Furn::load();
        Furn::load(); // a second load adds no pass
        vektest::settle(std::move(last));
        QCOMPARE(Furn::ready().value(), 1);
        QCOMPARE(Furn::available().size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(Furn::ready().value(), 1);
    }

    void picturesAtTheirWidths()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("furniture"));
        QDir(dir.path()).mkpath(QStringLiteral("art"));
        QImage plant(100, 50, QImage::Format_ARGB32);
        plant.fill(Qt::green);
        QVERIFY(plant.save(dir.filePath(QStringLiteral("furniture/plant.png"))));
        QImage kiss(512, 256, QImage::Format_RGB32);
        kiss.fill(Qt::yellow);
        QVERIFY(kiss.save(dir.filePath(QStringLiteral("art/kiss.jpg"))));
        // A file that is no picture is left out without a word.
        QFile broken(dir.filePath(QStringLiteral("furniture/mug.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();

        Furn::setAssetRoot(dir.path());
        QSignalSpy ready(&Furn::ready(), &Notifier::changed);
        vektest::settle(Furn::load());
        QCOMPARE(ready.size(), 1);
        QCOMPARE(Furn::available().size(), 2);
        QCOMPARE(Furn::picture(QStringLiteral("plant")).size(), QSize(384, 192));
        QCOMPARE(Furn::picture(QStringLiteral("art_kiss")).size(), QSize(256, 128));
    }

    // A picture is decoded when it is first asked for, at the smallest of its full width and
    // its half, quarter and eighth that covers the width drawn.
    void picturesDecodeAtTheSizeDrawn_data()
    {
        QTest::addColumn<double>("drawn");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("full width") << 0.0 << QSize(512, 256);
        QTest::newRow("wider than full") << 900.0 << QSize(512, 256);
        QTest::newRow("just over a half") << 257.0 << QSize(512, 256);
        QTest::newRow("a half") << 256.0 << QSize(256, 128);
        QTest::newRow("a quarter") << 100.0 << QSize(128, 64);
        QTest::newRow("an eighth at most") << 3.0 << QSize(64, 32);
    }
    void picturesDecodeAtTheSizeDrawn()
    {
        QFETCH(double, drawn);
        QFETCH(QSize, decoded);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("furniture"));
        QImage oak(1024, 512, QImage::Format_RGB32);
        oak.fill(Qt::darkYellow);
        QVERIFY(oak.save(dir.filePath(QStringLiteral("furniture/floor_oak.jpg"))));
        Furn::setAssetRoot(dir.path());
        vektest::settle(Furn::load());
        QCOMPARE(Furn::fullSize(QStringLiteral("floor_oak")), QSize(512, 256));
        QCOMPARE(Furn::pictureBytes(), 0); // nothing decoded before it is drawn
        const QImage picture = Furn::picture(QStringLiteral("floor_oak"), drawn);
        QCOMPARE(picture.size(), decoded);
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(Furn::pictureBytes(), picture.sizeInBytes());
        QVERIFY(Furn::picture(QStringLiteral("floor_none"), drawn).isNull());
    }

    // The decoded pictures keep to their budget, the least recently drawn going first, but
    // never those drawn since the frame began; a dropped picture decodes again alike.
    void picturesKeepToTheirBudget()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("furniture"));
        const QStringList keys = {QStringLiteral("plant"), QStringLiteral("lamp"), QStringLiteral("shelf"),
                                  QStringLiteral("poster")};
        for (int i = 0; i < keys.size(); ++i) {
            QImage image(384, 384, QImage::Format_ARGB32);
            image.fill(QColor(40 * i, 90, 200));
            QVERIFY(image.save(dir.filePath(QStringLiteral("furniture/") + keys[i] + QStringLiteral(".png"))));
        }
        Furn::setAssetRoot(dir.path());
        vektest::settle(Furn::load());
        const qsizetype one = 384 * 384 * 4;
        Furn::setPictureBudget(2 * one);
        // One frame draws three: all stay, over the budget.
        Furn::nextFrame();
        const QImage plant = Furn::picture(keys[0]);
        Furn::picture(keys[1]);
        Furn::picture(keys[2]);
        QCOMPARE(Furn::pictureBytes(), 3 * one);
        // The next draws the shelf again and the poster: the plant and the lamp go.
        Furn::nextFrame();
        Furn::picture(keys[2]);
        Furn::picture(keys[3]);
        QCOMPARE(Furn::pictureBytes(), 2 * one);
        QCOMPARE_LE(Furn::pictureBytes(), Furn::pictureBudget());
        Furn::nextFrame();
        QCOMPARE(Furn::picture(keys[0]), plant);
        QCOMPARE(Furn::pictureBytes(), 2 * one);
    }

    // A picture drawn smaller decodes the level file kept for that size when it reads as a
    // picture, else its full file, shrunk.
    void levelsOrTheFullFile_data()
    {
        QTest::addColumn<double>("drawn");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("full width") << 0.0 << QSize(384, 384) << QColor(Qt::green);
        QTest::newRow("a level kept") << 150.0 << QSize(192, 192) << QColor(Qt::red);
        QTest::newRow("a level that does not read") << 90.0 << QSize(96, 96) << QColor(Qt::green);
        QTest::newRow("no level") << 40.0 << QSize(48, 48) << QColor(Qt::green);
    }
    void levelsOrTheFullFile()
    {
        QFETCH(double, drawn);
        QFETCH(QSize, decoded);
        QFETCH(QColor, colour);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("furniture"));
        const auto save = [&dir](int side, QColor fill, const QString &file) {
            QImage image(side, side, QImage::Format_ARGB32);
            image.fill(fill);
            return image.save(dir.filePath(file));
        };
        QVERIFY(save(384, Qt::green, QStringLiteral("furniture/plant.png")));
        // The level told apart from the full file by its colour.
        QVERIFY(save(192, Qt::red, Furn::levelFile(QStringLiteral("furniture/plant.png"), 192)));
        QFile broken(dir.filePath(QStringLiteral("furniture/plant@96.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();

        Furn::setAssetRoot(dir.path());
        vektest::settle(Furn::load());
        QCOMPARE(Furn::available(), QSet<QString>{QStringLiteral("plant")}); // the levels are no pictures of their own
        const QImage picture = Furn::picture(QStringLiteral("plant"), drawn);
        QCOMPARE(picture.size(), decoded);
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(picture.pixelColor(decoded.width() / 2, decoded.height() / 2), colour);
    }

    // Every bundled PNG picture keeps each smaller size it decodes at as a level file, whose
    // pixels are those its full file decodes to at that size (within rounding), and drawing it
    // at that size decodes that file.
    void bundledLevels()
    {
        vektest::settle(Furn::load());
        int levels = 0;
        for (const Furn::ImageFile &f : Furn::imageFiles()) {
            const QString path = Furn::assetRoot() + QLatin1Char('/') + f.file;
            if (!f.file.endsWith(QLatin1String(".png")) || !QFile::exists(path))
                continue;
            const QSize full = Furn::fullSize(f.key);
            QSize above = full; // drawn at half of it: the next level down
            for (const QSize level : Furn::levelSizes(full)) {
                const QString file = Furn::assetRoot() + QLatin1Char('/') + Furn::levelFile(f.file, level.width());
                const QImage stored(file);
                QVERIFY2(stored.size() == level, qPrintable(file));
                QImageReader whole(path);
                whole.setScaledSize(level);
                QVERIFY2(vektest::maxChannelDiff(stored, whole.read()) <= 2, qPrintable(file));
                QCOMPARE(Furn::picture(f.key, above.width() / 2),
                         stored.convertToFormat(QImage::Format_ARGB32_Premultiplied));
                above = level;
                ++levels;
            }
        }
        QCOMPARE_GE(levels, 100); // the houses, towers, cottages, trees, cars and clients
    }

    void bundledPicturesLoad()
    {
        // The generated pictures of the app: the floors at least.
        vektest::settle(Furn::load());
        QVERIFY(Furn::available().contains(QStringLiteral("floor_oak")));
        QCOMPARE(Furn::picture(QStringLiteral("floor_oak")).width(), 512);
    }
};

VEK_TEST(CatalogueTest)
#include "tst_catalogue.moc"
