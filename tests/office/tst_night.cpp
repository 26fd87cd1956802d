#include "test_registry.h"

#include "async_wait.h"
#include "scene_kit.h"

#include "vek_office/office/furniture.h"
#include "vek_office/office/night.h"

#include <QTest>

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
        vektest::settle(Furn::load(), 20000);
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
        for (const QString &key : sceneState().still.entries.keys()) {
            rugs += key.startsWith(QLatin1String("rug:"));
            bubbles += key.startsWith(QLatin1String("bubble|"));
        }
        QCOMPARE(rugs, 3);
        QCOMPARE(bubbles, shown);
        OfficePainter::useCaches = false;
        const QImage cold = vektest::paintFrame(office, cam, QSize(480, 320), false, ratio);
        const int diff = vektest::maxChannelDiff(warm, cold);
        QVERIFY2(diff <= 2, qPrintable(QString::number(diff)));
    }

    // While only zoom and focus move, the still pictures of the last view are shown scaled
    // and moved with the scene, and made afresh once their scale leaves 0.8 .. 1.25; a turn
    // draws live. Once the view stays, the pictures are made in it: warm equals cold again.
    void stillPicturesWhileZooming_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QPointF>("pan");
        QTest::addColumn<double>("turn");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("madeNow");
        const int moving = int(StillCache::Mode::moving);
        QTest::newRow("zoom in 1.1") << 1.1 << QPointF() << 0.0 << moving << false;
        QTest::newRow("zoom out 0.85") << 0.85 << QPointF() << 0.0 << moving << false;
        QTest::newRow("pan") << 1.0 << QPointF(0.7, -0.4) << 0.0 << moving << false;
        QTest::newRow("zoom in 1.3: made afresh") << 1.3 << QPointF() << 0.0 << moving << true;
        QTest::newRow("turn: live") << 1.0 << QPointF() << 0.05 << int(StillCache::Mode::live) << false;
    }
    void stillPicturesWhileZooming()
    {
        QFETCH(double, factor);
        QFETCH(QPointF, pan);
        QFETCH(double, turn);
        QFETCH(int, mode);
        QFETCH(bool, madeNow);
        SceneFake office;
        texturedOffice(office);
        OfficePainter::overlays = false;
        const QSize size(480, 320);
        const Cam start = [&] {
            Cam cam = vektest::fittedCam(office, QSizeF(size));
            cam.zoom *= 1.6; // level of detail 1: chairs, accessories and plates in the pictures
            return cam;
        }();
        // Three frames of the first view, then one moved; fresh forgets the still pictures
        // before the move, so the moved frame makes its own (the live drawing) while the
        // background goes the same way.
        const auto run = [&](bool fresh) {
            sceneState().back = BackCache();
            sceneState().still = StillCache();
            Cam cam = start;
            for (int i = 0; i < 3; ++i)
                vektest::paintFrame(office, cam, size);
            if (fresh)
                sceneState().still = StillCache();
            cam.zoom *= factor;
            cam.focus += pan;
            cam.yaw += turn;
            return std::pair{vektest::paintFrame(office, cam, size), cam};
        };
        const QImage live = run(true).first;
        auto [moving, cam] = run(false);
        const StillCache &still = sceneState().still;
        QCOMPARE(int(still.mode), mode);
        QCOMPARE(still.entries.isEmpty(), mode == int(StillCache::Mode::live));
        // Pictures kept from the first view, or made in this one (what came into view).
        int kept = 0;
        for (const StillCache::Entry &entry : still.entries) {
            QVERIFY(entry.zoom == start.zoom || entry.zoom == cam.zoom);
            kept += entry.zoom == start.zoom && entry.focus == start.focus;
        }
        QCOMPARE(kept > 0, !madeNow && mode == int(StillCache::Mode::moving));
        // Scaled pictures blur a little but sit where the live drawing does: far closer to
        // it than the live drawing is to itself moved by one pixel.
        const double off = meanDiff(moving, live);
        const double shifted = meanDiff(live, live.copy(1, 0, live.width(), live.height()));
        QVERIFY2(off < shifted / 3, qPrintable(QStringLiteral("%1 %2").arg(off).arg(shifted)));
        if (madeNow || mode == int(StillCache::Mode::live))
            QVERIFY(vektest::maxChannelDiff(moving, live) <= 2);

        // The view stays: its own pictures, equal to the live drawing.
        vektest::paintFrame(office, cam, size);
        QCOMPARE(int(still.mode), int(StillCache::Mode::exact));
        for (const StillCache::Entry &entry : still.entries)
            QCOMPARE(entry.zoom, cam.zoom);
        const QImage warm = vektest::paintFrame(office, cam, size);
        OfficePainter::useCaches = false;
        const QImage cold = vektest::paintFrame(office, cam, size);
        const int diff = vektest::maxChannelDiff(warm, cold);
        QVERIFY2(diff <= 2, qPrintable(QString::number(diff)));
    }

private:
    // The mean difference of all channels of two images of one size.
    static double meanDiff(const QImage &a, const QImage &b)
    {
        qint64 sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                       + std::abs(qAlpha(p) - qAlpha(q));
            }
        return double(sum) / (4.0 * a.width() * a.height());
    }
};

VEK_TEST(NightTest)
#include "tst_night.moc"
