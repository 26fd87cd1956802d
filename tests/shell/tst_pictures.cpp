// Pictures on their way into a message: fitting, the strip, the offer of the newest photo
// over a fake library, and the desktop library over a folder.

#include "test_registry.h"

#include "blank_png.h"
#include "fake_http.h"
#include "shell_kit.h"

#include "dialogs_kit.h"
#include "temp_env.h"
#include "vek_office/core/base/gate.h"
#include "vek_office/gui/picture_fit.h"
#include "vek_office/screens/dialogs/pic_strip.h"
#include "vek_office/screens/dialogs/recent_photo.h"
#include "vek_office/widgets/platform/fake_photo_library.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

using namespace vek;
using namespace dialogkit;

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture of the given size: a colour with a darker band, so that scaling shows.
QByteArray makePicture(int width, int height, const char *format = "PNG", QColor color = QColor(0xD9, 0x77, 0x57))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(QRect(0, height / 3, width, height / 3), color.darker(160));
    painter.end();
    return encoded(image, format);
}

// A real JPEG whose header claims another size: a huge picture that costs nothing to make.
QByteArray claimingSize(int width, int height)
{
    QByteArray bytes = makePicture(64, 48, "JPEG");
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    Q_ASSERT(frame > 0);
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes;
}

QSize sizeOf(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.size();
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8");
}

