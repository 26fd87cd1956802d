#include "test_registry.h"

#include "async_wait.h"
#include "near.h"
#include "scene_kit.h"

#include "vek_office/office/furniture.h"

#include <QTest>

#include <cmath>

using namespace vek;
using vektest::RecordingDevice;
using vektest::SceneFake;
using vektest::Stroke;

using vektest::near;

namespace {

constexpr quint32 kSlab = 0xFFCDBB9Fu;
constexpr quint32 kFloor = 0xFFF3EBDFu;
constexpr quint32 kDev = 0xFF9CC5A1u;
constexpr quint32 kOps = 0xFFD9A066u;

// The floor layer of an office drawn straight onto a recording device.
struct Floor {
    SceneFake office;
    Cam cam;
    RecordingDevice device{QSize(900, 600)};
    std::optional<QString> focus;
    bool dark = false;

    Floor()
    {
        cam.zoom = 20;
        cam.focus = QPointF(12, 6);
    }
    void draw(int lod = 1)
    {
        device.clear();
        cam.viewport = QSizeF(900, 600);
        cam.prep();
        QPainter canvas(&device);
        OfficePainter p(cam, VekColors::of(dark), focus, office);
        p.c = &canvas;
        const QSizeF house = office.houseSize();
        p._base(lod, house, nullptr, house.width(), house.height());
    }
    QPointF at(double x, double z, double y = 0) const { return cam.p(x, y, z); }
    // Index of the first stroke that satisfies pred, or -1.
    template <typename Pred>
    qsizetype first(Pred pred) const
    {
        for (qsizetype i = 0; i < device.strokes.size(); ++i)
            if (pred(device.strokes.at(i)))
                return i;
        return -1;
    }
    QList<Stroke> glyphs() const { return device.ofKind(Stroke::glyphs); }
};

// Two rooms side by side with floors of their own, on an oak floor.
void twoRooms(SceneFake &office)
{
    office.ownSize = office.house = QSizeF(24, 12);
    office.addDept(QStringLiteral("dev"), kDev, 1, 1, 10, 8);
    office.addDept(QStringLiteral("ops"), kOps, 12, 1, 10, 8);
    office.deptMap.find(QStringLiteral("dev"))->name = QStringLiteral("Разработка");
    office.deptMap.find(QStringLiteral("ops"))->name = QStringLiteral("Бар · кофе");
    office.deptMap.find(QStringLiteral("dev"))->style = Json::parse(R"({"floor":"walnut"})");
    office.deptMap.find(QStringLiteral("ops"))->style = Json::parse(R"({"floor":"carpet_blue"})");
    office.styleMap = Json::parse(R"({"floor":"oak","windows":"none"})");
}

QColor towardDark(quint32 c)
{
    return lerp(QColor::fromRgba(c), QColor::fromRgba(0xFF13151Bu), 0.52);
}

} // namespace

class FloorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        resetScene();
        vektest::settle(Furn::load());
        QVERIFY(Furn::available().contains(QStringLiteral("floor_oak")));
    }
    void init()
    {
        sceneState().patterns.clear();
    }

    void zones_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("zoneFills");
        QTest::addColumn<int>("textures");
        QTest::addColumn<int>("veils");
        QTest::addColumn<bool>("outline");
        QTest::addColumn<int>("names");
        // names: floor names drawn straight (a faded one goes through a layer picture)
        QTest::newRow("rooms") << false << false << false << 2 << 3 << 0 << false << 2;
        QTest::newRow("rooms, focus") << false << true << false << 2 << 3 << 1 << true << 1;
        QTest::newRow("rooms, dark") << false << false << true << 2 << 3 << 0 << false << 2;
        QTest::newRow("rooms, focus, dark") << false << true << true << 2 << 3 << 1 << true << 1;
        QTest::newRow("open") << true << false << false << 0 << 1 << 0 << false << 0;
        QTest::newRow("open, focus") << true << true << false << 0 << 1 << 0 << true << 0;
        QTest::newRow("open, focus, dark") << true << true << true << 0 << 1 << 0 << true << 0;
    }
    void zones()
    {
        QFETCH(bool, open);
        QFETCH(bool, focused);
        QFETCH(bool, dark);
        QFETCH(int, zoneFills);
        QFETCH(int, textures);
        QFETCH(int, veils);
        QFETCH(bool, outline);
        QFETCH(int, names);
        Floor f;
        twoRooms(f.office);
        f.office.styleMap["open"] = open;
        f.dark = dark;
        if (focused)
            f.focus = QStringLiteral("dev");
        f.cam.zoom = 20;
        f.draw(1);

        const QColor floor = dark ? towardDark(kFloor) : QColor::fromRgba(kFloor);
        QColor dev = dark ? towardDark(kDev) : QColor::fromRgba(kDev);
        QColor ops = dark ? towardDark(kOps) : QColor::fromRgba(kOps);
        if (focused)
            ops = lerp(ops, floor, 0.6);
        const QList<Stroke> devFill = f.device.filledWith(dev), opsFill = f.device.filledWith(ops);
        QCOMPARE(int(devFill.size() + opsFill.size()), zoneFills);
        if (zoneFills) {
            // The zone is inset by 0.15 and lies 0.03 above the floor.
            QCOMPARE(devFill.size(), 1);
            const QPolygonF pts = devFill.first().points;
            QVERIFY(near(pts.at(0), f.at(1.15, 1.15, 0.03), 0.05));
            QVERIFY(near(pts.at(2), f.at(10.85, 8.85, 0.03), 0.05));
        }
        int images = 0;
        for (const Stroke &s : f.device.strokes)
            images += s.kind == Stroke::rect && s.brush == Qt::TexturePattern;
        QCOMPARE(images, textures);
        QColor veil = floor;
        veil.setAlphaF(0.6);
        QCOMPARE(int(f.device.filledWith(veil).size()), veils);

        const QColor accent = VekColors::of(dark).accent;
        const qsizetype line = f.first([&](const Stroke &s) { return s.stroked() && s.pen == accent; });
        QCOMPARE(line >= 0, outline);
        if (outline) {
            QCOMPARE(f.device.strokes.at(line).penWidth, 2.5);
            QCOMPARE(f.device.strokes.at(line).cap, Qt::RoundCap);
        }
        QCOMPARE(int(f.glyphs().size()), names + 2); // the office's plate has two texts

        // In order: slab, floor, texture, zones, outline, names.
        const QColor slab = dark ? towardDark(kSlab) : QColor::fromRgba(kSlab);
        const qsizetype slabAt = f.first([&](const Stroke &s) { return s.fill == slab; });
        const qsizetype floorAt = f.first([&](const Stroke &s) { return s.fill == floor; });
        const qsizetype texAt = f.first([](const Stroke &s) { return s.brush == Qt::TexturePattern; });
        QVERIFY(slabAt >= 0 && slabAt < floorAt && floorAt < texAt);
        if (zoneFills) {
            const qsizetype zoneAt = f.first([&](const Stroke &s) { return s.fill == dev; });
            QVERIFY(texAt < zoneAt);
            if (outline)
                QVERIFY(zoneAt < line);
            const qsizetype nameAt = f.first([](const Stroke &s) { return s.text == QStringLiteral("РАЗРАБОТКА"); });
            QVERIFY(zoneAt < nameAt && line < nameAt);
        }
    }

    void floorTextWay_data()
    {
        QTest::addColumn<double>("yaw");
        QTest::addColumn<int>("way");
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("0.8 (the bias keeps it)") << 0.8 << 0;
        QTest::newRow("0.85") << 0.85 << 1;
        QTest::newRow("pi/2") << M_PI / 2 << 1;
        QTest::newRow("2.4") << 2.4 << 2;
        QTest::newRow("pi") << M_PI << 2;
        QTest::newRow("4.0") << 4.0 << 3;
        QTest::newRow("3pi/2") << 3 * M_PI / 2 << 3;
        QTest::newRow("5.5") << 5.5 << 0;
    }
    void floorTextWay()
    {
        QFETCH(double, yaw);
        QFETCH(int, way);
        Floor f;
        f.office.addDept(QStringLiteral("dev"), kDev, 0, 0, 12, 8);
        f.cam.yaw = yaw;
        f.cam.zoom = 20;
        f.cam.focus = QPointF(6, 4);
        f.cam.viewport = QSizeF(900, 600);
        f.cam.prep();
        QPainter canvas(&f.device);
        OfficePainter p(f.cam, VekColors::light(), std::nullopt, f.office);
        p.c = &canvas;
        p._deptFloorText(f.office.deptMap.value(QStringLiteral("dev")), false, 1);
        canvas.end();
        // The band runs along the zone's edge on the side the text's downward direction
        // points to, 0.15 inside: its centre tells the orientation.
        const double T = 0.45 + 0.2;
        const double sx = 6 - 0.15 - T / 2, sz = 4 - 0.15 - T / 2;
        const QPointF centres[4] = {f.at(6, 4 + sz, 0.04), f.at(6 + sx, 4, 0.04), f.at(6, 4 - sz, 0.04),
                                    f.at(6 - sx, 4, 0.04)};
        QColor band = lerp(QColor::fromRgba(kDev), Qt::white, 0.62);
        band.setAlphaF(0.9);
        const QList<Stroke> bands = f.device.filledWith(band);
        QCOMPARE(bands.size(), 1);
        QVERIFY2(near(bands.first().bounds.center(), centres[way], 0.01),
                 qPrintable(QStringLiteral("%1,%2").arg(bands.first().bounds.center().x()).arg(bands.first().bounds.center().y())));
        const QList<Stroke> texts = f.glyphs();
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first().text, QStringLiteral("DEV"));
        QCOMPARE(texts.first().fill, shade(QColor::fromRgba(kDev), 0.45));
    }

    void floorTextFade_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("focused");  // opacity of the focused room's name, 0 none
        QTest::addColumn<double>("other");    // of the other room's
        QTest::newRow("11.5") << 11.5 << 0.0 << 0.0;
        QTest::newRow("12") << 12.0 << 0.0 << 0.0;
        QTest::newRow("14.5") << 14.5 << 0.5 << 0.225;
        QTest::newRow("17") << 17.0 << 1.0 << 0.45;
        QTest::newRow("25") << 25.0 << 1.0 << 0.45;
    }
    void floorTextFade()
    {
        QFETCH(double, zoom);
        QFETCH(double, focused);
        QFETCH(double, other);
        Floor f;
        twoRooms(f.office);
        f.focus = QStringLiteral("dev");
        f.cam.zoom = zoom;
        f.draw(zoom < 11.5 ? 0 : zoom < 30 ? 1 : 2);
        // A fading name is one layer picture at its opacity; a full one draws its glyphs
        // straight (the band never shows through the letters).
        QList<double> layers;
        for (const Stroke &s : f.device.ofKind(Stroke::image))
            layers.append(s.opacity);
        std::sort(layers.begin(), layers.end());
        QList<double> expected;
        for (const double a : {other, focused})
            if (a > 0 && a < 1)
                expected.append(a);
        QCOMPARE(layers.size(), expected.size());
        for (qsizetype i = 0; i < layers.size(); ++i)
            QVERIFY(std::abs(layers.at(i) - expected.at(i)) < 1e-6);
        int straight = 0;
        for (const Stroke &s : f.glyphs())
            straight += s.text == QStringLiteral("РАЗРАБОТКА") || s.text == QStringLiteral("БАР · КОФЕ");
        QCOMPARE(straight, int(focused >= 1) + int(other >= 1));
    }

    void floorTextFarAndShort()
    {
        Floor f;
        twoRooms(f.office);
        f.office.addDept(QStringLiteral("thin"), kOps, 23, 1, 1.1, 8); // 1.1 along the text
        f.office.deptMap.find(QStringLiteral("thin"))->name = QStringLiteral("Узкий");
        f.cam.yaw = 0;
        f.cam.zoom = 10;
        f.draw(0);
        QStringList texts;
        for (const Stroke &s : f.glyphs())
            texts.append(s.text);
        // Far away: the part before " · ", upper-cased, in the thicker band.
        QVERIFY(texts.contains(QStringLiteral("БАР")));
        QVERIFY(!texts.contains(QStringLiteral("УЗКИЙ")));
        QColor band = lerp(QColor::fromRgba(kOps), Qt::white, 0.62);
        band.setAlphaF(0.9);
        const QList<Stroke> bands = f.device.filledWith(band);
        QCOMPARE(bands.size(), 1); // none for the thin room
        const double T = 0.8 + 2 * 0.17;
        QVERIFY(near(bands.first().bounds.center(), f.at(17, 5 + 4 - 0.15 - T / 2, 0.04), 0.01));
        QVERIFY(std::abs(bands.first().bounds.height() - T * std::sin(f.cam.pitch) * f.cam.zoom) < 0.01);

        // Near: the whole name in the thinner band.
        f.cam.zoom = 20;
        f.draw(1);
        texts.clear();
        for (const Stroke &s : f.glyphs())
            texts.append(s.text);
        QVERIFY(texts.contains(QStringLiteral("БАР · КОФЕ")));
        QVERIFY(!texts.contains(QStringLiteral("УЗКИЙ")));
    }

    void sign_data()
    {
        QTest::addColumn<double>("width");   // house width
        QTest::addColumn<QRectF>("dir");     // the director's room, or empty for none
        QTest::addColumn<double>("centre");  // expected x of the plate's centre; NaN: no plate
        QTest::newRow("no director's room") << 41.0 << QRectF() << 16.0;
        QTest::newRow("over the director's room") << 41.0 << QRectF(6, 0, 6, 8) << 9.0;
        QTest::newRow("room away from the wall") << 41.0 << QRectF(6, 0.5, 6, 8) << 16.0;
        QTest::newRow("narrow office: wall's middle") << 12.0 << QRectF() << (12 - 0.025) / 2;
        QTest::newRow("room too narrow for a plate") << 41.0 << QRectF(6, 0, 0.7, 8) << qQNaN();
    }
    void sign()
    {
        QFETCH(double, width);
        QFETCH(QRectF, dir);
        QFETCH(double, centre);
        Floor f;
        f.office.house = f.office.ownSize = QSizeF(width, 20);
        f.office.styleMap = Json::parse(R"({"windows":"none"})");
        if (!dir.isEmpty())
            f.office.addDept(QStringLiteral("dir"), kDev, dir.x(), dir.y(), dir.width(), dir.height());
        f.office.shortShown = QStringLiteral("Кофейня");
        f.office.directorShown = QStringLiteral("Вера");
        f.cam.yaw = 0.3;
        f.cam.zoom = 20;
        f.cam.focus = QPointF(width / 2, 5);
        f.draw(1);
        const QList<Stroke> plates = f.device.filledWith(QColor::fromRgba(0xFF1D1B18u));
        if (std::isnan(centre)) {
            QVERIFY(plates.isEmpty());
            return;
        }
        QCOMPARE(plates.size(), 1);
        QVERIFY(near(plates.first().bounds.center(), f.at(centre, -0.66, 2), 0.01));
        QStringList texts;
        for (const Stroke &s : f.glyphs())
            texts.append(s.text);
        QVERIFY(texts.contains(QStringLiteral("КОФЕЙНЯ")));
        QVERIFY(texts.contains(QStringLiteral("директор Вера")));
    }

    void signScale()
    {
        // The plate is 0.01 units a pixel, or smaller to fit the director's room.
        Floor f;
        f.office.styleMap = Json::parse(R"({"windows":"none"})");
        f.office.addDept(QStringLiteral("dir"), kDev, 1, 0, 4.4, 6);
        f.office.shortShown = QStringLiteral("Очень длинное название офиса");
        f.cam.yaw = 0;
        f.cam.zoom = 20;
        f.cam.focus = QPointF(5, 3);
        f.draw(1);
        const QList<Stroke> plates = f.device.filledWith(QColor::fromRgba(0xFF1D1B18u));
        QCOMPARE(plates.size(), 1);
        // Capped at 900 px, scaled (4.4 - 0.8) / 900 units a pixel: 3.6 units wide.
        QVERIFY(std::abs(plates.first().bounds.width() - 3.6 * f.cam.zoom) < 0.05);
        QVERIFY(std::abs(plates.first().bounds.height() - 130 * 3.6 / 900 * std::cos(f.cam.pitch) * f.cam.zoom) < 0.05);
    }

    void deskName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fired");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("name") << QStringLiteral("Вера") << false << QStringLiteral("Вера") << QColor(Qt::white);
        QTest::newRow("empty seat") << QStringLiteral("Вера") << true << QStringLiteral("пусто")
                                    << QColor::fromRgba(0xFF8A847Au);
    }
    void deskName()
    {
        QFETCH(QString, name);
        QFETCH(bool, fired);
        QFETCH(QString, shown);
        QFETCH(QColor, colour);
        SceneFake office;
        Cam cam;
        RecordingDevice device(QSize(400, 300));
        QPainter canvas(&device);
        OfficePainter p(cam, VekColors::light(), std::nullopt, office);
        p.c = &canvas;
        Staff staff;
        staff.name = name;
        p._deskName(staff, QPointF(200, 150), QPointF(50, 0), QPointF(0, 50), fired, 2);
        // Seen edge-on nothing is drawn.
        p._deskName(staff, QPointF(200, 150), QPointF(50, 0), QPointF(100, 0), fired, 2);
        canvas.end();
        const QList<Stroke> texts = device.ofKind(Stroke::glyphs);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first().text, shown);
        QCOMPARE(texts.first().fill, colour);
    }

    void deskNameSize()
    {
        // A long name shrinks to the plate's width; short names share one height.
        auto inked = [](const QString &name) {
            SceneFake office;
            Cam cam;
            QImage image(QSize(600, 200), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter canvas(&image);
            OfficePainter p(cam, VekColors::light(), std::nullopt, office);
            p.c = &canvas;
            Staff staff;
            staff.name = name;
            p._deskName(staff, QPointF(300, 100), QPointF(50, 0), QPointF(0, 50), false, 2);
            canvas.end();
            int left = 600, right = -1, top = 200, bottom = -1;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 600; ++x)
                    if (qAlpha(image.pixel(x, y)) > 100) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            return QRect(QPoint(left, top), QPoint(right, bottom));
        };
        const QRect long1 = inked(QStringLiteral("Константин Константинопольский"));
        QVERIFY2(long1.width() <= 100 && long1.width() > 88, qPrintable(QString::number(long1.width())));
        QVERIFY(std::abs(long1.center().x() - 300) <= 2);
        const QRect a = inked(QStringLiteral("ИВ")), b = inked(QStringLiteral("ИВАН"));
        QCOMPARE(a.top(), b.top());
        QCOMPARE(a.bottom(), b.bottom());
        QVERIFY(b.width() > a.width());
    }
};

VEK_TEST(FloorTest)
#include "tst_floor.moc"
