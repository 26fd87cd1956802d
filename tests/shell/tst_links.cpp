#include "shell_kit.h"
#include "test_registry.h"

#include "vek_office/core/platform/links.h"
#include "vek_office/screens/navigator.h"
#include "vek_office/shell/platform/single_instance.h"
#include "vek_office/screens/partners/partners_page.h"
#include "vek_office/screens/root.h"
#include "vek_office/screens/studio/video_page.h"

#include <QSignalSpy>
#include <QTest>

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
