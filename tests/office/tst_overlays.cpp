#include "test_registry.h"

#include "near.h"
#include "scene_kit.h"

#include "vek_office/office/cat.h"

#include <QTest>

#include <cmath>

using namespace vek;
using vektest::RecordingDevice;
using vektest::SceneFake;
using vektest::Stroke;

using vektest::near;

namespace {

struct OverlayPaint {
    QList<Stroke> strokes;
    QStringList texts;
};

template<typename Draw>
OverlayPaint record(const SceneFake &office, Cam &cam, Draw draw)
{
    OverlayPaint out;
    RecordingDevice device(QSize(800, 600));
    {
        QPainter canvas(&device);
        cam.viewport = QSizeF(800, 600);
        cam.prep();
        OfficePainter painter(cam, VekColors::light(), std::nullopt, office);
        painter.c = &canvas;
        painter.night = office.nightOn;
        draw(painter);
    }
    out.strokes = device.strokes;
    for (const Stroke &s : std::as_const(out.strokes))
        if (s.kind == Stroke::glyphs)
            out.texts.append(s.text);
    return out;
}

Visitor visitor(const QString &name, const QString &text, const QString &state, qint64 at)
{
    Visitor v;
    v.ch = QStringLiteral("WhatsApp");
    v.name = name;
    v.text = text;
    v.state = state;
    v.agent = QStringLiteral("s");
    v.at = at;
    return v;
}

} // namespace

class OverlaysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetScene(); }

    void petRoute_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("z");
        QTest::addColumn<double>("dirX");
        QTest::addColumn<double>("dirZ");
        QTest::addColumn<bool>("resting");
        QTest::addColumn<double>("phase"); // NaN: not checked
        const double any = std::nan("");
        QTest::newRow("0") << 0.0 << 4.6 << 6.4 << 0.55 << 0.83 << true << 0.0;
        QTest::newRow("6.99") << 6.99 << 4.6 << 6.4 << 0.55 << 0.83 << true << 6.99;
        QTest::newRow("7.0") << 7.0 << 4.6 << 6.4 << -0.9640 << -0.2659 << false << 0.0;
        QTest::newRow("7.2") << 7.2 << 4.8217 << 6.4612 << 0.9640 << 0.2659 << false << 0.23;
        QTest::newRow("9.841") << 9.841 << 7.5 << 7.4589 << 0.6057 << 0.7957 << false << any;
        QTest::newRow("20") << 20.0 << 17.1417 << 9.5 << 1.0 << 0.0 << false << 9.6417;
        QTest::newRow("30") << 30.0 << 19.5 << 14.5 << 0.55 << 0.83 << true << 3.6015;
        QTest::newRow("60") << 60.0 << 22.3583 << 28.2 << -1.0 << 0.0 << false << any;
        QTest::newRow("-1") << -1.0 << 5.7086 << 6.7058 << -0.9640 << -0.2659 << false << any;
    }
    void petRoute()
    {
        QFETCH(double, t);
        QFETCH(double, x);
        QFETCH(double, z);
        QFETCH(double, dirX);
        QFETCH(double, dirZ);
        QFETCH(bool, resting);
        QFETCH(double, phase);
        const CatPose pose = Cat::at(t);
        QVERIFY2(near(pose.x, x, 2e-4) && near(pose.z, z, 2e-4), qPrintable(QStringLiteral("%1, %2").arg(pose.x).arg(pose.z)));
        QVERIFY2(near(pose.dirX, dirX, 2e-4) && near(pose.dirZ, dirZ, 2e-4),
                 qPrintable(QStringLiteral("%1, %2").arg(pose.dirX).arg(pose.dirZ)));
        QCOMPARE(pose.resting, resting);
        if (!std::isnan(phase))
            QVERIFY2(near(pose.phase, phase, 2e-4), qPrintable(QString::number(pose.phase)));
        // A whole cycle later the pose is the same.
        const CatPose later = Cat::at(t + Cat::_cycle());
        QVERIFY(std::abs(later.x - pose.x) < 1e-6 && std::abs(later.z - pose.z) < 1e-6);
        QCOMPARE(later.resting, pose.resting);
    }

    void petCycle()
    {
        QVERIFY(std::abs(Cat::_cycle() - 96.797) < 0.001);
        QCOMPARE(Cat::_legTime().size(), 14);
        const CatPose pose = Cat::at(std::nan(""));
        QCOMPARE(pose.x, 4.6); // nonsense time: the start
    }

    void petBubble_data()
    {
        QTest::addColumn<double>("since");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("1.59") << 1.59 << true;
        QTest::newRow("1.6") << 1.6 << false;
        QTest::newRow("never") << 111.5 << false;
    }
    void petBubble()
    {
        QFETCH(double, since);
        QFETCH(bool, drawn);
        SceneFake office;
        office.meowAt = 1.0;
        office.t = office.meowAt + since;
        Cam cam;
        cam.zoom = 30;
        cam.focus = QPointF(5, 6);
        const CatPose pose = Cat::at(office.t);
        const OverlayPaint painted = record(office, cam, [&](OfficePainter &p) { p._catBubble(pose, office.t); });
        QCOMPARE(painted.texts.join(QString()), drawn ? QStringLiteral("Томас: Мяу!") : QString());
        // From straight above it stands 18 px over the pet's floor point.
        office.dog = true;
        Cam top;
        top.zoom = 30;
        top.pitch = M_PI / 2;
        top.focus = QPointF(5, 6);
        const OverlayPaint above = record(office, top, [&](OfficePainter &p) { p._catBubble(pose, office.t); });
        if (!drawn) {
            QVERIFY(above.strokes.isEmpty());
            return;
        }
        QCOMPARE(above.texts.join(QString()), QStringLiteral("Снежок: Гав!"));
        const QPointF centre = top.p(pose.x, 0, pose.z) - QPointF(0, 18);
        bool box = false;
        for (const Stroke &s : above.strokes)
            if (s.fill.rgba() == 0xFFFFFFFFu && s.kind == Stroke::path && std::abs(s.bounds.height() - 24) < 0.01)
                box = (s.bounds.center() - centre).manhattanLength() < 1e-6;
        QVERIFY(box);
    }

    void tagsByZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("hits");
        QTest::newRow("44.9") << 44.9 << QStringList{"Марина +2"} << 1;
        QTest::newRow("45") << 45.0
                            << QStringList{"Олег", "Ира", "«Есть столик на двоих?»", "ответ ждёт твоего «да»",
                                           "Марина · WhatsApp"}
                            << 3;
    }
    void tagsByZoom()
    {
        QFETCH(double, zoom);
        QFETCH(QStringList, texts);
        QFETCH(int, hits);
        SceneFake office;
        const Visitor newest =
            visitor(QStringLiteral("Марина"), QStringLiteral("Есть столик на двоих?"), QStringLiteral("waiting"), 3);
        const QList<OfficePainter::GuestTag> tags = {
            {QPointF(300, 300), visitor(QStringLiteral("Олег"), QString(), QStringLiteral("new"), 1), false},
            {QPointF(350, 300), visitor(QStringLiteral("Ира"), QString(), QStringLiteral("new"), 2), false},
            {QPointF(400, 300), newest, true},
        };
        Cam cam;
        cam.zoom = zoom;
        const OverlayPaint painted = record(office, cam, [&](OfficePainter &p) { p._guestTags(tags, zoom >= 30 ? 2 : 1); });
        // Runs of one script are drawn apart: compare the text as a whole.
        QCOMPARE(painted.texts.join(QString()), texts.join(QString()));
        QCOMPARE(sceneState().guestHits.size(), hits);
        QCOMPARE(sceneState().guestHits.last().visitor.name, QStringLiteral("Марина"));
    }

    void tagCards_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QRgb>("pill");
        QTest::newRow("new, no text") << "" << "new" << "WhatsApp" << QStringList{"Аня · WhatsApp"}
                                      << shade(QColor::fromRgba(0xFF25D366u), 0.8).rgba();
        QTest::newRow("waiting, text") << "Привет" << "waiting" << "Telegram"
                                       << QStringList{"«Привет»", "ответ ждёт твоего «да»", "Аня · Telegram"}
                                       << shade(QColor::fromRgba(0xFF2AABEEu), 0.8).rgba();
        QTest::newRow("talking, no text") << "" << "talking" << "Партнёр"
                                          << QStringList{"менеджер отвечает…", "Аня · Партнёр"}
                                          << shade(QColor::fromRgba(0xFFFF6A2Bu), 0.8).rgba();
        QTest::newRow("other channel") << "Да" << "new" << "Viber" << QStringList{"«Да»", "Аня · Viber"}
                                       << shade(QColor::fromRgba(0xFF25D366u), 0.8).rgba();
    }
    void tagCards()
    {
        QFETCH(QString, text);
        QFETCH(QString, state);
        QFETCH(QString, channel);
        QFETCH(QStringList, texts);
        QFETCH(QRgb, pill);
        SceneFake office;
        Visitor v = visitor(QStringLiteral("Аня"), text, state, 1);
        v.ch = channel;
        Cam cam;
        cam.zoom = 50;
        const OverlayPaint painted = record(office, cam, [&](OfficePainter &p) { p._guestTag(QPointF(400, 300), v, 2); });
        QCOMPARE(painted.texts.join(QString()), texts.join(QString()));
        bool found = false;
        for (const Stroke &s : painted.strokes)
            if (s.filled() && s.fill.rgba() == pill) {
                found = true;
                // The tap target: the pill grown by 4 px.
                QCOMPARE(sceneState().guestHits.first().rect, s.bounds.adjusted(-4, -4, 4, 4));
            }
        QVERIFY(found);
    }

    void flights()
    {
        SceneFake office;
        office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, 0, 0, 30, 30);
        office.addStaff(QStringLiteral("a"), QStringLiteral("dev"), 2, 5);
        office.addStaff(QStringLiteral("b"), QStringLiteral("dev"), 12, 5);
        office.addStaff(QStringLiteral("c"), QStringLiteral("dev"), 0, 0, false); // no seat
        office.t = 100;
        office.flightList = {
            {QStringLiteral("a"), QStringLiteral("b"), 100 - 0.13}, // a = 0.1
            {QStringLiteral("a"), QStringLiteral("c"), 99.5},        // the receiver has no seat
            {QStringLiteral("b"), QStringLiteral("a"), 98.6},        // older than 1.3 s
            {QStringLiteral("b"), QStringLiteral("a"), 100.5},       // not started
        };
        Cam cam;
        cam.zoom = 40;
        cam.focus = QPointF(7, 5);
        const OverlayPaint painted = record(office, cam, [&](OfficePainter &p) { p._flights(office.t); });
        QCOMPARE(painted.strokes.size(), 7);
        // The last dot has not left the giver's desk: 1.6 over its seat, faint and small.
        const Stroke &last = painted.strokes.last();
        QVERIFY((last.bounds.center() - cam.p(2, 1.6, 5)).manhattanLength() < 1e-6);
        QVERIFY(std::abs(last.bounds.width() / 2 - std::max(2.5, (0.22 - 0.025 * 6) * 40)) < 1e-6);
        QVERIFY(std::abs(last.fill.alphaF() - (1 - 6 / 7.0) * 0.9) < 0.01);
        // The first leads along the arc, eased: ahead of the giver, under way.
        const Stroke &first = painted.strokes.first();
        QVERIFY(first.bounds.center().y() < last.bounds.center().y());
        QCOMPARE(first.fill.rgb(), QColor::fromRgba(0xFFFF6A2Bu).rgb());
        // Halfway the ease is symmetric: the lead dot at the middle, 4.2 high.
        office.t = 100 - 0.13 + 0.65;
        const OverlayPaint half = record(office, cam, [&](OfficePainter &p) { p._flights(office.t); });
        QVERIFY((half.strokes.first().bounds.center() - cam.p(7, 4.2, 5)).manhattanLength() < 1e-6);
    }

    void nightLights()
    {
        SceneFake office;
        vektest::smallOffice(office);
        office.setStatus(QStringLiteral("d1"), QStringLiteral("working"));
        office.firedSet.insert(QStringLiteral("d2"));
        Cam cam;
        cam.zoom = 20;
        cam.focus = QPointF(20, 14);
        // Not at night: nothing.
        QVERIFY(record(office, cam, [&](OfficePainter &p) { p._nightLights(41, 29); }).strokes.isEmpty());
        office.nightOn = true;
        const OverlayPaint painted = record(office, cam, [&](OfficePainter &p) {
            p.headlights = {QPointF(3, 31)};
            p._nightLights(41, 29);
        });
        // The room, two departments, two desks (the fired one dark), one headlight.
        QCOMPARE(painted.strokes.size(), 1 + 2 + 2 + 1);
        QCOMPARE(painted.strokes.at(0).mode, QPainter::CompositionMode_ColorDodge);
        QCOMPARE(painted.strokes.at(0).fill.rgba(), 0xFF6E5530u);
        QCOMPARE(painted.strokes.at(1).mode, QPainter::CompositionMode_ColorDodge);
        for (int i = 3; i < 6; ++i) {
            const Stroke &glow = painted.strokes.at(i);
            QCOMPARE(glow.mode, QPainter::CompositionMode_Screen);
            QCOMPARE(glow.brush, Qt::RadialGradientPattern);
            QVERIFY(!glow.antialiased);
            // Flattened by sin pitch.
            QVERIFY(std::abs(glow.transform.m22() - std::max(0.2, std::sin(cam.pitch))) < 1e-9);
        }
        // The working desk's lamp is the larger one: radius 1.5 against 1.1.
        QVERIFY(std::abs(painted.strokes.at(4).bounds.width() - 2 * 1.5 * 20) < 1e-6);
        QVERIFY(std::abs(painted.strokes.at(3).bounds.width() - 2 * 1.1 * 20) < 1e-6);
        // Level views flatten to a fifth, never flatter; tiny glows are left out.
        cam.pitch = 0.05;
        const OverlayPaint flat = record(office, cam, [&](OfficePainter &p) { p._glow(20, 14, Qt::white, 0.9, 1, 1); });
        QCOMPARE(flat.strokes.first().transform.m22(), 0.2);
        cam.zoom = 1.9;
        QVERIFY(record(office, cam, [&](OfficePainter &p) { p._glow(20, 14, Qt::white, 0.9, 1, 1); }).strokes.isEmpty());
    }
};

VEK_TEST(OverlaysTest)
#include "tst_overlays.moc"
