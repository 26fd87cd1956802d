#include "async_wait.h"
#include "fake_media_player.h"
#include "media_kit.h"
#include "picture_checks.h"
#include "quiet.h"
#include "test_registry.h"
#include "waits.h"

#include "vek_office/screens/media/chat_audio.h"
#include "vek_office/screens/media/chat_video_page.h"
#include "vek_office/screens/media/crop_page.h"
#include "vek_office/screens/media/file_card.h"
#include "vek_office/screens/media/image_zoom_page.h"
#include "vek_office/screens/media/markup_page.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/voice_text_field.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

using namespace vek;
using namespace mediatest;
using vektest::Reply;

namespace {

QImage sunset(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x2E, 0x4A, 0x8C));
    sky.setColorAt(1, QColor(0xF2, 0xA6, 0x5A));
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor(0xFF, 0xE0, 0x8A));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(w * 0.7, h * 0.55), h * 0.12, h * 0.12);
    painter.setBrush(QColor(0x2B, 0x3A, 0x2E));
    painter.drawRect(QRectF(0, h * 0.75, w, h * 0.25));
    return picture;
}

void save(QWidget &window, const QString &name)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Every file asked for has come and been drawn, and nothing moves any more.
    QVERIFY(vektest::waitQuiet());
    QVERIFY(vektest::waitFor([&] { return vektest::animationsEnded(&window); }));
    QVERIFY(vektest::waitQuiet());
    vektest::holdEndless(&window);
    const QImage shot = window.grab().toImage();
    QVERIFY(!vektest::blank(shot));
    const QStringList cut = vektest::clippedLabels(&window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    const QString folder = QStringLiteral(VEK_BUILD_DIR "/gallery");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QVERIFY(shot.save(path));
    qInfo("gallery: %s", qPrintable(path));
}

} // namespace

class TestMediaGallery : public QObject {
    Q_OBJECT

    // One column of file cards and a voice field in one palette.
    QWidget *cards(MediaWorld &world, bool dark, int width)
    {
        auto *page = new QWidget;
        page->setAutoFillBackground(true);
        VekTheme::scope(page, dark);
        page->setFixedWidth(width);
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(10);
        for (const char *path : {"/Users/me/office/report-2026.pdf", "/Users/me/office/voice-note.m4a",
                                 "/Users/me/office/promo.mp4", "/Users/me/office/gone.zip",
                                 "/Users/me/office/photo.jpg"})
            column->addWidget(new FileCard(*world.store, QString::fromLatin1(path)));
        auto *bubble = new QWidget;
        bubble->setAutoFillBackground(true);
        QPalette p = bubble->palette();
        p.setColor(QPalette::Window, VekTheme::vek(page).ink);
        bubble->setPalette(p);
        auto *inBubble = new QVBoxLayout(bubble);
        inBubble->setContentsMargins(10, 10, 10, 10);
        inBubble->addWidget(new FileCard(*world.store, QStringLiteral("/Users/me/office/long name of a file that wraps.key"), true));
        column->addWidget(bubble);
        auto *field = new VoiceTextField(QStringLiteral("Комментарий к ответу (необязательно)"), 1, 3);
        column->addWidget(field);
        column->addStretch();
        return page;
    }

private Q_SLOTS:
    void init() { ChatAudio::resetForTests(); }
    void cleanup() { ChatAudio::resetForTests(); }

