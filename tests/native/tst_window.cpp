// The main window: its frame on a screen, its minimum, the frame kept between runs, and
// what closing, minimising and restoring it do and report.

#include "native_kit.h"
#include "small_disk.h"
#include "temp_env.h"
#include "test_registry.h"

#include "program_style.h"
#include "main_window.h"
#include "menu_bar.h"

#include "vek_office/core/store/prefs.h"
#include "vek_office/shell/menubar.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

using namespace vekmora;
using vek::Json;

Q_DECLARE_METATYPE(std::optional<QRectF>)

class WindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { VekMenuBar::resetShared(); }

    void frame_data()
    {
        QTest::addColumn<std::optional<QRectF>>("available");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<QSize>("minimum");

        QTest::newRow("no screen") << std::optional<QRectF>() << QRectF(57.6, 36, 1324.8, 828) << QSize(960, 640);
        QTest::newRow("both caps") << std::optional<QRectF>(QRectF(0, 0, 2560, 1415))
                                   << QRectF(540, 237.5, 1480, 940) << QSize(960, 640);
        QTest::newRow("no cap, below a top bar") << std::optional<QRectF>(QRectF(0, 25, 1280, 775))
                                                 << QRectF(51.2, 56, 1177.6, 713) << QSize(960, 640);
        QTest::newRow("smaller than the minimum") << std::optional<QRectF>(QRectF(0, 0, 800, 600))
                                                  << QRectF(32, 24, 736, 552) << QSize(736, 552);
    }
    void frame()
    {
        QFETCH(std::optional<QRectF>, available);
        QFETCH(QRectF, frame);
        QFETCH(QSize, minimum);
        const QRectF got = MainWindow::frameFor(available);
        QVERIFY2(qAbs(got.x() - frame.x()) < 1e-9 && qAbs(got.y() - frame.y()) < 1e-9, qPrintable(QString::number(got.x())));
        QVERIFY(qAbs(got.width() - frame.width()) < 1e-9 && qAbs(got.height() - frame.height()) < 1e-9);
        QCOMPARE(MainWindow::minimumFor(got), minimum);
    }

    // The program's style hands the menu bar's overflow icons over unread: drawn, they are
    // the desktop style's own, at every size it has.
    void overflowIconsAsTheDesktopStyles_data()
    {
        QTest::addColumn<int>("icon");
        QTest::newRow("across") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::newRow("down") << int(QStyle::SP_ToolBarVerticalExtensionButton);
    }
    void overflowIconsAsTheDesktopStyles()
    {
        QFETCH(int, icon);
        const auto which = QStyle::StandardPixmap(icon);
        ProgramStyle style;
        const QIcon own = style.standardIcon(which, nullptr, nullptr);
        const QIcon desktop = QApplication::style()->standardIcon(which, nullptr, nullptr);
        QVERIFY(!own.isNull());
        QCOMPARE(own.availableSizes(), desktop.availableSizes());
        QVERIFY(!desktop.availableSizes().isEmpty());
        for (const QSize size : desktop.availableSizes())
            QCOMPARE(own.pixmap(size).toImage(), desktop.pixmap(size).toImage());
    }

    // A real window: its title and minimum; a frame kept from the last run wins.
    void realWindow()
    {
        vektest::TempEnv env;
        {
            MainWindow window;
            QCOMPARE(window.windowTitle(), QStringLiteral("Vekmora"));
            QVERIFY(window.minimumWidth() <= 960 && window.minimumHeight() <= 640);
            QVERIFY(window.width() >= window.minimumWidth());
            window.setGeometry(100, 80, 1000, 700);
            window.saveFrame();
        }
        QVERIFY(QSettings().contains(QLatin1String(MainWindow::frameKey)));
        MainWindow again;
        QCOMPARE(again.size(), QSize(1000, 700));
    }

    // The frame goes into the app's preferences file, which a nearly full disk never
    // leaves cut short: it holds the settings before, with the frame when there was room.
    void frameOnANearlyFullDisk()
    {
        vektest::TempEnv env;
        vektest::SmallDisk disk(env.configDir(), 64);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString outbox = QStringLiteral(R"([{"q":"1-2","id":"dev1","text":"%1","at":5}])").arg(QString(1200, QChar(0x0436)));
        QString file;
        {
            vek::Prefs prefs;
            prefs.set(vek::pref::server, QStringLiteral("http://mini.local:4777"));
            prefs.set(vek::pref::theme, QStringLiteral("dark"));
            prefs.set(vek::pref::outbox, outbox);
            QVERIFY(prefs.sync());
            file = prefs.fileName();
        }
        QVERIFY(disk.fill(1));
        {
            MainWindow window;
            window.setGeometry(100, 80, 1000, 700);
            window.saveFrame();
        }
        const QSettings kept(file, QSettings::IniFormat);
        QCOMPARE(kept.value(QStringLiteral("server")).toString(), QStringLiteral("http://mini.local:4777"));
        QCOMPARE(kept.value(QStringLiteral("theme")).toString(), QStringLiteral("dark"));
        QCOMPARE(kept.value(QStringLiteral("outbox")).toString(), outbox);
    }

    // With a tray, closing only hides; a tray click, show and a second start bring the
    // same window back. Without one, closing quits.
    void closing_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }
    void closing()
    {
        QFETCH(bool, tray);
        vektest::TempEnv env;
        nativekit::Seams seams;
        seams.tray = tray;
        MainWindow window;
        VekMenuBar &bar = VekMenuBar::shared();
        bar.setSeams(seams.make());
        bar.attach(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.close();
        QCOMPARE(window.isVisible(), false);
        QCOMPARE(seams.quits, tray ? 0 : 1);
        if (tray) {
            bar.handle(QStringLiteral("show"), nullptr);
            QVERIFY(window.isVisible());
        }
    }

    // Visibility reaches the app's client: false on close and minimise, true on restore.
    void visibility()
    {
        vektest::TempEnv env;
        nativekit::Seams seams;
        vek::MenuChannel::get().setAppHandler(&vek::VekMenuBar::handleCall);
        MainWindow window;
        VekMenuBar &bar = VekMenuBar::shared();
        bar.setSeams(seams.make());
        bar.attach(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        nativekit::AppEnd::deliver();
        QVERIFY(vek::VekMenuBar::windowVisible().value());

        window.close();
        nativekit::AppEnd::deliver();
        QVERIFY(!vek::VekMenuBar::windowVisible().value());

        bar.showWindow();
        nativekit::AppEnd::deliver();
        QVERIFY(vek::VekMenuBar::windowVisible().value());

        window.showMinimized();
        nativekit::AppEnd::deliver();
        QVERIFY(!vek::VekMenuBar::windowVisible().value());

        window.showNormal();
        nativekit::AppEnd::deliver();
        QVERIFY(vek::VekMenuBar::windowVisible().value());
        vek::MenuChannel::get().setAppHandler({});
    }
};

VEK_TEST(WindowTest)
#include "tst_window.moc"
