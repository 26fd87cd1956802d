#include "test_registry.h"

#include "scene_kit.h"

#include "vek_office/core/records/director_guard.h"
#include "vek_office/office/furniture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "async_wait.h"

#include <cmath>
#include <stdexcept>

using namespace vek;
using vektest::RecordingDevice;
using vektest::SceneFake;
using vektest::Stroke;

namespace {

using Tags = QList<std::pair<QString, double>>;

// A painter on a recording device over a 41 by 29 office, looking from the usual angles.
struct Outside {
    SceneFake office;
    Cam cam;
    RecordingDevice device{QSize(1200, 800)};
    std::unique_ptr<QPainter> canvas;
    std::unique_ptr<OfficePainter> painter;

    explicit Outside(const QString &kind = QStringLiteral("city"), double zoom = 4)
    {
        resetScene();
        office.ownSize = office.house = QSizeF(41, 29);
        office.styleMap = Json::object();
        if (!kind.isNull())
            office.styleMap["outside"] = kind.toStdString();
        office.art = false;
        cam.zoom = zoom;
        cam.focus = QPointF(20, 15);
        cam.viewport = QSizeF(1200, 800);
        cam.prep();
    }
    OfficePainter &p()
    {
        painter.reset();
        canvas.reset(); // one painter at a time on the device
        device.clear();
        canvas = std::make_unique<QPainter>(&device);
        painter = std::make_unique<OfficePainter>(cam, VekColors::light(), std::nullopt, office);
        painter->c = canvas.get();
        return *painter;
    }
    QList<QString> near(double t = 1)
    {
        OfficePainter::Items items;
        p()._outsideNear(items, 41, 29, t);
        QList<QString> tags;
        for (const auto &item : std::as_const(items))
            tags.append(item.tag);
        return tags;
    }
    OfficePainter::Items nearItems(double t = 1)
    {
        OfficePainter::Items items;
        p()._outsideNear(items, 41, 29, t);
        return items;
    }
    int filled(quint32 argb) const { return int(device.filledWith(QColor::fromRgba(argb)).size()); }
};

PartnerOffice partner(const QString &id, double w, double d, bool floor = false)
{
    PartnerOffice p;
    p.id = id;
    p.name = QStringLiteral("Соседи ") + id;
    p.state = QStringLiteral("on");
    p.layout = floor ? QStringLiteral("floor") : QStringLiteral("side");
    p.size = QSizeF(w, d);
    PartnerDept dept;
    dept.id = QStringLiteral("sales");
    dept.name = QStringLiteral("Продажи");
    dept.color = 0xFF9CC5A1u;
    dept.zone = QRectF(1, 1, 12, 8);
    p.depts.append(dept);
    for (int i = 0; i < 3; ++i) {
        PartnerStaff s;
        s.id = QStringLiteral("s%1").arg(i);
        s.name = QStringLiteral("Сотрудник %1").arg(i);
        s.dept = QStringLiteral("sales");
        p.staff.append(s);
    }
    return p;
}

int count(const QList<QString> &tags, const QString &tag)
{
    return int(std::count(tags.begin(), tags.end(), tag));
}

// Loads small pictures under the given scene image names through the real load pass.
void loadPictures(const QStringList &names, QSize size = QSize(64, 96))
{
    QTemporaryDir dir;
    for (const Furn::ImageFile &f : Furn::imageFiles()) {
        if (!names.contains(f.key))
            continue;
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(f.file)).path());
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(90, 140, 90));
        QVERIFY(image.save(dir.filePath(f.file)));
    }
    const QString root = Furn::assetRoot();
    Furn::resetForTests();
    Furn::setAssetRoot(dir.path());
    vektest::settle(Furn::load());
    Furn::setAssetRoot(root);
    QCOMPARE(Furn::available().size(), names.size());
}

} // namespace

class OutsideTest : public QObject {
    Q_OBJECT

private slots:
    void init() { resetScene(); }

