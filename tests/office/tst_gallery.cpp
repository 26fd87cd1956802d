#include "test_registry.h"

#include "async_wait.h"
#include "manual_clock.h"
#include "scene_kit.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/store/prefs.h"
#include "vek_office/core/store/store.h"
#include "vek_office/office/cat.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/scene_state.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <QDir>
#include <QPainter>
#include <QTest>

using namespace vek;
using vektest::SceneFake;

namespace {

// What would make a panel's picture wrong at a glance: nothing drawn, or one colour over
// (almost) all of it. A scene shows many colours over much of its frame.
void checkDrawn(const QString &what, const QImage &image)
{
    QVERIFY2(!image.isNull(), qPrintable(what + QStringLiteral(": no picture")));
    const QRgb corner = image.pixel(0, 0);
    QSet<QRgb> colours;
    int seen = 0, drawn = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb rgb = image.pixel(x, y);
            ++seen;
            drawn += rgb != corner;
            if (colours.size() < 64)
                colours.insert(rgb);
        }
    QVERIFY2(drawn * 20 > seen && colours.size() >= 16,
             qPrintable(QStringLiteral("%1: blank (%2 of %3 points drawn, %4 colours)")
                            .arg(what)
                            .arg(drawn)
                            .arg(seen)
                            .arg(colours.size())));
}

