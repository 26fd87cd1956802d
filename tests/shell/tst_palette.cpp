#include "test_registry.h"

#include "vek_office/gui/palette.h"
#include "vek_office/widgets/theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>

using namespace vek;

class TestPalette : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hexReadsPaletteText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short form doubles") << "#abc" << "#aabbcc";
        QTest::newRow("long form without #") << "aabbcc" << "#aabbcc";
        QTest::newRow("empty is grey") << "" << "#888888";
        QTest::newRow("not hex is grey") << "#zzz" << "#888888";
        QTest::newRow("alpha pair dropped") << "80ff0000" << "#ff0000";
        QTest::newRow("every # removed") << "#1#2#3" << "#112233";
        QTest::newRow("upper case") << "#FF6A2B" << "#ff6a2b";
    }
    void hexReadsPaletteText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QColor color = hex(text);
        QCOMPARE(color.name(), expected);
        QCOMPARE(color.alpha(), 255);
    }

    void shadeScalesChannels_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("half darkens") << QColor(128, 128, 128) << 0.5 << QColor(64, 64, 64);
        QTest::newRow("three stops at white") << QColor(128, 128, 128) << 3.0 << QColor(255, 255, 255);
        QTest::newRow("alpha stays") << QColor(200, 100, 50, 77) << 0.5 << QColor(100, 50, 25, 77);
        QTest::newRow("rounds to nearest") << QColor(3, 5, 7) << 0.5 << QColor(2, 3, 4);
        QTest::newRow("one keeps") << QColor(10, 20, 30) << 1.0 << QColor(10, 20, 30);
    }
    void shadeScalesChannels()
    {
        QFETCH(QColor, color);
        QFETCH(double, factor);
        QFETCH(QColor, expected);
        QCOMPARE(shade(color, factor).rgba(), expected.rgba());
    }

    void statusColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");
        for (const bool dark : {false, true}) {
            const VekColors &c = VekColors::of(dark);
            const char *tag = dark ? "dark " : "light ";
            QTest::addRow("%sworking", tag) << dark << "working" << c.blue.name();
            QTest::addRow("%squeued", tag) << dark << "queued" << c.grey.name();
            QTest::addRow("%sneeds", tag) << dark << "needs" << c.amber.name();
            QTest::addRow("%serror", tag) << dark << "error" << c.red.name();
            QTest::addRow("%sdone", tag) << dark << "done" << c.green.name();
            QTest::addRow("%sidle", tag) << dark << "idle" << c.muted.name();
            QTest::addRow("%scase matters", tag) << dark << "Done" << c.muted.name();
        }
    }
    void statusColours()
    {
        QFETCH(bool, dark);
        QFETCH(QString, status);
        QFETCH(QString, expected);
        QCOMPARE(VekColors::of(dark).status(status).name(), expected);
    }

    void palettesHoldTheirColours()
    {
        QCOMPARE(VekColors::light().bg.name(), QStringLiteral("#f6f0e6"));
        QCOMPARE(VekColors::night().bg.name(), QStringLiteral("#141311"));
        QCOMPARE(VekColors::light().onAccent, VekColors::night().onAccent);
        QVERIFY(!VekColors::light().dark);
        QVERIFY(VekColors::night().dark);
    }

    void weightSteps_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("step");
        QTest::newRow("default body weight") << 600 << 600;
        QTest::newRow("between steps rounds down") << 650 << 600;
        QTest::newRow("below the first step") << 50 << 100;
        QTest::newRow("above the last step") << 1000 << 900;
        QTest::newRow("bold") << 800 << 800;
    }
    void weightSteps()
    {
        QFETCH(int, w);
        QFETCH(int, step);
        QCOMPARE(int(weightStep(w)), step);
        QCOMPARE(nunito(14, w).weight(), step);
    }

    void textStylesHaveTheirSizesAndFaces()
    {
        const QFont body = nunito(14);
        QCOMPARE(body.family(), QStringLiteral("Nunito"));
        QCOMPARE(body.weight(), 600);
        QCOMPARE(fontPx(body), 14.0);
        const QFont title = display(20);
        QCOMPARE(title.family(), QStringLiteral("Oswald"));
        QCOMPARE(int(title.weight()), 700);
        QVERIFY(qFuzzyCompare(fontPx(title), 23.2));
        // Qt keeps spacing in 1/64 steps.
        QVERIFY(qAbs(title.letterSpacing() - 0.2) < 1.0 / 64);
        QCOMPARE(title.letterSpacingType(), QFont::AbsoluteSpacing);
        QCOMPARE(nunito(14, 600, 0.5).letterSpacing(), 0.5);
    }

    void textRoles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("px");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("muted");
        QTest::newRow("display small") << int(TextRole::displaySmall) << "Oswald" << 24 * 1.16 << 700 << false;
        QTest::newRow("title large") << int(TextRole::titleLarge) << "Nunito" << 20.0 << 800 << false;
        QTest::newRow("body medium") << int(TextRole::bodyMedium) << "Nunito" << 15.5 << 600 << false;
        QTest::newRow("body small") << int(TextRole::bodySmall) << "Nunito" << 13.5 << 600 << true;
        QTest::newRow("label small") << int(TextRole::labelSmall) << "Nunito" << 12.0 << 700 << true;
    }
    void textRoles()
    {
        QFETCH(int, role);
        QFETCH(QString, family);
        QFETCH(double, px);
        QFETCH(int, weight);
        QFETCH(bool, muted);
        const VekColors &c = VekColors::night();
        const TextStyle style = textStyle(TextRole(role), c);
        QCOMPARE(style.font.family(), family);
        QVERIFY(qFuzzyCompare(fontPx(style.font), px));
        QCOMPARE(int(style.font.weight()), weight);
        QCOMPARE(style.color, muted ? c.muted : c.ink);
    }

    void labelsFollowTheTheme()
    {
        VekTheme *theme = VekTheme::get();
        theme->apply(false);
        QWidget page;
        auto *plain = new QLabel(QStringLiteral("текст"), &page);
        auto *hint = new QLabel(QStringLiteral("подсказка"), &page);
        VekTheme::setTextStyle(hint, TextRole::bodySmall);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(plain->palette().color(QPalette::WindowText), VekColors::light().ink);
        QCOMPARE(hint->palette().color(QPalette::WindowText), VekColors::light().muted);
        theme->apply(true);
        QCOMPARE(plain->palette().color(QPalette::WindowText), VekColors::night().ink);
        QCOMPARE(hint->palette().color(QPalette::WindowText), VekColors::night().muted);
        theme->apply(false);
    }

    void bundledFacesDrawCyrillic()
    {
        // The bundled files are found by family, each weight by its own file, and carry
        // Cyrillic, so Russian text does not fall back to another face.
        for (const int w : {600, 700, 800}) {
            const QFontInfo info(nunito(15, w));
            QCOMPARE(info.family(), QStringLiteral("Nunito"));
            QCOMPARE(info.weight(), w);
        }
        QCOMPARE(QFontInfo(display(20)).family(), QStringLiteral("Oswald"));
        QVERIFY(QFontDatabase::writingSystems(QStringLiteral("Nunito")).contains(QFontDatabase::Cyrillic));
        QVERIFY(QFontMetrics(nunito(15)).inFont(QChar(u'ж')));
    }

    void themeSwitchesPaletteAtTheMiddle()
    {
        VekTheme *theme = VekTheme::get();
        theme->apply(false);
        QSignalSpy changed(theme, &VekTheme::changed);
        const QColor lightBg = VekColors::light().bg;
        const QColor darkBg = VekColors::night().bg;

        theme->step(true, 0.25);
        QCOMPARE(VekTheme::vek().bg, lightBg); // the palette holds for the first half
        const QColor blended = QApplication::palette().color(QPalette::Window);
        QVERIFY(blended != lightBg && blended != darkBg); // while Qt's colours blend
        QCOMPARE(changed.size(), 0);

        theme->step(true, 0.5);
        QCOMPARE(VekTheme::vek().bg, darkBg);
        QCOMPARE(changed.size(), 1);
        QVERIFY(qApp->styleSheet().contains(VekColors::night().surface.name()));

        theme->step(true, 1);
        QCOMPARE(QApplication::palette().color(QPalette::Window), darkBg);
        QCOMPARE(changed.size(), 1);
        theme->apply(false);
    }

    void animationEndsOnTheNewTheme()
    {
        VekTheme *theme = VekTheme::get();
        theme->apply(false);
        theme->animateTo(true);
        QTRY_COMPARE(QApplication::palette().color(QPalette::Window), VekColors::night().bg);
        QVERIFY(theme->dark());
        theme->apply(false);
    }

    // The rules for scoped subtrees come with the first scope: without one, every widget
    // polished would look for a scope on each of its parents.
    void scopedRulesComeWithTheFirstScope()
    {
        VekTheme::get()->apply(false);
        QVERIFY(!qApp->styleSheet().contains(QLatin1String("vekDark")));
        QWidget root;
        auto *label = new QLabel(QStringLiteral("текст"), &root);
        VekTheme::scope(&root, true);
        QVERIFY(qApp->styleSheet().contains(QLatin1String("vekDark")));
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QCOMPARE(label->palette().color(QPalette::WindowText), VekColors::night().ink);
    }

    void scopedWidgetsReadTheirOwnPalette()
    {
        VekTheme::get()->apply(false);
        QWidget root;
        QWidget child(&root);
        VekTheme::scope(&root, true);
        QVERIFY(VekTheme::vek(&child).dark);
        QVERIFY(!VekTheme::vek().dark);

        // A label made apart and laid into the scope later takes the scope's text colour.
        auto *label = new QLabel(QStringLiteral("текст"));
        label->setFont(nunito(15));
        auto *layout = new QVBoxLayout(&root);
        layout->addWidget(label);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QCOMPARE(label->palette().color(QPalette::WindowText), VekColors::night().ink);
    }
};

VEK_TEST(TestPalette)
#include "tst_palette.moc"
