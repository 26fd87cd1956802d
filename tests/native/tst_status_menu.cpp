// The status item's menu as the app describes it: entries and the fixed ones, picks,
// the badge, provider rows and their switches, menus that change while open, and the
// window's own menu where the desktop has no tray.

#include "native_kit.h"
#include "temp_env.h"
#include "test_registry.h"

#include "main_window.h"
#include "menu_bar.h"
#include "provider_row.h"

#include "vek_office/widgets/theme.h"

#include <QAccessible>
#include <QDir>
#include <QPainter>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidgetAction>

using namespace vekmora;
using vek::Json;
using vek::MenuChannel;

namespace {

// (kind, text, enabled, checked) of every entry, "---" for separators.
QStringList entriesOf(const QMenu &menu)
{
    QStringList out;
    for (const QAction *a : menu.actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("---");
            continue;
        }
        QString text = a->text();
        if (const auto *w = qobject_cast<const QWidgetAction *>(a))
            text = QStringLiteral("row:") + w->defaultWidget()->accessibleName();
        if (!a->isEnabled())
            text += QStringLiteral(" [off]");
        if (a->isChecked())
            text += QStringLiteral(" [x]");
        out << text;
    }
    return out;
}

Json plain(const char *id, const char *title) { return Json{{"id", id}, {"title", title}}; }

struct Shell {
    vektest::TempEnv env;
    nativekit::Seams seams;
    nativekit::AppEnd app;
    MainWindow window;
    VekMenuBar &bar = VekMenuBar::shared();

    explicit Shell(bool tray = true, bool textOnly = false)
    {
        seams.tray = tray;
        seams.textOnly = textOnly;
        bar.setSeams(seams.make());
        bar.attach(&window);
        nativekit::AppEnd::deliver();
        app.calls.clear();
    }
    // Sends a description through the channel and returns the shell's answer.
    MenuChannel::Answer send(const QString &method, Json argument)
    {
        std::optional<MenuChannel::Answer> answer;
        MenuChannel::get().toShell(method, std::move(argument), [&](MenuChannel::Answer a) { answer = a; });
        nativekit::AppEnd::deliver();
        return answer.value_or(MenuChannel::Answer::notImplemented);
    }
    QList<Json> sent(const char *method) const
    {
        QList<Json> out;
        for (const auto &[m, argument] : app.calls)
            if (m == QLatin1String(method))
                out.append(argument);
        return out;
    }
};

} // namespace

class StatusMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { VekMenuBar::resetShared(); }

    void entries_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QStringList>("entries");

        const QStringList fixed{QStringLiteral("---"), QStringLiteral("Выйти из Vekmora")};
        QTest::newRow("empty") << QByteArray(R"({"items":[],"badge":""})")
                               << (QStringList{QStringLiteral("Открыть Vekmora")} + fixed);
        QTest::newRow("a separator alone") << QByteArray(R"({"items":[{"separator":true}]})")
                                           << (QStringList{QStringLiteral("---")} + fixed);
        QTest::newRow("items not a list") << QByteArray(R"({"items":"x","badge":3})")
                                          << (QStringList{QStringLiteral("Открыть Vekmora")} + fixed);
        QTest::newRow("an entry not a map") << QByteArray(R"({"items":[{"id":"a","title":"A"},5]})")
                                            << (QStringList{QStringLiteral("Открыть Vekmora")} + fixed);
        QTest::newRow("kinds and flags")
            << QByteArray(R"({"items":[{"title":"Офис: на связи","header":true},{"id":"inbox","title":"Ждут тебя: 2"},)"
                          R"({"id":"kits","title":"Готовые & отделы","enabled":false},{"id":"x","title":"<b>x</b>","checked":true},)"
                          R"({"title":"без id"},{"provider":"claude","title":"Claude","subtitle":"Основной"},)"
                          R"({"provider":7,"title":"число"}]})")
            << (QStringList{QStringLiteral("Офис: на связи [off]"), QStringLiteral("Ждут тебя: 2"),
                            QStringLiteral("Готовые & отделы [off]"), QStringLiteral("<b>x</b> [x]"),
                            QStringLiteral("без id [off]"), QStringLiteral("row:Claude"), QStringLiteral("число [off]")}
                + fixed);
    }
    void entries()
    {
        QFETCH(QByteArray, description);
        QFETCH(QStringList, entries);
        Shell shell;
        QCOMPARE(shell.send(QStringLiteral("setMenu"), Json::parse(description.toStdString())),
                 MenuChannel::Answer::success);
        QCOMPARE(entriesOf(*shell.bar.menu()), entries);
    }

    // A header is drawn small and semibold; the quit entry has Ctrl+Q.
    void headerAndQuitLook()
    {
        Shell shell;
        shell.send(QStringLiteral("setMenu"), Json{{"items", Json::array({Json{{"title", "Заголовок"}, {"header", true}}})}});
        const QList<QAction *> actions = shell.bar.menu()->actions();
        QCOMPARE(actions.first()->font().weight(), QFont::DemiBold);
        QVERIFY(actions.first()->font().pointSizeF() < shell.bar.menu()->font().pointSizeF());
        QCOMPARE(actions.last()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    }

    // What the shell does not take is answered not implemented and changes nothing.
    void refusedCalls()
    {
        Shell shell;
        shell.send(QStringLiteral("setMenu"), Json{{"items", Json::array({plain("inbox", "Входящие")})}});
        const QStringList before = entriesOf(*shell.bar.menu());
        QCOMPARE(shell.send(QStringLiteral("setMenu"), Json::array()), MenuChannel::Answer::notImplemented);
        QCOMPARE(shell.send(QStringLiteral("setMenu"), "items"), MenuChannel::Answer::notImplemented);
        QCOMPARE(shell.send(QStringLiteral("paint"), Json::object()), MenuChannel::Answer::notImplemented);
        QCOMPARE(entriesOf(*shell.bar.menu()), before);
        QCOMPARE(shell.send(QStringLiteral("show"), nullptr), MenuChannel::Answer::success);
        QVERIFY(shell.window.isVisible());
    }

    // A pick brings the window forward, then sends select; quit quits and sends nothing.
    void picks()
    {
        Shell shell;
        shell.send(QStringLiteral("setMenu"),
                   Json{{"items", Json::array({plain("inbox", "Ждут тебя: 1"), plain("quit", "Выйти")})}});
        QVERIFY(!shell.window.isVisible());
        shell.bar.menu()->actions().at(0)->trigger();
        QVERIFY(shell.window.isVisible());
        nativekit::AppEnd::deliver();
        QCOMPARE(shell.sent("select"), QList<Json>{Json("inbox")});

        shell.bar.menu()->actions().at(1)->trigger(); // the app's own "quit"
        shell.bar.menu()->actions().last()->trigger(); // the fixed one
        nativekit::AppEnd::deliver();
        QCOMPARE(shell.seams.quits, 2);
        QCOMPARE(shell.sent("select").size(), 1);
    }

    // Ctrl+Q in the window quits, whether the menu that shows it is the tray's or the
    // window's own.
    void ctrlQQuits_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::newRow("with a tray") << true;
        QTest::newRow("without a tray") << false;
    }
    void ctrlQQuits()
    {
        QFETCH(bool, tray);
        Shell shell(tray);
        shell.send(QStringLiteral("setMenu"), Json{{"items", Json::array({plain("inbox", "Ждут тебя: 1")})}});
        shell.window.show();
        shell.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell.window));
        QTest::keyClick(&shell.window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(shell.seams.quits, 1);
        QCOMPARE(shell.bar.menu()->actions().last()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    }

    // The badge: on the tray icon and its tooltip, and the dock's count; cleared again.
    void badge()
    {
        Shell shell;
        shell.send(QStringLiteral("setMenu"), Json{{"badge", "3"}, {"items", Json::array()}});
        QCOMPARE(shell.bar.badge(), QStringLiteral("3"));
        QCOMPARE(shell.bar.tray()->toolTip(), QStringLiteral("Vekmora · 3"));
        QCOMPARE(shell.seams.badges.last(), QStringLiteral("3"));
        shell.send(QStringLiteral("setMenu"), Json{{"items", Json::array()}});
        QCOMPARE(shell.bar.tray()->toolTip(), QStringLiteral("Vekmora"));
        QCOMPARE(shell.seams.badges.last(), QString());

        QCOMPARE(VekMenuBar::shortBadge(QStringLiteral("12")), QStringLiteral("12"));
        QCOMPARE(VekMenuBar::shortBadge(QStringLiteral("1234")), QStringLiteral("99+"));
        shell.send(QStringLiteral("setMenu"), Json{{"badge", "1234"}, {"items", Json::array()}});
        QCOMPARE(shell.bar.tray()->toolTip(), QStringLiteral("Vekmora · 1234"));
    }

    void rowGeometry_data()
    {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<int>("subtitleWidth");
        QTest::newRow("with a switch") << true << 190;
        QTest::newRow("without") << false << 240;
    }
    void rowGeometry()
    {
        QFETCH(bool, toggle);
        QFETCH(int, subtitleWidth);
        ProviderRow row(QIcon(), QStringLiteral("Claude"), QStringLiteral("Основной"), toggle, false, true);
        QCOMPARE(row.size(), QSize(310, 48));
        QCOMPARE(row.subtitleRect().width(), subtitleWidth);
        QCOMPARE(row.titleRect(), QRect(56, 6, 190, 17));
        QCOMPARE(bool(row.toggle()), toggle);
        if (toggle)
            QCOMPARE(row.toggle()->geometry(), QRect(256, 13, 40, 22));
    }

    // A click on the row closes the menu, shows the window and asks for the connections.
    void rowClick()
    {
        Shell shell;
        shell.send(QStringLiteral("setMenu"),
                   Json{{"items", Json::array({Json{{"provider", "claude"}, {"title", "Claude"}, {"toggle", false}}})}});
        auto *action = qobject_cast<QWidgetAction *>(shell.bar.menu()->actions().first());
        QVERIFY(action);
        shell.bar.menu()->popup(QPoint(10, 10));
        QWidget *row = action->defaultWidget();
        QVERIFY(QTest::qWaitForWindowExposed(shell.bar.menu()));
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(100, 20));
        QVERIFY(!shell.bar.menu()->isVisible());
        QVERIFY(shell.window.isVisible());
        nativekit::AppEnd::deliver();
        QCOMPARE(shell.sent("select"), QList<Json>{Json("connections")});
    }

    // An enabled switch sends only toggle and ends on, knob at 20 on a blue track; a
    // disabled one does nothing at all.
    void switchFlips()
    {
        Shell shell;
        shell.send(QStringLiteral("setMenu"),
                   Json{{"items", Json::array({Json{{"provider", "claude"}, {"title", "Claude"}, {"enabled", true}},
                                               Json{{"provider", "chatgpt"}, {"title", "ChatGPT"}}})}});
        const QList<QAction *> actions = shell.bar.menu()->actions();
        auto *on = static_cast<ProviderRow *>(qobject_cast<QWidgetAction *>(actions.at(0))->defaultWidget());
        auto *off = static_cast<ProviderRow *>(qobject_cast<QWidgetAction *>(actions.at(1))->defaultWidget());
        QCOMPARE(on->toggle()->toolTip(), QStringLiteral("Работать на Claude"));
        QCOMPARE(off->toggle()->toolTip(), QStringLiteral("Сначала подключи ChatGPT"));
        on->show();
        off->show();

        QTest::mouseClick(on->toggle(), Qt::LeftButton);
        QTest::mouseClick(off, Qt::LeftButton, {}, off->toggle()->geometry().center());
        nativekit::AppEnd::deliver();
        QCOMPARE(shell.sent("toggle"), QList<Json>{(Json{{"id", "claude"}, {"on", true}})});
        QVERIFY(shell.sent("select").isEmpty());
        QVERIFY(on->toggle()->isOn());
        QVERIFY(!off->toggle()->isOn());
        QTRY_COMPARE(on->toggle()->knobX(), 20.0);

        const QImage picture = on->toggle()->grab().toImage();
        const QColor track = picture.pixelColor(8, 11);
        QVERIFY2(track.blue() > track.red() + 40, qPrintable(track.name()));
        QCOMPARE(picture.pixelColor(29, 11), QColor(Qt::white));

        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(on->toggle());
        QVERIFY(access);
        QCOMPARE(access->role(), QAccessible::CheckBox);
        QCOMPARE(access->text(QAccessible::Name), QStringLiteral("Claude"));
        QVERIFY(access->state().checked);
        QCOMPARE(access->valueInterface()->currentValue().toInt(), 1);
    }

    // The app answers a flip with a new menu while the old one is open: the open one keeps
    // its rows until it closes, then the last description wins.
    void menuChangesWhileOpen()
    {
        Shell shell;
        shell.send(QStringLiteral("setMenu"),
                   Json{{"items", Json::array({Json{{"provider", "claude"}, {"title", "Claude"}, {"enabled", true}}})}});
        shell.bar.menu()->popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(shell.bar.menu()));
        QPointer<QWidget> row = qobject_cast<QWidgetAction *>(shell.bar.menu()->actions().first())->defaultWidget();
        QTest::mouseClick(static_cast<ProviderRow *>(row.data())->toggle(), Qt::LeftButton);

        shell.send(QStringLiteral("setMenu"), Json{{"items", Json::array({plain("a", "Первое")})}});
        shell.send(QStringLiteral("setMenu"), Json{{"items", Json::array({plain("b", "Второе")})}});
        QVERIFY(row);
        QCOMPARE(entriesOf(*shell.bar.menu()).first(), QStringLiteral("row:Claude"));

        shell.bar.menu()->hide();
        QTRY_VERIFY(!row);
        QCOMPARE(entriesOf(*shell.bar.menu()).first(), QStringLiteral("Второе"));
    }

    // A tray that draws text only gets the provider row as a checked text entry.
    void textOnlyTray()
    {
        Shell shell(true, true);
        shell.send(QStringLiteral("setMenu"),
                   Json{{"items", Json::array({Json{{"provider", "claude"}, {"title", "Claude"}, {"subtitle", "Основной"}, {"on", true}}})}});
        QAction *row = shell.bar.menu()->actions().first();
        QCOMPARE(row->text(), QStringLiteral("Claude — Основной"));
        QVERIFY(row->isChecked());
        row->trigger();
        nativekit::AppEnd::deliver();
        QCOMPARE(shell.sent("select"), QList<Json>{Json("connections")});
    }

    // The rows and the tray mark in a light and a dark panel, for looking at by eye:
    // build/dev/gallery/status-menu.png.
    void gallery()
    {
        const QList<std::tuple<QString, QString, bool, bool, bool>> rows{
            {QStringLiteral("Claude"), QStringLiteral("Основной · Max"), true, true, true},
            {QStringLiteral("ChatGPT"), QStringLiteral("Вход не выполнен"), true, false, false},
            {QStringLiteral("Очень длинное имя провайдера & компания"), QStringLiteral("Подключён · выбирается в карточке сотрудника"), false, false, true},
        };
        QImage sheet(2 * 330, int(rows.size()) * 52 + 90, QImage::Format_ARGB32);
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        for (int dark = 0; dark < 2; ++dark) {
            QPalette palette;
            if (dark) {
                palette.setColor(QPalette::Window, QColor(0x2B, 0x2A, 0x28));
                palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEA, 0xE2));
            }
            painter.fillRect(QRect(dark * 330, 0, 330, sheet.height()), palette.color(QPalette::Window));
            int y = 8;
            for (const auto &[title, subtitle, toggle, on, enabled] : rows) {
                ProviderRow row(VekMenuBar::providerIcon(title == QLatin1String("ChatGPT") ? QStringLiteral("chatgpt") : QStringLiteral("claude")),
                                title, subtitle, toggle, on, enabled);
                row.setPalette(palette);
                row.render(&painter, QPoint(dark * 330 + 10, y));
                y += 52;
            }
            painter.drawPixmap(dark * 330 + 20, y + 10, VekMenuBar::trayIcon(QString()).pixmap(64, 64));
            painter.drawPixmap(dark * 330 + 100, y + 10, VekMenuBar::trayIcon(QStringLiteral("3")).pixmap(64, 64));
            painter.drawPixmap(dark * 330 + 180, y + 10, VekMenuBar::trayIcon(QStringLiteral("1234")).pixmap(64, 64));
        }
        painter.end();
        QDir().mkpath(QStringLiteral(VEK_BUILD_DIR "/gallery"));
        QVERIFY(sheet.save(QStringLiteral(VEK_BUILD_DIR "/gallery/status-menu.png")));
    }

    // Without a tray the menu lives in the window's menu bar, the badge in the title.
    void noTray()
    {
        Shell shell(false);
        QVERIFY(!shell.bar.tray());
        QMenuBar *menuBar = shell.window.menuBar();
        QCOMPARE(menuBar->actions().size(), 1);
        QCOMPARE(menuBar->actions().first()->text(), QStringLiteral("Vekmora"));
        shell.send(QStringLiteral("setMenu"), Json{{"badge", "2"}, {"items", Json::array({plain("inbox", "Ждут тебя: 2")})}});
        QCOMPARE(shell.window.windowTitle(), QStringLiteral("Vekmora (2)"));
        QCOMPARE(entriesOf(*menuBar->actions().first()->menu()).first(), QStringLiteral("Ждут тебя: 2"));
        menuBar->actions().first()->menu()->actions().first()->trigger();
        nativekit::AppEnd::deliver();
        QCOMPARE(shell.sent("select"), QList<Json>{Json("inbox")});
    }

    // The window's menu bar looks the same after a live theme switch as after a start in
    // that theme: the bar is made before the app sets its font and style.
    void menuBarKeepsItsLookAcrossALiveSwitch_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("to dark") << true;
        QTest::newRow("to light") << false;
    }
    void menuBarKeepsItsLookAcrossALiveSwitch()
    {
        QFETCH(bool, dark);
        Shell shell(false);
        QMenuBar *menuBar = shell.window.menuBar();
        vek::VekTheme *theme = vek::VekTheme::get();
        theme->apply(!dark);
        shell.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
        const QFont started = menuBar->font();
        const int height = menuBar->sizeHint().height();
        theme->animateTo(dark);
        QTRY_COMPARE(QApplication::palette().color(QPalette::Window), vek::VekColors::of(dark).bg);
        QCOMPARE(menuBar->font(), started);
        QCOMPARE(menuBar->sizeHint().height(), height);
    }
};

VEK_TEST(StatusMenuTest)
#include "tst_status_menu.moc"