// Pictures side by side with a caption over each, saved as gallery/<name>.png; each of them
// must show a drawn scene.
void saveRow(const QString &name, const QList<std::pair<QString, QImage>> &panels)
{
    for (const auto &[caption, image] : panels)
        checkDrawn(name + QLatin1Char('/') + caption, image);
    int width = 0, height = 0;
    for (const auto &[caption, image] : panels) {
        width += int(image.width() / image.devicePixelRatio());
        height = std::max(height, int(image.height() / image.devicePixelRatio()));
    }
    QImage sheet(QSize(width, height + 28) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(nunito(14, 700));
    int x = 0;
    for (const auto &[caption, image] : panels) {
        p.setPen(Qt::white);
        p.drawText(QRectF(x + 10, 0, 400, 28), Qt::AlignVCenter, caption);
        p.drawImage(QPointF(x, 28), image);
        x += int(image.width() / image.devicePixelRatio());
    }
    p.end();
    const QString dir = QStringLiteral(VEK_BUILD_DIR "/gallery");
    QDir().mkpath(dir);
    QVERIFY(sheet.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

QImage framed(const SceneOffice &office, bool dark, QSize size, std::optional<QString> focus = std::nullopt,
              double zoomBy = 1)
{
    Cam cam = vektest::fittedCam(office, QSizeF(size));
    cam.zoom *= zoomBy;
    // Two frames: the second one shows the recorded background.
    vektest::paintFrame(office, cam, size, dark, 2, focus, VekColors::of(dark).bg);
    return vektest::paintFrame(office, cam, size, dark, 2, focus, VekColors::of(dark).bg);
}

// A frame fitted to the floor rectangle rect (partners beside the office included).
QImage framedOn(const SceneOffice &office, bool dark, QSize size, const QRectF &rect)
{
    Cam cam;
    const Cam::Fit fit = Cam::fit(rect, QSizeF(size), QMarginsF(), cam.yaw, cam.pitch);
    cam.focus = fit.focus;
    cam.zoom = fit.zoom;
    vektest::paintFrame(office, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg);
    return vektest::paintFrame(office, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg);
}

// A partner office of 28 by 20 with two departments and four staff.
PartnerOffice galleryPartner(const QString &id, bool floor)
{
    PartnerOffice p;
    p.id = id;
    p.name = QStringLiteral("Пекарня «Колос»");
    p.state = QStringLiteral("on");
    p.layout = floor ? QStringLiteral("floor") : QStringLiteral("side");
    p.size = QSizeF(28, 20);
    p.style = Json::parse(R"({"wall":"brick","floor":"oak"})");
    PartnerDept bake, shop;
    bake.id = QStringLiteral("bake");
    bake.name = QStringLiteral("Пекарня");
    bake.color = 0xFFE0B070u;
    bake.zone = QRectF(1, 1, 15, 11);
    shop.id = QStringLiteral("shop");
    shop.name = QStringLiteral("Магазин");
    shop.color = 0xFF9CC5E1u;
    shop.zone = QRectF(17, 1, 10, 11);
    p.depts = {bake, shop};
    const char *names[4] = {"Павел", "Лев", "Нина", "Рита"};
    for (int i = 0; i < 4; ++i) {
        PartnerStaff s;
        s.id = QStringLiteral("k%1").arg(i);
        s.name = QString::fromUtf8(names[i]);
        s.dept = i < 2 ? QStringLiteral("bake") : QStringLiteral("shop");
        s.status = i % 2 ? QStringLiteral("idle") : QStringLiteral("working");
        s.director = i == 0;
        p.staff.append(s);
    }
    p.lentToMe = {QStringLiteral("k2")};
    return p;
}

void sampleOffice(SceneFake &office)
{
    office.ownSize = office.house = QSizeF(36, 26);
    office.addDept(QStringLiteral("dir"), 0xFFC8B6A6u, 1, 1, 11, 9);
    office.addDept(QStringLiteral("bar"), 0xFFD9A066u, 13, 1, 22, 11);
    office.addDept(QStringLiteral("market"), 0xFF9CC5A1u, 1, 12, 17, 13);
    office.addDept(QStringLiteral("supply"), 0xFFA7B8D1u, 19, 13, 16, 12);
    office.styleMap = Json::parse(R"({"floor":"oak","wall":"whitebrick","windows":"loft","outside":"city"})");
    office.deptMap.find(QStringLiteral("dir"))->name = QStringLiteral("Директор");
    office.deptMap.find(QStringLiteral("bar"))->name = QStringLiteral("Бар · кофе и выпечка");
    office.deptMap.find(QStringLiteral("market"))->name = QStringLiteral("Маркетинг");
    office.deptMap.find(QStringLiteral("supply"))->name = QStringLiteral("Закупки");
    office.shortShown = QStringLiteral("Кофейня");
    office.directorShown = QStringLiteral("Вера");
    office.deptMap.find(QStringLiteral("dir"))->style = Json::parse(R"({"floor":"walnut"})");
    office.deptMap.find(QStringLiteral("bar"))->style = Json::parse(R"({"floor":"herring_light"})");
    office.deptMap.find(QStringLiteral("market"))->style = Json::parse(R"({"floor":"carpet_sand"})");
    office.deptMap.find(QStringLiteral("supply"))->style = Json::parse(R"({"floor":"concrete"})");
    office.directorId = QStringLiteral("vera");
    office.deptMap.find(QStringLiteral("dir"))->style["items"] =
        Json::parse(R"([{"k":"bookcase","x":5.5,"z":0.6},{"k":"plant","x":10.2,"z":8.2},{"k":"rug_boss","x":5,"z":5}])");
    office.deptMap.find(QStringLiteral("bar"))->style["items"] = Json::parse(
        R"([{"k":"coffee","x":2,"z":0.7},{"k":"fridge","x":20.5,"z":0.7},{"k":"reception","x":11,"z":9.8},)"
        R"({"k":"rug_stripe","x":6,"z":6}])");
    office.deptMap.find(QStringLiteral("market"))->style["items"] =
        Json::parse(R"([{"k":"whiteboard","x":8,"z":0.6},{"k":"beanbag","x":15,"z":11},{"k":"sofa","x":3,"z":11}])");
    office.deptMap.find(QStringLiteral("supply"))->style["items"] =
        Json::parse(R"([{"k":"shelf","x":2,"z":0.6},{"k":"vending","x":14,"z":1},{"k":"rug_shag","x":8,"z":8}])");
    office.addStaff(QStringLiteral("host"), QStringLiteral("bar"), 24, 8.3);
    office.staffList.last().name = QStringLiteral("Лиза");
    office.addStaff(QStringLiteral("vera"), QStringLiteral("dir"), 6, 4);
    office.addStaff(QStringLiteral("barista"), QStringLiteral("bar"), 18, 4);
    office.addStaff(QStringLiteral("baker"), QStringLiteral("bar"), 25, 4);
    office.addStaff(QStringLiteral("smm"), QStringLiteral("market"), 5, 16);
    office.addStaff(QStringLiteral("design"), QStringLiteral("market"), 11, 16);
    office.addStaff(QStringLiteral("buyer"), QStringLiteral("supply"), 24, 17);
    office.staffList.last().furniture = Json::parse(R"({"left":"plant","right":"lamp","rug":"persian"})");
    office.turnedSet.insert(QStringLiteral("buyer"));
    office.setStatus(QStringLiteral("barista"), QStringLiteral("working"));
    office.setStatus(QStringLiteral("smm"), QStringLiteral("needs"));
    office.setStatus(QStringLiteral("buyer"), QStringLiteral("error"));
}

// A row of desks in every status, style and mark, for the desk pictures.
void deskRow(SceneFake &office)
{
    office.ownSize = office.house = QSizeF(30, 12);
    office.ms = 1700000000000;
    office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, 1, 1, 28, 10);
    const QStringList statuses = {"working", "needs", "error", "idle", "queued", "working", "idle", "idle"};
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        const QString id = QStringLiteral("s%1").arg(i);
        office.addStaff(id, QStringLiteral("dev"), 3 + 3.4 * double(i % 4), 3.5 + 4.5 * double(i / 4));
        office.setStatus(id, statuses.at(i), QStringLiteral("Пишет текст поста"));
    }
    const QStringList names = {"Марина", "Олег", "Дина", "Сёма", "Ли", "Артём", "Вера", "Ушёл"};
    const QStringList hair = {"long", "short", "bob", "buzz", "bun", "messy", "short", "short"};
    const quint32 shirts[] = {0xFF3E7CC9u, 0xFFF26B4Fu, 0xFF59B37Bu, 0xFF8E6CC9u, 0xFFF2C14Eu, 0xFF2B2B2Bu, 0xFFD25A8Au, 0xFF777777u};
    for (qsizetype i = 0; i < names.size(); ++i) {
        Staff &s = office.staffList[i];
        s.name = names.at(i);
        s.role = QStringLiteral("Бариста");
        s.look.style = hair.at(i);
        s.look.shirt = shirts[i];
    }
    office.staffList[5].furniture = Json{{"desk", "gamer"}, {"chair", "gamer"}};
    office.staffList[6].furniture = Json{{"desk", "boss"}, {"chair", "leather"}};
    office.staffList[3].furniture = Json{{"desk", "wood"}};
    office.staffList[2].furniture = Json{{"desk", "glass"}};
    office.turnedSet.insert(QStringLiteral("s4"));
    office.firedSet.insert(QStringLiteral("s7"));
    office.directorId = QStringLiteral("s6");
    VekTask ask;
    ask.id = QStringLiteral("t1");
    ask.agentId = QStringLiteral("s1");
    ask.status = QStringLiteral("done");
    ask.result = QStringLiteral("НУЖНО ДА: заказать сироп из тыквы у поставщика");
    VekTask done;
    done.id = QStringLiteral("t2");
    done.agentId = QStringLiteral("s3");
    done.status = QStringLiteral("done");
    done.outcome = QStringLiteral("result");
    done.result = QStringLiteral("Собрал прайс поставщиков на зиму");
    done.finishedAt = office.ms - 60000;
    office.taskList = {ask, done};
}

} // namespace

