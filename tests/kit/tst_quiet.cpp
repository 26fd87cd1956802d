#include "quiet.h"
#include "test_registry.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <memory>

using namespace vektest;

namespace {

// Sends a GET and notes, in the reply's own handler, that its answer came.
QNetworkReply *get(QNetworkAccessManager &nam, const QString &url, bool *came)
{
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(url)));
    QObject::connect(reply, &QNetworkReply::finished, reply, [came] { *came = true; });
    return reply;
}

} // namespace

class QuietTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { RepliesWatch::start(); }

    // A request sent just before the wait, not yet seen by the server, is waited for until
    // its answer was handled.
    void waitsForTheAnswer()
    {
        FakeHttpServer server;
        Reply slow = Reply::json(R"({"ok":true})");
        slow.delayHeadMs = 300;
        server.route("GET", "/api/slow", slow);
        QNetworkAccessManager nam;
        bool read = false;
        get(nam, server.baseUrl() + QStringLiteral("/api/slow"), &read);
        QVERIFY(waitQuiet());
        QVERIFY(read);
    }

    // What a server holds on purpose is not waited for; once let go, its answer is.
    void heldRequestsAreLeft_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("gate") << QStringLiteral("gate");
        QTest::newRow("body gate") << QStringLiteral("body gate");
        QTest::newRow("stream") << QStringLiteral("stream");
    }
    void heldRequestsAreLeft()
    {
        QFETCH(QString, how);
        FakeHttpServer server;
        const auto gate = std::make_shared<ReplyGate>();
        std::shared_ptr<Stream> stream;
        if (how == QLatin1String("stream")) {
            stream = server.stream("GET", "/api/held", Reply::Framing::chunked, 200, "application/octet-stream");
        } else {
            Reply reply = Reply::json(R"({"ok":true})");
            (how == QLatin1String("gate") ? reply.gate : reply.bodyGate) = gate;
            server.route("GET", "/api/held", reply);
        }
        QNetworkAccessManager nam;
        bool read = false;
        QNetworkReply *reply = get(nam, server.baseUrl() + QStringLiteral("/api/held"), &read);
        QVERIFY(waitQuiet());
        QCOMPARE(server.held("/api/held"), 1);
        QVERIFY(!reply->isFinished());
        if (stream)
            stream->close();
        else
            gate->open();
        QVERIFY(waitQuiet());
        QVERIFY(read);
        QCOMPARE(server.held("/api/held"), 0);
    }

    // An event stream (by its content type) is not waited for, from any server.
    void eventStreamsAreLeft()
    {
        FakeHttpServer server;
        const std::shared_ptr<Stream> stream = server.stream("GET", "/api/events");
        QNetworkAccessManager nam;
        bool read = false;
        QNetworkReply *reply = get(nam, server.baseUrl() + QStringLiteral("/api/events"), &read);
        QVERIFY(waitQuiet());
        // The head the client saw goes out before the server's side marks the stream open.
        QVERIFY(stream->waitOpened());
        QVERIFY(!reply->isFinished());
        stream->close();
    }

    // Work on the thread pool and the events it posts back are waited for, and so are
    // events that post further events.
    void poolWorkAndEventChains()
    {
        bool back = false;
        QThreadPool::globalInstance()->start([&back] {
            QThread::msleep(200);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&back] { back = true; }, Qt::QueuedConnection);
        });
        int links = 0;
        std::function<void()> chain = [&] {
            if (++links < 50)
                QMetaObject::invokeMethod(QCoreApplication::instance(), chain, Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(QCoreApplication::instance(), chain, Qt::QueuedConnection);
        QVERIFY(waitQuiet());
        QVERIFY(back);
        QCOMPARE(links, 50);
    }

    // A request that stays open past the limit fails the wait.
    void givesUpAfterTheLimit()
    {
        FakeHttpServer server;
        Reply late = Reply::json("{}");
        late.delayHeadMs = 5000;
        server.route("GET", "/api/late", late);
        QNetworkAccessManager nam;
        bool read = false;
        QNetworkReply *reply = get(nam, server.baseUrl() + QStringLiteral("/api/late"), &read);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("still open: .*/api/late")));
        QVERIFY(!waitQuiet(200));
        QVERIFY(!read);
        reply->abort();
    }
};

VEK_TEST(QuietTest)

#include "tst_quiet.moc"
