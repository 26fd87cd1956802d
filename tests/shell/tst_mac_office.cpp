#include "temp_env.h"
#include "test_registry.h"

#include "vek_office/core/engine/mac_office.h"

#include <QDir>
#include <QFile>
#include <QTest>

using vek::MacOffice;

class MacOfficeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void localToken_data()
    {
        QTest::addColumn<QByteArray>("config"); // empty: no file
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("token");
        QTest::newRow("configured port") << QByteArray(R"({"port":4790,"token":"t-1"})") << 4790 << "t-1";
        QTest::newRow("another port") << QByteArray(R"({"port":4790,"token":"t-1"})") << 4777 << "";
        QTest::newRow("port missing is 4777") << QByteArray(R"({"token":"t-2"})") << 4777 << "t-2";
        QTest::newRow("port as text") << QByteArray(R"({"port":"4777","token":"t-3"})") << 4777 << "";
        QTest::newRow("token missing") << QByteArray(R"({"port":4777})") << 4777 << "";
        QTest::newRow("broken file") << QByteArray(R"({"port":4777,)") << 4777 << "";
        QTest::newRow("not an object") << QByteArray(R"([4777])") << 4777 << "";
        QTest::newRow("no file") << QByteArray() << 4777 << "";
    }

    void localToken()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, port);
        QFETCH(QString, token);
        vektest::TempEnv env;
        if (!config.isEmpty()) {
            QVERIFY(QDir().mkpath(MacOffice::home()));
            QFile file(MacOffice::home() + QStringLiteral("/config.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(config);
        }
        QCOMPARE(MacOffice::localToken(port), token);
    }
};

VEK_TEST(MacOfficeTest)
#include "tst_mac_office.moc"