    void fileCards()
    {
        VekTheme::get()->apply(false);
        MediaWorld world;
        FakePlayers players;
        world.engine.route("GET", "/api/file/info", [](const vektest::Recorded &r) {
            if (r.rawQuery.contains("gone"))
                return Reply::json(R"({"error":"нет файла"})", 404);
            return Reply::json(R"({"size":3481272})");
        });
        const QByteArray photo = encoded(sunset(1200, 700));
        world.engine.route("GET", "/api/file", [photo](const vektest::Recorded &) {
            Reply reply;
            reply.contentType = "image/png";
            reply.body = photo;
            return reply;
        });
        for (int width : {900, 390}) {
            QWidget window;
            auto *row = new QHBoxLayout(&window);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            row->addWidget(cards(world, false, width / (width > 500 ? 2 : 1)));
            if (width > 500)
                row->addWidget(cards(world, true, width / 2));
            else
                row->addWidget(cards(world, true, width));
            window.resize(window.sizeHint().width(), 1100);
            window.show();
            QTRY_VERIFY(world.engine.count("/api/file") >= 2);
            QVERIFY(vektest::waitQuiet());
            // The audio card of the light column plays.
            QList<FileCard *> all = window.findChildren<FileCard *>();
            for (FileCard *card : all) {
                if (card->isAudio() && !ChatAudio::one().path) {
                    card->listen();
                    QTRY_VERIFY(ChatAudio::one().playing);
                    players.last()->advance(83'000);
                }
            }
            save(window, QStringLiteral("media-cards-%1.png").arg(width));
            ChatAudio::one().stop();
        }
    }

    void pages()
    {
        MediaWorld world;
        FakePlayers players;
        world.engine.route("GET", "/api/file", Reply::text("MP4"));
        const QImage picture = sunset(1600, 1000);
        for (const QSize size : {QSize(900, 640), QSize(390, 760)}) {
            const QString tag = QString::number(size.width());
            {
                ImageZoomPage page(picture, QStringLiteral("photo.jpg"));
                page.resize(size);
                page.show();
                page.view()->toggle(QPointF(size.width() * 0.6, size.height() * 0.4));
                save(page, QStringLiteral("media-zoom-%1.png").arg(tag));
            }
            {
                MarkupPage page(encoded(picture));
                page.resize(size);
                page.show();
                QTRY_VERIFY(!page.canvas()->image().isNull());
                MarkupCanvas *canvas = page.canvas();
                const QRectF d = canvas->display();
                for (int k = 0; k < 3; ++k) {
                    canvas->penColor = MarkupPage::palette()[k];
                    canvas->pointerDown();
                    canvas->scaleStart(d.topLeft() + QPointF(d.width() * 0.2, d.height() * (0.3 + 0.2 * k)), 1);
                    for (int i = 1; i < 20; ++i)
                        canvas->scaleUpdate(d.topLeft() + QPointF(d.width() * (0.2 + 0.03 * i),
                                                                  d.height() * (0.3 + 0.2 * k + 0.05 * std::sin(i / 2.0))),
                                            1, 1);
                    canvas->scaleEnd(1);
                    canvas->pointerUp();
                }
                page.selectColor(MarkupPage::palette()[2]);
                save(page, QStringLiteral("media-markup-%1.png").arg(tag));
            }
            {
                CropPage page(encoded(picture), 256);
                page.resize(size);
                page.show();
                QTRY_VERIFY(!page.area()->image().isNull());
                page.area()->setZoom(1.6);
                save(page, QStringLiteral("media-crop-%1.png").arg(tag));
            }
            {
                players.next = FakeMediaPlayer::Outcome::loads;
                ChatVideoPage page(*world.store, QStringLiteral("/v/promo.mp4"), QStringLiteral("promo.mp4"));
                page.resize(size);
                page.show();
                QTRY_COMPARE(page.shown(), ChatVideoPage::Shown::playing);
                players.last()->advance(41'000);
                players.last()->setBuffered(0.7);
                players.last()->pause();
                save(page, QStringLiteral("media-video-%1.png").arg(tag));
            }
            {
                players.next = FakeMediaPlayer::Outcome::fails;
                ChatVideoPage page(*world.store, QStringLiteral("/v/promo.mp4"), QStringLiteral("promo.mp4"));
                page.resize(size);
                QTRY_COMPARE(page.shown(), ChatVideoPage::Shown::failed);
                save(page, QStringLiteral("media-video-failed-%1.png").arg(tag));
            }
        }
    }
};

VEK_TEST(TestMediaGallery)
#include "tst_media_gallery.moc"
