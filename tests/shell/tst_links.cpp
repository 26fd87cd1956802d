#include "dialogs_kit.h"
#include "shell_kit.h"
#include "test_registry.h"

#include "vek_office/core/platform/links.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/shell/platform/single_instance.h"
#include "vek_office/screens/partners/partners_page.h"
#include "vek_office/screens/root.h"
#include "vek_office/screens/studio/video_page.h"

#include "manual_clock.h"

#include <QDir>
#include <QLineEdit>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace vek;

class LinksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void partnerCodes_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("code"); // empty: none

        QTest::newRow("app link") << "vekmora://partner?c=AB12CD" << "AB12CD";
        QTest::newRow("lower case and a hyphen") << "vekmora://partner?c=ab1-2cd" << "AB12CD";
        QTest::newRow("escaped in the query") << "vekmora://partner?c=ab%2012cd" << "AB12CD";
        QTest::newRow("five characters") << "vekmora://partner?c=AB12C" << "";
        QTest::newRow("seven characters") << "vekmora://partner?c=AB12CDE" << "";
        QTest::newRow("another host") << "vekmora://invite?c=AB12CD" << "";
        QTest::newRow("no c") << "vekmora://partner?code=AB12CD" << "";
        QTest::newRow("web form") << "https://example.org/p/xy98zw" << "XY98ZW";
        QTest::newRow("web form, any scheme") << "ftp://other.host/p/XY98ZW" << "XY98ZW";
        QTest::newRow("trailing slash is a third segment") << "https://example.org/p/XY98ZW/" << "";
        QTest::newRow("three segments") << "https://example.org/p/XY98ZW/x" << "";
        QTest::newRow("first segment not p") << "https://example.org/q/XY98ZW" << "";
        QTest::newRow("letters outside A-Z") << "https://example.org/p/ÄB12CDé" << "";
        QTest::newRow("nothing") << "vekmora:" << "";
    }

    void partnerCodes()
    {
        QFETCH(QString, link);
        QFETCH(QString, code);
        const std::optional<QString> got = partnerCode(QUrl(link));
        if (code.isEmpty())
            QVERIFY2(!got, qPrintable(got.value_or(QString())));
        else
            QCOMPARE(got.value_or(QStringLiteral("<none>")), code);
    }

    // A second start hands its link to the running one, which passes it on.
    void secondStartHandsOver()
    {
        const QString key = QStringLiteral("vekmora-test-%1").arg(QCoreApplication::applicationPid());
        SingleInstance running(key);
        SingleInstance second(key);
        QVERIFY(!second.handOver(QString(), 200)); // nobody listens yet
        QVERIFY(running.listen());
        QSignalSpy activated(&running, &SingleInstance::activated);
        QSignalSpy links(&running, &SingleInstance::linkReceived);

        QVERIFY(second.handOver(QStringLiteral("vekmora://partner?c=AB12CD")));
        QTRY_COMPARE(links.size(), 1);
        QCOMPARE(links.first().first().toUrl(), QUrl(QStringLiteral("vekmora://partner?c=AB12CD")));
        QCOMPARE(activated.size(), 1);

        // A start without a link only asks to be shown.
        QVERIFY(second.handOver(QString()));
        QTRY_COMPARE(activated.size(), 2);
        QCOMPARE(links.size(), 1);

        // A link too long to hand over is dropped, never cut: the running one is shown.
        QVERIFY(second.handOver(QStringLiteral("vekmora://partner?c=") + QString(SingleInstance::maxMessage, u'A')));
        QTRY_COMPARE(activated.size(), 3);
        QCOMPARE(links.size(), 1);
    }

    // The socket's folder must be the user's own: made 0700 when missing, refused when
    // it is open to others, owned by another user, a link or not a folder.
    void privateFolder_data()
    {
        QTest::addColumn<QString>("made"); // what stands at the path first
        QTest::addColumn<bool>("accepted");
        QTest::newRow("missing: made") << "" << true;
        QTest::newRow("ours, 0700") << "0700" << true;
        QTest::newRow("open to the group") << "0750" << false;
        QTest::newRow("open to all") << "0777" << false;
        QTest::newRow("another user's") << "other" << false;
        QTest::newRow("a link to ours") << "link" << false;
        QTest::newRow("a file") << "file" << false;
    }
    void privateFolder()
    {
        QFETCH(QString, made);
        QFETCH(bool, accepted);
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("vekmora-test"));
        const QString real = tmp.filePath(QStringLiteral("real"));
        QVERIFY(QDir().mkdir(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        uint owner = uint(getuid());
        if (made.startsWith(QLatin1Char('0'))) {
            QVERIFY(QDir().mkdir(path));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(made.toInt(nullptr, 8))), 0);
        }
        if (made == QLatin1String("other")) {
            QVERIFY(QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            owner += 1; // the folder is ours; the check expects someone else
        }
        if (made == QLatin1String("link"))
            QVERIFY(QFile::link(real, path));
        if (made == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const std::optional<QString> folder = SingleInstance::privateFolder(path, owner);
        QCOMPARE(folder.has_value(), accepted);
        if (accepted) {
            QCOMPARE(*folder, path);
            QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                     QFile::Permissions());
        }
    }

    // Each end hands over only to the same user: a running instance that sees another
    // user calling drops the call, and a start that finds another user's socket says
    // nothing to it.
    void otherUsersAreRefused_data()
    {
        QTest::addColumn<bool>("runningExpectsOther");
        QTest::newRow("caller of another user") << true;
        QTest::newRow("listener of another user") << false;
    }
    void otherUsersAreRefused()
    {
        QFETCH(bool, runningExpectsOther);
        const QString key = QStringLiteral("vekmora-peer-%1").arg(QCoreApplication::applicationPid());
        SingleInstance running(key);
        SingleInstance second(key);
        (runningExpectsOther ? running : second).setPeerUser(uint(getuid()) + 1);
        QVERIFY(running.listen());
        QSignalSpy activated(&running, &SingleInstance::activated);
        QSignalSpy links(&running, &SingleInstance::linkReceived);
        QCOMPARE(second.handOver(QStringLiteral("vekmora://partner?c=AB12CD")), runningExpectsOther);
        // A caller of this user after it: the running instance takes its callers in turn, so
        // once it has dealt with this one (taken its link, or cut it off as a stranger), it
        // has dealt with the refused one before it.
        QLocalSocket probe;
        probe.connectToServer(running.serverName());
        QVERIFY(probe.waitForConnected(vektest::patienceMs));
        probe.write("vekmora://partner?c=PR0BE1\n");
        probe.flush();
        QTRY_COMPARE(probe.state(), QLocalSocket::UnconnectedState);
        // Only the probe may have got through, and only where this user is the expected one.
        const int probes = runningExpectsOther ? 0 : 1;
        QCOMPARE(activated.size(), probes);
        QCOMPARE(links.size(), probes);
        if (probes)
            QCOMPARE(links.first().first().toUrl(), QUrl(QStringLiteral("vekmora://partner?c=PR0BE1")));
    }

    // A caller that sends more than one message's worth, or no line end at all, is cut
    // off without a word reaching the app; the running instance goes on serving.
    void longOrSilentHandOverDropped_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("taken");
        const QByteArray link = "vekmora://partner?c=AB12CD&x=";
        const QByteArray full = link + QByteArray(SingleInstance::maxMessage - link.size(), 'a');
        QTest::newRow("8 KiB link") << full + '\n' << true;
        QTest::newRow("one byte more") << full + "a\n" << false;
        QTest::newRow("100 KiB without a line end") << QByteArray(100 * 1024, 'a') << false;
        QTest::newRow("silent") << link << false;
        QTest::newRow("nothing at all") << QByteArray() << false;
    }
    void longOrSilentHandOverDropped()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, taken);
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        const QString key = QStringLiteral("vekmora-long-%1").arg(QCoreApplication::applicationPid());
        SingleInstance running(key);
        QVERIFY(running.listen());
        QSignalSpy activated(&running, &SingleInstance::activated);
        QSignalSpy links(&running, &SingleInstance::linkReceived);

        QLocalSocket caller;
        caller.connectToServer(running.serverName());
        QVERIFY(caller.waitForConnected(vektest::patienceMs));
        caller.write(sent);
        caller.flush();
        if (!taken) {
            // Cut off at once when too long; when merely quiet, once the time is up (timed
            // from the moment the running instance took the connection).
            QTRY_VERIFY(clock.pending() > 0 || caller.state() == QLocalSocket::UnconnectedState);
            clock.advance(SingleInstance::silenceMs);
        }
        QTRY_COMPARE(caller.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(activated.size(), taken ? 1 : 0);
        QCOMPARE(links.size(), taken ? 1 : 0);
        if (taken)
            QCOMPARE(links.first().first().toUrl().toEncoded().size(), SingleInstance::maxMessage);

        SingleInstance second(key);
        QVERIFY(second.handOver(QString()));
        QTRY_COMPARE(activated.size(), taken ? 2 : 1);
    }

    // Links that arrive while the connect page shows wait for the staff, then open one
    // partners page each, in arrival order.
    void linksWaitForStaff()
    {
        shellkit::StoreFixture office;
        office.setConn(Conn::setup);
        auto *root = new Root(*office.store);
        Navigator nav(root);
        IncomingLinks::get().deliver(QUrl(QStringLiteral("vekmora://partner?c=aaaaa1")));
        IncomingLinks::get().deliver(QUrl(QStringLiteral("https://example.org/p/bbbbb2")));
        IncomingLinks::get().deliver(QUrl(QStringLiteral("https://example.org/p/toolong7")));
        QCoreApplication::processEvents();
        QCOMPARE(root->screen(), Root::Screen::connect);
        QCOMPARE(nav.depth(), 0);

        QList<QString> opened;
        connect(&nav, &Navigator::pushed, this, [&](QWidget *page) {
            if (auto *partners = qobject_cast<PartnersPage *>(page))
                opened.append(partners->code().value_or(QString()));
        });
        office.setConn(Conn::connecting);
        QCOMPARE(nav.depth(), 0);
        office.open();
        // Each link closes what stands above the root and opens its page.
        QCOMPARE(opened, (QList<QString>{QStringLiteral("AAAAA1"), QStringLiteral("BBBBB2")}));
        QCOMPARE(nav.depth(), 1);

        // Once staff are there a link opens at once.
        IncomingLinks::get().deliver(QUrl(QStringLiteral("vekmora://partner?c=CCCCC3")));
        QCoreApplication::processEvents();
        QCOMPARE(opened.last(), QStringLiteral("CCCCC3"));
        QCOMPARE(nav.depth(), 1);
    }

    // Links handed over by one second start after another, as fast as they come: each one
    // replaces the question before it, so one dialog stands, about the newest code, and the
    // pages and dialogs of the earlier links are gone, not piled up behind it.
    void aFloodOfLinksLeavesOneQuestion()
    {
        constexpr int links = 200;
        dialogkit::Desk desk;
        desk.engine.route("GET", "/api/partner", vektest::Reply::json(R"({"cloud":true,"list":[],"visitors":[]})"));
        desk.engine.route("POST", "/api/partner/accept", vektest::Reply::json(R"({"ok":true,"name":"Колос"})"));
        auto *root = new Root(desk.store());
        auto *nav = new Navigator(root);
        auto *box = new QVBoxLayout(&desk.window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(nav);

        const QString key = QStringLiteral("vekmora-flood-%1").arg(QCoreApplication::applicationPid());
        SingleInstance running(key);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::linkReceived);
        // As the program wires it.
        connect(&running, &SingleInstance::linkReceived, this, [](const QUrl &link) { IncomingLinks::get().deliver(link); });

        const auto openLayers = [&] {
            int open = 0;
            for (ModalLayer *layer : desk.window.findChildren<ModalLayer *>(Qt::FindDirectChildrenOnly))
                open += layer->isOpen() ? 1 : 0;
            return open;
        };
        const auto asking = [&](const QString &code) {
            AlertDialog *alert = desk.alert();
            auto *field = alert ? alert->body()->findChild<QLineEdit *>(QStringLiteral("code")) : nullptr;
            return field && field->text() == code;
        };
        // Everything of the window once the pages and dialogs that left are deleted.
        const auto settled = [&] {
            return desk.window.findChildren<ModalLayer *>().size() == 1 &&
                   desk.window.findChildren<PartnersPage *>().size() == 1;
        };
        qsizetype objects = 0;
        QString code;
        for (int i = 1; i <= links; ++i) {
            code = QStringLiteral("AB%1").arg(i, 4, 10, QLatin1Char('0'));
            SingleInstance second(key);
            QVERIFY(second.handOver(QStringLiteral("vekmora://partner?c=") + code));
            QTRY_COMPARE(received.size(), i);
            QVERIFY2(vektest::waitFor([&] { return asking(code); }), qPrintable(code));
            QCOMPARE(openLayers(), 1);
            QCOMPARE(nav->depth(), 1);
            if (i == 2) {
                QVERIFY(vektest::waitFor(settled));
                objects = desk.window.findChildren<QObject *>().size();
            }
        }
        QVERIFY(vektest::waitFor(settled));
        QCOMPARE(desk.window.findChildren<QObject *>().size(), objects);
        QCOMPARE(qobject_cast<PartnersPage *>(nav->top())->code(), std::optional<QString>(code));

        dialogkit::click(desk.alert()->button(QStringLiteral("Объединить")));
        QVERIFY(desk.waitFor([&] { return !desk.toastText().isEmpty(); }));
        QCOMPARE(desk.toastText(), QStringLiteral("Готово: ваш офис объединён с офисом «Колос»"));
        QList<QByteArray> accepted;
        for (const vektest::Recorded &r : desk.engine.requests("/api/partner/accept"))
            accepted << r.body;
        QCOMPARE(accepted, QList<QByteArray>{"{\"link\":\"" + code.toUtf8() + "\",\"layout\":\"side\"}"});
        QCOMPARE(openLayers(), 0);
    }

    // An opened notification, by kind.
    void pushRoutes()
    {
        shellkit::StoreFixture office;
        office.setConn(Conn::online);
        auto *root = new Root(*office.store);
        Navigator nav(root);
        nav.resize(800, 700); // narrow: chats open as pages
        nav.show();
        office.open();

        Root::onPushOpen(Json{{"kind", "needs"}, {"agentId", "tavo"}});
        QCOMPARE(root->tab(), int(Root::directorTab));

        Root::onPushOpen(Json{{"kind", "perm"}, {"agentId", "ann"}});
        QCOMPARE(root->tab(), int(Root::officeTab));
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.top()->objectName(), QStringLiteral("ChatView"));

        root->inboxFilter().set(QStringLiteral("done"));
        Root::onPushOpen(Json{{"kind", "setup"}, {"agentId", "nobody"}});
        QCOMPARE(root->tab(), int(Root::inboxTab));
        QCOMPARE(root->inboxFilter().value, QStringLiteral("needs"));
        QCOMPARE(nav.depth(), 0);

        // "done" without an agent only closes the pages above the root.
        nav.push(new QWidget);
        Root::onPushOpen(Json{{"kind", "done"}});
        QCOMPARE(nav.depth(), 0);
        QCOMPARE(root->tab(), int(Root::inboxTab));

        // A video: the studio at its first section, then the item's page.
        VideoItem clip;
        clip.file = QStringLiteral("reels/a.mp4");
        clip.name = QStringLiteral("Утро в кофейне");
        office.store->videos.append(clip);
        root->studioSection().set(2);
        Root::onPushOpen(Json{{"kind", "video"}, {"f", "reels/a.mp4"}});
        QCOMPARE(root->tab(), int(Root::studioTab));
        QCOMPARE(root->studioSection().value(), 0);
        QTRY_COMPARE(nav.depth(), 1);
        QCOMPARE(qobject_cast<VideoPage *>(nav.top())->item().file, QStringLiteral("reels/a.mp4"));

        // An item that is not there even after a reload leaves the studio shown.
        Root::onPushOpen(Json{{"kind", "video"}, {"f", "reels/gone.mp4"}});
        QCoreApplication::processEvents();
        QCOMPARE(nav.depth(), 0);
        QCOMPARE(root->tab(), int(Root::studioTab));

        // Without the studio a video leads nowhere.
        office.open(shellkit::officeMeta(QStringLiteral("tavo"), false));
        Root::onPushOpen(Json{{"kind", "video"}, {"f", "reels/a.mp4"}});
        QCoreApplication::processEvents();
        QCOMPARE(nav.depth(), 0);
        QCOMPARE(root->tab(), int(Root::officeTab));
    }
};

VEK_TEST(LinksTest)
#include "tst_links.moc"
