#include "fake_http.h"
#include "waits.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <future>

using namespace vektest;

namespace {

struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

Answer send(QNetworkAccessManager &nam, const QByteArray &method, const QString &url, const QByteArray &body = {})
{
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = nam.sendCustomRequest(req, method, body);
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!done.wait(patienceMs))
        return {};
    Answer a{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->error()};
    reply->deleteLater();
    return a;
}

} // namespace

class FakeHttpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scriptedReplyAndLog()
    {
        FakeHttpServer server;
        server.route("POST", "/api/ask", Reply::json(R"({"ok":true})", 201));
        QNetworkAccessManager nam;
        const QByteArray body = R"({"z":1,"a":"ж"})";
        const Answer a = send(nam, "POST", server.baseUrl() + QStringLiteral("/api/ask?a=b%2Fc+d"), body);
        QCOMPARE(a.status, 201);
        QCOMPARE(a.body, QByteArray(R"({"ok":true})"));

        const QList<Recorded> log = server.requests();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].method, QByteArray("POST"));
        QCOMPARE(log[0].path, QByteArray("/api/ask"));
        QCOMPARE(log[0].rawQuery, QByteArray("a=b%2Fc+d"));
        QCOMPARE(log[0].body, body);
        QCOMPARE(log[0].header("content-type"), QByteArray("application/json"));

        QCOMPARE(send(nam, "GET", server.baseUrl() + QStringLiteral("/nowhere")).status, 404);
    }

    void delayedReply_data()
    {
        QTest::addColumn<int>("headMs");
        QTest::addColumn<int>("bodyMs");
        QTest::addColumn<int>("framing");
        QTest::newRow("head") << 300 << 0 << int(Reply::Framing::length);
        QTest::newRow("body, length") << 0 << 300 << int(Reply::Framing::length);
        QTest::newRow("body, chunked") << 0 << 300 << int(Reply::Framing::chunked);
        QTest::newRow("body, close") << 0 << 300 << int(Reply::Framing::close);
    }
    void delayedReply()
    {
        QFETCH(int, headMs);
        QFETCH(int, bodyMs);
        QFETCH(int, framing);
        FakeHttpServer server;
        Reply r = Reply::json("[1,2,3]");
        r.delayHeadMs = headMs;
        r.delayBodyMs = bodyMs;
        r.framing = Reply::Framing(framing);
        server.route("GET", "/slow", r);
        QNetworkAccessManager nam;
        QElapsedTimer t;
        t.start();
        const Answer a = send(nam, "GET", server.baseUrl() + QStringLiteral("/slow"));
        QVERIFY(t.elapsed() >= 280);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, QByteArray("[1,2,3]"));
    }

    void streamSplitAnywhere()
    {
        FakeHttpServer server;
        auto stream = server.stream("GET", "/api/events");
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("/api/events"))));
        QByteArray got;
        connect(reply, &QNetworkReply::readyRead, this, [&] { got += reply->readAll(); });
        QVERIFY(stream->waitOpened());
        const QByteArray whole = "data: {\"type\":\"a\"}\r\n\r\ndata: {\"type\":\"b\"}\n\n";
        stream->write(whole.left(7));    // mid-line
        QTRY_COMPARE(got, whole.left(7));
        stream->write(whole.mid(7, 13)); // ends on the CR
        QTRY_COMPARE(got, whole.left(20));
        stream->write(whole.mid(20));    // starts with the LF
        QTRY_COMPARE(got, whole);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        stream->close();
        QVERIFY(finished.wait(patienceMs));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        reply->deleteLater();
    }

    // A chunked stream the server drops ends without its last chunk; one it closes ends
    // with it. Read on the wire: Qt's reply ends a chunked body cleanly when it sees the
    // close together with the last bytes, so it cannot tell the two apart every time.
    void streamEnds_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::newRow("closed") << false;
        QTest::newRow("dropped") << true;
    }
    void streamEnds()
    {
        QFETCH(bool, drop);
        FakeHttpServer server;
        auto stream = server.stream("GET", "/api/events", Reply::Framing::chunked);
        QTcpSocket socket;
        QByteArray wire;
        connect(&socket, &QTcpSocket::readyRead, this, [&] { wire += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(server.baseUrl()).port()));
        QVERIFY(socket.waitForConnected(patienceMs));
        socket.write("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QVERIFY(stream->waitOpened());
        stream->write("data: {}\n");
        QTRY_VERIFY_WITH_TIMEOUT(wire.contains("data: {}\n"), patienceMs);
        if (drop)
            stream->drop();
        else
            stream->close();
        if (drop)
            QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, patienceMs);
        else
            QTRY_VERIFY_WITH_TIMEOUT(wire.endsWith("\r\n0\r\n\r\n"), patienceMs);
        wire += socket.readAll();
        QVERIFY(wire.startsWith("HTTP/1.1 200"));
        QVERIFY(wire.toLower().contains("transfer-encoding: chunked"));
        QCOMPARE(wire.endsWith("\r\n0\r\n\r\n"), !drop);
    }

    void cutAfterHead()
    {
        FakeHttpServer server;
        Reply cut = Reply::json("{}");
        cut.dropAfterHead = true;
        cut.framing = Reply::Framing::close;
        server.route("GET", "/cut", cut);
        QNetworkAccessManager nam;
        const Answer a = send(nam, "GET", server.baseUrl() + QStringLiteral("/cut"));
        QCOMPARE(a.status, 200);
        QVERIFY(a.body.isEmpty());
    }

    // What the server still owes: a reply being made is owed until it is handed over; one
    // held at a gate and an open stream are not. A gate tells when a reply came to it (a
    // body gate: once the head went out).
    void owedAndHeldReplies()
    {
        FakeHttpServer server;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        server.route("GET", "/busy", [released](const Recorded &) {
            released.wait();
            return Reply::json("{}");
        });
        Reply held = Reply::json("{}");
        held.gate = std::make_shared<ReplyGate>();
        server.route("GET", "/held", held);
        Reply body = Reply::json("{}");
        body.bodyGate = std::make_shared<ReplyGate>();
        server.route("GET", "/body", body);
        auto stream = server.stream("GET", "/events");
        QCOMPARE(server.unanswered(), 0);

        QNetworkAccessManager nam;
        const auto get = [&](const char *path) {
            return nam.get(QNetworkRequest(QUrl(server.baseUrl() + QLatin1String(path))));
        };
        QNetworkReply *busy = get("/busy");
        QNetworkReply *heldReply = get("/held");
        QNetworkReply *bodyReply = get("/body");
        QNetworkReply *events = get("/events");
        QVERIFY(held.gate->waitReached());
        QVERIFY(body.bodyGate->waitReached());
        QTRY_VERIFY(bodyReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()); // the head came
        QVERIFY(stream->waitOpened());
        QVERIFY(server.waitForRequests("/busy", 1));
        QCOMPARE(server.unanswered(), 1);
        QVERIFY(!server.waitAnswered(0));
        release.set_value();
        QVERIFY(server.waitAnswered());
        QTRY_VERIFY(busy->isFinished());
        QVERIFY(!heldReply->isFinished() && !bodyReply->isFinished());
        QCOMPARE(held.gate->reached(), 1);

        held.gate->open();
        body.bodyGate->open();
        QTRY_VERIFY(heldReply->isFinished() && bodyReply->isFinished());
        QCOMPARE(bodyReply->readAll(), QByteArray("{}"));
        QVERIFY(server.waitAnswered());
        stream->close();
        QTRY_VERIFY(events->isFinished());
        for (QNetworkReply *r : {busy, heldReply, bodyReply, events})
            r->deleteLater();
    }

    void refusedWhenStopped()
    {
        auto server = std::make_unique<FakeHttpServer>();
        const QString url = server->baseUrl() + QStringLiteral("/x");
        server.reset();
        QNetworkAccessManager nam;
        QCOMPARE(send(nam, "GET", url).error, QNetworkReply::ConnectionRefusedError);
    }
};

VEK_TEST(FakeHttpTest)
#include "tst_fake_http.moc"
