#include "test_registry.h"

#include "async_wait.h"
#include "scene_kit.h"

#include "vek_office/office/cat.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/night.h"

#include <QTest>

#include <tuple>

using namespace vek;
using vektest::SceneFake;

namespace {

// The sample-like office with textured floors, a working and a needing agent.
void texturedOffice(SceneFake &office)
{
    vektest::smallOffice(office);
    office.styleMap = Json::parse(R"({"floor":"oak"})");
    office.deptMap.find(QStringLiteral("dev"))->style = Json::parse(R"({"floor":"carpet_blue"})");
    office.setStatus(QStringLiteral("d1"), QStringLiteral("working"));
    office.setStatus(QStringLiteral("d2"), QStringLiteral("needs"));
}

} // namespace

class NightTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        resetScene();
        vektest::settle(Furn::load());
    }
    void cleanup()
    {
        OfficePainter::nightMode = OfficePainter::NightMode::atPaint;
        OfficePainter::useCaches = true;
        OfficePainter::overlays = true;
    }

    void tintOfAColour()
    {
        // The matrix on plain colours; alpha is kept, blue gets its offset of 10.
        QCOMPARE(nightTint(QColor(0, 0, 0)), QColor(0, 0, 10));
        QCOMPARE(nightTint(QColor(255, 255, 255)), QColor(99, 107, 178));
        QCOMPARE(nightTint(QColor(100, 0, 0, 128)), QColor(30, 4, 15, 128));
    }

    void atThePaintEqualsThePerPixelPass_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("ratio");
        QTest::newRow("light 1x") << false << 1.0;
        QTest::newRow("dark 2x") << true << 2.0;
    }
    void atThePaintEqualsThePerPixelPass()
    {
        QFETCH(bool, dark);
        QFETCH(double, ratio);
        SceneFake office;
        texturedOffice(office);
        office.nightOn = true;
        OfficePainter::useCaches = false;
        OfficePainter::overlays = false;
        Cam cam = vektest::fittedCam(office, QSizeF(480, 320));
        const QImage tinted = vektest::paintFrame(office, cam, QSize(480, 320), dark, ratio);
        OfficePainter::nightMode = OfficePainter::NightMode::perPixel;
        const QImage passed = vektest::paintFrame(office, cam, QSize(480, 320), dark, ratio);
        // Each layer tinted at the paint is blended (and rounded) in the darker range on its
        // own: a texture under the director's glass reaches 3 at one pixel of the 2x frame.
        const int diff = vektest::maxChannelDiff(tinted, passed);
        QVERIFY2(diff <= 3, qPrintable(QString::number(diff)));
        // And the night is really there: the frame differs from the day one.
        office.nightOn = false;
        QVERIFY(vektest::maxChannelDiff(tinted, vektest::paintFrame(office, cam, QSize(480, 320), dark, ratio)) > 40);
    }

    void warmFrameEqualsCold_data()
    {
        QTest::addColumn<bool>("night");
        QTest::addColumn<double>("ratio");
        QTest::newRow("day 1x") << false << 1.0;
        QTest::newRow("night 2x") << true << 2.0;
        QTest::newRow("day 1.5x") << false << 1.5;
    }
    void warmFrameEqualsCold()
    {
        QFETCH(bool, night);
        QFETCH(double, ratio);
        SceneFake office;
        texturedOffice(office);
        office.nightOn = night;
        OfficePainter::overlays = false;
        Cam cam = vektest::fittedCam(office, QSizeF(480, 320));
        sceneState().back = BackCache();
        sceneState().still = StillCache();
        QImage warm;
        for (int i = 0; i < 3; ++i)
            warm = vektest::paintFrame(office, cam, QSize(480, 320), false, ratio);
        QVERIFY(!sceneState().back.image.isNull());
        QVERIFY(!sceneState().still.entries.isEmpty());
        OfficePainter::useCaches = false;
        const QImage cold = vektest::paintFrame(office, cam, QSize(480, 320), false, ratio);
        const int diff = vektest::maxChannelDiff(warm, cold);
        QVERIFY2(diff <= 2, qPrintable(QString::number(diff)));
    }

    // Up close: rugs and speech bubbles come from still pictures too. At night the scene
    // alone (the night lights' colour dodge magnifies the rounding of the tint).
    void warmFrameWithRugsAndBubblesEqualsCold_data()
    {
        QTest::addColumn<bool>("night");
        QTest::addColumn<double>("ratio");
        QTest::newRow("day 1x, overlays") << false << 1.0;
        QTest::newRow("night 2x, scene alone") << true << 2.0;
    }
    void warmFrameWithRugsAndBubblesEqualsCold()
    {
        QFETCH(bool, night);
        QFETCH(double, ratio);
        SceneFake office;
        texturedOffice(office);
        office.nightOn = night;
        OfficePainter::overlays = !night;
        office.setStatus(QStringLiteral("d1"), QStringLiteral("working"), QStringLiteral("Пишет текст поста"));
        office.deptMap.find(QStringLiteral("dev"))->style =
            Json::parse(R"({"floor":"carpet_blue","items":[{"k":"rug_round","x":8,"z":8},{"k":"rug_persian","x":15,"z":8}]})");
        office.staffList[1].furniture = Json::parse(R"({"rug":"stripe"})");
        Cam cam;
        cam.focus = QPointF(20, 6);
        cam.zoom = 34;
        sceneState().back = BackCache();
        sceneState().still = StillCache();
        QImage warm;
        for (int i = 0; i < 3; ++i)
            warm = vektest::paintFrame(office, cam, QSize(480, 320), false, ratio);
        const int shown = night ? 0 : 2;
        QCOMPARE(sceneState().bubbleHits.size(), shown);
        int rugs = 0, bubbles = 0;
        for (const QString &key : sceneState().still.entries.keys())
            rugs += key.startsWith(QLatin1String("rug:"));
        for (const QString &key : sceneState().still.moving.keys()) // a bubble keeps its look where it goes
            bubbles += key.startsWith(QLatin1String("bubble|"));
        QCOMPARE(rugs, 3);
        QCOMPARE(bubbles, shown);
        OfficePainter::useCaches = false;
        const QImage cold = vektest::paintFrame(office, cam, QSize(480, 320), false, ratio);
        const int diff = vektest::maxChannelDiff(warm, cold);
        QVERIFY2(diff <= 2, qPrintable(QString::number(diff)));
    }

    // Cars come from pictures of their looks while they drive on: every frame of a still
    // view, by day and at night (the scene alone), equals the frame drawn live; so do the
    // cars that the frame's edge cuts (a small frame close up, where nearly every car is).
    void drivingCarsEqualLive_data()
    {
        QTest::addColumn<bool>("night");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("fewest");
        QTest::newRow("day 1x") << false << 1.0 << QSize(480, 320) << 8.0 << 3;
        QTest::newRow("night 2x") << true << 2.0 << QSize(480, 320) << 8.0 << 3;
        QTest::newRow("cut by the edge 1x") << false << 1.0 << QSize(150, 90) << 24.0 << 1;
        QTest::newRow("cut by the edge 2x") << false << 2.0 << QSize(150, 90) << 24.0 << 1;
    }
    void drivingCarsEqualLive()
    {
        QFETCH(bool, night);
        QFETCH(double, ratio);
        QFETCH(QSize, size);
        QFETCH(double, zoom);
        QFETCH(int, fewest);
        SceneFake office;
        texturedOffice(office);
        office.styleMap = Json::parse(R"({"floor":"oak","outside":"city"})");
        office.nightOn = night;
        OfficePainter::overlays = false;
        Cam cam;
        cam.focus = QPointF(47, 36); // the crossing at the front right corner
        cam.zoom = zoom;
        sceneState() = SceneState();
        office.t = 30;
        OfficePainter::useCaches = true;
        for (int i = 0; i < 2; ++i)
            vektest::paintFrame(office, cam, size, false, ratio); // the background picture
        for (int frame = 0; frame < 8; ++frame) {
            office.t = 30 + 0.07 * frame;
            OfficePainter::useCaches = true;
            const QImage warm = vektest::paintFrame(office, cam, size, false, ratio);
            OfficePainter::useCaches = false;
            const QImage cold = vektest::paintFrame(office, cam, size, false, ratio);
            const int diff = vektest::maxChannelDiff(warm, cold);
            QVERIFY2(diff <= 2, qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(diff)));
        }
        // The cars came from their pictures: a few looks, each made once.
        const qsizetype looks = sceneState().still.moving.size();
        QVERIFY2(looks >= fewest && looks <= 12 * 8, qPrintable(QString::number(looks)));
    }

    // A wheel's looks are shared by the cars of both directions of a road (one picture size
    // and wheel box, turned by the same step): after half a minute of driving a view keeps
    // at most a look a model, road, wheel and step.
    void bothDirectionsShareWheelLooks()
    {
        SceneFake office;
        texturedOffice(office);
        office.styleMap = Json::parse(R"({"floor":"oak","outside":"city"})");
        OfficePainter::overlays = false;
        Cam cam;
        cam.focus = QPointF(47, 36); // the crossing at the front right corner
        cam.zoom = 8;
        sceneState() = SceneState();
        OfficePainter::useCaches = true;
        for (int frame = 0; frame < 300; ++frame) {
            office.t = 30 + 0.1 * frame;
            vektest::paintFrame(office, cam, QSize(480, 320), false, 1.0);
        }
        int looks = 0;
        for (const QString &key : sceneState().still.moving.keys())
            looks += key.startsWith(QLatin1String("car-wheel:"));
        QVERIFY2(looks > 0 && looks <= 3 * 2 * 2 * 12, qPrintable(QString::number(looks)));
    }

    // The pet comes from pictures of its looks (its heading, its stride's step, its resting
    // tail's sway), put on its floor point: frame after frame of a still view, walking
    // along and across the view, turning onto a leg and resting with its tail swaying and
    // after a sound, the frame equals the one drawn live, by day and at night, cat and dog.
    void petEqualsLive_data()
    {
        QTest::addColumn<bool>("dog");
        QTest::addColumn<bool>("night");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("meow");
        const std::tuple<const char *, double, double> moments[] = {
            {"turning onto a leg", 7.0, -99}, {"walking along x", 19.5, -99}, {"walking along z", 32.0, -99},
            {"resting", 27.5, -99},           {"after a sound", 27.5, 27.4},  {"walking back", 60.0, -99},
        };
        for (const auto &[moment, t, meow] : moments) {
            QTest::addRow("cat by day 1x, %s", moment) << false << false << 1.0 << t << meow;
            QTest::addRow("cat at night 2x, %s", moment) << false << true << 2.0 << t << meow;
            QTest::addRow("dog by day 2x, %s", moment) << true << false << 2.0 << t << meow;
        }
    }
    void petEqualsLive()
    {
        QFETCH(bool, dog);
        QFETCH(bool, night);
        QFETCH(double, ratio);
        QFETCH(double, t);
        QFETCH(double, meow);
        SceneFake office;
        texturedOffice(office);
        office.dog = dog;
        office.nightOn = night;
        office.meowAt = meow;
        OfficePainter::overlays = false;
        const QSize size(360, 240);
        Cam cam;
        cam.zoom = 40;
        const CatPose start = Cat::at(t);
        cam.focus = QPointF(start.x, start.z);
        sceneState() = SceneState();
        office.t = t;
        OfficePainter::useCaches = true;
        for (int i = 0; i < 2; ++i)
            vektest::paintFrame(office, cam, size, false, ratio, std::nullopt, VekColors::light().bg);
        for (int frame = 0; frame < 30; ++frame) {
            office.t = t + 0.016 * frame;
            OfficePainter::useCaches = true;
            const QImage warm = vektest::paintFrame(office, cam, size, false, ratio, std::nullopt, VekColors::light().bg);
            OfficePainter::useCaches = false;
            const QImage cold = vektest::paintFrame(office, cam, size, false, ratio, std::nullopt, VekColors::light().bg);
            const int diff = vektest::maxChannelDiff(warm, cold);
            QVERIFY2(diff <= 2, qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(diff)));
        }
        // Half a second of it takes a new look every other frame or less (a turn, whose
        // heading moves on as well, a few more), each a picture made once.
        int looks = 0;
        for (const QString &key : sceneState().still.moving.keys())
            looks += key.startsWith(QLatin1String("pet:"));
        QVERIFY2(looks >= 1 && looks <= (start.turn < 1 ? 22 : 15), qPrintable(QString::number(looks)));
    }

    // Visitors and their tags come from pictures that follow them (the rings and glows
    // pulse as the pictures' opacity; a sticker rocks by steps of its tilt, a picture a
    // step): frame after frame of a still view, with the
    // visitors walking, every tag in full up close and one short tag a desk further out,
    // the frame equals the one drawn live.
    void visitorsEqualLive_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("ratio");
        QTest::newRow("close, every tag 1x") << 50.0 << 1.0;
        QTest::newRow("close, every tag 2x") << 50.0 << 2.0;
        QTest::newRow("short tags 1x") << 30.0 << 1.0;
    }
    void visitorsEqualLive()
    {
        QFETCH(double, zoom);
        QFETCH(double, ratio);
        SceneFake office;
        texturedOffice(office);
        for (int k = 0; k < 4; ++k) {
            Visitor v;
            v.name = QStringLiteral("Гость %1").arg(k);
            v.ch = k % 2 ? QStringLiteral("Telegram") : QStringLiteral("WhatsApp");
            v.agent = k < 3 ? QStringLiteral("d1") : QStringLiteral("d2");
            v.text = k == 2 ? QStringLiteral("Здравствуйте!") : QString();
            v.state = QStringLiteral("new");
            v.at = office.ms - (10 - k) * 1000;
            office.visitorList.append(v);
        }
        Cam cam;
        cam.focus = QPointF(20, 7);
        cam.zoom = zoom;
        const QSize size(480, 320);
        sceneState() = SceneState();
        office.t = 40;
        OfficePainter::useCaches = true;
        for (int i = 0; i < 2; ++i)
            vektest::paintFrame(office, cam, size, false, ratio);
        for (int frame = 0; frame < 6; ++frame) {
            office.t = 40 + 0.37 * frame;
            OfficePainter::useCaches = true;
            const QImage warm = vektest::paintFrame(office, cam, size, false, ratio);
            QVERIFY(!sceneState().guestHits.isEmpty());
            OfficePainter::useCaches = false;
            const QImage cold = vektest::paintFrame(office, cam, size, false, ratio);
            const int diff = vektest::maxChannelDiff(warm, cold);
            QVERIFY2(diff <= 2, qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(diff)));
        }
        // The stickers too, a picture a look and step of their tilt.
        int tags = 0, rings = 0, glows = 0, stickers = 0;
        for (const QString &key : sceneState().still.moving.keys()) {
            tags += key.startsWith(QLatin1String("tag:"));
            rings += key.startsWith(QLatin1String("circle:"));
            glows += key.startsWith(QLatin1String("dot:"));
            stickers += key.startsWith(QLatin1String("sticker:"));
        }
        QVERIFY2(tags >= 2 && rings >= 2 && glows >= 1 && stickers >= 4,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(tags).arg(rings).arg(glows).arg(stickers)));
    }

    // The night lights of a still view come from their lit layer from the second frame on:
    // the same picture as drawing each light live over the night scene, at 1x and 2x, light
    // and dark; a frame that is not opaque under them keeps drawing them live.
    void litLayerEqualsLiveLights_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("opaque");
        QTest::newRow("light 1x") << 1.0 << false << true;
        QTest::newRow("dark 2x") << 2.0 << true << true;
        QTest::newRow("see-through frame") << 1.0 << false << false;
    }
    void litLayerEqualsLiveLights()
    {
        QFETCH(double, ratio);
        QFETCH(bool, dark);
        QFETCH(bool, opaque);
        SceneFake office;
        texturedOffice(office);
        office.nightOn = true;
        const Cam cam = vektest::fittedCam(office, QSizeF(480, 320));
        // The night scene under the lights, drawn live.
        OfficePainter::useCaches = false;
        OfficePainter::overlays = false;
        Cam sceneCam = cam;
        QImage base = vektest::paintFrame(office, sceneCam, QSize(480, 320), dark, ratio,
                                          std::nullopt, VekColors::of(dark).bg);
        if (!opaque)
            for (int y = 0; y < base.height(); ++y)
                for (int x = base.width() / 2; x < base.width(); ++x)
                    base.setPixel(x, y, 0);
        const auto lit = [&](bool caches) {
            OfficePainter::useCaches = caches;
            QImage frame = base.copy();
            QPainter canvas(&frame);
            canvas.setRenderHint(QPainter::Antialiasing, true);
            Cam view = cam;
            OfficePainter painter(view, VekColors::of(dark), std::nullopt, office);
            painter.c = &canvas;
            painter.night = true;
            painter.headlights = {QPointF(3, 31)};
            painter._nightLights(41, 29);
            return frame;
        };
        for (const QString &status : {QStringLiteral("idle"), QStringLiteral("working")}) {
            // Another lamp (a status change) makes another layer.
            office.setStatus(QStringLiteral("d2"), status);
            const QImage live = lit(false);
            QVERIFY(vektest::maxChannelDiff(live, base) > 40);
            QCOMPARE(lit(true), live); // the first frame of a view draws them live
            const QImage warm = lit(true);
            QCOMPARE(sceneState().nightLights.rows.isEmpty(), !opaque);
            QCOMPARE(lit(true), warm);
            const int diff = vektest::maxChannelDiff(warm, live);
            QVERIFY2(diff <= 2, qPrintable(QString::number(diff)));
        }
    }

    // The lit layer lights a pixel as its gains and lamp say, to the bit, whichever way the
    // processor takes (eight pixels at a time, the last few of a row, the room without a
    // lamp): each colour channel times its gain (8.8 fixed, held to 255), then the lamps
    // screened over it.
    void litLayerLightsEachPixelByItsGains_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void litLayerLightsEachPixelByItsGains()
    {
        QFETCH(double, ratio);
        SceneFake office;
        texturedOffice(office);
        office.nightOn = true;
        const QSize size(480, 320);
        OfficePainter::overlays = false;
        Cam cam = vektest::fittedCam(office, QSizeF(size));
        const QImage base = vektest::paintFrame(office, cam, size, false, ratio, std::nullopt, VekColors::of(false).bg);
        const auto lit = [&] {
            QImage frame = base.copy();
            QPainter canvas(&frame);
            canvas.setRenderHint(QPainter::Antialiasing, true);
            Cam view = cam;
            OfficePainter painter(view, VekColors::of(false), std::nullopt, office);
            painter.c = &canvas;
            painter.night = true;
            painter._nightLights(41, 29);
            return frame;
        };
        lit();
        const QImage warm = lit(); // from the layer made by the frame before
        const NightLightCache &layer = sceneState().nightLights;
        QVERIFY(!layer.rows.isEmpty());
        QImage expected = base.copy();
        bool lamps = false, roomOnly = false;
        for (const NightLightCache::Row &row : layer.rows) {
            auto *px = reinterpret_cast<quint32 *>(expected.scanLine(row.y));
            for (int x = row.x0; x < row.x1; ++x) {
                const qsizetype at = row.at + (x - row.x0);
                const quint32 lamp = layer.lamps[size_t(at)];
                (lamp ? lamps : roomOnly) = true;
                quint32 out = 0;
                for (int ch = 0; ch < 4; ++ch) {
                    const quint32 d = (px[x] >> (8 * ch)) & 0xFF, s = (lamp >> (8 * ch)) & 0xFF;
                    const quint32 v = std::min<quint32>(255, (d * layer.gains[size_t(4 * at + ch)]) >> 8);
                    const quint32 vs = v * s + 128;
                    out |= (v + s - ((vs + (vs >> 8)) >> 8)) << (8 * ch);
                }
                px[x] = out;
            }
        }
        QVERIFY(lamps && roomOnly);
        QCOMPARE(warm, expected);
    }

    // A turn of the view draws the still items live and drops their pictures. While only
    // zoom and focus move (zooming, panning) a picture made near the frame's zoom is shown
    // scaled and shifted, one made too far from it is made again. Once the view stays they
    // are made in it, and warm equals cold again.
    void stillPicturesFollowTheView_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<double>("turn");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("scaled"); // the moved frame shows the old pictures
        using Mode = StillCache::Mode;
        QTest::newRow("zoom in 1.1") << 1.1 << QPointF() << 0.0 << int(Mode::zooming) << true;
        QTest::newRow("zoom out 1.1") << 1 / 1.1 << QPointF() << 0.0 << int(Mode::zooming) << true;
        QTest::newRow("zoom in 1.4") << 1.4 << QPointF() << 0.0 << int(Mode::zooming) << false;
        QTest::newRow("pan") << 1.0 << QPointF(0.7, -0.4) << 0.0 << int(Mode::zooming) << true;
        QTest::newRow("turn") << 1.0 << QPointF() << 0.05 << int(Mode::live) << false;
    }
    void stillPicturesFollowTheView()
    {
        QFETCH(double, factor);
        QFETCH(QPointF, pan);
        QFETCH(double, turn);
        QFETCH(int, mode);
        QFETCH(bool, scaled);
        SceneFake office;
        texturedOffice(office);
        OfficePainter::overlays = false;
        const QSize size(480, 320);
        Cam cam = vektest::fittedCam(office, QSizeF(size));
        cam.zoom *= 1.6; // level of detail 1: chairs, accessories and plates in the pictures
        sceneState().back = BackCache();
        sceneState().still = StillCache();
        for (int i = 0; i < 3; ++i)
            vektest::paintFrame(office, cam, size);
        const StillCache &still = sceneState().still;
        QCOMPARE(int(still.mode), int(StillCache::Mode::exact));
        QVERIFY(!still.entries.isEmpty());
        const double restZoom = cam.zoom;

        cam.zoom *= factor;
        cam.focus += pan;
        cam.yaw += turn;
        const BackCache back = sceneState().back;
        const QImage moved = vektest::paintFrame(office, cam, size);
        QCOMPARE(int(still.mode), mode);
        QCOMPARE(still.entries.isEmpty(), mode == int(StillCache::Mode::live));
        const auto madeAt = [&still](double zoom) {
            return std::count_if(still.entries.cbegin(), still.entries.cend(),
                                 [zoom](const StillCache::Entry &entry) { return entry.zoom == zoom; });
        };
        if (scaled)
            QVERIFY(madeAt(restZoom) > 0);
        else
            QCOMPARE(madeAt(cam.zoom), still.entries.size());
        // The same frame with its still items drawn live (the background as it was): scaled
        // pictures blur a little, misplaced ones would differ by far more.
        const StillCache kept = still;
        sceneState().back = back;
        sceneState().still = StillCache();
        const QImage live = vektest::paintFrame(office, cam, size);
        sceneState().still = kept;
        const double blur = vektest::meanChannelDiff(moved, live);
        QVERIFY2(blur < 0.2, qPrintable(QString::number(blur)));

        vektest::paintFrame(office, cam, size);
        QCOMPARE(int(still.mode), int(StillCache::Mode::exact));
        QVERIFY(!still.entries.isEmpty());
        for (const StillCache::Entry &entry : still.entries)
            QCOMPARE(entry.zoom, cam.zoom);
        const QImage warm = vektest::paintFrame(office, cam, size);
        OfficePainter::useCaches = false;
        const QImage cold = vektest::paintFrame(office, cam, size);
        const int diff = vektest::maxChannelDiff(warm, cold);
        QVERIFY2(diff <= 2, qPrintable(QString::number(diff)));
    }
};

VEK_TEST(NightTest)
#include "tst_night.moc"
