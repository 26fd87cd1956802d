#include "async_wait.h"
#include "fake_media_player.h"
#include "media_kit.h"
#include "test_registry.h"

#include "vek_office/core/engine/demo.h"
#include "vek_office/screens/media/chat_audio.h"
#include "vek_office/screens/media/chat_video_page.h"
#include "vek_office/screens/media/file_card.h"
#include "vek_office/screens/media/image_zoom_page.h"
#include "vek_office/widgets/platform/save_picker.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSlider>
#include <QTest>

using namespace vek;
using namespace mediatest;
using vektest::Reply;

namespace {

QByteArray pngOf(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(QColor(0x40, 0x80, 0xC0));
    return encoded(picture);
}

// Files under a folder, recursively.
QStringList filesUnder(const QString &root)
{
    QStringList out;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        out << it.next();
    return out;
}

} // namespace

class TestFileCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        FileCard::infoCache().clear();
        ChatAudio::resetForTests();
    }
    void cleanup()
    {
        SavePicker::setHandler({});
        FileCard::setProgramCheck({});
        ChatAudio::resetForTests();
    }

    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("rest");
        QTest::newRow("no marker keeps the text") << QStringLiteral("  привет \n") << QStringList() << QStringLiteral("  привет \n");
        QTest::newRow("only a marker") << QStringLiteral("[Файл: /a/b.txt]") << QStringList{QStringLiteral("/a/b.txt")} << QString();
        QTest::newRow("trimmed path, breaks before")
            << QStringLiteral("Готово\n\n[Файл:   /x/y z.pdf  ]") << QStringList{QStringLiteral("/x/y z.pdf")} << QStringLiteral("Готово");
        QTest::newRow("several, joined where they stood")
            << QStringLiteral(" a [Файл: /1.png] b\n[Файл: /2.mp3] c ")
            << QStringList{QStringLiteral("/1.png"), QStringLiteral("/2.mp3")} << QStringLiteral("a  b c");
        QTest::newRow("line break inside is no marker") << QStringLiteral("[Файл: /a\nb]") << QStringList() << QStringLiteral("[Файл: /a\nb]");
        QTest::newRow("empty marker is no marker") << QStringLiteral("x [Файл: ]") << QStringList() << QStringLiteral("x [Файл: ]");
        QTest::newRow("blank marker is no marker") << QStringLiteral("x [Файл:   ]") << QStringList() << QStringLiteral("x [Файл:   ]");
        QTest::newRow("ends at the first bracket")
            << QStringLiteral("[Файл: /a]b]") << QStringList{QStringLiteral("/a")} << QStringLiteral("b]");
    }
    void split()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, paths);
        QFETCH(QString, rest);
        const auto [gotPaths, gotRest] = splitFiles(text);
        QCOMPARE(gotPaths, paths);
        QCOMPARE(gotRest, rest);
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0 Б");
        QTest::newRow("1023") << qint64(1023) << QStringLiteral("1023 Б");
        QTest::newRow("1024") << qint64(1024) << QStringLiteral("1 КБ");
        QTest::newRow("1536 rounds up") << qint64(1536) << QStringLiteral("2 КБ");
        QTest::newRow("1048575") << qint64(1048575) << QStringLiteral("1024 КБ");
        QTest::newRow("1048576") << qint64(1048576) << QStringLiteral("1.0 МБ");
        QTest::newRow("10485759") << qint64(10485759) << QStringLiteral("10.0 МБ");
        QTest::newRow("10485760") << qint64(10485760) << QStringLiteral("10 МБ");
        QTest::newRow("1073741823") << qint64(1073741823) << QStringLiteral("1024 МБ");
        QTest::newRow("1073741824") << qint64(1073741824) << QStringLiteral("1.0 ГБ");
        QTest::newRow("2.5 GB") << qint64(2684354560) << QStringLiteral("2.5 ГБ");
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(fileSize(bytes), text);
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("png") << QStringLiteral("a.PNG") << QStringLiteral("picture");
        QTest::newRow("svg is a picture icon") << QStringLiteral("logo.svg") << QStringLiteral("picture");
        QTest::newRow("mov") << QStringLiteral("clip.mov") << QStringLiteral("video");
        QTest::newRow("m4a") << QStringLiteral("Memo.M4A") << QStringLiteral("mic");
        QTest::newRow("zip") << QStringLiteral("x.zip") << QStringLiteral("package");
        QTest::newRow("app") << QStringLiteral("Tool.app") << QStringLiteral("package");
        QTest::newRow("txt") << QStringLiteral("notes.txt") << QStringLiteral("bars");
        QTest::newRow("empty name") << QString() << QStringLiteral("bars");
    }
    void kinds()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        const IconData got = FileCard::iconFor(name);
        const QHash<QString, IconData> byName = {{QStringLiteral("picture"), icons::picture},
                                                 {QStringLiteral("video"), icons::videoCamera},
                                                 {QStringLiteral("mic"), icons::mic},
                                                 {QStringLiteral("package"), icons::parcel},
                                                 {QStringLiteral("bars"), icons::list}};
        QCOMPARE(got.data(), byName.value(icon).data());
    }

    void clocks_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << QStringLiteral("0:00");
        QTest::newRow("7 s") << qint64(7'900) << QStringLiteral("0:07");
        QTest::newRow("75 s") << qint64(75'000) << QStringLiteral("1:15");
        QTest::newRow("12:30") << qint64(750'000) << QStringLiteral("12:30");
        QTest::newRow("hour not wrapped") << qint64(3'725'000) << QStringLiteral("62:05");
        QTest::newRow("75:03") << qint64(4'503'000) << QStringLiteral("75:03");
    }
    void clocks()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(clockText(ms), text);
    }

    // One info request per path for the process; a failure is not kept and a later card
    // asks again.
    void infoOncePerPath()
    {
        MediaWorld world;
        world.engine.route("GET", "/api/file/info", [](const vektest::Recorded &r) {
            if (r.rawQuery.contains("gone"))
                return Reply::json(R"({"error":"нет файла"})", 404);
            if (r.rawQuery.contains("nosize"))
                return Reply::json(R"({"name":"x"})");
            return Reply::json(R"({"size":1536})");
        });
        {
            FileCard card(*world.store, QStringLiteral(" /w/report.pdf "));
            QCOMPARE(card.path(), QStringLiteral("/w/report.pdf"));
            QCOMPARE(card.sizeText(), QStringLiteral("…"));
            QTRY_COMPARE(card.sizeText(), QStringLiteral("2 КБ"));
        }
        FileCard again(*world.store, QStringLiteral("/w/report.pdf"));
        QCOMPARE(again.sizeText(), QStringLiteral("2 КБ"));
        QCOMPARE(world.engine.count("/api/file/info"), 1);

        FileCard noSize(*world.store, QStringLiteral("/w/nosize.mov"));
        QTRY_VERIFY(noSize.info().has_value());
        QCOMPARE(noSize.sizeText(), QStringLiteral("…"));

        {
            FileCard gone(*world.store, QStringLiteral("/w/gone.mp4"));
            QTRY_VERIFY(gone.error().has_value());
            QCOMPARE(gone.sizeText(), QStringLiteral("файла нет на компьютере"));
            gone.tap(); // nothing opens
            QCOMPARE(world.nav->depth(), 0);
        }
        FileCard later(*world.store, QStringLiteral("/w/gone.mp4"));
        QTRY_VERIFY(later.error().has_value());
        QVERIFY(!FileCard::infoCache().contains(QStringLiteral("/w/gone.mp4")));
        QCOMPARE(world.engine.count("/api/file/info"), 4);
    }

    // A video's size text, a picture's preview and zoom, an svg's lack of both.
    void kindsOnCards()
    {
        MediaWorld world;
        world.engine.route("GET", "/api/file/info", Reply::json(R"({"size":2048})"));
        const QByteArray png = pngOf(600, 400);
        world.engine.route("GET", "/api/file", [png](const vektest::Recorded &) {
            Reply reply;
            reply.contentType = "image/png";
            reply.body = png;
            return reply;
        });
        world.window->show();

        auto *video = new FileCard(*world.store, QStringLiteral("/v/clip.mp4"), false, world.nav->widget(0));
        QTRY_COMPARE(video->sizeText(), QStringLiteral("Нажми, чтобы посмотреть · 2 КБ"));

        auto *svg = new FileCard(*world.store, QStringLiteral("/p/logo.svg"), false, world.nav->widget(0));
        QTRY_VERIFY(svg->info().has_value());
        QVERIFY(!svg->previewable());
        svg->tap();
        QCOMPARE(world.nav->depth(), 0);

        auto *picture = new FileCard(*world.store, QStringLiteral("/p/photo.jpg"), false, world.nav->widget(0));
        QVERIFY(!picture->previewable()); // no info yet: no zoom
        QTRY_VERIFY(picture->previewable());
        QTRY_VERIFY(world.engine.count("/api/file") >= 1);
        const QList<vektest::Recorded> asked = world.engine.requests("/api/file");
        QVERIFY(asked.first().rawQuery.contains("w=1200"));
        picture->tap();
        QCOMPARE(world.nav->depth(), 1);
        auto *zoom = qobject_cast<ImageZoomPage *>(world.nav->top());
        QVERIFY(zoom);
        QTRY_VERIFY(world.engine.requests("/api/file").last().rawQuery.contains("w=2400"));
        QTRY_VERIFY(zoom->loaded());
    }

    // Saving: progress reaches the card, the saved bytes are the engine's, a cancel or a
    // refusal leaves no file behind.
    void saving_data()
    {
        QTest::addColumn<int>("framing");
        QTest::newRow("length") << int(Reply::Framing::length);
        QTest::newRow("chunked") << int(Reply::Framing::chunked);
    }
    void saving()
    {
        QFETCH(int, framing);
        MediaWorld world;
        QByteArray body(3 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(i * 7 % 251);
        world.engine.route("GET", "/api/file/info", Reply::json(R"({"size":3145728})"));
        world.engine.route("GET", "/api/file", [body, framing](const vektest::Recorded &) {
            Reply reply;
            reply.contentType = "application/octet-stream";
            reply.body = body;
            reply.framing = Reply::Framing(framing);
            return reply;
        });
        const QString target = world.env.root() + QStringLiteral("/saved/report.bin");
        QDir().mkpath(QFileInfo(target).absolutePath());
        QString suggested;
        SavePicker::setHandler([&](QWidget *, const QString &s) {
            suggested = s;
            return target;
        });
        FileCard card(*world.store, QStringLiteral("/w/report.bin"));
        QList<double> progress;
        connect(&card, &FileCard::stateChanged, &card, [&] {
            if (card.downloading())
                progress << card.downloadProgress();
        });
        card.download();
        QVERIFY(card.downloading());
        QTRY_VERIFY(QFile::exists(target));
        QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("report.bin"));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), body);
        if (Reply::Framing(framing) == Reply::Framing::length) {
            QVERIFY(!progress.isEmpty());
            QVERIFY(progress.last() > 0.5);
        }
        QVERIFY(!card.downloading());
        QVERIFY(world.toastText().startsWith(QStringLiteral("Файл сохранён")));
        // Nothing stays in the private download folder.
        QCOMPARE(filesUnder(VekApi::privateTempDir() + QStringLiteral("/vek-files")), QStringList());
    }

    void cancelLeavesNothing()
    {
        MediaWorld world;
        world.engine.route("GET", "/api/file/info", Reply::json(R"({"size":10})"));
        const auto body = std::make_shared<vektest::ReplyGate>();
        world.engine.route("GET", "/api/file", [body](const vektest::Recorded &) {
            Reply reply;
            reply.contentType = "application/octet-stream";
            reply.body = QByteArray(2 * 1024 * 1024, 'x');
            reply.bodyGate = body; // the body comes after the cancel
            return reply;
        });
        bool asked = false;
        SavePicker::setHandler([&](QWidget *, const QString &) {
            asked = true;
            return QString();
        });
        FileCard card(*world.store, QStringLiteral("/w/big.bin"));
        card.download();
        QVERIFY(world.engine.waitForRequests("/api/file", 1));
        card.cancelDownload();
        QVERIFY(!card.downloading());
        body->open();
        QVERIFY(vektest::waitQuiet()); // what the card started is over
        QVERIFY(!asked);
        QCOMPARE(filesUnder(VekApi::privateTempDir() + QStringLiteral("/vek-files")), QStringList());

        // The owner cancels the save dialog: the fetched copy goes too.
        world.engine.route("GET", "/api/file", Reply::text("short"));
        card.download();
        QTRY_VERIFY(asked);
        QTRY_VERIFY(!card.downloading());
        QCOMPARE(filesUnder(VekApi::privateTempDir() + QStringLiteral("/vek-files")), QStringList());
    }

    // Refusals reach the toast: the sample office, a name download will not use, the
    // engine's own error.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QString>("toast");
        QTest::newRow("sample office") << QStringLiteral("/w/a.txt") << true << QString::fromUtf8(kSampleText);
        QTest::newRow("empty name") << QStringLiteral("/w/dir/") << false << QStringLiteral("Недопустимое имя файла");
        QTest::newRow("dot dot") << QStringLiteral("/w/..") << false << QStringLiteral("Недопустимое имя файла");
        QTest::newRow("engine refuses") << QStringLiteral("/w/secret.txt") << false << QStringLiteral("Нет доступа");
    }
    void saveRefusals()
    {
        QFETCH(QString, path);
        QFETCH(bool, sample);
        QFETCH(QString, toast);
        MediaWorld world;
        world.engine.route("GET", "/api/file/info", Reply::json(R"({"size":10})"));
        world.engine.route("GET", "/api/file", Reply::json(R"({"error":"Нет доступа"})", 403));
        if (sample)
            world.store->api = VekApi(QStringLiteral("http://sample.invalid"), QString(), {},
                                      std::make_shared<DemoOffice>());
        SavePicker::setHandler([](QWidget *, const QString &) { return QStringLiteral("/nowhere"); });
        FileCard card(*world.store, path);
        if (!sample)
            QTRY_VERIFY(card.info().has_value());
        card.download();
        QTRY_COMPARE(world.toastText(), toast);
        QVERIFY(!card.downloading());
    }

    // "Открыть" on a program asks first and shows the whole path; a refusal sends nothing.
    void programsAskFirst()
    {
        MediaWorld world;
        world.engine.route("GET", "/api/file/info", Reply::json(R"({"size":10})"));
        world.engine.route("POST", "/api/file/reveal", Reply::json(R"({"ok":true})"));
        QStringList asked;
        bool allow = false;
        FileCard::setProgramCheck([&](QWidget *, const QString &path) {
            asked << path;
            return allow;
        });
        QVERIFY(FileCard::isProgram(QStringLiteral("/Applications/Tool.app/")));
        QVERIFY(FileCard::isProgram(QStringLiteral("/tmp/run.command")));
        QVERIFY(FileCard::isProgram(QStringLiteral("/usr/local/bin/thing")));
        QVERIFY(!FileCard::isProgram(QStringLiteral("/w/report.pdf")));

        FileCard script(*world.store, QStringLiteral("/tmp/x/install.sh"));
        script.reveal(true);
        QCOMPARE(asked, QStringList{QStringLiteral("/tmp/x/install.sh")});
        QVERIFY(vektest::waitQuiet()); // a request sent would be answered by now
        QCOMPARE(world.engine.count("/api/file/reveal"), 0);
        script.reveal(false); // showing it in its folder starts nothing
        QVERIFY(world.engine.waitForRequests("/api/file/reveal", 1));
        allow = true;
        script.reveal(true);
        QVERIFY(world.engine.waitForRequests("/api/file/reveal", 2));
        const QByteArray body = world.engine.requests("/api/file/reveal").last().body;
        QCOMPARE(body, QByteArray("{\"path\":\"/tmp/x/install.sh\",\"open\":true}"));

        FileCard pdf(*world.store, QStringLiteral("/w/report.pdf"));
        pdf.reveal(true);
        QVERIFY(world.engine.waitForRequests("/api/file/reveal", 3));
        QCOMPARE(asked.size(), 2);
    }

    // The play button and timeline follow the one player; a failure shows in a toast.
    void audioOnTheCard()
    {
        MediaWorld world;
        FakePlayers players;
        world.engine.route("GET", "/api/file/info", Reply::json(R"({"size":2048})"));
        world.engine.route("GET", "/api/file", Reply::text("RIFF...."));
        FileCard card(*world.store, QStringLiteral("/a/voice.m4a"));
        QTRY_COMPARE(card.sizeText(), QStringLiteral("2 КБ"));
        card.listen();
        QTRY_VERIFY(ChatAudio::one().playing);
        players.last()->advance(65'000);
        QCOMPARE(ChatAudio::one().position, 65'000);
        QVERIFY(card.findChild<QSlider *>()->isVisibleTo(&card));

        players.next = FakeMediaPlayer::Outcome::fails;
        FileCard other(*world.store, QStringLiteral("/a/other.mp3"));
        players.last()->outcome = FakeMediaPlayer::Outcome::fails;
        other.listen();
        QTRY_COMPARE(world.toastText(), QStringLiteral("Не проигралось: ") + MediaPlayer::cannotPlayText());
        QVERIFY(!ChatAudio::one().path);
    }
};

VEK_TEST(TestFileCard)
#include "tst_file_card.moc"