    // Where the park's trees, the city's blocks, the far rows, the plots and the river go.
    void generators_data()
    {
        QTest::addColumn<double>("shift");
        QTest::newRow("alone") << 0.0;
        QTest::newRow("two partners beside") << 81.0;
    }
    void generators()
    {
        QFETCH(double, shift);
        const double W = 41, D = 29, S = shift;
        for (const bool back : {true, false})
            for (const auto &t : OfficePainter::_parkTrees(back, W, D, S)) {
                QVERIFY(!(-6 - S < t.x && t.x < W + 28 && -6 < t.z && t.z < D + 26));
                QVERIFY(!(t.z > D && std::abs(t.x - (W - 6.75)) < 3));
                QVERIFY(!(t.x > W && std::abs(t.z - 7.25) < 3));
                QCOMPARE((t.z < -2 || t.x < -2 - S), back);
                const double m = (t.x - t.z - (W - 40)) / 2;
                QVERIFY(std::abs(t.x + t.z - (5 * std::sin(m / 9) - 52 + 2 * std::sin(m / 4.3))) >= 8);
            }
        QVERIFY(!OfficePainter::_parkTrees(false, W, D, S).isEmpty());
        for (const bool towers : {false, true})
            for (const bool back : {true, false}) {
                const auto &blocks = OfficePainter::_cityFill(towers, back, W, D, S);
                QVERIFY(!blocks.isEmpty());
                for (const auto &b : blocks) {
                    // No house over a road with its verges (a lawn takes its size after the test).
                    if (b.height >= 0) {
                        QVERIFY(!(b.z - b.d / 2 < D + 19 && b.z + b.d / 2 > D + 1.5));
                        QVERIFY(!(b.x - b.w / 2 < W + 19 && b.x + b.w / 2 > W + 1.5));
                    }
                    if (b.height < 0) {
                        QVERIFY(!back);
                        QVERIFY(std::max(b.x - W, b.z - D) < 60);
                        QCOMPARE(b.w, 11.0);
                    } else if (!back) {
                        QVERIFY(std::max(b.x - W, b.z - D) >= 60);
                    }
                    QCOMPARE((b.seed - 5000) % 3, 0);
                }
            }
        // The far rows start further left by the shift.
        const auto &rows = OfficePainter::_farRows(false, W, D, S);
        QCOMPARE(rows.first().x - rows.first().w / 2, -16 - S);
        // Plots of one run stand 26 apart; the first behind the building starts at W - 24.
        const auto &plots = OfficePainter::_plots(W, D, S);
        QCOMPARE(plots.first().code, 0);
        QCOMPARE(plots.first().centre, W - 24 + 13);
        QCOMPARE(plots.at(1).centre, W - 50 + 13);
        for (qsizetype i = 0; i < plots.size(); ++i)
            QCOMPARE(plots.at(i).index, int(i));
        // The river keeps the points inside the ground's edge, 121 at most.
        const auto &river = OfficePainter::_river(W);
        QVERIFY(river.size() <= 121 && river.size() > 60);
        for (const QPointF &pt : river)
            QVERIFY(pt.x() > -115 && pt.y() > -115);
        // Computed once per key: the same list again.
        QCOMPARE(&OfficePainter::_river(W), &river);
    }

    void cottageRowsNeedDepth()
    {
        const auto sides = [](double D) {
            int n = 0;
            for (const auto &p : OfficePainter::_plots(41, D, 0))
                n += p.code % 2;
            return n;
        };
        QCOMPARE(sides(20.48), 0);
        QVERIFY(sides(20.49) > 0);
        // A shift adds plots on the left, which moves every later plot's index.
        const auto &alone = OfficePainter::_plots(41, 29, 0);
        const auto &shifted = OfficePainter::_plots(41, 29, 81);
        QVERIFY(shifted.size() > alone.size());
        QCOMPARE(shifted.last().centre, alone.last().centre);
        QVERIFY(shifted.last().index > alone.last().index);
    }

