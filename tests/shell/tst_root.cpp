#include "fake_http.h"
#include "shell_kit.h"
#include "test_registry.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/base/clock.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/screens/chat/chat_view.h"
#include "vek_office/screens/chat/desk_chat_panel.h"
#include "vek_office/screens/office/office_tab.h"
#include "vek_office/screens/root.h"
#include "vek_office/screens/root_nav.h"
#include "vek_office/shell/main.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace vek;

namespace {

// A root screen in a page stack, as the app has it.
struct RootFixture : shellkit::StoreFixture {
    Root *root = new Root(*store);
    Navigator nav{root};

    RootFixture(int width = 1280)
    {
        deskChat().set(QString());
        nav.resize(width, 800);
        nav.show(); // a hidden widget hears of its new size only when it shows
    }
    void resize(int width) { nav.resize(width, 800); }
};

} // namespace

class RootTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<int>("conn");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<bool>("starter");
        QTest::addColumn<int>("screen");

        QTest::newRow("setup with staff") << int(Conn::setup) << true << false << int(Root::Screen::connect);
        QTest::newRow("setup without staff") << int(Conn::setup) << false << false << int(Root::Screen::connect);
        QTest::newRow("connecting, no staff") << int(Conn::connecting) << false << false << int(Root::Screen::loading);
        QTest::newRow("offline, no staff") << int(Conn::offline) << false << false << int(Root::Screen::loading);
        QTest::newRow("starter office") << int(Conn::online) << true << true << int(Root::Screen::onboarding);
        QTest::newRow("office") << int(Conn::online) << true << false << int(Root::Screen::tabs);
        QTest::newRow("office while offline") << int(Conn::offline) << true << false << int(Root::Screen::tabs);
    }

    void choice()
    {
        QFETCH(int, conn);
        QFETCH(bool, staff);
        QFETCH(bool, starter);
        QFETCH(int, screen);
        RootFixture f;
        if (staff)
            f.store->_applyMeta(shellkit::officeMeta(QStringLiteral("tavo"), true, starter));
        f.setConn(Conn(conn));
        QCOMPARE(int(f.root->screen()), screen);
        if (screen == int(Root::Screen::loading)) {
            auto *text = f.root->findChild<QLabel *>(QStringLiteral("loadingText"));
            QVERIFY(text && text->isVisibleTo(f.root));
            QCOMPARE(text->text(), QStringLiteral("Открываю офис…"));
        }
    }

    // The page that waits is made once it can be seen: a start that has the office before
    // the window shows never makes it, one that shows the window first shows it whole.
    void waitingPageIsMadeWhenSeen()
    {
        shellkit::StoreFixture f;
        Root early(*f.store);
        early.resize(1280, 800);
        QVERIFY(!early.findChild<QLabel *>(QStringLiteral("loadingText")));
        f.store->_applyMeta(shellkit::officeMeta(QStringLiteral("tavo"), true, false));
        f.setConn(Conn::online);
        early.show();
        QCOMPARE(int(early.screen()), int(Root::Screen::tabs));
        QVERIFY(!early.findChild<QLabel *>(QStringLiteral("loadingText")));

        shellkit::StoreFixture g;
        g.setConn(Conn::connecting);
        Root waiting(*g.store);
        waiting.resize(1280, 800);
        QCOMPARE(int(waiting.screen()), int(Root::Screen::loading));
        waiting.show();
        auto *text = waiting.findChild<QLabel *>(QStringLiteral("loadingText"));
        QVERIFY(text && text->isVisible());
        QVERIFY(waiting.findChild<QStackedWidget *>()->geometry().contains(text->mapTo(&waiting, QPoint())));
    }

    // A window laid out before it shows builds the docked chat for its own width then,
    // not while it shows (when its first frame would come before the chat's layout).
    void dockedChatIsMadeBeforeShowing()
    {
        shellkit::StoreFixture f;
        deskChat().set(QString());
        // The app's root screen sits some levels down in the window.
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto *app = new QWidget;
        column->addWidget(app);
        auto *inner = new QVBoxLayout(app);
        inner->setContentsMargins(0, 0, 0, 0);
        auto *root = new Root(*f.store);
        inner->addWidget(new Navigator(root));
        window.resize(1280, 800);
        layOutHidden(window);
        f.store->_applyMeta(shellkit::officeMeta(QStringLiteral("tavo"), true, false));
        f.setConn(Conn::online);
        QCOMPARE(int(root->screen()), int(Root::Screen::tabs));
        QVERIFY(!window.isVisible());
        QVERIFY(root->sidePanel()->chat());
        QCOMPARE(root->sideChatWidth(), 440);
    }

    // The office's pages are made in their places: a tree built alone and given its parent
    // afterwards is polished again, whole, and that was a good part of the start.
    void pagesAreMadeInTheirParents()
    {
        struct Reparented final : QObject {
            QStringList seen;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // While a widget is being made it is a bare QWidget, unnamed: only a made one
                // counts.
                if (event->type() == QEvent::ParentChange) {
                    if (qobject_cast<ChatView *>(watched))
                        seen.append(QStringLiteral("chat"));
                    else if (qobject_cast<OfficeTab *>(watched))
                        seen.append(QStringLiteral("office"));
                    else if (watched->objectName() == QLatin1String("tabs"))
                        seen.append(QStringLiteral("tabs"));
                }
                return false;
            }
        } reparented;
        qApp->installEventFilter(&reparented);
        RootFixture f(1280);
        f.setConn(Conn::online);
        f.open();
        qApp->removeEventFilter(&reparented);
        QVERIFY(f.root->findChild<OfficeTab *>());
        QVERIFY(f.root->sidePanel()->chat());
        QCOMPARE(reparented.seen, QStringList());
    }

    // The studio tab falls back to the office tab when the studio goes off, and its
    // destination and badge go with it.
    void studioFallsBack()
    {
        RootFixture f;
        f.setConn(Conn::online);
        f.open();
        f.root->go(Root::studioTab);
        QCOMPARE(f.root->tab(), int(Root::studioTab));
        QVERIFY(f.root->tabWidget(Root::studioTab));

        f.open(shellkit::officeMeta(QStringLiteral("tavo"), false));
        QCOMPARE(f.root->tab(), int(Root::officeTab));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.root->tabWidget(Root::studioTab));
        QVERIFY(f.root->sideRail()->button(Root::studioTab)->isHidden());
        QVERIFY(f.root->bottomBar()->button(Root::studioTab)->isHidden());
    }

    void widths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("navigation");
        QTest::addColumn<bool>("docked");
        QTest::addColumn<int>("side");

        QTest::newRow("899") << 899 << int(Root::Navigation::bottomBar) << false << 0;
        QTest::newRow("900") << 900 << int(Root::Navigation::compactRail) << false << 0;
        QTest::newRow("1179") << 1179 << int(Root::Navigation::compactRail) << false << 0;
        QTest::newRow("1180") << 1180 << int(Root::Navigation::compactRail) << true << 440;
        QTest::newRow("1359") << 1359 << int(Root::Navigation::compactRail) << true << 440;
        QTest::newRow("1360") << 1360 << int(Root::Navigation::extendedRail) << true << 440;
        QTest::newRow("1499") << 1499 << int(Root::Navigation::extendedRail) << true << 440;
        QTest::newRow("1500") << 1500 << int(Root::Navigation::extendedRail) << true << 520;
    }

    void widths()
    {
        QFETCH(int, width);
        QFETCH(int, navigation);
        QFETCH(bool, docked);
        QFETCH(int, side);
        RootFixture f(640);
        f.setConn(Conn::online);
        f.open();
        f.resize(width);
        QCOMPARE(int(f.root->navigation()), navigation);
        QCOMPARE(Root::deskDocked, docked);
        QCOMPARE(f.root->sideChatWidth(), side);
        const bool rail = navigation != int(Root::Navigation::bottomBar);
        QCOMPARE(f.root->sideRail()->isHidden(), !rail);
        QCOMPARE(f.root->bottomBar()->isHidden(), rail);
        if (navigation == int(Root::Navigation::extendedRail))
            QCOMPARE(f.root->sideRail()->titleText(), QStringLiteral("ЗЕРНО"));
        else if (rail)
            QCOMPARE(f.root->sideRail()->titleText(), QStringLiteral("VEK"));
    }

    // On the director's tab the side chat hides while the layout stays docked: a chat
    // opened there is pushed as a page, since the side chat would not be seen. The side
    // chat keeps its agent and shows it when another tab is chosen.
    void directorTabHidesSideChat()
    {
        RootFixture f(1280);
        f.setConn(Conn::online);
        f.open();
        f.root->go(Root::directorTab);
        QCOMPARE(f.root->sideChatWidth(), 0);
        QVERIFY(Root::deskDocked);
        QVERIFY(!Root::deskShown);

        openChat(f.root, *f.store, QStringLiteral("bo"));
        QCOMPARE(deskChat().value, QString());
        QCOMPARE(f.nav.depth(), 1);
        QCOMPARE(qobject_cast<ChatView *>(f.nav.top())->agentId(), QStringLiteral("bo"));
        f.nav.pop();

        deskChat().set(QStringLiteral("ann"));
        f.root->go(Root::inboxTab);
        QCOMPARE(f.root->sideChatWidth(), 440);
        QCOMPARE(f.root->sidePanel()->chat()->agentId(), QStringLiteral("ann"));
        QVERIFY(f.root->sidePanel()->showsBackRow());

        // "К директору" brings the director's chat back, as a fresh view.
        QPointer<ChatView> annChat = f.root->sidePanel()->chat();
        deskChat().set(QString());
        QCOMPARE(f.root->sidePanel()->chat()->agentId(), QStringLiteral("tavo"));
        QVERIFY(!f.root->sidePanel()->showsBackRow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!annChat);

        // In a narrow window a chat opens as a page.
        f.resize(800);
        openChat(f.root, *f.store, QStringLiteral("bo"));
        QCOMPARE(f.nav.depth(), 1);
        QCOMPARE(qobject_cast<ChatView *>(f.nav.top())->agentId(), QStringLiteral("bo"));
    }

    void badges()
    {
        RootFixture f;
        f.setConn(Conn::online);
        f.open();
        NavButton *inbox = f.root->sideRail()->button(Root::inboxTab);
        QCOMPARE(inbox->badgeText(), QString());
        for (int i = 0; i < 12; ++i)
            f.store->perms.append(PermRequest{});
        f.changed();
        QCOMPARE(inbox->badgeText(), QStringLiteral("12"));
        QCOMPARE(f.root->bottomBar()->button(Root::inboxTab)->badgeText(), QStringLiteral("12"));
        f.store->perms.clear();
        f.changed();
        QCOMPARE(inbox->badgeText(), QString());

        // The studio badge counts hook sets that wait for a pick as well as videos.
        NavButton *studio = f.root->sideRail()->button(Root::studioTab);
        QCOMPARE(studio->badgeText(), QString());
        VekTask hooks;
        hooks.id = QStringLiteral("h1");
        hooks.agentId = QStringLiteral("bo");
        hooks.status = QStringLiteral("done");
        hooks.result = QStringLiteral("| № | Хук |\n|---|---|\n| 1 | a |\n| 2 | b |\n| 3 | c |\n");
        hooks.createdAt = 1;
        hooks.finishedAt = Clock::get()->nowMs();
        f.store->tasks = {hooks};
        f.store->hookSetCache.reset();
        f.changed();
        QCOMPARE(studio->badgeText(), QStringLiteral("1"));
    }

    void newDirectorGetsFreshChat()
    {
        RootFixture f;
        f.setConn(Conn::online);
        f.open();
        // Built when the tab is first chosen, not with the others.
        QVERIFY(!f.root->directorChat());
        f.root->go(Root::directorTab);
        QPointer<ChatView> first = f.root->directorChat();
        QCOMPARE(first->agentId(), QStringLiteral("tavo"));
        f.open(shellkit::officeMeta(QStringLiteral("tavo")));
        QCOMPARE(f.root->directorChat(), first.data()); // same director, same view

        f.open(shellkit::officeMeta(QStringLiteral("mira")));
        QCOMPARE(f.root->directorChat()->agentId(), QStringLiteral("mira"));
        QVERIFY(f.root->directorChat() != first.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
    }

    // The tab views live on across changes: typed text and the like survive.
    void viewsSurviveChanges()
    {
        RootFixture f;
        f.setConn(Conn::online);
        f.open();
        QVERIFY(!f.root->tabWidget(Root::inboxTab)); // built when first chosen
        f.root->go(Root::inboxTab);
        f.root->go(Root::officeTab);
        QPointer<QWidget> office = f.root->tabWidget(Root::officeTab);
        QPointer<QWidget> inbox = f.root->tabWidget(Root::inboxTab);
        QVERIFY(office && inbox);
        f.setStatus(QStringLiteral("ann"), QStringLiteral("working"));
        f.resize(700);
        f.resize(1600);
        QCOMPARE(f.root->tabWidget(Root::officeTab), office.data());
        QCOMPARE(f.root->tabWidget(Root::inboxTab), inbox.data());
    }

    // Coming back to the foreground reloads the office's state; being active already, or
    // going to the background, does not.
    void resumesOnReturn()
    {
        vektest::FakeHttpServer engine;
        vektest::Reply state = vektest::Reply::json("{}");
        state.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
        engine.route("GET", "/api/state", state);
        RootFixture f;
        f.store->api = VekApi(engine.baseUrl(), QStringLiteral("secret"));
        f.setConn(Conn::online);
        f.open();

        // The first activation (the window showing) is not a return.
        QVERIFY(QTest::qWaitForWindowExposed(&f.nav));
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        // (The director's chat loads its log meanwhile; that is no reload.)
        QCOMPARE(engine.count("/api/state"), 0);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // The state reload; an online store also refreshes the studio's videos. A reload the
        // first activations had asked for would have gone out before this one: once the
        // engine has answered everything, there is just the one.
        QTRY_COMPARE(engine.count("/api/state"), 1);
        QTRY_COMPARE(f.store->conn, Conn::online);
        QVERIFY(engine.waitAnswered());
        QCOMPARE(engine.count("/api/state"), 1);
    }

    void showNeedsHook()
    {
        RootFixture f;
        f.setConn(Conn::online);
        f.open();
        f.root->inboxFilter().set(QStringLiteral("done"));
        Root::showNeeds();
        QCOMPARE(f.root->tab(), int(Root::inboxTab));
        QCOMPARE(f.root->inboxFilter().value, QStringLiteral("needs"));
    }
};

VEK_TEST(RootTest)
#include "tst_root.moc"
