#include "fake_identity.h"
#include "manual_clock.h"
#include "temp_env.h"
#include "test_registry.h"

#include "vek_office/core/account/auth.h"
#include "vek_office/core/account/office_link.h"

#include <QTest>
#include <qcorotask.h>

using vek::OfficeCode;
using vek::OfficeLink;
using vek::VekAuth;

class TestOfficeLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encode_data()
    {
        QTest::addColumn<QString>("t");
        QTest::addColumn<QString>("n");
        QTest::addColumn<QStringList>("u");
        QTest::addColumn<QString>("link");
        QTest::newRow("two addresses")
            << "a1b2-c3" << "KAVO Studio Vek" << QStringList{"http://192.168.1.20:8787", "https://kavo.example.net/"}
            << "vekmora://connect?t=a1b2-c3&n=KAVO+Studio+Vek&u=http%3A%2F%2F192.168.1.20%3A8787"
               "&u=https%3A%2F%2Fkavo.example.net%2F";
        QTest::newRow("empty name") << "tok" << "" << QStringList{"http://10.0.0.2:8787"}
                                    << "vekmora://connect?t=tok&n&u=http%3A%2F%2F10.0.0.2%3A8787";
        QTest::newRow("no addresses") << "tok" << "Кофе" << QStringList{}
                                      << "vekmora://connect?t=tok&n=%D0%9A%D0%BE%D1%84%D0%B5";
        QTest::newRow("reserved characters") << "a+b/c=d&e~f_g.h" << "a  b" << QStringList{""}
                                             << "vekmora://connect?t=a%2Bb%2Fc%3Dd%26e~f_g.h&n=a++b&u";
    }
    void encode()
    {
        QFETCH(QString, t);
        QFETCH(QString, n);
        QFETCH(QStringList, u);
        QFETCH(QString, link);
        QCOMPARE(OfficeCode({t, n, u}).encode(), link);
    }

    void toJsonKeepsKeyOrder()
    {
        const OfficeCode code{"tok", "Офис", {"http://a", "http://b"}};
        const QString expected = QString::fromUtf8("{\"t\":\"tok\",\"n\":\"Офис\",\"u\":[\"http://a\",\"http://b\"]}");
        QCOMPARE(QString::fromStdString(code.toJson().dump()), expected);
    }

    void saveNeedsARealAccount()
    {
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        QVERIFY(QCoro::waitFor(VekAuth::init()));
        QVERIFY(!QCoro::waitFor(OfficeLink::save({"tok", "Офис", {}})));
        QVERIFY(QCoro::waitFor(VekAuth::voiceIdToken())); // an anonymous user now exists
        identity.server.clearLog();
        QVERIFY(!QCoro::waitFor(OfficeLink::save({"tok", "Офис", {}})));
        QVERIFY(identity.server.requests().isEmpty());
    }

    void saveWritesTheRecord()
    {
        vektest::TempEnv env;
        vektest::ManualClock clock(1'760'000'000'123);
        vektest::ClockScope scope(&clock);
        vektest::FakeIdentity identity;
        const QString uid = identity.addUser(QStringLiteral("anna@example.com"), QStringLiteral("secret1"));
        const QByteArray path = "/users/" + uid.toLatin1() + "/office.json";
        identity.server.route("PUT", path, vektest::Reply::json("{}"));
        QVERIFY(QCoro::waitFor(VekAuth::init()));
        QCoro::waitFor(VekAuth::signIn(QStringLiteral("anna@example.com"), QStringLiteral("secret1")));

        QVERIFY(QCoro::waitFor(OfficeLink::save({"tok", "Офис", {"http://192.168.1.20:8787"}})));
        const vektest::Recorded put = identity.server.requests(path).value(0);
        const QByteArray expected = "{\"t\":\"tok\",\"n\":\"Офис\",\"u\":[\"http://192.168.1.20:8787\"],\"at\":1760000000123}";
        QCOMPARE(put.body, expected);
        QCOMPARE(put.rawQuery, "auth=" + identity.lastIdToken(uid).toLatin1());

        identity.server.route("DELETE", path, vektest::Reply::json("null"));
        QCoro::waitFor(OfficeLink::forget());
        QCOMPARE(identity.server.count(path), 2);
        QCOMPARE(identity.server.requests(path).value(1).method, QByteArray("DELETE"));
    }

    void saveFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unanswered"); // held until the time-out
        QTest::newRow("401") << 401 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("time-out") << 200 << true;
    }
    void saveFails()
    {
        QFETCH(int, status);
        QFETCH(bool, unanswered);
        vektest::TempEnv env;
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        vektest::FakeIdentity identity;
        const QString uid = identity.addUser(QStringLiteral("anna@example.com"), QStringLiteral("secret1"));
        const QByteArray path = "/users/" + uid.toLatin1() + "/office.json";
        const QByteArray denied = "{\"error\":\"Permission denied\"}";
        vektest::Reply reply = vektest::Reply::json(denied, status);
        if (unanswered)
            reply.gate = std::make_shared<vektest::ReplyGate>();
        identity.server.route("PUT", path, reply);
        QVERIFY(QCoro::waitFor(VekAuth::init()));
        QCoro::waitFor(VekAuth::signIn(QStringLiteral("anna@example.com"), QStringLiteral("secret1")));

        auto save = OfficeLink::save({"tok", "Офис", {}});
        if (unanswered) {
            QVERIFY(identity.server.waitForRequests(path, 1));
            clock.advance(OfficeLink::limitMs);
        }
        QVERIFY(!QCoro::waitFor(std::move(save)));
        QCOMPARE(identity.server.count(path), 1); // nothing retried
    }
};

VEK_TEST(TestOfficeLink)
#include "tst_office_link.moc"
