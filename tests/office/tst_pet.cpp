#include "test_registry.h"

#include "scene_kit.h"

#include "vek_office/office/cat.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace vek;
using vektest::RecordingDevice;
using vektest::SceneFake;
using vektest::Stroke;
using vektest::coloursOf;

namespace {

// A camera at yaw and pitch: depth grows toward the viewer along (sin yaw, cos yaw).
Cam camAt(double yaw, double pitch, double zoom = 30)
{
    Cam cam;
    cam.yaw = yaw;
    cam.pitch = pitch;
    cam.zoom = zoom;
    cam.focus = QPointF(5, 5);
    cam.viewport = QSizeF(800, 600);
    cam.prep();
    return cam;
}

CatPose pose(double dirX, double dirZ, bool resting, double phase = 0)
{
    CatPose p;
    p.x = 5;
    p.z = 5;
    p.dirX = dirX;
    p.dirZ = dirZ;
    p.resting = resting;
    p.phase = phase;
    return p;
}

QStringList names(const PetFigure &figure)
{
    QStringList out;
    for (int i = 0; i < figure.count; ++i)
        out.append(QLatin1String(figure.parts[std::size_t(i)].name));
    return out;
}

const PetPart *partNamed(const PetFigure &figure, const char *name)
{
    for (int i = 0; i < figure.count; ++i)
        if (qstrcmp(figure.parts[std::size_t(i)].name, name) == 0)
            return &figure.parts[std::size_t(i)];
    return nullptr;
}

QList<Stroke> drawPet(SceneFake &office, bool dark, bool night, const CatPose &p, double zoom = 30)
{
    Cam cam = camAt(0.7853981633974483, 0.6154797, zoom);
    RecordingDevice device(QSize(800, 600));
    {
        QPainter canvas(&device);
        OfficePainter painter(cam, VekColors::of(dark), std::nullopt, office);
        painter.c = &canvas;
        painter.night = night;
        painter._cat(p, office.t);
    }
    return device.strokes;
}

} // namespace

class PetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetScene(); }

    void partOrder_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<int>("order");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("smaller") << 1.0 << 2.0 << -1;
        QTest::newRow("larger") << 2.0 << -2.0 << 1;
        QTest::newRow("equal") << 0.5 << 0.5 << 0;
        QTest::newRow("minus zero first") << -0.0 << 0.0 << -1;
        QTest::newRow("plus zero after") << 0.0 << -0.0 << 1;
        QTest::newRow("NaN last") << nan << 1e300 << 1;
        QTest::newRow("before NaN") << -1e300 << nan << -1;
        QTest::newRow("NaN and NaN") << nan << nan << 0;
    }
    void partOrder()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(int, order);
        QCOMPARE(OfficePainter::partOrder(a, b), order);
    }

    void orders_data()
    {
        QTest::addColumn<bool>("dog");
        QTest::addColumn<bool>("resting");
        QTest::addColumn<QPointF>("heading");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<QStringList>("order");
        // Level, looking along −z (yaw 0): heading (0, −1) is seen from behind.
        QTest::newRow("cat from behind")
            << false << false << QPointF(0, -1) << 0.0
            << QStringList{"face", "head", "ear", "ear", "chest", "leg", "leg", "body", "leg", "leg", "tail"};
        QTest::newRow("cat from in front")
            << false << false << QPointF(0, 1) << 0.0
            << QStringList{"tail", "leg", "leg", "body", "leg", "leg", "chest", "ear", "ear", "head", "face"};
        QTest::newRow("cat from above") << false << false << QPointF(0.6, 0.8) << M_PI / 2
                                        << QStringList{"leg", "leg", "leg", "leg", "chest", "body", "face", "head",
                                                       "tail", "ear", "ear"};
        QTest::newRow("seated cat from in front")
            << false << true << QPointF(0, 1) << 0.0
            << QStringList{"tail", "body", "ear", "ear", "head", "chest", "paw", "paw", "face"};
        QTest::newRow("dog from above")
            << true << false << QPointF(1, 0) << M_PI / 2
            << QStringList{"paw", "paw", "paw", "paw", "body", "body", "body", "ear", "ear", "ear", "ear", "tail",
                           "face", "head", "bow"};
    }
    void orders()
    {
        QFETCH(bool, dog);
        QFETCH(bool, resting);
        QFETCH(QPointF, heading);
        QFETCH(double, pitch);
        QFETCH(QStringList, order);
        const PetFigure figure =
            petFigure(pose(heading.x(), heading.y(), resting), 0, false, dog, false, camAt(0, pitch));
        QCOMPARE(names(figure), order);
        QVERIFY(figure.count <= 15);
    }

    void equalDepthsKeepTheirOrder()
    {
        // The seated cat's front paws seen exactly from in front and from behind: σ = −1 first.
        for (const double dz : {1.0, -1.0}) {
            const PetFigure figure = petFigure(pose(0, dz, true), 0, false, false, false, camAt(0, 0));
            QList<double> xs;
            for (int i = 0; i < figure.count; ++i)
                if (qstrcmp(figure.parts[std::size_t(i)].name, "paw") == 0)
                    xs.append(figure.parts[std::size_t(i)].shapes[0].points[0].x);
            QCOMPARE(xs.size(), 2);
            QVERIFY(std::abs(xs.at(0) - (5 + 0.06 * dz)) < 1e-9);
            QVERIFY(std::abs(xs.at(1) - (5 - 0.06 * dz)) < 1e-9);
        }
    }

    void faceDetails_data()
    {
        QTest::addColumn<bool>("dog");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<int>("shapes");
        QTest::newRow("cat at 20") << false << 20.0 << true << 1;
        QTest::newRow("cat at 20.01") << false << 20.01 << false << 4;
        QTest::newRow("cat at 20.01, mouth open") << false << 20.01 << true << 5;
        QTest::newRow("dog at 14") << true << 14.0 << true << 1;
        QTest::newRow("dog at 14.01") << true << 14.01 << false << 4;
        QTest::newRow("dog at 14.01, tongue out") << true << 14.01 << true << 5;
    }
    void faceDetails()
    {
        QFETCH(bool, dog);
        QFETCH(double, zoom);
        QFETCH(bool, sound);
        QFETCH(int, shapes);
        const PetFigure figure = petFigure(pose(1, 0, true), 0, sound, dog, false, camAt(0.7, 0.6, zoom));
        const PetPart *face = partNamed(figure, "face");
        QVERIFY(face);
        QCOMPARE(face->count, shapes);
        QCOMPARE(face->shapes[0].colour, dog ? 0xFFFBFAF6u : 0xFFF7F5F0u);
        if (shapes == 5)
            QCOMPARE(face->shapes[dog ? 4 : 2].colour, dog ? 0xFFE8788Eu : 0xFF7A2E3Au);
    }

    void headHeights_data()
    {
        QTest::addColumn<bool>("dog");
        QTest::addColumn<bool>("resting");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<double>("height");
        QTest::newRow("seated cat") << false << true << false << 0.52;
        QTest::newRow("seated cat, sound") << false << true << true << 0.55;
        QTest::newRow("walking cat, sound") << false << false << true << 0.42;
        QTest::newRow("seated dog") << true << true << false << 0.41;
        QTest::newRow("seated dog, sound") << true << true << true << 0.43;
        QTest::newRow("walking dog at rest phase") << true << false << false << 0.3;
    }
    void headHeights()
    {
        QFETCH(bool, dog);
        QFETCH(bool, resting);
        QFETCH(bool, sound);
        QFETCH(double, height);
        const PetFigure figure = petFigure(pose(1, 0, resting), 0, sound, dog, false, camAt(0.7, 0.6));
        const PetPart *head = partNamed(figure, "head");
        QVERIFY(head);
        QVERIFY(std::abs(head->shapes[dog ? 1 : 0].points[0].y - height) < 1e-12);
    }

    void legsAtRestAtPhaseZero()
    {
        const PetFigure figure = petFigure(pose(1, 0, false, 0), 0, false, false, false, camAt(0.7, 0.6));
        for (int i = 0; i < figure.count; ++i) {
            const PetPart &part = figure.parts[std::size_t(i)];
            if (qstrcmp(part.name, "leg") == 0)
                QCOMPARE(part.shapes[0].points[1].x, part.shapes[0].points[0].x);
        }
        // A quarter swing later the diagonal legs move together.
        const PetFigure trot = petFigure(pose(1, 0, false, M_PI / 18), 0, false, false, false, camAt(0.7, 0.6));
        QList<double> swing;
        for (int i = 0; i < trot.count; ++i) {
            const PetPart &part = trot.parts[std::size_t(i)];
            if (qstrcmp(part.name, "leg") == 0)
                swing.append((part.shapes[0].points[1].x - part.shapes[0].points[0].x) * 100);
        }
        QCOMPARE(swing.size(), 4);
        int forward = 0;
        for (const double s : swing)
            forward += s > 0 ? 1 : 0;
        QCOMPARE(forward, 2);
    }

    // A heading the pet walks on several legs has one look a step: its picture is made once,
    // not once for each rounding of the same heading.
    void aHeadingHasOneLookAStep_data()
    {
        QTest::addColumn<bool>("dog");
        QTest::newRow("cat") << false;
        QTest::newRow("dog") << true;
    }
    void aHeadingHasOneLookAStep()
    {
        QFETCH(bool, dog);
        QHash<QPair<qint64, qint64>, QPair<double, double>> seen;
        for (double t = 0; t < Cat::_cycle(); t += 0.005) {
            const CatPose pose = Cat::at(t);
            if (pose.resting)
                continue;
            const PetLook look = petLook(pose, t, dog);
            const QPair<qint64, qint64> near(std::llround(look.pose.dirX * 1e9), std::llround(look.pose.dirZ * 1e9));
            const QPair<double, double> heading(look.pose.dirX, look.pose.dirZ);
            const auto found = seen.constFind(near);
            if (found == seen.cend())
                seen.insert(near, heading);
            else
                QCOMPARE(*found, heading);
        }
        QVERIFY(seen.size() > 4);
    }

    void soundWindowFromTheClock_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("meowAt");
        QTest::addColumn<bool>("open");
        QTest::newRow("1.59 s") << 1.59 << 0.0 << true;
        QTest::newRow("1.6 s") << 1.6 << 0.0 << false;
        QTest::newRow("never") << 0.5 << -99.0 << false;
    }
    void soundWindowFromTheClock()
    {
        QFETCH(double, now);
        QFETCH(double, meowAt);
        QFETCH(bool, open);
        SceneFake office;
        office.t = now;
        office.meowAt = meowAt;
        const QSet<QRgb> cat = coloursOf(drawPet(office, false, false, pose(1, 0, true)));
        QCOMPARE(cat.contains(0xFF7A2E3Au), open);
        office.dog = true;
        const QSet<QRgb> dog = coloursOf(drawPet(office, false, false, pose(1, 0, true)));
        QCOMPARE(dog.contains(0xFFE8788Eu), open);
    }

    // A part of a frame that the pet's box misses leaves the pet out: all it draws, walking
    // or resting, with its sound or without, lies in that box at any turn of the camera.
    void drawsWithinItsBox_data()
    {
        QTest::addColumn<bool>("dog");
        QTest::addColumn<double>("yaw");
        QTest::addColumn<double>("pitch");
        const std::pair<double, double> views[] = {{0.7853981633974483, 0.6154797}, {0, 0.3}, {2.2, 1.2}, {4, 0.05}};
        for (const bool dog : {false, true})
            for (const auto &[yaw, pitch] : views)
                QTest::addRow("%s, yaw %.2f, pitch %.2f", dog ? "dog" : "cat", yaw, pitch) << dog << yaw << pitch;
    }
    void drawsWithinItsBox()
    {
        QFETCH(bool, dog);
        QFETCH(double, yaw);
        QFETCH(double, pitch);
        SceneFake office;
        office.dog = dog;
        const Cam cam = camAt(yaw, pitch, 40);
        const double cycle = Cat::_cycle();
        for (int step = 0; step < 240; ++step) {
            office.t = cycle * step / 240;
            office.meowAt = step % 2 ? office.t - 0.5 : -99;
            const CatPose p = Cat::at(office.t);
            Cam view = cam;
            RecordingDevice device(QSize(800, 600));
            QRectF box;
            {
                QPainter canvas(&device);
                OfficePainter painter(view, VekColors::light(), std::nullopt, office);
                painter.c = &canvas;
                box = painter._petBox(p);
                painter._cat(p, office.t);
            }
            QVERIFY(!device.strokes.isEmpty());
            for (const Stroke &s : std::as_const(device.strokes)) {
                const double pen = s.stroked() ? s.penWidth / 2 : 0;
                const QRectF drawn = s.bounds.adjusted(-pen, -pen, pen, pen);
                QVERIFY2(box.contains(drawn), qPrintable(QStringLiteral("at %1 s").arg(office.t)));
            }
        }
    }

    void coloursByTheme()
    {
        SceneFake office;
        const CatPose walking = pose(0.6, 0.8, false, 1.3);
        const QSet<QRgb> light = coloursOf(drawPet(office, false, false, walking));
        const QSet<QRgb> dark = coloursOf(drawPet(office, true, false, walking));
        const QSet<QRgb> night = coloursOf(drawPet(office, true, true, walking));
        QVERIFY(light.contains(0xFF1B1B1Du));
        QVERIFY(!light.contains(0xFF303036u));
        QVERIFY(dark.contains(0xFF303036u));
        QVERIFY(!dark.contains(0xFF1B1B1Du));
        QVERIFY(night.contains(0xFF1B1B1Du));
        QVERIFY(light.contains(0x24000000u)); // its shadow
        office.dog = true;
        const QSet<QRgb> dogLight = coloursOf(drawPet(office, false, false, walking));
        QVERIFY(dogLight.contains(0xFFFBFAF6u));
        QVERIFY(!dogLight.contains(0xFF1B1B1Du));
        QCOMPARE(coloursOf(drawPet(office, true, false, walking)), dogLight);
        QCOMPARE(coloursOf(drawPet(office, true, true, walking)), dogLight);
    }

    void drawnOneAndAHalfTimesAboutItsFloorPoint()
    {
        SceneFake office;
        const QList<Stroke> strokes = drawPet(office, false, false, pose(1, 0, true), 40);
        // The shadow first, then the parts; the head ball is 0.13 units across at 1.5 times.
        QCOMPARE(strokes.first().fill, QColor::fromRgba(0x24000000u));
        bool found = false;
        for (const Stroke &s : strokes)
            if (s.kind == Stroke::ellipse && s.fill == QColor::fromRgba(0xFF1B1B1Du)
                && std::abs(s.bounds.width() - 2 * 0.13 * 40 * 1.5) < 0.01)
                found = true;
        QVERIFY(found);
    }
};

VEK_TEST(PetTest)
#include "tst_pet.moc"
