#include "test_registry.h"

#include "scene_kit.h"

#include <QTest>

using namespace vek;
using vektest::RecordingDevice;
using vektest::SceneFake;
using vektest::Stroke;

namespace {

constexpr qint64 kNow = 1700000000000;

VekTask doneTask(const QString &id, const QString &result, std::optional<qint64> finishedAt,
                 const QString &outcome = QStringLiteral("result"))
{
    VekTask task;
    task.id = id;
    task.agentId = QStringLiteral("s");
    task.status = QStringLiteral("done");
    task.result = result;
    task.outcome = outcome;
    task.createdAt = kNow - 1000;
    task.finishedAt = finishedAt;
    return task;
}

void oneDesk(SceneFake &office)
{
    office.ms = kNow;
    office.addDept(QStringLiteral("dev"), 0xFF9CC5A1u, 0, 0, 30, 30);
    office.addStaff(QStringLiteral("s"), QStringLiteral("dev"), 10, 10);
    office.staffList[0].name = QStringLiteral("Аня");
}

struct Painted {
    QList<Stroke> strokes;
    QString texts; // every text drawn, joined by spaces

    bool hasFill(QRgb rgba) const
    {
        for (const Stroke &s : strokes)
            if (s.filled() && s.fill.rgba() == rgba)
                return true;
        return false;
    }
    QRectF pathOf(QRgb rgba) const
    {
        for (const Stroke &s : strokes)
            if (s.kind == Stroke::path && s.filled() && s.fill.rgba() == rgba)
                return s.bounds;
        return {};
    }
    QColor textColour(const QString &text) const
    {
        for (const Stroke &s : strokes)
            if (s.kind == Stroke::glyphs && s.text == text)
                return s.fill;
        return {};
    }
};

// Draws with a painter on a recording device: draw gets the painter, ready to paint.
template<typename Draw>
Painted record(const SceneFake &office, double zoom, Draw draw, std::optional<QString> picked = std::nullopt,
               bool dark = false)
{
    Painted out;
    RecordingDevice device(QSize(800, 600));
    {
        QPainter canvas(&device);
        Cam cam;
        cam.zoom = zoom;
        cam.focus = QPointF(10, 10);
        cam.viewport = QSizeF(800, 600);
        cam.prep();
        OfficePainter painter(cam, VekColors::of(dark), std::nullopt, office, std::move(picked));
        painter.c = &canvas;
        painter.compact = zoom < 20;
        draw(painter);
    }
    out.strokes = device.strokes;
    QStringList texts;
    for (const Stroke &s : std::as_const(out.strokes))
        if (s.kind == Stroke::glyphs)
            texts.append(s.text);
    out.texts = texts.join(QLatin1Char(' '));
    return out;
}

const QPointF kAt(400, 300);

} // namespace

class LabelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { resetScene(); }

    void bubbleChoice_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<QList<VekTask>>("tasks");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<bool>("fired");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("key"); // empty: no bubble
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<bool>("close");
        const QString question = QStringLiteral("Меню готово.\nНУЖНО ДА: **Опубликовать меню**\nНУЖНО ДА: заказать сироп");
        const QList<VekTask> asks = {doneTask(QStringLiteral("t1"), question, kNow - 10)};
        QTest::newRow("needs with lines") << "needs" << "" << asks << "" << false << false
                                          << "needs:Опубликовать меню|заказать сироп"
                                          << "Жду «да»: Опубликовать меню" << true << true;
        QTest::newRow("needs without lines")
            << "needs" << "" << QList<VekTask>{doneTask(QStringLiteral("t1"), QStringLiteral("Готово"), kNow)} << ""
            << false << false << "needs:" << "Жду «да»: ждёт твоего «да»" << true << true;
        QTest::newRow("needs closed") << "needs" << "" << asks << "needs:Опубликовать меню|заказать сироп" << false
                                      << false << "" << "" << false << false;
        QTest::newRow("working") << "working" << "Пишет текст поста" << QList<VekTask>{} << "work" << false << false
                                 << "work" << "Пишет текст поста" << false << false;
        QTest::newRow("working, no activity") << "working" << "" << QList<VekTask>{} << "" << false << false << ""
                                              << "" << false << false;
        const QString result = QStringLiteral("## Ок\n- ✅ Закупка сделана на неделю");
        QTest::newRow("done 2699999 ago")
            << "idle" << "" << QList<VekTask>{doneTask(QStringLiteral("t1"), result, kNow - 2699999)} << "" << false
            << false << "done:t1" << "✓ Закупка сделана на неделю" << false << true;
        QTest::newRow("done 2700000 ago") << "idle" << "" << QList<VekTask>{doneTask(QStringLiteral("t1"), result, kNow - 2700000)}
                                          << "" << false << false << "" << "" << false << false;
        QTest::newRow("done by creation time")
            << "idle" << "" << QList<VekTask>{doneTask(QStringLiteral("t1"), result, std::nullopt)} << "" << false
            << false << "done:t1" << "✓ Закупка сделана на неделю" << false << true;
        QTest::newRow("done, no outcome")
            << "idle" << "" << QList<VekTask>{doneTask(QStringLiteral("t1"), result, kNow, QString())} << "" << false
            << false << "" << "" << false << false;
        QTest::newRow("done closed") << "idle" << "" << QList<VekTask>{doneTask(QStringLiteral("t1"), result, kNow)}
                                     << "done:t1" << false << false << "" << "" << false << false;
        QTest::newRow("closed, then a new task")
            << "idle" << ""
            << QList<VekTask>{doneTask(QStringLiteral("t2"), QStringLiteral("Новый прайс собран"), kNow),
                              doneTask(QStringLiteral("t1"), result, kNow - 100)}
            << "done:t1" << false << false << "done:t2" << "✓ Новый прайс собран" << false << true;
        QTest::newRow("fired") << "needs" << "" << asks << "" << true << false << "" << "" << false << false;
        QTest::newRow("picked") << "needs" << "" << asks << "" << false << true << "" << "" << false << false;
        QTest::newRow("queued") << "queued" << "" << asks << "" << false << false << "" << "" << false << false;
        QTest::newRow("error") << "error" << "" << asks << "" << false << false << "" << "" << false << false;
    }
    void bubbleChoice()
    {
        QFETCH(QString, status);
        QFETCH(QString, activity);
        QFETCH(QList<VekTask>, tasks);
        QFETCH(QString, closed);
        QFETCH(bool, fired);
        QFETCH(bool, picked);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, highlight);
        QFETCH(bool, close);
        SceneFake office;
        oneDesk(office);
        office.setStatus(QStringLiteral("s"), status, activity);
        office.taskList = tasks;
        if (!closed.isEmpty())
            office.closed.insert(QStringLiteral("s"), closed);
        if (fired)
            office.firedSet.insert(QStringLiteral("s"));
        const QList<OfficePainter::Label> labels = {{&office.staffList.first(), kAt, true}};
        const Painted painted = record(
            office, 40, [&](OfficePainter &p) { p._bubbles(labels, 2); },
            picked ? std::optional<QString>(QStringLiteral("s")) : std::nullopt);
        const QList<BubbleHit> &hits = sceneState().bubbleHits;
        if (key.isEmpty()) {
            QVERIFY(hits.isEmpty());
            QVERIFY(painted.texts.isEmpty());
            return;
        }
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().agentId, QStringLiteral("s"));
        QCOMPARE(hits.first().key, key);
        QCOMPARE(painted.texts.simplified(), text);
        QCOMPARE(painted.hasFill(0xFFFFE29Au), highlight);
        const QRectF rect = hits.first().rect.adjusted(4, 4, -4, -4);
        // Two pixels over the anchor (the tail is not part of it), 12 + 10 px over the head.
        QVERIFY(std::abs(rect.bottom() - (kAt.y() - 22 - 2)) < 1e-9);
        QVERIFY(std::abs(rect.center().x() - kAt.x()) < 1e-9);
        if (close) {
            QCOMPARE(hits.first().close, QPointF(rect.right() - 3, rect.top() + 1));
            QVERIFY(painted.hasFill(0xFF1D1B18u));
        } else {
            QCOMPARE(hits.first().close, QPointF(-1000000, -1000000));
        }
    }

    void bubbleOverStickerAndFloor()
    {
        SceneFake office;
        oneDesk(office);
        office.setStatus(QStringLiteral("s"), QStringLiteral("working"), QStringLiteral("Пишет"));
        const QList<OfficePainter::Label> over = {{&office.staffList.first(), kAt, true}};
        const auto bottom = [&](const QList<OfficePainter::Label> &labels) {
            sceneState().bubbleHits.clear();
            record(office, 40, [&](OfficePainter &p) { p._bubbles(labels, 2); });
            return sceneState().bubbleHits.first().rect.bottom() - 4;
        };
        // A placement whose picture is not decoded yet lifts nothing: the figure is drawn.
        Sticker placement;
        placement.ppu = 100;
        office.stickers.insert(QStringLiteral("s"), placement);
        QCOMPARE(bottom(over), kAt.y() - 24);
        QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        office.stickerImages.insert(QStringLiteral("s"), picture);
        QCOMPARE(bottom(over), kAt.y() - 24 - (40 * 0.7 - 14));
        // A floor anchor: zoom × 1.9 over it.
        const QList<OfficePainter::Label> floor = {{&office.staffList.first(), kAt, false}};
        QCOMPARE(bottom(floor), kAt.y() - 40 * 1.9 - 2);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("fired");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("lod");
        QTest::addColumn<QRgb>("pill");
        QTest::addColumn<QRgb>("ink");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<bool>("icon");
        const QRgb dark = 0xFF1D1B18u, white = 0xFFFFFFFFu;
        QTest::newRow("fired") << "working" << "" << "Бариста" << true << 40.0 << 2 << 0xCCEFE7DAu
                               << VekColors::light().muted.rgba() << 24.0 << "пусто" << false;
        QTest::newRow("compact") << "idle" << "" << "Бариста" << false << 18.0 << 1 << 0xF5FFFCF6u << dark << 19.0
                                 << "Аня" << false;
        QTest::newRow("lod 1 needs") << "needs" << "" << "Бариста" << false << 25.0 << 1 << 0xFFF0A81Cu << dark
                                     << 24.0 << "А Аня" << true;
        QTest::newRow("lod 2 working") << "working" << "Пишет пост" << "Бариста" << false << 40.0 << 2 << 0xFF2ECC71u
                                       << white << 38.0 << "А Аня Пишет пост" << true;
        QTest::newRow("lod 2 idle, role") << "idle" << "" << "Бариста" << false << 40.0 << 2 << 0xF5FFFCF6u << dark
                                          << 38.0 << "А Аня Бариста" << true;
        QTest::newRow("lod 2 idle, no role") << "idle" << "" << "" << false << 40.0 << 2 << 0xF5FFFCF6u << dark
                                             << 38.0 << "А Аня" << true;
        QTest::newRow("lod 2 error") << "error" << "" << "Бариста" << false << 40.0 << 2 << 0xFFE04848u << white
                                     << 38.0 << "А Аня ошибка" << true;
        QTest::newRow("lod 2 strange") << "strange" << "" << "Бариста" << false << 40.0 << 2 << 0xF5FFFCF6u << dark
                                       << 38.0 << "А Аня Бариста" << true;
    }
    void labels()
    {
        QFETCH(QString, status);
        QFETCH(QString, activity);
        QFETCH(QString, role);
        QFETCH(bool, fired);
        QFETCH(double, zoom);
        QFETCH(int, lod);
        QFETCH(QRgb, pill);
        QFETCH(QRgb, ink);
        QFETCH(double, height);
        QFETCH(QString, texts);
        QFETCH(bool, icon);
        SceneFake office;
        oneDesk(office);
        office.staffList[0].role = role;
        office.setStatus(QStringLiteral("s"), status, activity);
        if (fired)
            office.firedSet.insert(QStringLiteral("s"));
        const OfficePainter::Label label{&office.staffList.first(), kAt, false};
        const Painted painted = record(office, zoom, [&](OfficePainter &p) { p._label(label, lod); });
        const QRectF rect = painted.pathOf(pill);
        QVERIFY2(rect.isValid(), "pill colour");
        QVERIFY(std::abs(rect.height() - height) < 0.01);
        QVERIFY(std::abs(rect.center().x() - kAt.x()) < 0.01);
        QVERIFY(std::abs(rect.top() - (kAt.y() + zoom * 0.95)) < 0.01);
        QCOMPARE(painted.texts.simplified(), texts);
        const QString name = fired ? QStringLiteral("пусто") : QStringLiteral("Аня");
        QCOMPARE(painted.textColour(name).rgba(), ink);
        const QRgb tile = shade(QColor::fromRgba(0xFF9CC5A1u), 0.55).rgba();
        QCOMPARE(painted.hasFill(tile), icon);
    }

    void tiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("director");
        QTest::addColumn<QRgb>("tile");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QRgb>("letterColour");
        const QRgb deptTile = shade(QColor::fromRgba(0xFF9CC5A1u), 0.55).rgba();
        const QRgb white = 0xFFFFFFFFu;
        QTest::newRow("director") << "Вера" << "dev" << "" << "" << true << 0xFF1D1B18u << "В" << 0xFFFFCC4Du;
        QTest::newRow("kavo") << "Вера" << "dev" << "kavo" << "" << false << 0xFF1D1B18u << "K" << white;
        QTest::newRow("badge") << "Вера" << "dev" << "" << "42" << false << deptTile << "42" << white;
        QTest::newRow("emoji") << "\U0001F469\u200D\U0001F4BB Аня" << "dev" << "" << "" << false << deptTile
                               << "\U0001F469\u200D\U0001F4BB" << white;
        QTest::newRow("combining") << "e\u0301va" << "dev" << "" << "" << false << deptTile << "e\u0301" << white;
        QTest::newRow("unknown department") << "Вера" << "ghost" << "" << "" << false
                                            << shade(QColor::fromRgba(0xFF9E9E9Eu), 0.55).rgba() << "В" << white;
        QTest::newRow("empty name") << "" << "dev" << "" << "" << false << deptTile << "" << white;
    }
    void tiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, dept);
        QFETCH(QString, icon);
        QFETCH(QString, badge);
        QFETCH(bool, director);
        QFETCH(QRgb, tile);
        QFETCH(QString, letter);
        QFETCH(QRgb, letterColour);
        SceneFake office;
        oneDesk(office);
        Staff staff = office.staffList.first();
        staff.name = name;
        staff.dept = dept;
        if (!icon.isEmpty())
            staff.icon = icon;
        if (!badge.isEmpty())
            staff.badge = badge;
        if (director)
            Staff::setDirectorId(staff.id);
        const Painted painted = record(office, 40, [&](OfficePainter &p) { p._icon(staff, QRectF(0, 0, 100, 100)); });
        Staff::setDirectorId(QStringLiteral("tavo"));
        QVERIFY(painted.hasFill(tile));
        // A grapheme may be drawn in runs of several faces: every run has the colour.
        QCOMPARE(QString(painted.texts).remove(QLatin1Char(' ')), letter);
        for (const Stroke &s : painted.strokes)
            if (s.kind == Stroke::glyphs)
                QCOMPARE(s.fill.rgba(), letterColour);
    }

    void iconPicture()
    {
        SceneFake office;
        oneDesk(office);
        QImage picture(128, 128, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        office.icons.insert(QStringLiteral("cup"), picture);
        Staff staff = office.staffList.first();
        staff.icon = QStringLiteral("cup");
        const Painted painted = record(office, 40, [&](OfficePainter &p) { p._icon(staff, QRectF(10, 10, 18, 18)); });
        QCOMPARE(painted.strokes.size(), 1);
        QCOMPARE(painted.strokes.first().kind, Stroke::image);
        QCOMPARE(painted.strokes.first().bounds, QRectF(10, 10, 18, 18));
        QVERIFY(painted.texts.isEmpty());
    }
};

VEK_TEST(LabelsTest)
#include "tst_labels.moc"
