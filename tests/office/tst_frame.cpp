#include "test_registry.h"

#include "scene_kit.h"

#include "vek_office/office/furniture.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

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