    // The ground layer by kind, in flat colours (no pictures).
    void groundKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<quint32>("base");
        QTest::addColumn<bool>("roads");
        QTest::newRow("none") << QStringLiteral("none") << 0u << false;
        QTest::newRow("city") << QStringLiteral("city") << 0xFFD8D3CBu << true;
        QTest::newRow("towers") << QStringLiteral("towers") << 0xFFC9C9C6u << true;
        QTest::newRow("park") << QStringLiteral("park") << 0xFFA3CC8Eu << false;
        QTest::newRow("unknown is park") << QStringLiteral("moon") << 0xFFA3CC8Eu << false;
        QTest::newRow("cottages") << QStringLiteral("cottages") << 0xFFA9CF95u << true;
    }
    void groundKinds()
    {
        QFETCH(QString, kind);
        QFETCH(quint32, base);
        QFETCH(bool, roads);
        Outside o(kind);
        o.p()._outsideBack(41, 29);
        if (!base) {
            QVERIFY(o.device.strokes.isEmpty());
            return;
        }
        QCOMPARE(o.device.strokes.first().fill, QColor::fromRgba(base));
        QCOMPARE(o.filled(0xFF5C6068) > 0, roads);
    }

    void outsideAsNumber()
    {
        Outside o{QString()};
        o.office.styleMap["outside"] = 7;
        QCOMPARE(o.p()._outKind(), QStringLiteral("7"));
        o.p()._outsideBack(41, 29);
        QCOMPARE(o.device.strokes.first().fill, QColor::fromRgba(0xFFA3CC8Eu)); // the park
        const QList<QString> tags = o.near();
        QVERIFY(count(tags, QStringLiteral("car:0:2")) == 1); // the city's near layer
    }

    // Partners beside us move the edge rocks left; the meadow stays where it was.
    void shiftMovesTheRows()
    {
        Outside o(QStringLiteral("park"), 2);
        o.p()._outsideBack(41, 29);
        const QList<Stroke> alone = o.device.filledWith(QColor::fromRgba(0xFF9A9A94u));
        const QPolygonF meadow = o.device.strokes.first().points;
        o.office.sides = {partner(QStringLiteral("a"), 41, 29), partner(QStringLiteral("b"), 30, 20)};
        o.p()._outsideBack(41, 29);
        QCOMPARE(o.device.strokes.first().points, meadow);
        const QList<Stroke> shifted = o.device.filledWith(QColor::fromRgba(0xFF9A9A94u));
        QCOMPARE(shifted.size(), alone.size());
        int moved = 0;
        for (const Stroke &rock : alone) {
            bool kept = false;
            for (const Stroke &other : shifted)
                kept = kept || other.bounds == rock.bounds;
            moved += !kept;
        }
        QCOMPARE(moved, 4); // the four beside the left edge; the three behind stay
    }

    void laneDashesSkipTheCrossing()
    {
        Outside o(QStringLiteral("city"), 2);
        o.p()._roadMarks(41, 29);
        // Along x 71 dash starts from -120 to 160 less 48 and 52; along z 68 less 36 and 40.
        QCOMPARE(o.filled(0xFFF2EEDF), 69 + 66);
        for (const Stroke &s : o.device.filledWith(QColor::fromRgba(0xFFF2EEDFu)))
            for (const double x0 : {48.0, 52.0})
                QVERIFY(!s.points.contains(o.painter->P(x0, 29 + 7.4, -0.48)));
    }

    void cutTexture()
    {
        Outside o(QStringLiteral("city"), 20);
        loadPictures({QStringLiteral("out_grass")});
        o.office.art = true;
        OfficePainter &p = o.p();
        p._ground(QStringLiteral("out_grass"), 500, 500, 520, 520, -0.48, 4, 0xFFA9CF95);
        QVERIFY(o.device.strokes.isEmpty());
        p._ground(QStringLiteral("out_grass"), 500, 500, 520, 520, -0.48, 4, 0xFFA9CF95, true);
        QCOMPARE(o.device.strokes.size(), 1); // a circle is never cut
        o.device.clear();
        p._ground(QStringLiteral("out_grass"), -120, -120, 160, 160, -0.5, 4, 0xFFA9CF95);
        QCOMPARE(o.device.strokes.size(), 1);
        QCOMPARE(o.device.strokes.first().brush, Qt::TexturePattern);
    }

    void nearByKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("cars");
        QTest::newRow("none") << QStringLiteral("none") << 0;
        QTest::newRow("park") << QStringLiteral("park") << 0;
        QTest::newRow("city") << QStringLiteral("city") << 12;
        QTest::newRow("towers") << QStringLiteral("towers") << 12;
        QTest::newRow("other text") << QStringLiteral("sea") << 12;
        QTest::newRow("cottages") << QStringLiteral("cottages") << 4;
    }
    void nearByKind()
    {
        QFETCH(QString, kind);
        QFETCH(int, cars);
        Outside o(kind);
        const QList<QString> tags = o.near();
        int n = 0;
        for (const QString &tag : tags)
            n += tag.startsWith(QLatin1String("car:"));
        QCOMPARE(n, cars);
        if (kind == QLatin1String("none"))
            QVERIFY(tags.isEmpty());
        if (kind == QLatin1String("park")) {
            QCOMPARE(count(tags, QStringLiteral("out:plant")), 15);
            QCOMPARE(count(tags, QStringLiteral("out:road")), 0);
        }
        if (kind == QLatin1String("city")) {
            QVERIFY(count(tags, QStringLiteral("out:road")) > 0);
            QCOMPARE(count(tags, QStringLiteral("out:lawn")) % 3, 0);
        }
        if (kind == QLatin1String("cottages")) {
            // Hedges are the lowest of all.
            double lowest = 1e300;
            for (const auto &item : o.nearItems())
                lowest = std::min(lowest, item.depth);
            QVERIFY(lowest < -900000);
        }
    }

    void parkGapsAreOpen()
    {
        // W = 41: front edge trees stand at x = i·51/8 - 4; W + 10 = 8·k makes the ends land
        // exactly on W - 9 and W - 4 for W = 30: x = i·5 - 4 → 21 and 26.
        Outside o(QStringLiteral("park"));
        OfficePainter::Items items;
        o.p()._outsideNear(items, 30, 29, 1);
        int edge = 0;
        for (const auto &item : std::as_const(items))
            edge += item.tag == QLatin1String("out:edge");
        // 9 front trees (both gap ends drawn, none strictly inside) and right trees outside 5..9.5.
        int right = 0;
        for (int i = 0; i <= 5; ++i) {
            const double z = i * 31.0 / 5 - 2;
            right += !(5 < z && z < 9.5);
        }
        QCOMPARE(edge, 9 + right);
    }

    void blocksKeepPositions()
    {
        Outside o(QStringLiteral("city"), 20);
        loadPictures({QStringLiteral("out_tree"), QStringLiteral("out_house1")});
        o.office.art = true;
        const OfficePainter::Items painted = o.nearItems();
        o.office.art = false;
        const OfficePainter::Items flat = o.nearItems();
        QCOMPARE(painted.size(), flat.size());
        for (qsizetype i = 0; i < flat.size(); ++i) {
            QCOMPARE(painted[i].tag, flat[i].tag);
            QCOMPARE(painted[i].depth, flat[i].depth);
        }
    }

    // The lanes: positions advance with the light, the queue and the wrap.
    void trafficSteps()
    {
        const double W = 41, D = 29;
        auto lanes = OfficePainter::_traffic(3, W, D, 100.0);
        const auto start = lanes;
        QCOMPARE(start[0].size(), 3);
        QCOMPARE(start[1][0], 17.0);
        // The first call only records the time; the same time again moves nothing.
        QVERIFY(OfficePainter::_traffic(3, W, D, 100.0) == start);
        // Green for lanes 0 and 1 at phase 4 (100 mod 16 = 4): they move, lanes 2 and 3
        // (red) move too while far from the stop.
        lanes = OfficePainter::_traffic(3, W, D, 100.05);
        QVERIFY(lanes[0][0] > start[0][0]);
        // Time running back: no step.
        const auto held = OfficePainter::_traffic(3, W, D, 50.0);
        QVERIFY(held == lanes);
        // A long pause moves a car at most 0.1 s of travel.
        const auto after = OfficePainter::_traffic(3, W, D, 500.0);
        QVERIFY(after[0][0] - held[0][0] <= 0.1 * 5.4 + 1e-9);
    }

    // 200 s of traffic in frames of 0.1 s: nothing passes a red light, queues keep 5.5,
    // cars wrap round at the lane's end.
    void lightsQueuesAndWrap()
    {
        const double W = 41, D = 29;
        const double stops[4] = {121.6 + W, 106.6, 121.6 + D, 106.6};
        const double lengths[4] = {W + 240, W + 240, D + 240, D + 240};
        double t = 0;
        OfficePainter::Lanes before = OfficePainter::_traffic(3, W, D, t);
        bool stopped = false, queued = false, wrapped = false, bothRed = false;
        for (int step = 0; step < 2000; ++step) {
            t += 0.1;
            const OfficePainter::Lanes now = OfficePainter::_traffic(3, W, D, t);
            const double phase = std::fmod(t, 16);
            const bool redX = !(phase < 4.2), redZ = !(phase >= 8 && phase < 12.2);
            bothRed = bothRed || (redX && redZ);
            for (int i = 0; i < 4; ++i) {
                const bool red = i < 2 ? redX : redZ;
                for (int j = 0; j < 3; ++j) {
                    const double p = before[i][j], v = now[i][j];
                    QVERIFY(v >= 0 && v < lengths[i]);
                    if (v < p) {
                        wrapped = true;
                        QVERIFY(p > lengths[i] - 1);
                        continue;
                    }
                    if (red && p <= stops[i] + 0.01)
                        QVERIFY(v <= stops[i]);
                    stopped = stopped || (red && v == stops[i]);
                    for (int other = 0; other < 3; ++other)
                        queued = queued || (other != j && now[i][other] == stops[i] && v == stops[i] - 5.5);
                }
            }
            before = now;
        }
        QVERIFY(stopped);
        QVERIFY(queued);
        QVERIFY(wrapped);
        QVERIFY(bothRed);
    }

    void carColoursAndModels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<quint32>>("colours");
        QTest::newRow("one a lane") << QStringLiteral("cottages")
                                    << QList<quint32>{0xFFE0533D, 0xFFF5F5F2, 0xFFE0533D, 0xFFF5F5F2};
        QTest::newRow("three a lane") << QStringLiteral("city")
                                      << QList<quint32>{0xFFE0533D, 0xFF3D7BE0, 0xFFF2C14E, 0xFFF5F5F2, 0xFF2E3138,
                                                        0xFF4CB28A, 0xFFE0533D, 0xFF3D7BE0, 0xFFF2C14E, 0xFFF5F5F2,
                                                        0xFF2E3138, 0xFF4CB28A};
    }
    void carColoursAndModels()
    {
        QFETCH(QString, kind);
        QFETCH(QList<quint32>, colours);
        Outside o(kind, 10);
        OfficePainter::Items items = o.nearItems();
        QList<quint32> seen;
        for (const auto &item : std::as_const(items)) {
            if (!item.tag.startsWith(QLatin1String("car:")))
                continue;
            o.device.clear();
            item.draw();
            // The flat car: body, cabin, roof; the body's top is the car's colour.
            bool found = false;
            for (const quint32 c : {0xFFE0533Du, 0xFF3D7BE0u, 0xFFF2C14Eu, 0xFFF5F5F2u, 0xFF2E3138u, 0xFF4CB28Au})
                if (!found && o.filled(c) > 0) {
                    seen.append(c);
                    found = true;
                }
        }
        QCOMPARE(seen, colours);
    }

    void headlightsAtTheirLift()
    {
        Outside o(QStringLiteral("city"));
        OfficePainter &p = o.p();
        p.night = true;
        OfficePainter::Items items;
        p._outsideNear(items, 41, 29, 3);
        p._lifted(items, 0, -3.4);
        for (const auto &item : std::as_const(items))
            item.draw();
        QCOMPARE(p.headlights.size(), 12);
        for (const auto &light : std::as_const(p.headlights))
            QCOMPARE(light.lift, -3.4);
        QCOMPARE(p.cam.lift, 0.0);
    }

    void liftedAtZeroLeavesTheList()
    {
        Outside o;
        OfficePainter &p = o.p();
        bool ran = false;
        OfficePainter::Items items{{1, QStringLiteral("a"), [&] { ran = p.cam.lift == 0; }}};
        p._lifted(items, 0, 0);
        items.first().draw();
        QVERIFY(ran);
    }

    // Partners beside us: where they stand, their targets and the shift.
    void sideOffices()
    {
        Outside o(QStringLiteral("city"), 10);
        o.office.sides = {partner(QStringLiteral("a"), 41, 29), partner(QStringLiteral("b"), 30, 20)};
        OfficePainter &p = o.p();
        QCOMPARE(p._leftShift(), 81.0);
        sceneState().partnerHits.clear();
        p._sideOffices(1);
        QStringList keys;
        for (const auto &hit : sceneState().partnerHits)
            keys.append(hit.key);
        QVERIFY(keys.contains(QStringLiteral("partner:a")));
        QVERIFY(keys.contains(QStringLiteral("pstaff:b:s2")));
        // The first office's outline reaches from x = -46 to -3 (grown by one).
        const auto &first = sceneState().partnerHits.first();
        QVERIFY(first.path.contains(p.P(-45.5, 5)));
        QVERIFY(first.path.contains(p.P(-3.5, 5)));
        QVERIFY(!first.path.contains(p.P(-2, 5)));
        for (const auto &hit : sceneState().partnerHits)
            if (hit.key.startsWith(QLatin1String("pstaff:")))
                QVERIFY(hit.path.boundingRect().width() >= 32);
        // The second stands from -80 to -50.
        bool second = false;
        for (const auto &hit : sceneState().partnerHits)
            if (hit.key == QLatin1String("partner:b"))
                second = hit.path.contains(p.P(-79.5, 5)) && !hit.path.contains(p.P(-47, 5));
        QVERIFY(second);
    }

    void badPartners_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("d");
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("negative") << -30.0 << -5.0;
        QTest::newRow("huge") << 1e12 << 1e12;
        QTest::newRow("not a number") << std::nan("") << 10.0;
    }
    void badPartners()
    {
        QFETCH(double, w);
        QFETCH(double, d);
        Outside o(QStringLiteral("city"), 20);
        PartnerOffice bad = partner(QStringLiteral("x"), w, d);
        bad.name = QString(3000, QChar(u'Щ'));
        bad.staff.first().name.clear();
        bad.staff[1].name = QString(5000, QChar(u'a'));
        bad.depts.first().zone = QRectF(500, 500, 20, 20);
        PartnerDept lost;
        lost.id = QStringLiteral("lost");
        bad.depts.append(lost);
        bad.style["wall"] = "no-such-wall";
        bad.style["floor"] = "no-such-floor";
        o.office.sides = {bad};
        OfficePainter &p = o.p();
        QVERIFY(p._leftShift() >= 5 && p._leftShift() <= 165);
        p._sideOffices(1);
        p._storey(OfficePainter::saneHouse(QSizeF(w, d)), Qt::gray, bad.name);
        QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter canvas(&image);
        o.cam.viewport = QSizeF(600, 400);
        OfficePainter frame(o.cam, VekColors::light(), std::nullopt, o.office);
        frame.paint(canvas, QSizeF(600, 400));
    }

    void planThresholds_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("texts");
        QTest::newRow("far") << 4.0 << 0;
        QTest::newRow("plate") << 6.0 << 2;
        QTest::newRow("labels") << 8.0 << 3;
        QTest::newRow("tags") << 14.0 << 6;
    }
    void planThresholds()
    {
        QFETCH(double, zoom);
        QFETCH(int, texts);
        Outside o(QStringLiteral("city"), zoom);
        PartnerOffice office = partner(QStringLiteral("p"), 20, 12);
        office.name = QStringLiteral("Соседи"); // one script: one run of glyphs
        OfficePainter &p = o.p();
        p._partnerPlan(office, -24, 1);
        // Texts are filled outlines at night only: here they are glyph runs.
        int n = 0;
        for (const Stroke &s : o.device.strokes)
            n += s.kind == Stroke::glyphs;
        QVERIFY2(n == texts, qPrintable(QString::number(n)));
        // Screens are the idle colour.
        QCOMPARE(o.filled(0xFF3A4252), 3);
    }

    void richPartner()
    {
        SceneFake mirror;
        vektest::smallOffice(mirror);
        mirror.mirrorBoss = QStringLiteral("s1");
        Outside o(QStringLiteral("city"), 10);
        o.office.mirror = &mirror;
        PartnerOffice office = partner(QStringLiteral("m"), 41, 29);
        office.staff[0].id = QStringLiteral("d1"); // seated in the mirror
        sceneState().partnerHits.clear();
        Staff::setDirectorId(QStringLiteral("tavo"));
        QVERIFY(o.p()._partnerRich(office, -45, 1));
        QCOMPARE(Staff::directorId(), QStringLiteral("tavo"));
        QStringList keys;
        for (const auto &hit : sceneState().partnerHits)
            keys.append(hit.key);
        QCOMPARE(keys, QStringList({QStringLiteral("partner:m"), QStringLiteral("pstaff:m:d1")}));
        QVERIFY(o.device.strokes.size() > 50);

        // A drawing that throws puts our director back before the failure goes on.
        mirror.brokenSize = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, o.p()._partnerRich(office, -45, 1));
        QCOMPARE(Staff::directorId(), QStringLiteral("tavo"));

        // A mirror without departments: the plan instead.
        mirror.brokenSize = false;
        mirror.deptMap = {};
        QVERIFY(!o.p()._partnerRich(office, -45, 1));
        QVERIFY(o.device.strokes.isEmpty());
    }

    void viewedPartnerFloor_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<bool>("storey");
        QTest::newRow("upper: smaller") << 20.0 << true;
        QTest::newRow("lower: larger") << 60.0 << false;
    }
    void viewedPartnerFloor()
    {
        QFETCH(double, w);
        QFETCH(bool, storey);
        Outside o(QStringLiteral("city"), 10);
        o.office.viewed = partner(QStringLiteral("f"), w, 29, true);
        o.office.shortShown = QStringLiteral("Vek");
        vektest::smallOffice(o.office);
        RecordingDevice device(QSize(1200, 800));
        QPainter canvas(&device);
        OfficePainter p(o.cam, VekColors::light(), std::nullopt, o.office);
        p.paint(canvas, QSizeF(1200, 800));
        // Our own office's items are not drawn: only the near layer of the surroundings.
        for (const auto &[tag, depth] : p.tags())
            QVERIFY2(tag.startsWith(QLatin1String("out:")) || tag.startsWith(QLatin1String("car:")), qPrintable(tag));
        // Our building as the storey below shows its windows.
        QCOMPARE(device.filledWith(QColor::fromRgba(0xFFA9C6DEu)).isEmpty(), !storey);
        QCOMPARE(p.cam.lift, 0.0);
    }

    void storeyWindows()
    {
        Outside o(QStringLiteral("city"), 10);
        o.p()._storey(QSizeF(41, 29), QColor(0xC0, 0xC0, 0xC0), QStringLiteral("Соседи"));
        QCOMPARE(o.filled(0xFFA9C6DE), 16);
    }
};

VEK_TEST(OutsideTest)

#include "tst_outside.moc"
