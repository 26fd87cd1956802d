#include "test_registry.h"

#include "fake_office.h"
#include "manual_clock.h"
#include "vek_office/gui/icons.h"
#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"
#include "vek_office/widgets/app_icon.h"
#include "vek_office/widgets/glass.h"
#include "vek_office/widgets/product_icon.h"
#include "vek_office/widgets/staff_avatar.h"
#include "vek_office/widgets/status_pill.h"
#include "vek_office/widgets/vek_logo.h"

#include <QLabel>
#include <QPainter>
#include <QTest>

using namespace vek;

namespace {

QImage renderIcon(IconData icon, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintIcon(painter, icon, QRectF(0, 0, side, side), Qt::black, 1.8);
    return image;
}

QImage grabbed(QWidget &widget)
{
    widget.resize(widget.sizeHint());
    return widget.grab().toImage();
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { VekTheme::get()->apply(false); }

    void avatarLetters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("letter");
        QTest::newRow("first letter") << "Маша" << "" << "" << "М";
        QTest::newRow("accent stays whole") << QStringLiteral("e\u0301lan") << "" << "" << QStringLiteral("e\u0301");
        QTest::newRow("emoji of several code points")
            << QStringLiteral("👩‍💻 Катя") << "" << "" << QStringLiteral("👩‍💻");
        QTest::newRow("flag emoji") << QStringLiteral("🇷🇺 Гид") << "" << "" << QStringLiteral("🇷🇺");
        QTest::newRow("badge replaces initial") << "Маша" << "" << "ИИ" << "ИИ";
        QTest::newRow("maker's agent") << "Поддержка" << "kavo" << "ИИ" << "K";
        QTest::newRow("empty name") << "" << "" << "" << "";
    }
    void avatarLetters()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QString, badge);
        QFETCH(QString, letter);
        const Staff staff = makeStaff(QStringLiteral("s1"), name, QStringLiteral("dev"),
                                      icon.isEmpty() ? std::nullopt : std::optional(icon),
                                      badge.isEmpty() ? std::nullopt : std::optional(badge));
        QCOMPARE(StaffAvatar::letterOf(staff), letter);
    }

    void avatarTiles()
    {
        FakeOffice office;
        office.addDept(QStringLiteral("dev"), QStringLiteral("Разработка"), 0xFF4080C0u);
        const StaffAvatar director(&office, makeStaff(QStringLiteral("tavo"), QStringLiteral("Тавo"), QStringLiteral("dir")), 44);
        QCOMPARE(director.tileColor(), hex(u"#1D1B18"));
        QCOMPARE(director.letterColor(), hex(u"#FFCC4D")); // gold
        const StaffAvatar dev(&office, makeStaff(QStringLiteral("d1"), QStringLiteral("Дима"), QStringLiteral("dev")), 44);
        QCOMPARE(dev.tileColor(), shade(QColor(0x40, 0x80, 0xC0), 0.55));
        QCOMPARE(dev.letterColor(), QColor(Qt::white));
        const StaffAvatar lost(&office, makeStaff(QStringLiteral("x"), QStringLiteral("Икс"), QStringLiteral("gone")), 44);
        QCOMPARE(lost.tileColor(), shade(hex(u"#888888"), 0.55));
    }

    void makerFacePictureWins()
    {
        FakeOffice office;
        const Staff maker = makeStaff(QStringLiteral("k1"), QStringLiteral("Кава"), QStringLiteral("kavo"), QStringLiteral("kavo"));
        office.faces.insert(maker.id, QStringLiteral("face:k1"));
        office.pictures.insert(QStringLiteral("face:k1"), FakeOffice::picture(Qt::red));
        StaffAvatar withFace(&office, maker, 44);
        QVERIFY(!withFace.picture().isNull());

        office.pictures.clear(); // the face fails to load
        StaffAvatar failing(&office, makeStaff(QStringLiteral("k2"), QStringLiteral("Кава"), QStringLiteral("kavo"), QStringLiteral("kavo")), 44);
        office.faces.insert(QStringLiteral("k2"), QStringLiteral("face:k2"));
        failing.refresh();
        QVERIFY(failing.picture().isNull());
        QCOMPARE(StaffAvatar::letterOf(maker), QStringLiteral("K"));
        QCOMPARE(failing.tileColor(), hex(u"#1D1B18"));
    }

    void pictureKeepsTheOldImageWhileTheNextLoads()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        FakeOffice office;
        office.delayMs = 500;
        office.faces.insert(QStringLiteral("f"), QStringLiteral("face:a"));
        office.pictures.insert(QStringLiteral("face:a"), FakeOffice::picture(Qt::red));
        office.pictures.insert(QStringLiteral("face:b"), FakeOffice::picture(Qt::blue));
        const Staff staff = makeStaff(QStringLiteral("f"), QStringLiteral("Фая"), QStringLiteral("crea"));

        StaffAvatar avatar(&office, staff, 44);
        QVERIFY(avatar.picture().isNull()); // the letter tile while the first picture loads
        clock.advance(500);
        const QRgb red = avatar.picture().pixel(2, 2);
        QCOMPARE(qRed(red), 255);

        office.faces.insert(QStringLiteral("f"), QStringLiteral("face:b"));
        avatar.refresh();
        QCOMPARE(avatar.picture().pixel(2, 2), red); // the old face stays meanwhile
        clock.advance(500);
        QCOMPARE(qBlue(avatar.picture().pixel(2, 2)), 255);
    }

    void avatarGoneBeforeItsPictureArrives()
    {
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        FakeOffice office;
        office.delayMs = 500;
        office.faces.insert(QStringLiteral("g"), QStringLiteral("face:g"));
        office.pictures.insert(QStringLiteral("face:g"), FakeOffice::picture(Qt::green));
        auto *avatar = new StaffAvatar(&office, makeStaff(QStringLiteral("g"), QStringLiteral("Гоша"), QStringLiteral("dev")), 44);
        delete avatar;
        clock.advance(500); // the load finishes into nothing
        QCOMPARE(office.loads, 1);
    }

    void statusDot_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("shown");
        QTest::newRow("working") << "working" << true << true;
        QTest::newRow("error") << "error" << true << true;
        QTest::newRow("idle") << "idle" << true << false;
        QTest::newRow("not asked") << "working" << false << false;
    }
    void statusDot()
    {
        QFETCH(QString, status);
        QFETCH(bool, asked);
        QFETCH(bool, shown);
        FakeOffice office;
        office.statuses.insert(QStringLiteral("a"), status);
        StaffAvatar avatar(&office, makeStaff(QStringLiteral("a"), QStringLiteral("Аня"), QStringLiteral("dev")), 40, asked);
        QCOMPARE(avatar.dotShown(), shown);
        const QImage image = grabbed(avatar);
        // The dot overhangs the lower right corner by 3 points.
        const QColor corner = image.pixelColor(image.width() - 8, image.height() - 8);
        if (shown)
            QCOMPARE(corner.rgb(), VekColors::light().status(status).rgb());
        else
            QVERIFY(corner.rgb() != VekColors::light().status(status).rgb());
    }

    void iconsStrokeWhereTheirPathsLie()
    {
        const int side = 96;
        const qreal k = side / 24.0;
        for (const icons::Named &named : icons::all()) {
            const QImage image = renderIcon(*named.icon, side);
            int inked = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x)
                    inked += qAlpha(image.pixel(x, y)) > 0;
            }
            QVERIFY2(inked > side, named.name);                // something is drawn
            QVERIFY2(inked < side * side / 2, named.name);     // strokes, not fills
            for (const IconElement &element : *named.icon) {
                const QPainterPath path = iconPath(element);
                QVERIFY2(!path.isEmpty(), named.name);
                const QRectF box = path.boundingRect();
                QVERIFY2(box.left() >= 0 && box.top() >= 0 && box.right() <= 24 && box.bottom() <= 24, named.name);
                for (const qreal at : {0.0, 0.37, 0.8}) {
                    const QPointF p = path.pointAtPercent(at) * k;
                    QVERIFY2(qAlpha(image.pixel(qBound(0, int(p.x()), side - 1), qBound(0, int(p.y()), side - 1))) > 0,
                             named.name);
                }
            }
        }
    }

    void iconSetIsComplete()
    {
        QCOMPARE(icons::all().size(), size_t(88));
        // A closed outline is stroked, never filled: the middle of the play triangle is empty.
        const QImage play = renderIcon(icons::play, 96);
        QCOMPARE(qAlpha(play.pixel(48, 48)), 0);
    }

    void deptIcons_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("icon");
        QTest::newRow("dir") << "dir" << "crown";
        QTest::newRow("prod") << "prod" << "grid";
        QTest::newRow("music") << "music" << "music";
        QTest::newRow("dev") << "dev" << "code";
        QTest::newRow("tumo") << "tumo" << "film";
        QTest::newRow("crea") << "crea" << "bulb";
        QTest::newRow("design") << "design" << "pen";
        QTest::newRow("mkt") << "mkt" << "megaphone";
        QTest::newRow("ana") << "ana" << "barChart";
        QTest::newRow("kavo") << "kavo" << "headset";
        QTest::newRow("other case") << "Dev" << "building";
        QTest::newRow("empty") << "" << "building";
    }
    void deptIcons()
    {
        QFETCH(QString, id);
        QFETCH(QString, icon);
        const IconData chosen = Ic::dept(id);
        QString name;
        for (const icons::Named &named : icons::all()) {
            if (named.icon->data() == chosen.data())
                name = QLatin1String(named.name);
        }
        QCOMPARE(name, icon);
    }

    void statusPillWords_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        const VekColors &c = VekColors::light();
        QTest::newRow("needs") << "needs" << "" << "ждёт твоего «да»" << c.amber;
        QTest::newRow("idle") << "idle" << "" << "свободен" << c.muted;
        QTest::newRow("working") << "working" << "" << "работает" << c.blue;
        QTest::newRow("unknown shows itself") << "paused" << "" << "paused" << c.muted;
        QTest::newRow("label replaces") << "done" << "сдано" << "сдано" << c.green;
    }
    void statusPillWords()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        const StatusPill pill(status, label.isEmpty() ? std::nullopt : std::optional(label));
        QCOMPARE(pill.text(), text);
        QCOMPARE(pill.color(), color);
    }

    void productTiles()
    {
        FakeOffice office;
        office.addDept(QStringLiteral("mkt"), QStringLiteral("Маркетинг"), 0xFFE0A030u);
        const ProductIcon unknown(&office, makeStaff(QStringLiteral("a"), QStringLiteral("А"), QStringLiteral("nowhere")));
        QCOMPARE(unknown.toolTip(), QString());
        const ProductIcon known(&office, makeStaff(QStringLiteral("b"), QStringLiteral("Б"), QStringLiteral("mkt")));
        QCOMPARE(known.toolTip(), QStringLiteral("Маркетинг"));
        const ProductIcon product(&office, makeStaff(QStringLiteral("c"), QStringLiteral("Вера"), QStringLiteral("mkt"), QStringLiteral("claude")));
        QCOMPARE(product.toolTip(), QStringLiteral("Роль Вера"));
    }

    void logoMeasures()
    {
        const VekLogo logo(30);
        QVERIFY(qFuzzyCompare(logo.gap(), 6.6));
        QVERIFY(qFuzzyCompare(logo.boxPadding().left(), 10.8));
        QVERIFY(qFuzzyCompare(logo.boxPadding().top(), 6.0));
        QVERIFY(qFuzzyCompare(logo.boxPadding().bottom(), 7.8));
        QVERIFY(qFuzzyCompare(logo.boxRadius(), 12.6));
        QCOMPARE(logo.accessibleName(), QStringLiteral("Vekmora"));
    }

    void glassColours()
    {
        Glass active(new QLabel(QStringLiteral("x")), 20, {}, {}, true);
        QCOMPARE(active.fill(), withAlpha(VekColors::light().ink, 0.86));
        QCOMPARE(active.border(), withAlpha(Qt::white, 0.18));
        Glass plain(new QLabel(QStringLiteral("x")), 20);
        QCOMPARE(plain.fill(), withAlpha(Qt::white, 0.46));
        QCOMPARE(plain.border(), withAlpha(Qt::white, 0.75));
        QWidget dark;
        VekTheme::scope(&dark, true);
        Glass night(new QLabel(QStringLiteral("x")), 20, {}, {}, false, std::nullopt, std::nullopt, &dark);
        QCOMPARE(night.fill(), withAlpha(Qt::white, 0.09));
        QCOMPARE(night.border(), withAlpha(Qt::white, 0.2));
    }

    void appIconTakesTheTextColour()
    {
        AppIcon icon(icons::plus, 48);
        const QImage image = grabbed(icon);
        QCOMPARE(image.pixelColor(24, 24).rgb(), VekColors::light().ink.rgb());
    }
};

VEK_TEST(TestControls)
#include "tst_controls.moc"
