// Pictures of the studio and the remote browser in both palettes, narrow and wide, saved
// under the build folder's gallery/ to be looked at: the video grid, hooks, trends, the
// screening room and the browser with a frame.

#include "gallery_kit.h"
#include "studio_kit.h"
#include "test_registry.h"

#include "vek_office/screens/studio/browser_page.h"
#include "vek_office/screens/studio/hooks_page.h"
#include "vek_office/screens/studio/studio_tab.h"
#include "vek_office/screens/studio/video_page.h"
#include "vek_office/widgets/theme.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTest>

using namespace vek;
using namespace studiokit;
using gallerykit::shoot;

namespace {

bool save(const QImage &shot, const QString &name)
{
    return QFileInfo::exists(gallerykit::save(shot, name));
}

} // namespace

namespace {

// A thumbnail: a coloured gradient with a cup.
QByteArray thumb(QColor color)
{
    QImage image(180, 320, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 320);
    g.setColorAt(0, color.lighter(140));
    g.setColorAt(1, color.darker(160));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(60, 140, 60, 70, 10, 10);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void fillStudio(Desk &desk)
{
    const QList<QColor> colors{QColor(0xC0, 0x7A, 0x3A), QColor(0x3A, 0x7A, 0xC0), QColor(0x6A, 0xA0, 0x50),
                               QColor(0x90, 0x50, 0xA0)};
    desk.office.engine.route("GET", "/api/thumb", [colors](const vektest::Recorded &request) {
        return vektest::Reply::text(thumb(colors[qHash(request.rawQuery) % colors.size()]));
    });
    putVideos(desk, {video("ready/утро.mp4", "Утренний латте за 30 секунд"),
                     video("ready/пена.mp4", "Как взбить пену", {{"updated", true}}),
                     video("ready/c.json", "Пять напитков осени", {{"type", "carousel"}, {"slides", {"1", "2", "3", "4", "5"}}}),
                     video("ready/d.mp4", "Бариста отвечает", {{"review", {{"status", "approved"}}}}),
                     video("ready/e.mp4", "Закулисье кофейни", {{"review", {{"status", "rework"}}}}),
                     video("ready/f.mp4", "Новый сироп", {{"building", true}}),
                     video("ready/g.mp4", "Старый выпуск", {}, 5 * 24 * 60)});
    VekTask t = inboxkit::task(QStringLiteral("t1"), QStringLiteral("ann"), QStringLiteral("done"), QStringLiteral("хуки"),
                               QStringLiteral("## Латте за 30 секунд\n\n| № | Хук | Кадр |\n|---|---|---|\n"
                                              "| 1 | Ты пьёшь латте неправильно | чашка крупно |\n"
                                              "| 2 | 30 секунд до идеальной пены ★ | питчер |\n| 3 | Бариста не скажет тебе это | бар |\n"));
    desk.store().tasks = {t};
    desk.store().hookSetCache.reset();
    desk.store().trendsLatest = Json::parse(
        R"({"date":"16.12","sources":{"youtube":"ок, 24","google":"ок","tiktok":"нет ключа"},
            "items":[{"title":"Раф на кокосовом","source":"google","region":"KZ","traffic":"20K+","note":"растёт третий день"},
                     {"title":"Зимние напитки","url":"LINK","source":"youtube","views":1240000,"channel":"Кофе Лаб"}]})");
    desk.store().trendsLatest->at("items")[1]["url"] = "https:" "//example.com";
    desk.office.changed();
}

} // namespace

class TestStudioGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void studio()
    {
        Desk desk;
        mediatest::FakePlayers players;
        fillStudio(desk);
        desk.office.engine.route("GET", "/media", vektest::Reply::text(thumb(Qt::darkCyan)));
        IntNotifier section;
        for (const auto &[width, tag] : {std::pair{390, "narrow"}, std::pair{820, "wide"}}) {
            for (int i = 0; i < 3; ++i) {
                section.set(i);
                QVERIFY(save(shoot([&] { return new StudioTab(desk.store(), section); }, width, 900),
                             QStringLiteral("studio-tab%1-%2.png").arg(i).arg(QLatin1String(tag))));
            }
            QVERIFY(save(shoot([&] { return new VideoPage(desk.store(), desk.store().videos[2]); }, width, 900),
                         QStringLiteral("studio-room-slides-%1.png").arg(QLatin1String(tag))));
            QVERIFY(save(shoot([&] {
                             auto *page = new VideoPage(desk.store(), desk.store().videos[0]);
                             page->addFrame(thumb(Qt::darkYellow));
                             return page;
                         }, width, 900),
                         QStringLiteral("studio-room-video-%1.png").arg(QLatin1String(tag))));
            QVERIFY(save(shoot([&] { return new HookSetPage(desk.store(), desk.store().hookSets().first().key); }, width, 700),
                         QStringLiteral("studio-hookset-%1.png").arg(QLatin1String(tag))));
        }
    }

    // The frames row lies on the panel's colour in both palettes, with one frame and with
    // more than fit: nothing of a default grey behind the frames.
    void framesRow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("frames");
        for (const bool dark : {false, true})
            for (const int frames : {1, 9})
                QTest::addRow("%s, %d", dark ? "dark" : "light", frames) << dark << frames;
    }
    void framesRow()
    {
        QFETCH(bool, dark);
        QFETCH(int, frames);
        Desk desk;
        mediatest::FakePlayers players;
        desk.office.engine.route("GET", "/media", vektest::Reply::text("VIDEO"));
        QWidget frame;
        auto *box = new QVBoxLayout(&frame);
        box->setContentsMargins(0, 0, 0, 0);
        auto *page = new VideoPage(desk.store(), VideoItem::fromJson(video("ready/a.mp4", "Утро")));
        box->addWidget(page);
        VekTheme::scope(&frame, dark);
        frame.resize(390, 900);
        frame.show();
        for (int i = 0; i < frames; ++i)
            page->addFrame(thumb(Qt::darkYellow));
        QTRY_COMPARE(page->media(), VideoPage::Media::playing);
        QScrollArea *row = nullptr;
        for (QScrollArea *scroll : page->findChildren<QScrollArea *>())
            if (scroll->widget() && scroll->widget()->findChild<QLabel *>())
                row = scroll;
        QVERIFY(row);
        QTRY_VERIFY(row->isVisible());
        const QImage shot = page->QWidget::grab().toImage();
        const QColor panel = shot.pixelColor(row->mapTo(page, QPoint(-6, row->height() / 2)));
        QCOMPARE(panel, VekTheme::vek(page).bg);
        // The row's far end when it is not full, and the strip under the frames.
        const QList<QPoint> behind{{row->width() - 4, row->height() / 2}, {row->width() / 2, row->height() - 3}};
        for (const QPoint &at : behind)
            if (frames == 1 || at.y() > row->height() / 2)
                QCOMPARE(shot.pixelColor(row->mapTo(page, at)), panel);
    }

    void browser()
    {
        Desk desk;
        desk.office.engine.route("GET", "/api/browser/tabs",
                                 vektest::Reply::json("{\"running\":true,\"tabs\":[{\"id\":\"1\",\"title\":\"Кофе — поиск\",\"url\":\"https:" "//example.com\"},{\"id\":\"2\",\"title\":\"\"}]}"));
        vektest::Reply frame = vektest::Reply::text(thumb(QColor(0x50, 0x70, 0x90)));
        frame.headers = {{"x-seq", "1"}};
        desk.office.engine.route("GET", "/api/browser/frame", [frame](const vektest::Recorded &request) {
            return request.rawQuery.contains("after=0") ? frame : vektest::Reply::text("", 204);
        });
        for (const auto &[width, tag] : {std::pair{390, "narrow"}, std::pair{820, "wide"}}) {
            for (const bool control : {false, true}) {
                QVERIFY(save(shoot([&] {
                                 auto *page = new BrowserPage(desk.store(), QStringLiteral("Аня"));
                                 page->setControlMode(control);
                                 return page;
                             }, width, 760),
                             QStringLiteral("browser-%1-%2.png").arg(control ? "control" : "watch", tag)));
            }
        }
    }
};

VEK_TEST(TestStudioGallery)
#include "tst_studio_gallery.moc"