class GalleryTest : public QObject {
    Q_OBJECT
    // The pictures are the same on every run: the scene times, the visitors' times and the
    // dates read a clock that stands still.
    vektest::ManualClock m_clock;
    vektest::ClockScope m_clockScope{&m_clock};

private Q_SLOTS:
    void init()
    {
        // The cars drive on from where the pictures before left them: each picture starts
        // from the same traffic, whichever ran before it.
        sceneState().traffic = TrafficState();
    }

    void initTestCase()
    {
        resetScene();
        vektest::settle(Furn::load());
        // The pictures are there: the scenes show them, not the shapes drawn without them.
        QVERIFY(Furn::ready().value() > 0);
        QVERIFY(!Furn::available().isEmpty());
        QVERIFY(!Furn::art().isEmpty());
        QVERIFY(!Furn::decor().isEmpty());
        QVERIFY(!Furn::rugs().isEmpty());
        QVERIFY(!Furn::floors().isEmpty());
    }

    void frame()
    {
        SceneFake office;
        sampleOffice(office);
        const QSize wide(640, 400), narrow(300, 520);
        SceneFake night = office;
        night.nightOn = true;
        saveRow(QStringLiteral("scene-frame"), {{QStringLiteral("светлая"), framed(office, false, wide)},
                                                {QStringLiteral("тёмная"), framed(office, true, wide)},
                                                {QStringLiteral("ночь"), framed(night, false, wide)},
                                                {QStringLiteral("узкое окно"), framed(office, false, narrow)}});
        saveRow(QStringLiteral("scene-focus"),
                {{QStringLiteral("отдел в фокусе"), framed(office, false, wide, QStringLiteral("bar"), 1.8)},
                 {QStringLiteral("тёмная"), framed(office, true, wide, QStringLiteral("bar"), 1.8)}});
        office.art = false;
        saveRow(QStringLiteral("scene-blocks"), {{QStringLiteral("без картинок"), framed(office, false, wide)},
                                                 {QStringLiteral("тёмная"), framed(office, true, wide)}});
    }

