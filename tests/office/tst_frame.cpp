#include "test_registry.h"

#include "async_wait.h"
#include "scene_kit.h"

#include "vek_office/office/furniture.h"
#include "vek_office/office/guest_places.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

using namespace vek;
using vektest::RecordingDevice;
using vektest::SceneFake;

namespace {

using Tags = QList<std::pair<QString, double>>;

QStringList names(const Tags &tags)
{
    QStringList out;
    for (const auto &[tag, depth] : tags)
        out.append(tag);
    return out;
}

// An office with something of every kind of item: furniture and rugs, personal items by a
// turned desk, the decorations of the director's room, the studio and the creative room,
// desks at work with their bubbles, a visitor, and the city with its cars.
void busyOffice(SceneFake &office)
{
    office.ownSize = office.house = QSizeF(36, 26);
    office.addDept(QStringLiteral("dir"), 0xFFC8B6A6u, 1, 1, 11, 9);
    office.addDept(QStringLiteral("bar"), 0xFFD9A066u, 13, 1, 22, 11);
    office.addDept(QStringLiteral("crea"), 0xFF9CC5A1u, 1, 12, 17, 13);
    office.addDept(QStringLiteral("tumo"), 0xFFA7B8D1u, 19, 13, 16, 12);
    office.styleMap = Json::parse(R"({"outside":"city"})");
    office.deptMap.find(QStringLiteral("dir"))->style["items"] =
        Json::parse(R"([{"k":"bookcase","x":5.5,"z":0.6},{"k":"plant","x":10.2,"z":8.2},{"k":"rug_boss","x":5,"z":5}])");
    office.deptMap.find(QStringLiteral("bar"))->style["items"] = Json::parse(
        R"([{"k":"coffee","x":2,"z":0.7},{"k":"fridge","x":20.5,"z":0.7},{"k":"sofa","x":11,"z":9.8}])");
    office.deptMap.find(QStringLiteral("crea"))->style["items"] =
        Json::parse(R"([{"k":"beanbag","x":15,"z":11},{"k":"lamp","x":3,"z":11}])");
    office.addStaff(QStringLiteral("tavo"), QStringLiteral("dir"), 6, 4);
    office.addStaff(QStringLiteral("ann"), QStringLiteral("bar"), 18, 4);
    office.addStaff(QStringLiteral("bo"), QStringLiteral("bar"), 22, 4);
    office.addStaff(QStringLiteral("cy"), QStringLiteral("crea"), 5, 16);
    office.addStaff(QStringLiteral("di"), QStringLiteral("tumo"), 24, 17);
    office.staffList.last().furniture = Json::parse(R"({"left":"plant","right":"lamp","rug":"round"})");
    office.turnedSet.insert(QStringLiteral("di"));
    office.setStatus(QStringLiteral("ann"), QStringLiteral("working"), QStringLiteral("правит файлы"));
    office.setStatus(QStringLiteral("bo"), QStringLiteral("needs"));
    office.setStatus(QStringLiteral("di"), QStringLiteral("working"));
    Visitor v;
    v.name = QStringLiteral("Ирина");
    v.ch = QStringLiteral("WhatsApp");
    v.agent = QStringLiteral("cy");
    v.at = office.ms - 60000;
    office.visitorList.append(v);
}

// Plain visitor pictures in dir, loaded as the scene's pictures: the visitors are drawn
// from them.
bool loadVisitorPictures(const QTemporaryDir &dir)
{
    QDir().mkpath(dir.filePath(QStringLiteral("clients")));
    QImage picture(320, 400, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 100, 50));
    for (int k = 0; k < 8; ++k)
        if (!picture.save(dir.filePath(QStringLiteral("clients/c%1.png").arg(k))))
            return false;
    Furn::setAssetRoot(dir.path());
    auto loading = Furn::load();
    return vektest::pumpUntil([&] { return Furn::ready().value() > 0 && loading.isReady(); })
           && Furn::available().contains(QStringLiteral("client_c0"));
}

// Our office one storey up, on a partner's floor larger than it.
void standOnAFloor(SceneFake &office)
{
    PartnerOffice below;
    below.id = QStringLiteral("below");
    below.layout = QStringLiteral("floor");
    below.size = QSizeF(44, 30);
    office.floorOne = below;
    office.house = QSizeF(44, 30);
}

} // namespace

class FrameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        resetScene();
        Furn::setAssetRoot(m_empty.path()); // vector shapes only
    }
    void cleanupTestCase()
    {
        Furn::setAssetRoot(QStringLiteral(":/scene"));
        resetScene();
    }

    void levelOfDetail_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("lod");
        QTest::addColumn<bool>("compact");
        QTest::newRow("15.9") << 15.9 << false << 0 << true;
        QTest::newRow("16") << 16.0 << false << 1 << true;
        QTest::newRow("20") << 20.0 << false << 1 << false;
        QTest::newRow("29.9") << 29.9 << false << 1 << false;
        QTest::newRow("30") << 30.0 << false << 2 << false;
        QTest::newRow("focus 11.4") << 11.4 << true << 0 << true;
        QTest::newRow("focus 12") << 12.0 << true << 1 << true;
    }
    void levelOfDetail()
    {
        QFETCH(double, zoom);
        QFETCH(bool, focused);
        QFETCH(int, lod);
        QFETCH(bool, compact);
        SceneFake office;
        vektest::smallOffice(office);
        Cam cam;
        cam.zoom = zoom;
        cam.focus = QPointF(20, 14);
        RecordingDevice device(QSize(640, 400));
        QPainter canvas(&device);
        OfficePainter painter(cam, VekColors::light(),
                              focused ? std::optional<QString>(QStringLiteral("dev")) : std::nullopt, office);
        painter.paint(canvas, QSizeF(640, 400));
        QCOMPARE(painter.lod(), lod);
        QCOMPARE(painter.compact, compact);
        // Labels need a level of detail above 0: one text per staff member.
        QCOMPARE(device.ofKind(vektest::Stroke::glyphs).isEmpty(), lod == 0);
        QVERIFY(sceneState().bubbleHits.isEmpty());
    }

    void seatsAndFiring()
    {
        SceneFake office;
        vektest::smallOffice(office);
        office.addStaff(QStringLiteral("nobody"), QStringLiteral("dev"), 0, 0, false); // no seat
        office.firedSet.insert(QStringLiteral("d2"));
        Cam cam = vektest::fittedCam(office, QSizeF(800, 500));
        RecordingDevice device(QSize(800, 500));
        QPainter canvas(&device);
        OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
        painter.paint(canvas, QSizeF(800, 500));
        const QStringList tags = names(painter.tags());
        QVERIFY(!tags.contains(QStringLiteral("station:nobody")));
        QVERIFY(tags.contains(QStringLiteral("station:d2"))); // an empty desk
        QCOMPARE(tags.count(QStringLiteral("cat")), 1);
        // In depth order: the director's desk (5, 5) lies behind d1 (17, 5).
        QVERIFY(tags.indexOf(QStringLiteral("station:tavo")) < tags.indexOf(QStringLiteral("station:d1")));
        for (qsizetype i = 1; i < painter.tags().size(); ++i)
            QVERIFY(painter.tags().at(i - 1).second <= painter.tags().at(i).second);
        // A fired member's desk has no label.
        int labels = 0;
        for (const vektest::Stroke &s : device.ofKind(vektest::Stroke::glyphs))
            labels += s.text == QStringLiteral("d2");
        QCOMPARE(labels, 0);
    }

    void cull_data()
    {
        QTest::addColumn<double>("screenX");
        QTest::addColumn<double>("screenY");
        QTest::addColumn<bool>("drawn");
        // Viewport 800 × 600 at zoom 10: the margin m is 30 px.
        QTest::newRow("right + m") << 830.0 << 300.0 << false;
        QTest::newRow("just inside right") << 829.0 << 300.0 << true;
        QTest::newRow("left - m") << -30.0 << 300.0 << true;
        QTest::newRow("left - m - 1") << -31.0 << 300.0 << false;
        QTest::newRow("bottom + m") << 400.0 << 630.0 << false;
        QTest::newRow("top - m") << 400.0 << -30.0 << true;
    }
    void cull()
    {
        QFETCH(double, screenX);
        QFETCH(double, screenY);
        QFETCH(bool, drawn);
        // Looking straight down along z: screen x = 400 + dx·10, y = 300 + dz·10 for the
        // point 0.4 in front of the seat.
        SceneFake office;
        Cam cam;
        cam.yaw = 0;
        cam.pitch = M_PI / 2;
        cam.zoom = 10;
        cam.focus = QPointF(0, 0);
        const double x = (screenX - 400) / 10;
        const double z = (screenY - 300) / 10 - 0.4;
        office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, -100, -100, 200, 200);
        office.addStaff(QStringLiteral("s"), QStringLiteral("dev"), x, z);
        cam.viewport = QSizeF(800, 600);
        cam.prep();
        const QPointF at = cam.p(x, 0.8, z + 0.4);
        QCOMPARE(at, QPointF(screenX, screenY)); // the case is exact
        RecordingDevice device(QSize(800, 600));
        QPainter canvas(&device);
        OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
        painter.paint(canvas, QSizeF(800, 600));
        QCOMPARE(names(painter.tags()).contains(QStringLiteral("station:s")), drawn);
    }

    // A frame painted in a part leaves out the items wholly outside it; inside the part its
    // pixels are those of the whole frame. Painted tile by tile, so every item is left out
    // of some tile its drawing (a shadow, a glow, a bubble) still reaches into when its
    // bounds are too small.
    void partsEqualTheWholeFrame_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("night");
        QTest::addColumn<bool>("storey");
        QTest::addColumn<bool>("pictures"); // the visitors drawn from their pictures
        QTest::newRow("fitted") << 0.0 << false << false << false;
        QTest::newRow("close") << 34.0 << false << false << false;
        QTest::newRow("night: the cars' lights") << 0.0 << true << false << false;
        QTest::newRow("one storey up") << 0.0 << false << true << false;
        QTest::newRow("visitors' pictures") << 0.0 << false << false << true;
        QTest::newRow("visitors' pictures, close") << 40.0 << true << false << true;
    }
    void partsEqualTheWholeFrame()
    {
        QFETCH(double, zoom);
        QFETCH(bool, night);
        QFETCH(bool, storey);
        QFETCH(bool, pictures);
        QTemporaryDir assets;
        if (pictures)
            QVERIFY(loadVisitorPictures(assets));
        SceneFake office;
        busyOffice(office);
        office.nightOn = night;
        if (storey)
            standOnAFloor(office);
        const QSize size(640, 400);
        Cam cam = vektest::fittedCam(office, QSizeF(size));
        if (zoom > 0) {
            cam.zoom = zoom;
            cam.focus = pictures ? QPointF(5, 16) : QPointF(20, 8);
            cam.prep();
        }
        vektest::paintFrame(office, cam, size); // the still pictures are made on the second frame
        QStringList wholeLog;
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            QPainter canvas(&whole);
            OfficePainter painter(cam, VekColors::of(false), std::nullopt, office);
            painter.partLog = &wholeLog;
            painter.paint(canvas, QSizeF(size));
        }
        bool leftOut = false;
        for (int y = 0; y < size.height(); y += 100)
            for (int x = 0; x < size.width(); x += 128) {
                const QRect tile(x, y, 128, 100);
                QImage part(size, QImage::Format_ARGB32_Premultiplied);
                part.fill(Qt::transparent);
                QStringList log;
                {
                    QPainter canvas(&part);
                    OfficePainter painter(cam, VekColors::of(false), std::nullopt, office);
                    painter.partLog = &log;
                    painter.sameOffice = true; // as the view paints parts: the whole frame's keys
                    painter.paint(canvas, QSizeF(size), QRectF(tile));
                }
                leftOut = leftOut || log.size() < wholeLog.size();
                const int diff = vektest::maxChannelDiff(part.copy(tile), whole.copy(tile));
                QVERIFY2(diff <= 2, qPrintable(QStringLiteral("tile %1,%2: %3").arg(x).arg(y).arg(diff)));
            }
        QVERIFY(leftOut); // desks outside a tile were not drawn
    }

    // A frame of a view that only the time moved keeps the last frame's keys, and equals the
    // same frame making them afresh; a change of the camera, night or the palette makes them
    // again even so.
    void carriedKeysEqualFreshOnes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("carried");
        QTest::newRow("the time") << QStringLiteral("time") << true;
        QTest::newRow("the zoom") << QStringLiteral("zoom") << false;
        QTest::newRow("night") << QStringLiteral("night") << false;
        QTest::newRow("dark") << QStringLiteral("dark") << false;
    }
    void carriedKeysEqualFreshOnes()
    {
        QFETCH(QString, change);
        QFETCH(bool, carried);
        const QSize size(640, 400);
        // Two frames of a view, the change, and a frame marked as one of the same office.
        const auto run = [&](bool sameOffice, bool *shared) {
            resetScene();
            Furn::setAssetRoot(m_empty.path());
            SceneFake office;
            busyOffice(office);
            Cam cam = vektest::fittedCam(office, QSizeF(size));
            bool dark = false;
            const auto frame = [&](bool same) {
                QImage image(size, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::white);
                QPainter canvas(&image);
                OfficePainter painter(cam, VekColors::of(dark), std::nullopt, office);
                painter.sameOffice = same;
                painter.paint(canvas, QSizeF(size));
                return image;
            };
            frame(false);
            frame(false); // the pictures are made on the second frame
            const QString before = sceneState().frameKeys.background;
            office.t += 0.4;
            if (change == u"zoom") {
                cam.zoom *= 1.25;
                cam.prep();
            } else if (change == u"night") {
                office.nightOn = true;
            } else if (change == u"dark") {
                dark = true;
            }
            const QImage image = frame(sameOffice);
            *shared = !before.isEmpty() && sceneState().frameKeys.background.isSharedWith(before);
            return image;
        };
        bool shared = false, afresh = false;
        const QImage kept = run(true, &shared);
        const QImage fresh = run(false, &afresh);
        QCOMPARE(shared, carried);
        QVERIFY(!afresh);
        QCOMPARE(vektest::maxChannelDiff(kept, fresh), 0);
    }

    // A painter that paints the frames of a view while only the time moves keeps the items
    // it made of the office and makes only the cars, the visitors and the pet again: each
    // frame, whole or a part, equals one a fresh painter makes, with the same items in the
    // same order, by day and at night, light and dark.
    void carriedItemsEqualFreshOnes_data()
    {
        QTest::addColumn<bool>("night");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("pictures"); // the visitors drawn from their pictures
        QTest::newRow("day") << false << false << false;
        QTest::newRow("day, dark") << false << true << false;
        QTest::newRow("night") << true << false << false;
        QTest::newRow("night, dark") << true << true << false;
        QTest::newRow("day, visitors' pictures") << false << false << true;
        QTest::newRow("night, visitors' pictures") << true << false << true;
    }
    void carriedItemsEqualFreshOnes()
    {
        QFETCH(bool, night);
        QFETCH(bool, dark);
        QFETCH(bool, pictures);
        QTemporaryDir assets;
        const QSize size(640, 400);
        const QRect part(96, 60, 320, 220);
        struct Frames {
            QList<QImage> images;
            QList<Tags> tags;
            QList<bool> carried;
        };
        // Six frames 0.7 s apart, every other one a part; the first two make the pictures.
        const auto run = [&](bool keep) {
            resetScene();
            Furn::setAssetRoot(m_empty.path());
            if (pictures && !loadVisitorPictures(assets))
                return Frames();
            SceneFake office;
            busyOffice(office);
            office.nightOn = night;
            Cam cam = vektest::fittedCam(office, QSizeF(size));
            Frames out;
            std::unique_ptr<OfficePainter> painter;
            for (int i = 0; i < 6; ++i) {
                if (!keep || !painter)
                    painter = std::make_unique<OfficePainter>(cam, VekColors::of(dark), std::nullopt, office);
                QImage image(size, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::white);
                const bool inPart = i % 2 == 1;
                {
                    QPainter canvas(&image);
                    painter->sameOffice = i >= 2;
                    painter->paint(canvas, QSizeF(size), inPart ? std::optional<QRectF>(QRectF(part)) : std::nullopt);
                }
                out.images.append(inPart ? image.copy(part) : image);
                out.tags.append(painter->tags());
                out.carried.append(painter->itemsCarried());
                office.t += 0.7;
                office.ms += 700;
            }
            return out;
        };
        const Frames kept = run(true);
        const Frames fresh = run(false);
        QCOMPARE(kept.images.size(), 6);
        for (qsizetype i = 0; i < kept.images.size(); ++i) {
            QCOMPARE(kept.carried.at(i), i >= 2);
            QVERIFY(!fresh.carried.at(i));
            QCOMPARE(kept.tags.at(i), fresh.tags.at(i));
            QCOMPARE(vektest::maxChannelDiff(kept.images.at(i), fresh.images.at(i)), 0);
            // Back to front, the moving items among the standing ones.
            const Tags &tags = kept.tags.at(i);
            for (qsizetype k = 1; k < tags.size(); ++k)
                QVERIFY2(OfficePainter::partOrder(tags.at(k - 1).second, tags.at(k).second) <= 0,
                         qPrintable(tags.at(k - 1).first + QLatin1Char(' ') + tags.at(k).first));
        }
        // The cars, the visitor and the pet moved meanwhile.
        QVERIFY(kept.tags.first() != kept.tags.last());
    }

    // A painter kept while only the time moves tells where the moving things of its next
    // frame stand before painting it: the places that frame then reports, and those a fresh
    // painter's frame of that time reports, by day and at night, also a storey up; with the
    // visitors drawn as vector figures or from their pictures, standing, seated and walking,
    // with short tags and, close up, full ones.
    void comingAreasAreThoseTheFrameReports_data()
    {
        QTest::addColumn<bool>("night");
        QTest::addColumn<bool>("storey");
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<double>("zoom"); // 0: the whole office in view
        QTest::addColumn<bool>("stickers"); // the members at work shown by their stickers
        QTest::newRow("day") << false << false << false << 0.0 << false;
        QTest::newRow("night") << true << false << false << 0.0 << false;
        QTest::newRow("night, a storey up") << true << true << false << 0.0 << false;
        QTest::newRow("visitors, pictures") << false << false << true << 0.0 << false;
        QTest::newRow("visitors, figures, close") << true << false << false << 50.0 << false;
        QTest::newRow("visitors, pictures, close") << false << false << true << 50.0 << false;
        QTest::newRow("stickers at work") << false << false << false << 0.0 << true;
    }
    void comingAreasAreThoseTheFrameReports()
    {
        QFETCH(bool, night);
        QFETCH(bool, storey);
        QFETCH(bool, pictures);
        QFETCH(double, zoom);
        QFETCH(bool, stickers);
        resetScene();
        Furn::setAssetRoot(m_empty.path());
        QTemporaryDir assets;
        if (pictures)
            QVERIFY(loadVisitorPictures(assets));
        SceneFake office;
        busyOffice(office);
        office.nightOn = night;
        if (storey)
            standOnAFloor(office);
        if (stickers)
            for (const QString &id : {QStringLiteral("ann"), QStringLiteral("di")}) {
                Sticker placement;
                placement.ax = 80;
                placement.ay = 120;
                placement.ppu = 100;
                office.stickers.insert(id, placement);
                QImage picture(200, 300, QImage::Format_ARGB32_Premultiplied);
                picture.fill(Qt::red);
                office.stickerImages.insert(id, picture);
            }
        const bool visitors = pictures || zoom > 0;
        if (visitors) {
            // Four more at the same desk, one with words and one waiting for an answer: some
            // walk between their places while the frames go by.
            const QStringList names = {"Олег", "Мария", "Пётр", "Анна"};
            for (qsizetype k = 0; k < names.size(); ++k) {
                Visitor v;
                v.id = QString::number(k);
                v.name = names.at(k);
                v.ch = k % 2 ? QStringLiteral("Telegram") : QStringLiteral("WhatsApp");
                v.agent = QStringLiteral("cy");
                v.at = office.ms - 50000 + 1000 * k;
                if (k == 3) {
                    v.text = QStringLiteral("Сколько стоит доставка?");
                    v.state = QStringLiteral("waiting");
                }
                office.visitorList.append(v);
            }
        }
        const QSize size(640, 400);
        Cam cam = vektest::fittedCam(office, QSizeF(size));
        if (zoom > 0) {
            cam.zoom = zoom;
            cam.focus = QPointF(5, 16);
            cam.prep();
        }
        const auto sorted = [](QList<QRectF> areas) {
            std::sort(areas.begin(), areas.end(), [](const QRectF &a, const QRectF &b) {
                return std::tuple(a.x(), a.y(), a.width(), a.height()) < std::tuple(b.x(), b.y(), b.width(), b.height());
            });
            return areas;
        };
        const auto paint = [&](OfficePainter &painter) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter canvas(&image);
            painter.paint(canvas, QSizeF(size));
        };
        OfficePainter kept(cam, VekColors::light(), std::nullopt, office);
        paint(kept);
        // How many of the desk's visitors walk at the office's time.
        const auto walking = [&] {
            const Staff &staff = office.staffList.at(3);
            const QPointF seat = office.deskSeats().value(staff.id);
            const int n = int(std::min<qsizetype>(kShownGuests, office.visitorsOf(staff.id).size()));
            const std::shared_ptr<const GuestSpots> spots = kept._guestSpots(staff, seat, 2 * n + 8);
            const QList<Visitor> shown = office.visitorsOf(staff.id).first(n);
            int count = 0;
            for (int i = 0; i < n; ++i) {
                const QList<int> route = guestRoute(i, n, spots->seated(), int(spots->spots.size()));
                count += guestAt(*spots, route, i, shown.at(i).name, office.t).heading.has_value();
            }
            return count;
        };
        int walked = 0;
        const int frames = visitors ? 24 : 4;
        for (int i = 0; i < frames; ++i) {
            office.t += 0.05 + 0.3 * (i % 4);
            office.ms += qint64(1000 * (0.05 + 0.3 * (i % 4)));
            kept.sameOffice = true;
            // The tap targets stay those of the last frame painted.
            const auto hitRects = [] {
                QList<QRectF> out;
                for (const GuestHit &hit : std::as_const(sceneState().guestHits))
                    out.append(hit.rect);
                return out;
            };
            const QList<QRectF> hits = hitRects();
            const std::optional<QList<QRectF>> coming = kept.comingAreas(QSizeF(size), 1);
            QVERIFY(coming.has_value());
            QCOMPARE(hitRects(), hits);
            walked += walking();
            paint(kept);
            QVERIFY(kept.itemsCarried());
            QCOMPARE(sorted(*coming), sorted(kept.motion.areas));
            OfficePainter fresh(cam, VekColors::light(), std::nullopt, office);
            paint(fresh);
            QCOMPARE(sorted(*coming), sorted(fresh.motion.areas));
        }
        // The cars and the visitor's ring moved; the desks at work did not.
        QVERIFY(kept.motion.areas.size() > kept.motion.places.size());
        if (visitors)
            QVERIFY(walked > 0);
    }

    void depthSortIsTotal()
    {
        OfficePainter::Items items;
        const double nan = std::nan("");
        const QList<double> depths = {3, nan, 1, 2, nan, 1, -4};
        for (qsizetype i = 0; i < depths.size(); ++i)
            items.append({depths.at(i), QString::number(i), {}});
        OfficePainter::sortByDepth(items);
        QStringList order;
        for (const OfficePainter::Item &item : items)
            order.append(item.tag);
        // Equal depths keep their order; NaN goes last.
        QCOMPARE(order, QStringList({"6", "2", "5", "3", "0", "1", "4"}));
    }

    void badInputDrawsWithoutFailing()
    {
        SceneFake office;
        // Empty and negative zones, unknown ids, style values of the wrong type.
        office.addDept(QStringLiteral("flat"), 0xFF102030u, 3, 3, 0, 0);
        office.addDept(QStringLiteral("neg"), 0xFF102030u, 10, 10, -4, -2);
        office.styleMap = Json::parse(R"({"floor": 7, "open": "yes", "wall": [1], "render": 3})");
        office.addStaff(QStringLiteral("x"), QStringLiteral("ghost"), 5, 5);
        office.setStatus(QStringLiteral("x"), QStringLiteral("strange"));
        Cam cam = vektest::fittedCam(office, QSizeF(300, 200));
        const QImage frame = vektest::paintFrame(office, cam, QSize(300, 200));
        QVERIFY(!frame.isNull());
        // A house of no size and a viewport of none.
        office.house = QSizeF(0, 0);
        Cam tiny;
        RecordingDevice device(QSize(1, 1));
        QPainter canvas(&device);
        OfficePainter painter(tiny, VekColors::light(), std::nullopt, office);
        painter.paint(canvas, QSizeF(0, 0));
    }

private:
    QTemporaryDir m_empty;
};

VEK_TEST(FrameTest)
#include "tst_frame.moc"