struct PhotoDesk : Desk {
    FakePhotoLibrary library;
    PhotoDesk() { RecentPhoto::forgetLastTaken(); }
    ~PhotoDesk() { RecentPhoto::forgetLastTaken(); }
};

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pictures decoded to be shown stay within the caps whatever they are asked at: a
    // narrow one at a large width, one of a million rows, one above Qt's own decoding cap
    // but within the app's one limit (it opens), one above that limit (refused).
    void picturesShown_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("shown"); // empty: refused
        QTest::newRow("500 x 300 at 2048 wide") << makePicture(500, 300) << 2048 << QSize(2048, 1229);
        QTest::newRow("200 x 20000 at 2048 wide") << vektest::blankPng(200, 20000) << 2048 << QSize(82, 8192);
        QTest::newRow("1 x 1000000 at 2048 wide") << vektest::blankPng(1, 1000000) << 2048 << QSize(1, 8192);
        QTest::newRow("1 x 1000000 at its size") << vektest::blankPng(1, 1000000) << 0 << QSize(1, 8192);
        QTest::newRow("6000 x 6000, 36 megapixels") << vektest::blankPng(6000, 6000) << 0 << QSize(4000, 4000);
        QTest::newRow("8000 x 8000, 64 megapixels") << vektest::blankPng(8000, 8000) << 0 << QSize();
        QTest::newRow("no picture") << QByteArray("not a picture") << 0 << QSize();
    }
    void picturesShown()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, width);
        QFETCH(QSize, shown);
        const QImage image = picture::decodeShown(bytes, width, true);
        if (shown.isEmpty())
            QVERIFY(image.isNull());
        else
            QCOMPARE(image.size(), shown);
        QVERIFY(image.sizeInBytes() <= 64 * 1024 * 1024);
    }

    // The common formats are known by their first bytes, so that a picture is read by its
    // own format's reader alone, and reads as when its format is looked for; a format
    // not among them is left to be found.
    void formatsKnownByTheirFirstBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG") << makePicture(60, 40, "PNG") << QByteArray("png");
        QTest::newRow("JPEG") << makePicture(60, 40, "JPEG") << QByteArray("jpeg");
        QTest::newRow("WEBP") << makePicture(60, 40, "WEBP") << QByteArray("webp");
        QTest::newRow("BMP") << makePicture(60, 40, "BMP") << QByteArray();
        QTest::newRow("GIF header") << QByteArray("GIF89a\x3c\0\x28\0", 10) << QByteArray("gif");
        QTest::newRow("PNG cut short") << QByteArray("\x89PNG", 4) << QByteArray();
        QTest::newRow("no picture") << QByteArray("not a picture") << QByteArray();
    }
    void formatsKnownByTheirFirstBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QCOMPARE(picture::formatOf(bytes), format);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        picture::nameFormat(reader, bytes);
        if (!format.isEmpty())
            QCOMPARE(reader.format(), format);
        const QImage named = reader.read();
        const QImage found = QImage::fromData(bytes);
        QCOMPARE(named.isNull(), found.isNull());
        if (!found.isNull())
            QCOMPARE(named.convertToFormat(QImage::Format_RGB32), found.convertToFormat(QImage::Format_RGB32));
    }

    // A 5600 x 5600 avatar is kept as a 512 px copy, decoded off the UI thread, which the
    // scene draws by the size the engine sent; the store holds about what a small one takes.
    void stickersDecodedAsDrawn()
    {
        vektest::FakeHttpServer engine;
        engine.route("GET", "/avatars/ann.png", vektest::Reply{200, "image/png", {}, vektest::blankPng(5600, 5600)});
        engine.route("GET", "/avatars/bo.png", vektest::Reply{200, "image/png", {}, makePicture(128, 128)});
        std::atomic<int> onUiThread = 0;
        installPictureDecoder([&onUiThread](const QByteArray &bytes, int maxSide) -> Picture {
            if (QThread::currentThread() == qApp->thread())
                ++onUiThread;
            return QVariant::fromValue(picture::decodeStandIn(bytes, maxSide));
        });
        const auto restore = qScopeGuard([] { installPictureDecoder({}); });
        shellkit::StoreFixture fixture;
        VekStore &store = *fixture.store;
        store.api = VekApi(engine.baseUrl(), QString());
        Sticker placement;
        placement.ppu = 100;
        placement.v = 1;
        store.stickers.insert(QStringLiteral("ann"), placement);
        store.stickers.insert(QStringLiteral("bo"), placement);
        QCoro::waitFor(store._loadStickers());
        QCOMPARE(onUiThread.load(), 0);
        const QImage huge = store.stickerImages.value(QStringLiteral("ann")).value<QImage>();
        const QImage control = store.stickerImages.value(QStringLiteral("bo")).value<QImage>();
        QCOMPARE(huge.size(), QSize(512, 512));
        QCOMPARE(huge.deviceIndependentSize(), QSizeF(5600, 5600));
        QCOMPARE(control.size(), QSize(128, 128));
        QCOMPARE(control.deviceIndependentSize(), QSizeF(128, 128));
        QVERIFY(huge.sizeInBytes() - control.sizeInBytes() <= 2 * 1024 * 1024);
    }

    void fitsIntoTheBox_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("wide") << QSize(4000, 1000) << QSize(2400, 600);
        QTest::newRow("tall") << QSize(1000, 5000) << QSize(480, 2400);
        QTest::newRow("small stays") << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("exactly the box") << QSize(2400, 2400) << QSize(2400, 2400);
    }
    void fitsIntoTheBox()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, fitted);
        const QByteArray out = picture::fitJpeg(makePicture(source.width(), source.height()));
        QVERIFY(isJpeg(out));
        QCOMPARE(sizeOf(out), fitted);
        // The preview covers its square.
        const QByteArray preview = picture::coverJpeg(makePicture(source.width(), source.height()));
        QVERIFY(isJpeg(preview));
        QCOMPARE(sizeOf(preview), QSize(120, 120));
    }

    void unusablePicturesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a picture") << QByteArray("это не картинка") << picture::unreadableText();
        QTest::newRow("cut short") << makePicture(400, 300, "PNG").left(60) << picture::unreadableText();
        QTest::newRow("16,000 px wide") << makePicture(16'000, 40, "PNG") << picture::tooLargeText();
        QTest::newRow("too many pixels") << claimingSize(8'000, 8'000) << picture::tooLargeText();
        QTest::newRow("taller than the limit") << claimingSize(100, 20'000) << picture::tooLargeText();
    }
    void unusablePicturesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            picture::fitJpeg(bytes);
            QFAIL("the picture was taken");
        } catch (const PictureError &error) {
            QCOMPARE(error.message(), message);
        }
        QVERIFY(picture::thumbnail(bytes, 240).isNull());

        // On the way into the strip: a toast, and the strip stays as it was.
        Desk desk;
        PicStrip strip({makePicture(300, 200)});
        const std::optional<QByteArray> prepared = vektest::settle(preparePicture(bytes));
        QVERIFY(!prepared);
        QCOMPARE(desk.toastText(), message);
        QCOMPARE(strip.count(), 1);
    }

    void preparedPicturesAreSendable()
    {
        Desk desk;
        const std::optional<QByteArray> prepared = vektest::settle(preparePicture(makePicture(3000, 2000, "PNG")));
        QVERIFY(prepared && isJpeg(*prepared));
        QCOMPARE(sizeOf(*prepared), QSize(2400, 1600));
        QCOMPARE(desk.toastText(), QString());
    }

    void stripCountsAndReports()
    {
        QList<int> marked, removed;
        PicStrip strip({makePicture(300, 200), makePicture(200, 300), makePicture(100, 100)}, false,
                       [&](int i) { marked << i; }, [&](int i) { removed << i; });
        strip.resize(480, strip.sizeHint().height());
        strip.show();
        QCOMPARE(strip.lineText(), QStringLiteral("3 из 10 · нажми на картинку, чтобы порисовать"));
        QCOMPARE(strip.pictureButtons().first()->accessibleName(), QStringLiteral("Картинка 1: нарисовать пометки"));
        click(strip.removeButtons().at(1));
        click(strip.pictureButtons().at(0));
        QCOMPARE(removed, QList<int>{1});
        QCOMPARE(marked, QList<int>{0});
        QCOMPARE(strip.removeButtons().first()->toolTip(), QStringLiteral("Убрать картинку"));

        strip.setSending(true);
        QCOMPARE(strip.lineText(), QStringLiteral("Отправляю картинки…"));
        click(strip.pictureButtons().at(0));
        QVERIFY(!strip.removeButtons().at(1)->isEnabled());
        QCOMPARE(marked, QList<int>{0});
        QCOMPARE(removed, QList<int>{1});

        strip.setSending(false);
        strip.setPictures({makePicture(300, 200)});
        QCOMPARE(strip.lineText(), QStringLiteral("1 из 10 · нажми на картинку, чтобы порисовать"));
        QCOMPARE(strip.pictureButtons().size(), 1);
    }

    void askRefusedHides()
    {
        PhotoDesk desk;
        desk.library.state = PhotoAccess::undecided;
        desk.library.answer = PhotoAccess::denied;
        desk.library.addNewest(QStringLiteral("p1"), makePicture(600, 400));
        RecentPhoto photo(&desk.library);
        vektest::settle(photo.start());
        QCOMPARE(photo.state(), QStringLiteral("ask"));
        QCOMPARE(vektest::settle(photo.take()), std::nullopt);
        QCOMPARE(photo.state(), QStringLiteral("hidden"));
        QCOMPARE(desk.library.accessRequests, 1);
        QVERIFY(!photo.busy());
    }

    void askGrantedOnAnEmptyLibrary()
    {
        PhotoDesk desk;
        desk.library.state = PhotoAccess::undecided;
        RecentPhoto photo(&desk.library);
        vektest::settle(photo.start());
        QCOMPARE(vektest::settle(photo.take()), std::nullopt);
        QCOMPARE(photo.state(), QStringLiteral("hidden"));
    }

    void askGrantedTakesTheNewest()
    {
        PhotoDesk desk;
        desk.library.state = PhotoAccess::undecided;
        desk.library.addNewest(QStringLiteral("p1"), makePicture(3600, 2400, "JPEG"));
        RecentPhoto photo(&desk.library);
        vektest::settle(photo.start());
        const std::optional<QByteArray> taken = vektest::settle(photo.take());
        QVERIFY(taken && isJpeg(*taken));
        QCOMPARE(sizeOf(*taken), QSize(2400, 1600));
        QCOMPARE(photo.state(), QStringLiteral("hidden"));
        QCOMPARE(RecentPhoto::lastTaken(), QStringLiteral("p1"));
        // The preview, then the photo: 120 cropped at quality 80, then 2400 at 92.
        QCOMPARE(desk.library.requests.size(), 2);
        QVERIFY(desk.library.requests.at(0).fill);
        QCOMPARE(desk.library.requests.at(0).side, 120);
        QCOMPARE(desk.library.requests.at(0).quality, 80);
        QCOMPARE(desk.library.requests.at(1).side, 2400);
        QCOMPARE(desk.library.requests.at(1).quality, 92);
    }

    void offeredOncePerProcess()
    {
        PhotoDesk desk;
        desk.library.addNewest(QStringLiteral("p1"), makePicture(600, 400));
        RecentPhoto first(&desk.library);
        vektest::settle(first.start());
        QCOMPARE(first.state(), QStringLiteral("ready"));
        QVERIFY(first.thumb());
        QCOMPARE(sizeOf(*first.thumb()), QSize(120, 120));
        QVERIFY(vektest::settle(first.take()));

        // Another chat: the same photo is not offered again.
        RecentPhoto second(&desk.library);
        vektest::settle(second.start());
        QCOMPARE(second.state(), QStringLiteral("hidden"));

        // A newer photo is.
        desk.library.addNewest(QStringLiteral("p2"), makePicture(400, 600));
        vektest::settle(second.start());
        QCOMPARE(second.state(), QStringLiteral("ready"));
        QCOMPARE(second.asset()->id, QStringLiteral("p2"));
        // Looked up again with its preview at hand: nothing is loaded twice.
        const int loads = int(desk.library.requests.size());
        vektest::settle(second.start());
        QCOMPARE(desk.library.requests.size(), loads);
        QCOMPARE(second.state(), QStringLiteral("ready"));
    }

    void secondTapWhileTakingGetsNothing()
    {
        PhotoDesk desk;
        desk.library.addNewest(QStringLiteral("p1"), makePicture(600, 400));
        RecentPhoto photo(&desk.library);
        vektest::settle(photo.start());
        auto *chip = new RecentPhotoChip(&photo, {}, &desk.window);
        chip->show();
        QVERIFY(chip->isEnabled());

        Gate gate;
        desk.library.hold = &gate;
        auto first = std::make_shared<std::optional<std::optional<QByteArray>>>();
        [](RecentPhoto *p, std::shared_ptr<std::optional<std::optional<QByteArray>>> out) -> QCoro::Task<> {
            *out = co_await p->take();
        }(&photo, first);
        QVERIFY(photo.busy());
        QVERIFY(!chip->isEnabled());
        QCOMPARE(vektest::settle(photo.take()), std::nullopt);
        QVERIFY(photo.busy());

        gate.open();
        QVERIFY(desk.waitFor([&] { return first->has_value(); }));
        QVERIFY(first->value().has_value());
        QVERIFY(!photo.busy());
        QVERIFY(chip->isHidden()); // the offer is used up
    }

    void disposedOfferStaysQuiet()
    {
        PhotoDesk desk;
        desk.library.addNewest(QStringLiteral("p1"), makePicture(600, 400));
        RecentPhoto photo(&desk.library);
        vektest::settle(photo.start());
        Gate gate;
        desk.library.hold = &gate;
        QSignalSpy changes(&photo, &RecentPhoto::changed);
        auto done = std::make_shared<bool>(false);
        [](RecentPhoto *p, std::shared_ptr<bool> out) -> QCoro::Task<> {
            co_await p->take();
            *out = true;
        }(&photo, done);
        const int before = int(changes.size());
        photo.dispose();
        gate.open();
        QVERIFY(desk.waitFor([&] { return *done; }));
        QCOMPARE(changes.size(), before);
        QCOMPARE(photo.state(), QStringLiteral("ready"));
    }

    void libraryFailureGivesNothing()
    {
        PhotoDesk desk;
        desk.library.state = PhotoAccess::undecided;
        desk.library.failLookup = true;
        RecentPhoto photo(&desk.library);
        vektest::settle(photo.start());
        QCOMPARE(vektest::settle(photo.take()), std::nullopt);
        QVERIFY(!photo.busy());

        // A photo too large to send is told, not sent.
        desk.library.failLookup = false;
        desk.library.addNewest(QStringLiteral("huge"), makePicture(16'000, 40));
        RecentPhoto other(&desk.library);
        desk.library.state = PhotoAccess::undecided;
        vektest::settle(other.start());
        QCOMPARE(vektest::settle(other.take()), std::nullopt);
        QCOMPARE(desk.toastText(), picture::tooLargeText());
        QCOMPARE(RecentPhoto::lastTaken(), std::nullopt);
    }

    void desktopLibraryOffersTheNewestPicture()
    {
        vektest::TempEnv env;
        const QString folder = env.configDir() + QStringLiteral("/Pictures");
        QDir().mkpath(folder + QStringLiteral("/Screenshots"));
        QDir().mkpath(folder + QStringLiteral("/.hidden"));
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        const auto write = [&](const QString &name, const QByteArray &bytes, int minutes) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            QVERIFY(file.flush()); // written out before the time is set
            QVERIFY(file.setFileTime(base.addSecs(minutes * 60), QFileDevice::FileModificationTime));
        };
        write(QStringLiteral("old.jpg"), makePicture(800, 600, "JPEG"), 1);
        write(QStringLiteral("Screenshots/shot.png"), makePicture(3200, 1800), 5);
        write(QStringLiteral("notes.txt"), "текст", 9);
        write(QStringLiteral(".secret.png"), makePicture(10, 10), 9);
        write(QStringLiteral(".hidden/inner.png"), makePicture(10, 10), 9);

        DesktopPhotoLibrary library(folder);
        QCOMPARE(library.access(), PhotoAccess::full);
        const std::optional<PhotoItem> newest = vektest::settle(library.newestImage());
        QVERIFY(newest);
        QCOMPARE(DesktopPhotoLibrary::pathOf(*newest), folder + QStringLiteral("/Screenshots/shot.png"));
        PhotoRequest request;
        const std::optional<QByteArray> data = vektest::settle(library.imageData(*newest, request));
        QVERIFY(data && isJpeg(*data));
        QCOMPARE(sizeOf(*data), QSize(2400, 1350));

        // The same file written again is another photo.
        write(QStringLiteral("Screenshots/shot.png"), makePicture(300, 200), 6);
        QVERIFY(vektest::settle(library.newestImage())->id != newest->id);

        DesktopPhotoLibrary empty(env.configDir() + QStringLiteral("/nothing"));
        QCOMPARE(vektest::settle(empty.newestImage()), std::nullopt);
    }
};

VEK_TEST(TestPictures)
#include "tst_pictures.moc"