    void sample()
    {
        // The built-in sample office as the app shows it, through the store and its seats.
        QFile file(QStringLiteral(":/assets/demo/office.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json doc = Json::parse(file.readAll().toStdString());
        QTemporaryDir dir;
        Prefs prefs(dir.filePath(QStringLiteral("prefs.ini")));
        VekStore store(prefs);
        store._applyMeta(doc.at("meta"));
        // The visitors' times count back from now, as the sample office gives them.
        Json state = doc.at("state");
        for (const char *channel : {"wa", "tg"})
            for (Json &v : state[channel]["visitors"])
                v["at"] = v["at"].get<qint64>() + Clock::get()->nowMs();
        store._applyState(state);
        store.setNight(QStringLiteral("off"));
        StoreOffice office(store);
        const QSize wide(640, 400), narrow(300, 520);
        saveRow(QStringLiteral("scene-sample"), {{QStringLiteral("светлая"), framed(office, false, wide)},
                                                 {QStringLiteral("тёмная"), framed(office, true, wide)},
                                                 {QStringLiteral("ближе"), framed(office, false, wide, std::nullopt, 2.2)},
                                                 {QStringLiteral("узкое окно"), framed(office, false, narrow)}});
        // The sample partner stands beside the office.
        saveRow(QStringLiteral("scene-sample-partner"),
                {{QStringLiteral("с партнёром"), framedOn(office, false, wide, QRectF(-37, 0, 73, 27))},
                 {QStringLiteral("тёмная"), framedOn(office, true, wide, QRectF(-37, 0, 73, 27))}});
    }

    void outside()
    {
        const QSize wide(640, 400);
        for (const char *kind : {"city", "towers", "cottages", "park"}) {
            SceneFake office;
            sampleOffice(office);
            office.styleMap["outside"] = kind;
            SceneFake night = office;
            night.nightOn = true;
            const QRectF around(-30, -30, 96, 86);
            saveRow(QStringLiteral("scene-outside-") + QLatin1String(kind),
                    {{QLatin1String(kind), framed(office, false, wide)},
                     {QStringLiteral("тёмная"), framed(office, true, wide)},
                     {QStringLiteral("ночь"), framed(night, false, wide)},
                     {QStringLiteral("дальше"), framedOn(office, false, wide, around)}});
        }
        SceneFake blocks;
        sampleOffice(blocks);
        blocks.art = false;
        blocks.styleMap["outside"] = "park";
        saveRow(QStringLiteral("scene-outside-blocks"),
                {{QStringLiteral("парк без картинок"), framed(blocks, false, wide)},
                 {QStringLiteral("тёмная"), framed(blocks, true, wide)}});
    }

    void partners()
    {
        const QSize wide(640, 400);
        // Beside us: the plan (no mirror) and the full office (the mirror is another office).
        SceneFake mirror;
        sampleOffice(mirror);
        mirror.ownSize = mirror.house = QSizeF(28, 20);
        mirror.mirrorBoss = QStringLiteral("vera");
        SceneFake office;
        sampleOffice(office);
        office.sides = {galleryPartner(QStringLiteral("plan"), false)};
        SceneFake full = office;
        full.mirror = &mirror;
        SceneFake night = office;
        night.nightOn = true;
        const QRectF both(-33, 0, 70, 27);
        saveRow(QStringLiteral("scene-partners"), {{QStringLiteral("план"), framedOn(office, false, wide, both)},
                                                   {QStringLiteral("тёмная"), framedOn(office, true, wide, both)},
                                                   {QStringLiteral("ночь"), framedOn(night, false, wide, both)},
                                                   {QStringLiteral("целиком"), framedOn(full, false, wide, both)}});
        // A storey: a larger partner below us, and its floor viewed with our office as the
        // storey under it.
        SceneFake upper;
        sampleOffice(upper);
        PartnerOffice below = galleryPartner(QStringLiteral("below"), true);
        below.size = QSizeF(44, 30);
        upper.floorOne = below;
        upper.house = QSizeF(44, 30);
        SceneFake viewed;
        sampleOffice(viewed);
        viewed.viewed = galleryPartner(QStringLiteral("up"), true);
        SceneFake upperNight = upper;
        upperNight.nightOn = true;
        const QRectF house(0, 0, 44, 30);
        saveRow(QStringLiteral("scene-storey"), {{QStringLiteral("мы сверху"), framedOn(upper, false, wide, house)},
                                                 {QStringLiteral("тёмная"), framedOn(upper, true, wide, house)},
                                                 {QStringLiteral("ночь"), framedOn(upperNight, false, wide, house)},
                                                 {QStringLiteral("этаж партнёра"), framedOn(viewed, false, wide, house)}});
    }

    void desks()
    {
        SceneFake office;
        deskRow(office);
        Staff::setDirectorId(QStringLiteral("s6"));
        SceneFake night = office;
        night.nightOn = true;
        const QSize wide(760, 420), narrow(320, 560);
        saveRow(QStringLiteral("scene-desks"), {{QStringLiteral("светлая"), framed(office, false, wide, std::nullopt, 1.0)},
                                                {QStringLiteral("тёмная"), framed(office, true, wide)},
                                                {QStringLiteral("ночь"), framed(night, false, wide)},
                                                {QStringLiteral("узкое окно"), framed(office, false, narrow)}});
        saveRow(QStringLiteral("scene-desks-close"),
                {{QStringLiteral("близко, светлая"), framed(office, false, wide, std::nullopt, 2.0)},
                 {QStringLiteral("близко, тёмная"), framed(office, true, wide, std::nullopt, 2.0)}});
        saveRow(QStringLiteral("scene-desks-far"),
                {{QStringLiteral("далеко (детали 0)"), framed(office, false, wide, std::nullopt, 0.4)},
                 {QStringLiteral("детали 1"), framed(office, false, wide, std::nullopt, 0.75)},
                 {QStringLiteral("тёмная"), framed(office, true, wide, std::nullopt, 0.4)}});
        // From straight above: name labels under the desks.
        const auto top = [&](bool dark) {
            Cam cam = vektest::fittedCam(office, QSizeF(wide));
            cam.pitch = 1.5;
            cam.zoom *= 1.2;
            vektest::paintFrame(office, cam, wide, dark, 2, std::nullopt, VekColors::of(dark).bg);
            return vektest::paintFrame(office, cam, wide, dark, 2, std::nullopt, VekColors::of(dark).bg);
        };
        saveRow(QStringLiteral("scene-desks-top"), {{QStringLiteral("сверху"), top(false)},
                                                    {QStringLiteral("сверху, тёмная"), top(true)}});
        Staff::setDirectorId(QStringLiteral("tavo"));
    }

    void overlays()
    {
        // A flight under way, the pet's bubble, visitor tags near and far, by night lights.
        SceneFake office;
        deskRow(office);
        Staff::setDirectorId(QStringLiteral("s6"));
        office.flightList = {{QStringLiteral("s0"), QStringLiteral("s3"), office.t - 0.5}};
        office.meowAt = office.t - 0.5;
        const auto panel = [&](bool dark, bool night, double zoom) {
            SceneFake o = office;
            o.nightOn = night;
            const QSize size(560, 380);
            Cam cam = vektest::fittedCam(o, QSizeF(size));
            cam.zoom = zoom;
            cam.focus = QPointF(9, 2.5);
            vektest::paintFrame(o, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg);
            QImage image = vektest::paintFrame(o, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg);
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            OfficePainter p(cam, VekColors::of(dark), std::nullopt, o);
            p.c = &canvas;
            Visitor a, b, c;
            a.name = QStringLiteral("Ольга");
            a.ch = QStringLiteral("Telegram");
            a.agent = QStringLiteral("s1");
            b.name = QStringLiteral("Игорь");
            b.ch = QStringLiteral("WhatsApp");
            b.agent = QStringLiteral("s1");
            c.name = QStringLiteral("Кофейня «Зерно»");
            c.ch = QStringLiteral("Партнёр");
            c.agent = QStringLiteral("s1");
            c.text = QStringLiteral("Можно заказать 40 круассанов на пятницу?");
            c.state = QStringLiteral("waiting");
            const QPointF at = cam.p(11, 1.95, 2.2);
            p._guestTags({{at - QPointF(60, -20), a, false}, {at - QPointF(-60, -25), b, false}, {at, c, true}},
                         p.lod());
            p._catBubble(Cat::at(o.t), o.t);
            return image;
        };
        saveRow(QStringLiteral("scene-overlays"), {{QStringLiteral("светлая, близко"), panel(false, false, 48)},
                                                   {QStringLiteral("тёмная, далеко"), panel(true, false, 30)},
                                                   {QStringLiteral("ночь"), panel(false, true, 48)}});
        Staff::setDirectorId(QStringLiteral("tavo"));
    }

    void walls()
    {
        // Wall patterns, window kinds and the views behind them, with pictures between.
        struct Look {
            const char *wall, *windows, *outside;
        };
        const Look looks[] = {{"plain", "classic", "city"},   {"whitebrick", "loft", "city"},
                              {"brick", "arch", "towers"},    {"concrete", "panorama", "park"},
                              {"wood", "round", "cottages"},  {"stripes", "none", "city"},
                              {"navy", "classic", "towers"},  {"darkwood", "loft", "none"}};
        for (const bool dark : {false, true}) {
            QList<std::pair<QString, QImage>> row;
            for (const Look &look : looks) {
                SceneFake office;
                office.ownSize = office.house = QSizeF(17, 8);
                office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, 1, 1, 15, 6);
                office.deptMap.find(QStringLiteral("dev"))->name = QStringLiteral("Отдел");
                office.styleMap = Json{{"wall", look.wall}, {"windows", look.windows}, {"outside", look.outside},
                                       {"art", Json::array({"starry", "kiss"})}};
                Cam cam;
                cam.yaw = 0.35;
                cam.pitch = 0.35;
                cam.zoom = 19;
                cam.focus = QPointF(8, 2.5);
                const QSize size(330, 220);
                vektest::paintFrame(office, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg);
                row.append({QString::fromLatin1(look.wall) + QLatin1Char('/') + QString::fromLatin1(look.windows)
                                + QLatin1Char('/') + QString::fromLatin1(look.outside),
                            vektest::paintFrame(office, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg)});
            }
            // Four to a picture, so that each stays readable.
            for (qsizetype i = 0; i < row.size(); i += 4)
                saveRow(QStringLiteral("scene-walls-%1%2").arg(i / 4 + 1).arg(dark ? QStringLiteral("-dark") : QString()),
                        row.mid(i, 4));
        }
    }

    void art()
    {
        // Every picture of the catalogue pinned along one long back wall.
        for (const bool dark : {false, true}) {
            SceneFake office;
            office.ownSize = office.house = QSizeF(47, 6);
            office.artModeOn = false;
            Json pins = Json::array();
            double at = 1;
            for (const Furn::ArtEntry &a : Furn::art()) {
                pins.push_back({{"id", toStd(a.id)}, {"w", "b"}, {"at", at}});
                at += 1.5;
            }
            office.styleMap = Json{{"wall", "plain"}, {"windows", "none"}, {"art", pins}};
            Cam cam;
            cam.yaw = 0;
            cam.pitch = 0.25;
            cam.zoom = 30;
            cam.focus = QPointF(23.5, 2);
            const QSize size(1440, 200);
            vektest::paintFrame(office, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg);
            saveRow(dark ? QStringLiteral("scene-art-dark") : QStringLiteral("scene-art"),
                    {{dark ? QStringLiteral("тёмная") : QStringLiteral("светлая"),
                      vektest::paintFrame(office, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg)}});
        }
    }

    void furniture()
    {
        // Every decoration of the catalogue (straight and turned) and every rug.
        for (const bool dark : {false, true}) {
            SceneFake office;
            office.ownSize = office.house = QSizeF(30, 16);
            office.styleMap = Json{{"windows", "none"}, {"floor", "plain"}};
            Json items = Json::array();
            int i = 0;
            for (const Furn::FurnItem &f : Furn::decor()) {
                items.push_back({{"k", toStd(f.id)}, {"x", 2 + (i % 7) * 4}, {"z", 2 + (i / 7) * 3.2}});
                ++i;
            }
            i = 0;
            for (const Furn::FurnItem &r : Furn::rugs())
                items.push_back({{"k", "rug_" + toStd(r.id)}, {"x", 3 + 5.6 * i++}, {"z", 12.5}});
            office.addDept(QStringLiteral("all"), 0xFF9CC5A1u, 0, 0, 30, 16);
            office.deptMap.find(QStringLiteral("all"))->name = QStringLiteral("Мебель");
            office.deptMap.find(QStringLiteral("all"))->style = Json{{"items", items}};
            QList<std::pair<QString, QImage>> row;
            for (const bool turned : {false, true}) {
                if (turned)
                    for (Json &it : office.deptMap.find(QStringLiteral("all"))->style["items"])
                        it["f"] = true;
                Cam cam;
                cam.zoom = 38;
                cam.focus = QPointF(14, 7.5);
                const QSize size(1100, 700);
                vektest::paintFrame(office, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg);
                row.append({turned ? QStringLiteral("повёрнуты") : QStringLiteral("прямо"),
                            vektest::paintFrame(office, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg)});
            }
            saveRow(dark ? QStringLiteral("scene-furniture-dark") : QStringLiteral("scene-furniture"), row);
        }
    }

    void rooms()
    {
        // The fixed decorations: the director's glass, the studio's screen, the creative
        // room's whiteboard, corridor plants; and a focus in open plan.
        SceneFake office;
        office.ownSize = office.house = QSizeF(34, 14);
        office.addDept(QStringLiteral("dir"), 0xFFC8B6A6u, 1, 0, 9, 7);
        office.addDept(QStringLiteral("tumo"), 0xFFA7B8D1u, 11, 0, 10, 9);
        office.addDept(QStringLiteral("crea"), 0xFFD9A066u, 22, 0, 10, 9);
        office.deptMap.find(QStringLiteral("dir"))->name = QStringLiteral("Директор");
        office.deptMap.find(QStringLiteral("tumo"))->name = QStringLiteral("Студия · видео");
        office.deptMap.find(QStringLiteral("crea"))->name = QStringLiteral("Креатив");
        office.styleMap = Json{{"wall", "sage"}, {"windows", "arch"}, {"outside", "park"}, {"floor", "concrete"}};
        const QSize wide(640, 400), narrow(320, 520);
        SceneFake open = office;
        open.styleMap["open"] = true;
        saveRow(QStringLiteral("scene-rooms"), {{QStringLiteral("светлая"), framed(office, false, wide)},
                                                {QStringLiteral("тёмная"), framed(office, true, wide)},
                                                {QStringLiteral("узкое"), framed(office, false, narrow)},
                                                {QStringLiteral("open, фокус"),
                                                 framed(open, false, wide, QStringLiteral("tumo"), 1.4)}});
    }

    void primitives()
    {
        auto panel = [](bool dark, bool night) {
            SceneFake office;
            office.nightOn = night;
            Cam cam;
            cam.zoom = 40;
            cam.focus = QPointF(4, 3);
            QImage image(QSize(520, 360) * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(VekColors::of(dark).bg);
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            OfficePainter p(cam, VekColors::of(dark), std::nullopt, office);
            cam.viewport = QSizeF(520, 360);
            cam.prep();
            p.c = &canvas;
            p.night = night;
            p._floorQuad(-1, -1, 9, 7, p.k(0xFFF3EBDFu));
            p._floorTex(Json("parquet"), std::nullopt, -1, -1, 3, 2, 0);
            p._floorTex(Json("checker"), std::nullopt, 3, -1, 9, 2, 0);
            p._box(p.k(0xFFC9A27Au), 1, 4, 2, 0.75, 1.1, 0.375);
            p._box(p.k(0xFF6FA8DCu), 4, 4, 1, 1.6, 1, 0.8);
            p._ball(6.5, 4, p.k(0xFFE04848u), 0.5, 0.5);
            p._ball(8, 4, p.k(0xFF2ECC71u), 0.3, 0.4, 0.5);
            p._floorCircle(6.5, 6, p.k(0xFF9CC5A1u), 0.8, 0);
            p._floorCircle(2, 6.2, p.k(0xFF34466Bu), 0.8, 0, 0.06);
            p._limb(p.P(0, 7, 0), p.P(3, 7, 1), p.k(0xFF3A3F4Au), 0.12);
            p._softDot(p.P(8, 1, 1), QColor(255, 200, 120, 200), 10, 14);
            return image;
        };
        saveRow(QStringLiteral("scene-primitives"), {{QStringLiteral("светлая"), panel(false, false)},
                                                     {QStringLiteral("тёмная"), panel(true, false)}});
    }

    void floors()
    {
        // Every floor of the catalogue as a tile, in order.
        auto panel = [](bool dark) {
            SceneFake office;
            Cam cam;
            cam.yaw = 0.7853981633974483;
            cam.zoom = 26;
            cam.focus = QPointF(13, 9);
            QImage image(QSize(720, 460) * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(VekColors::of(dark).bg);
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            OfficePainter p(cam, VekColors::of(dark), std::nullopt, office);
            cam.viewport = QSizeF(720, 460);
            cam.prep();
            p.c = &canvas;
            int i = 0;
            for (const Furn::FurnItem &f : Furn::floors()) {
                const double x = (i % 7) * 3.6, z = (i / 7) * 3.0;
                p._floorQuad(x, z, x + 3.2, z + 2.6, p.k(0xFFDDDDDDu));
                p._floorTex(Json(toStd(f.id)), std::nullopt, x, z, x + 3.2, z + 2.6, 0);
                ++i;
            }
            return image;
        };
        saveRow(QStringLiteral("scene-floors"), {{QStringLiteral("светлая"), panel(false)},
                                                 {QStringLiteral("тёмная"), panel(true)}});
    }

    void visitors()
    {
        // Visitors of every channel sitting, standing and walking: the vector figures
        // before the pictures are loaded, then the pictures.
        SceneFake office;
        office.ownSize = office.house = QSizeF(20, 12);
        office.addDept(QStringLiteral("lounge"), 0xFFD9A066u, 1, 1, 18, 10);
        office.deptMap.find(QStringLiteral("lounge"))->style["items"] = Json::parse(
            R"([{"k":"sofa","x":4,"z":7.5},{"k":"armchair","x":14,"z":7.5},{"k":"plant","x":17,"z":1}])");
        office.addStaff(QStringLiteral("host"), QStringLiteral("lounge"), 9, 3);
        office.staffList.last().name = QStringLiteral("Лиза");
        const std::pair<const char16_t *, const char16_t *> people[] = {
            {u"Ирина", u"WhatsApp"}, {u"Павел", u"Telegram"}, {u"Кофейня «Зерно»", u"Партнёр"},
            {u"Anna", u"Почта"},     {u"Олег", u"Telegram"},
        };
        for (int k = 0; k < 5; ++k) {
            Visitor v;
            v.name = QString::fromUtf16(people[k].first);
            v.ch = QString::fromUtf16(people[k].second);
            v.agent = QStringLiteral("host");
            v.at = office.ms - (5 - k) * 60000;
            office.visitorList.append(v);
        }
        office.visitorList.last().text = QStringLiteral("Можно заказать торт на субботу?");
        office.visitorList.last().state = QStringLiteral("waiting");
        const auto panel = [&](bool dark, bool night, double t, double zoom) {
            SceneFake o = office;
            o.t = t;
            o.nightOn = night;
            const QSize size(560, 380);
            Cam cam = vektest::fittedCam(o, QSizeF(size));
            cam.zoom = zoom;
            cam.focus = QPointF(9, 6);
            vektest::paintFrame(o, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg);
            return vektest::paintFrame(o, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg);
        };
        const auto row = [&](const QString &name) {
            saveRow(name, {{QStringLiteral("светлая, близко"), panel(false, false, 3, 48)},
                           {QStringLiteral("тёмная, позже"), panel(true, false, 9, 48)},
                           {QStringLiteral("ночь, издали"), panel(false, true, 15, 30)}});
        };
        Furn::resetForTests();
        row(QStringLiteral("scene-visitors-figures"));
        // Until the pass has finished, so that no event of it is left for a later test.
        auto loading = Furn::load();
        QVERIFY(vektest::pumpUntil([&] { return Furn::ready().value() > 0 && loading.isReady(); }));
        QVERIFY(Furn::available().contains(QStringLiteral("client_c0")));
        row(QStringLiteral("scene-visitors"));
    }

    void pet()
    {
        // The cat and the dog walking, seated and answering a tap, in each theme.
        SceneFake office;
        office.ownSize = office.house = QSizeF(30, 20);
        const auto panel = [&](bool dog, double t, bool tapped, bool dark, bool night) {
            SceneFake o = office;
            o.dog = dog;
            o.t = t;
            o.meowAt = tapped ? t - 0.4 : -99;
            o.nightOn = night;
            const QSize size(200, 200);
            const CatPose pose = Cat::at(t);
            Cam cam = vektest::fittedCam(o, QSizeF(size));
            cam.zoom = 90;
            cam.focus = QPointF(pose.x, pose.z - 0.3);
            vektest::paintFrame(o, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg);
            return vektest::paintFrame(o, cam, size, dark, 2, std::nullopt, VekColors::of(dark).bg);
        };
        const auto row = [&](const QString &name, bool dark, bool night) {
            saveRow(name, {{QStringLiteral("кот идёт"), panel(false, 20, false, dark, night)},
                           {QStringLiteral("сидит"), panel(false, 2, false, dark, night)},
                           {QStringLiteral("мяу"), panel(false, 2, true, dark, night)},
                           {QStringLiteral("пёс идёт"), panel(true, 20.3, false, dark, night)},
                           {QStringLiteral("сидит"), panel(true, 2, false, dark, night)},
                           {QStringLiteral("гав"), panel(true, 2, true, dark, night)}});
        };
        row(QStringLiteral("scene-pet"), false, false);
        row(QStringLiteral("scene-pet-dark"), true, false);
        row(QStringLiteral("scene-pet-night"), false, true);
    }
};

VEK_TEST(GalleryTest)
#include "tst_gallery.moc"
