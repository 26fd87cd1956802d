// The desk scene and the style swatches read as shapes: the lit key, the steam only while
// working, the label for a yes, the dark colours, the figure box; brick joints by the
// wall's luminance, the window's "none" band; and the scene's loop on the clock, never
// while hidden.

#include "tab_kit.h"
#include "test_registry.h"

#include "vek_office/screens/office/desk_scene_view.h"
#include "vek_office/screens/office/office_parts.h"
#include "vek_office/screens/office/style_swatch.h"

#include <QPainter>
#include <QRandomGenerator>

#include <vector>

using namespace vek;
using namespace tabkit;

namespace {

QImage swatch(const QString &kind, const QString &value)
{
    QImage image(72, 66, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintSwatch(p, kind, value, image.size());
    return image;
}

QImage desk(const DeskLook &look, QSize size = {400, 200})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintDesk(p, look, size);
    return image;
}

} // namespace

class TestTabPreviews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void brickJoints_data()
    {
        QTest::addColumn<QString>("wall");
        QTest::addColumn<QRgb>("joints");
        QTest::newRow("whitebrick: dark joints") << "whitebrick" << QRgb(0xFF9F968Au);
        QTest::newRow("brick: light joints") << "brick" << QRgb(0xFFEDE3D6u);
        QTest::newRow("greybrick: light joints") << "greybrick" << QRgb(0xFFEDE3D6u);
    }
    void brickJoints()
    {
        QFETCH(QString, wall);
        QFETCH(QRgb, joints);
        const QImage image = swatch(QStringLiteral("wall"), wall);
        // A course line runs along y = 9 (its antialiased middle leans to the joint colour).
        const QRgb other = joints == 0xFF9F968Au ? 0xFFEDE3D6u : 0xFF9F968Au;
        const auto distance = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        };
        const QRgb line = image.pixel(30, 9);
        QVERIFY(distance(line, joints) < distance(line, other));
        QVERIFY(distance(image.pixel(6, 4), joints) > distance(line, joints)); // a brick's middle is the wall
    }

    void wallsAndWindows()
    {
        QVERIFY(relativeLuminance(QColor(0xED, 0xE7, 0xDE)) > 0.75);
        const QImage white = swatch(QStringLiteral("wall"), QStringLiteral("white"));
        QCOMPARE(white.pixel(10, 9), white.pixel(36, 33)); // nothing but the colour
        const QImage unknown = swatch(QStringLiteral("wall"), QStringLiteral("no-such-wall"));
        QCOMPARE(unknown, swatch(QStringLiteral("wall"), QStringLiteral("plain")));
        const QImage none = swatch(QStringLiteral("window"), QStringLiteral("none"));
        QVERIFY(QColor(none.pixel(36, 62)).lightness() < QColor(none.pixel(36, 30)).lightness()); // the shaded band
        QCOMPARE(QColor(none.pixel(36, 30)).rgb(), QRgb(0xFFF3ECE1u)); // no glass
        const QImage round = swatch(QStringLiteral("window"), QStringLiteral("round"));
        QCOMPARE(QColor(round.pixel(26, 33)).rgb(), QRgb(0xFFBFE2FFu)); // glass left of the bar
        QCOMPARE(QColor(swatch(QStringLiteral("outside"), QStringLiteral("none")).pixel(3, 3)).rgb(), QRgb(0xFFEDE6DAu));
        const QImage blank = swatch(QStringLiteral("floor"), QStringLiteral("x"));
        QCOMPARE(qAlpha(blank.pixel(36, 33)), 0);
    }

    void deskShapes()
    {
        DeskLook idle;
        idle.wall = QColor(0xE9, 0xD8, 0xB4);
        QVERIFY(!idle.litKey());
        DeskLook working = idle;
        working.working = true;
        working.phase = 2 * std::numbers::pi * 0.5; // half way: key floor(4π mod 24) = 12
        QCOMPARE(working.litKey(), std::optional<int>(12));
        QCOMPARE(working.bob(), std::sin(6 * working.phase) * 2.2);
        // The lit key: first key of the second row is orange.
        const QImage shown = desk(working);
        const qreal k = 200, left = 200 - k / 2, pitch = (k - 20) / 12;
        QCOMPARE(QColor(shown.pixel(int(left + 10 + 2), int(0.7 * 200 + 26 - 15 + 6 + 10 + 3))).rgb(), QRgb(0xFFFF7A2Fu));
        // Steam rises above the mug only while working.
        const QRect steam(int(0.82 * 400 - 12), int(0.7 * 200 - 38), 30, 34);
        const auto lit = [&](const QImage &image) {
            for (int y = steam.top(); y < steam.bottom(); ++y)
                for (int x = steam.left(); x < steam.right(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 0)
                        return true;
            return false;
        };
        working.phase = 1;
        QVERIFY(lit(desk(working)));
        QVERIFY(!lit(desk(idle)));
        Q_UNUSED(pitch);
        // Dark colours: the desk front.
        DeskLook dark = idle;
        dark.dark = true;
        QCOMPARE(QColor(desk(dark).pixel(5, 195)).rgb(), QRgb(0xFF6B4E34u));
        QCOMPARE(QColor(desk(idle).pixel(5, 195)).rgb(), QRgb(0xFFD7B48Au));
        QImage room(400, 200, QImage::Format_ARGB32);
        QPainter p(&room);
        paintRoom(p, idle.wall, true, room.size());
        p.end();
        QCOMPARE(QColor(room.pixel(int(0.74 * 400), int(0.2 * 200))).rgb(), QRgb(0xFF22304Fu)); // a night window
    }

    void frostTakesChangedFramesOnly()
    {
        Desk d; // the manual clock
        QWidget scene;
        scene.resize(200, 100);
        QImage frame(200, 100, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::red);
        Frost frost(&scene, [&]() -> const QImage & { return frame; });
        int refreshed = 0;
        connect(&frost, &Frost::refreshed, this, [&] { ++refreshed; });
        QVERIFY(frost.refresh());
        QVERIFY(!frost.refresh()); // at most one copy per 100 ms
        d.office.clock.advance(Frost::refreshMs);
        QVERIFY(!frost.refresh()); // the same picture: the pills stay as they are
        QCOMPARE(refreshed, 1);
        frame.fill(Qt::blue);
        d.office.clock.advance(Frost::refreshMs);
        QVERIFY(frost.refresh());
        QCOMPARE(refreshed, 2);
        // Without bands the whole scene is one, shrunk to an eighth each way.
        QCOMPARE(frost.image().size(), QSize(25, 13));
        QCOMPARE(QColor(frost.image().pixel(12, 6)), QColor(Qt::blue));

        // With bands only they are read; a frame whose number did not change is not read again.
        int serial = 1;
        Frost bands(&scene, [&]() -> const QImage & { return frame; }, [&] { return serial; });
        bands.setBands({QRect(0, 0, 200, 20), QRect(0, 60, 200, 40)});
        QPainter paint(&frame);
        paint.fillRect(0, 0, 200, 20, Qt::green);
        paint.fillRect(0, 60, 200, 40, Qt::yellow);
        paint.end();
        QVERIFY(bands.take());
        QCOMPARE(bands.image(0).size(), QSize(25, 3));
        QCOMPARE(bands.image(1).size(), QSize(25, 5));
        QCOMPARE(QColor(bands.image(0).pixel(12, 1)), QColor(Qt::green));
        QCOMPARE(QColor(bands.image(1).pixel(12, 2)), QColor(Qt::yellow));
        frame.fill(Qt::red);
        QVERIFY(!bands.take()); // the same frame number
        QCOMPARE(bands.copies(), 1);
        ++serial;
        QVERIFY(bands.take());
        QCOMPARE(QColor(bands.image(0).pixel(12, 1)), QColor(Qt::red));

        // A pill paints the band behind it, and nothing outside every band.
        scene.show();
        QWidget pillOver(&scene);
        pillOver.setGeometry(20, 70, 40, 20);
        const QImage behind = bands.behind(&pillOver, QRect(0, 0, 40, 20), 2);
        QCOMPARE(behind.size(), QSize(80, 40));
        QCOMPARE(behind.devicePixelRatio(), 2.0);
        pillOver.move(20, 35);
        QVERIFY(bands.behind(&pillOver, QRect(0, 0, 40, 20), 2).isNull());
        const QImage &canvas = behind;
        QCOMPARE(QColor(canvas.pixel(20, 10)), QColor(Qt::red));
    }

    // The frosted scene behind a pill is its band stretched back: across each band row, then
    // between two rows, each channel weighed in 8-bit fixed point and rounded down; pills of
    // odd and even widths and places, at one and two device pixels a point.
    void frostBehindIsTheBandStretched_data()
    {
        QTest::addColumn<QRect>("pill");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("wide, 2x") << QRect(13, 9, 301, 38) << 2.0;
        QTest::newRow("narrow, 2x") << QRect(2, 20, 7, 11) << 2.0;
        QTest::newRow("one point, 2x") << QRect(50, 30, 1, 1) << 2.0;
        QTest::newRow("odd, 1x") << QRect(31, 3, 117, 50) << 1.0;
        QTest::newRow("to the band's edges, 1x") << QRect(0, 0, 400, 60) << 1.0;
    }
    void frostBehindIsTheBandStretched()
    {
        QFETCH(QRect, pill);
        QFETCH(qreal, ratio);
        QWidget scene;
        scene.resize(400, 100);
        QImage frame(QSize(400, 100) * ratio, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        QRandomGenerator random(3);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                frame.setPixel(x, y, qPremultiply(random.generate()));
        Frost frost(&scene, [&]() -> const QImage & { return frame; });
        frost.setBands({QRect(0, 0, 400, 60)});
        QWidget over(&scene);
        over.setGeometry(pill);
        scene.show();
        QVERIFY(frost.take());
        const FrostTaps taps = frost.taps(&over, over.rect(), ratio);
        const QImage behind = frost.behind(&over, over.rect(), ratio);
        QCOMPARE(behind.size(), (QSizeF(pill.size()) * ratio).toSize());
        const auto weigh = [](quint32 a, quint32 b, quint32 w, int shift) {
            return ((((a >> shift) & 0xFF) * (256 - w) + ((b >> shift) & 0xFF) * w) >> 8) << shift;
        };
        const auto across = [&](int row, const FrostTaps::Tap &x, int shift) {
            return weigh(taps.band.pixel(x.at, row), taps.band.pixel(x.next, row), x.weight, shift);
        };
        for (int y = 0; y < behind.height(); ++y)
            for (int x = 0; x < behind.width(); ++x) {
                const FrostTaps::Tap &tx = taps.xs[size_t(x)], &ty = taps.ys[size_t(y)];
                quint32 expected = 0;
                for (int shift : {0, 8, 16, 24})
                    expected |= weigh(across(ty.at, tx, shift), across(ty.next, tx, shift), ty.weight, shift);
                if (behind.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

    void pillPicturesFollowThePartOfTheSceneUnderThem()
    {
        Desk d;
        QWidget scene;
        scene.resize(400, 100);
        QImage frame(QSize(400, 100) * 2, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(2);
        frame.fill(QColor(0x80, 0x70, 0x60));
        int serial = 1;
        Frost frost(&scene, [&]() -> const QImage & { return frame; }, [&] { return serial; });
        frost.setBands({QRect(0, 0, 400, 60)});
        FrostPill left(nullptr, 20, {}, &frost, {}, &scene);
        FrostPill right(nullptr, 20, {}, &frost, {}, &scene);
        left.setGeometry(10, 10, 100, 40);
        right.setGeometry(280, 10, 100, 40);
        const QColor tint(255, 255, 255, 128);
        left.setTint(tint);
        right.setTint(tint);
        scene.show();
        QVERIFY(frost.take());
        const auto paint = [&](const FrostPill &pill) {
            QImage out(pill.size() * 2, QImage::Format_ARGB32_Premultiplied);
            out.setDevicePixelRatio(2);
            out.fill(0);
            QPainter p(&out);
            pill.paintPill(p, &frost);
            return out;
        };
        const QImage leftBefore = paint(left);
        const QImage rightBefore = paint(right);
        QCOMPARE(left.pictures(), 1);
        QCOMPARE(right.pictures(), 1);

        // A figure moves under the left pill: a new copy remakes its picture only.
        QPainter figure(&frame);
        figure.fillRect(QRect(40, 20, 20, 20), QColor(0xE0, 0x50, 0x40));
        figure.end();
        ++serial;
        QVERIFY(frost.take());
        const QImage leftAfter = paint(left);
        const QImage rightAfter = paint(right);
        QCOMPARE(left.pictures(), 2);
        QCOMPARE(right.pictures(), 1);
        QVERIFY(leftAfter != leftBefore);
        QCOMPARE(rightAfter, rightBefore);
        // Painting again without a new copy keeps both pictures.
        paint(left);
        QCOMPARE(left.pictures(), 2);

        // Inside, the picture is the tint over the frosted scene behind; the corners are clear.
        const QImage behind = frost.behind(&left, left.rect(), 2);
        const float keep = 1 - 128 / 255.0f;
        for (const QPoint at : {QPoint(80, 40), QPoint(120, 50), QPoint(180, 40)}) {
            const QRgb under = behind.pixel(at);
            const QRgb shown = leftAfter.pixel(at);
            QVERIFY2(std::abs(qRed(shown) - (128 + qRed(under) * keep)) <= 1, qPrintable(QString::number(at.x())));
            QVERIFY(std::abs(qGreen(shown) - (128 + qGreen(under) * keep)) <= 1);
            QVERIFY(std::abs(qBlue(shown) - (128 + qBlue(under) * keep)) <= 1);
            QCOMPARE(qAlpha(shown), 255);
        }
        QVERIFY(qRed(leftAfter.pixel(80, 40)) > qRed(leftAfter.pixel(180, 40)) + 10); // the figure shows through
        QCOMPARE(leftAfter.pixel(0, 0), QRgb(0));
        QCOMPARE(leftAfter.pixel(199, 79), QRgb(0));
        const int rim = qAlpha(leftAfter.pixel(100, 0)); // the border's outer half, partly clear
        QVERIFY(rim > 0 && rim < 255);

        // Moved, the pill shows what is under its new place.
        left.move(12, 10);
        paint(left);
        QCOMPARE(left.pictures(), 3);
    }

    // A run of pixels with one cover and ring is, to the bit, each pixel worked out alone:
    // every channel value of the backdrop, lengths around the four pixels of a vector step,
    // fills light and dark, clear and opaque, and the border's part from none to all.
    void frostInkRunsMatchPixels_data()
    {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<float>("cover");
        QTest::addColumn<float>("ring");
        const QColor white(255, 255, 255, 191);
        const QColor glass(28, 27, 24, 140);
        const QColor line(255, 255, 255, 51);
        QTest::newRow("inside, light") << white << line << 1.0f << 0.0f;
        QTest::newRow("inside, dark") << glass << line << 1.0f << 0.0f;
        QTest::newRow("inside, tint half clear") << QColor(255, 255, 255, 128) << line << 1.0f << 0.0f;
        QTest::newRow("inside, opaque fill") << QColor(40, 90, 200) << line << 1.0f << 0.0f;
        QTest::newRow("inside, clear fill") << QColor(0, 0, 0, 0) << line << 1.0f << 0.0f;
        QTest::newRow("edge row, on the line") << white << QColor(255, 255, 255, 191) << 0.62f << 1.0f;
        QTest::newRow("edge row, partly") << glass << line << 0.3f << 0.45f;
        QTest::newRow("edge row, outside") << glass << line << 0.0f << 0.2f;
        QTest::newRow("nothing") << white << line << 0.0f << 0.0f;
    }
    void frostInkRunsMatchPixels()
    {
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(float, cover);
        QFETCH(float, ring);
        const FrostInk ink(fill, border);
        // Greys of every value, then pixels of unlike channels, premultiplied or not.
        std::vector<quint32> under;
        for (int v = 0; v < 256; ++v)
            under.push_back(qRgba(v, v, v, v));
        QRandomGenerator random(7);
        for (int i = 0; i < 256; ++i)
            under.push_back(i % 2 ? qPremultiply(random.generate()) : random.generate());
        for (int count : {0, 1, 3, 4, 5, 7, 8, 13, int(under.size())}) {
            for (int from : {0, 1, 2, 3}) {
                if (from + count > int(under.size()))
                    continue;
                std::vector<QRgb> out(size_t(count) + 1, 0xDEADBEEFu);
                ink.run(cover, ring, under.data() + from, out.data(), count);
                for (int i = 0; i < count; ++i)
                    QCOMPARE(out[size_t(i)], ink.over(cover, ring, under[size_t(from + i)]));
                QCOMPARE(out.back(), 0xDEADBEEFu); // nothing written past the run
            }
        }
        // The pixel itself: inside, the fill over the backdrop, rounded.
        if (cover == 1 && ring == 0) {
            const QRgb grey = ink.over(1, 0, qRgba(100, 100, 100, 255));
            const float keep = 1 - fill.alphaF();
            QVERIFY(std::abs(qRed(grey) - (fill.redF() * fill.alphaF() * 255 + 100 * keep)) <= 0.501f);
            QCOMPARE(qAlpha(grey), 255);
        }
    }

    void sceneStates()
    {
        Desk d;
        d.office.status(QStringLiteral("ann"), QStringLiteral("needs"));
        DeskScene scene(d.store(), QStringLiteral("ann"), 200);
        QCOMPARE(scene.status(), QStringLiteral("needs"));
        QVERIFY(scene.showsLabel());
        d.store().fired.insert(QStringLiteral("ann"));
        d.office.changed();
        QCOMPARE(scene.status(), QStringLiteral("idle")); // fired: room and desk only
        QVERIFY(!scene.showsLabel() && !scene.showsFigure());
        DeskScene gone(d.store(), QStringLiteral("left-long-ago"), 200);
        QVERIFY(!gone.known() && !gone.showsFigure());
        QCOMPARE(gone.wall().rgb(), QRgb(0xFFE9D8B4u));
    }

    void sceneLoopsOnlyWhileShown()
    {
        Desk d;
        auto *scene = new DeskScene(d.store(), QStringLiteral("ann"), 200, &d.office.window);
        scene->resize(400, 200);
        scene->show();
        QTRY_VERIFY(scene->paints() > 0);
        QVERIFY(scene->ticking());
        const int paints = scene->paints();
        const qreal t0 = scene->t();
        d.office.clock.advance(DeskScene::frameMs);
        QTRY_COMPARE(scene->paints(), paints + 1); // one repaint a frame
        QVERIFY(scene->t() > t0);
        d.office.clock.advance(DeskScene::loopMs);
        QCOMPARE(scene->t(), std::fmod(t0 + double(DeskScene::frameMs) / DeskScene::loopMs, 1.0)); // a loop later
        scene->hide();
        QVERIFY(!scene->ticking());
        const int hidden = scene->paints();
        d.office.clock.advance(1000);
        QVERIFY(d.settle());
        QCOMPARE(scene->paints(), hidden);
        delete scene;
    }
};

VEK_TEST(TestTabPreviews)
#include "tst_tab_previews.moc"
