#include "test_registry.h"

#include "async_wait.h"
#include "scene_kit.h"

#include "vek_office/office/furniture.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace vek;
using vektest::RecordingDevice;
using vektest::SceneFake;
using vektest::Stroke;

namespace {

const QString kContent = QStringLiteral("all|null|1|4294928939|dev,1,1,4,4");

// Drives the background cache the way the frame does, on a recording canvas.
struct CacheBench {
    SceneFake office;
    Cam cam;
    RecordingDevice device{QSize(800, 600)};
    QPainter canvas{&device};
    OfficePainter painter{cam, VekColors::light(), std::nullopt, office};
    int draws = 0;

    CacheBench()
    {
        cam.zoom = 20;
        cam.focus = QPointF(10, 10);
        painter.c = &canvas;
    }

    // One frame's background; what it drew.
    QList<Stroke> frame(const QString &content = kContent, bool hits = true)
    {
        device.clear();
        cam.viewport = QSizeF(800, 600);
        cam.prep();
        sceneState().artHits.clear();
        painter._cached(QSizeF(800, 600), content, [this] {
            ++draws;
            sceneState().artHits.append({0, true, 2.5, QRectF(10, 10, 40, 30)});
            sceneState().artWalls = {7, 3};
        }, hits);
        return device.ofKind(Stroke::image);
    }
};

bool isFull(const Stroke &s)
{
    return s.imageSize == QSize(800, 600);
}

bool isRough(const Stroke &s)
{
    return s.imageSize == QSize(600, 450); // 0.75 of the logical size at ratio 1
}

} // namespace

class BackCacheTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        resetScene();
        Furn::setAssetRoot(m_empty.path());
    }
    void cleanupTestCase()
    {
        Furn::setAssetRoot(QStringLiteral(":/scene"));
        resetScene();
    }

    // The first frame records its picture at once; a view that moves draws rough, and the
    // second frame of a view records it.
    void firstFrameRecordsThenRoughThenRecordThenHit()
    {
        CacheBench b;
        QList<Stroke> drawn = b.frame();
        QCOMPARE(b.draws, 1);
        QCOMPARE(drawn.size(), 1);
        QVERIFY(isFull(drawn.first()));
        QCOMPARE(drawn.first().bounds, QRectF(0, 0, 800, 600));
        QVERIFY(!sceneState().back.image.isNull());
        const qint64 first = sceneState().back.image.cacheKey();

        b.cam.yaw += 0.1; // another view: rough, the first picture kept
        drawn = b.frame();
        QCOMPARE(b.draws, 2);
        QCOMPARE(drawn.size(), 1);
        QVERIFY(isRough(drawn.first()));
        QCOMPARE(sceneState().back.image.cacheKey(), first);

        drawn = b.frame(); // the same view again: recorded and shown
        QCOMPARE(b.draws, 3);
        QCOMPARE(drawn.size(), 1);
        QVERIFY(isFull(drawn.first()));
        QVERIFY(sceneState().back.image.cacheKey() != first);

        sceneState().artWalls = {10, 10};
        drawn = b.frame(); // shown without drawing; the art hits come back with it
        QCOMPARE(b.draws, 3);
        QVERIFY(isFull(drawn.first()));
        QCOMPARE(sceneState().artHits.size(), 1);
        QCOMPARE(sceneState().artHits.first().at, 2.5);
        QCOMPARE(sceneState().artWalls, (ArtWalls{7, 3}));
    }

    // A rough background is the same view, only coarser: what the drawing puts somewhere
    // shows there, whatever the frame's pixel ratio.
    void roughShowsTheViewInPlace_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void roughShowsTheViewInPlace()
    {
        QFETCH(double, ratio);
        SceneFake office;
        Cam cam;
        cam.viewport = QSizeF(800, 600);
        cam.prep();
        QImage frame((QSizeF(800, 600) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        frame.fill(Qt::white);
        QPainter canvas(&frame);
        OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
        painter.c = &canvas;
        // A picture of another view first: this one is then drawn rough.
        cam.yaw += 0.1;
        painter._cached(QSizeF(800, 600), kContent, [] {}, false);
        const qint64 other = sceneState().back.image.cacheKey();
        cam.yaw -= 0.1;
        painter._cached(QSizeF(800, 600), kContent, [&painter] { painter.c->fillRect(QRectF(300, 200, 200, 100), Qt::black); }, false);
        canvas.end();
        QCOMPARE(sceneState().back.image.cacheKey(), other); // the rough one is not kept
        const auto dark = [&](QPointF at) { return qGray(frame.pixel((at * ratio).toPoint())) < 64; };
        QVERIFY(dark(QPointF(310, 210)));
        QVERIFY(dark(QPointF(490, 290)));
        QVERIFY(!dark(QPointF(290, 250)));
        QVERIFY(!dark(QPointF(510, 250)));
        QVERIFY(!dark(QPointF(400, 310)));
    }

    void reuseWhileZooming_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("focus");
        QTest::addColumn<bool>("drawsLive");
        QTest::addColumn<bool>("reused");
        // Recorded at zoom 20, focus (10, 10).
        QTest::newRow("zoom in, covers") << 24.0 << QPointF(10, 10) << false << true;
        QTest::newRow("zoom 119, covers") << 119.0 << QPointF(10, 10) << false << true;
        QTest::newRow("zoom 120: s = 6") << 120.0 << QPointF(10, 10) << true << false;
        QTest::newRow("zoom out, border rough") << 16.0 << QPointF(10, 10) << true << true;
        QTest::newRow("zoom 4.2: s = 0.21") << 4.2 << QPointF(10, 10) << true << true;
        QTest::newRow("zoom 4: s = 0.2") << 4.0 << QPointF(10, 10) << true << false;
        QTest::newRow("pan") << 20.0 << QPointF(12, 10) << true << true;
    }
    void reuseWhileZooming()
    {
        QFETCH(double, zoom);
        QFETCH(QPointF, focus);
        QFETCH(bool, drawsLive);
        QFETCH(bool, reused);
        CacheBench b;
        b.frame();
        b.frame();
        QVERIFY(!sceneState().back.image.isNull());
        b.cam.zoom = zoom;
        b.cam.focus = focus;
        b.draws = 0;
        const QList<Stroke> drawn = b.frame();
        QCOMPARE(b.draws, drawsLive ? 1 : 0);
        bool old = false;
        for (const Stroke &s : drawn)
            old = old || isFull(s);
        QCOMPARE(old, reused);
        // Pictures on the walls cannot be tapped while the view moves.
        if (reused)
            QVERIFY(sceneState().artHits.isEmpty());
    }

    void levelOfDetailDoesNotStopReuse()
    {
        CacheBench b;
        b.frame();
        b.frame();
        b.cam.zoom = 40;
        b.draws = 0;
        const QList<Stroke> drawn = b.frame(QStringLiteral("all|null|2|4294928939|dev,1,1,4,4"));
        QCOMPARE(b.draws, 0);
        QVERIFY(isFull(drawn.first()));
    }

    void backToTheRecordedView()
    {
        CacheBench b;
        b.frame();
        b.frame();
        b.cam.zoom = 25; // reused, not recorded
        b.frame();
        b.cam.zoom = 20; // back where it was recorded: shown at once
        b.draws = 0;
        const QList<Stroke> drawn = b.frame();
        QCOMPARE(b.draws, 0);
        QCOMPARE(drawn.first().bounds, QRectF(0, 0, 800, 600));
    }

    void changesForceARecording_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("rotation") << "yaw";
        QTest::newRow("palette") << "dark";
        QTest::newRow("night") << "night";
        QTest::newRow("style") << "style";
        QTest::newRow("house size") << "house";
        QTest::newRow("picture count") << "picture";
        QTest::newRow("side partner") << "partner";
    }
    void changesForceARecording()
    {
        QFETCH(QString, change);
        CacheBench b;
        b.frame();
        b.frame();
        b.draws = 0;
        b.frame();
        QCOMPARE(b.draws, 0);
        if (change == QLatin1String("yaw")) {
            b.cam.yaw += 0.1;
        } else if (change == QLatin1String("dark")) {
            b.painter.colors = VekColors::night();
        } else if (change == QLatin1String("night")) {
            b.painter.night = true;
        } else if (change == QLatin1String("style")) {
            b.office.styleMap["floor"] = "oak";
        } else if (change == QLatin1String("house")) {
            b.office.house = QSizeF(50, 29); // a resized office keeps no stale floor
        } else if (change == QLatin1String("picture")) {
            QTemporaryDir dir;
            QDir(dir.path()).mkpath(QStringLiteral("furniture"));
            QImage mug(8, 8, QImage::Format_ARGB32);
            mug.fill(Qt::white);
            mug.save(dir.filePath(QStringLiteral("furniture/mug.png")));
            Furn::resetForTests();
            Furn::setAssetRoot(dir.path());
            vektest::settle(Furn::load());
            QCOMPARE(Furn::available().size(), 1);
        } else if (change == QLatin1String("partner")) {
            PartnerOffice side;
            side.id = QStringLiteral("p");
            side.state = QStringLiteral("on");
            side.size = QSizeF(10, 8);
            b.office.sides.append(side);
        }
        const QList<Stroke> drawn = b.frame();
        QCOMPARE(b.draws, 1);
        // Not the old picture: the rough render alone.
        QCOMPARE(drawn.size(), 1);
        QVERIFY(!isFull(drawn.first()));
    }

    void backKeyLeavesArtAlone()
    {
        CacheBench b;
        b.frame(QStringLiteral("back"), false);
        b.frame(QStringLiteral("back"), false);
        sceneState().artHits = {{3, false, 1, QRectF(1, 1, 2, 2)}};
        sceneState().artWalls = {1, 2};
        b.device.clear();
        b.painter._cached(QSizeF(800, 600), QStringLiteral("back"), [] {}, false);
        QCOMPARE(sceneState().artHits.size(), 1);
        QCOMPARE(sceneState().artHits.first().pin, 3);
        QCOMPARE(sceneState().artWalls, (ArtWalls{1, 2}));
    }

    // With the picture tab open the building's picture leaves the wall pictures out: one
    // dragged along the walls is drawn over it, the picture stands, and the frame equals
    // one drawn without caches.
    void bareBuildingStandsWhileAPictureMoves()
    {
        SceneFake office;
        smallOffice(office);
        office.styleMap = Json{{"outside", "none"},
                               {"art", Json::parse(R"([{"id":"kiss","w":"b","at":6},{"id":"wave","w":"l","at":5}])")}};
        office.artModeOn = true;
        const QSize size(640, 400);
        Cam cam = fittedCam(office, QSizeF(size));
        vektest::paintFrame(office, cam, size);
        vektest::paintFrame(office, cam, size);
        const BackCache &back = sceneState().back;
        QVERIFY(back.key && back.key->startsWith(QStringLiteral("bare|")));
        const qint64 building = back.image.cacheKey();
        sceneState().draggedArt = QStringLiteral("kiss");
        sceneState().heldArt = office.styleMap["art"];
        for (const double at : {6.5, 3.0, 12.0}) { // 3: where a window stands
            office.styleMap["art"][0]["at"] = at;
            const QImage warm = vektest::paintFrame(office, cam, size);
            QCOMPARE(back.image.cacheKey(), building);
            const QList<ArtHit> &hits = sceneState().artHits;
            const auto hit = std::find_if(hits.cbegin(), hits.cend(), [](const ArtHit &h) { return h.pin == 0; });
            QVERIFY(hit != hits.cend());
            QCOMPARE(hit->at, at);
            OfficePainter::useCaches = false;
            const QImage cold = vektest::paintFrame(office, cam, size);
            OfficePainter::useCaches = true;
            const int diff = vektest::maxChannelDiff(warm, cold);
            QVERIFY2(diff <= 2, qPrintable(QStringLiteral("at %1: %2").arg(at).arg(diff)));
        }
        // The drag over, the windows make way where the pictures hang now: a new picture.
        sceneState().draggedArt.reset();
        sceneState().heldArt.reset();
        vektest::paintFrame(office, cam, size);
        vektest::paintFrame(office, cam, size);
        QVERIFY(back.image.cacheKey() != building);
    }

    // By day the first frame makes its background picture before it lays the ground colour:
    // an opaque picture covers every pixel, and the ground is not laid under it.
    void firstFrameLaysNoGroundUnderAnOpaquePicture_data()
    {
        QTest::addColumn<QString>("outside");
        QTest::addColumn<bool>("night");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<bool>("laid");
        QTest::newRow("the city by day") << QStringLiteral("city") << false << true << false;
        QTest::newRow("no surroundings: the ground shows") << QStringLiteral("none") << false << false << true;
        QTest::newRow("the city at night") << QStringLiteral("city") << true << true << true;
    }
    void firstFrameLaysNoGroundUnderAnOpaquePicture()
    {
        QFETCH(QString, outside);
        QFETCH(bool, night);
        QFETCH(bool, opaque);
        QFETCH(bool, laid);
        SceneFake office;
        office.styleMap["outside"] = outside.toStdString();
        office.nightOn = night;
        const QSize size(640, 400);
        Cam cam = vektest::fittedCam(office, QSizeF(size));
        RecordingDevice device(size);
        const QColor ground = QColor::fromRgb(0x12, 0x34, 0x56);
        {
            QPainter canvas(&device);
            OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
            painter.ground = ground;
            painter.paint(canvas, QSizeF(size));
        }
        QVERIFY(!sceneState().back.image.isNull());
        QCOMPARE(sceneState().back.opaque, opaque);
        QCOMPARE(!device.filledWith(ground).isEmpty(), laid);
        QVERIFY(std::any_of(device.strokes.cbegin(), device.strokes.cend(),
                            [&](const Stroke &s) { return s.kind == Stroke::image && s.imageSize == size; }));
    }

    void emptyViewportDrawsLive()
    {
        CacheBench b;
        int draws = 0;
        b.painter._cached(QSizeF(0, 0), kContent, [&] { ++draws; }, true);
        b.painter._cached(QSizeF(0, 0), kContent, [&] { ++draws; }, true);
        QCOMPARE(draws, 2);
        QVERIFY(sceneState().back.image.isNull());
    }

    void departmentsStamp()
    {
        SceneFake office;
        office.addDept(QStringLiteral("dev"), 0xFF112233u, 1, 2, 3, 4);
        office.deptMap.find(QStringLiteral("dev"))->style = Json::parse(R"({"floor":"oak"})");
        Cam cam;
        OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
        const QString before = painter._deptsStamp();
        QVERIFY(before.startsWith(QStringLiteral("dev,1,2,3,4,")));
        // Names and stages are not part of it.
        office.deptMap.find(QStringLiteral("dev"))->name = QStringLiteral("Другое имя");
        QCOMPARE(painter._deptsStamp(), before);
        // Nor the furniture and desks, which stand in the item pass; the floor is.
        office.deptMap.find(QStringLiteral("dev"))->style =
            Json::parse(R"({"floor":"oak","items":[{"k":"plant","x":2,"z":3}],"desk":"glass"})");
        QCOMPARE(painter._deptsStamp(), before);
        office.deptMap.find(QStringLiteral("dev"))->style = Json::parse(R"({"floor":"marble"})");
        QVERIFY(painter._deptsStamp() != before);
        office.deptMap.find(QStringLiteral("dev"))->style = Json::parse(R"({"floor":"oak"})");
        office.deptMap.find(QStringLiteral("dev"))->w = 5;
        QVERIFY(painter._deptsStamp() != before);
        // The view key drops the level of detail and nothing else of the content.
        const QString a = painter._viewKey(QStringLiteral("all|x|1|5|s"));
        QCOMPARE(a, painter._viewKey(QStringLiteral("all|x|2|5|s")));
        QVERIFY(a != painter._viewKey(QStringLiteral("all|x|1|6|s")));
    }

private:
    QTemporaryDir m_empty;
};

VEK_TEST(BackCacheTest)
#include "tst_back_cache.moc"
