// The address form: start values, the hidden token, the error box whenever the store is
// not online with an error, and saving (normalised addresses, the toast).

#include "setup_kit.h"
#include "test_registry.h"

#include "vek_office/screens/page_kit/buttons.h"
#include "vek_office/screens/setup/server_form.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

using namespace vek;
using namespace setupkit;

class TestServerForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsFromTheSavedServerAndHidesTheToken()
    {
        Office o;
        o.prefs->set(pref::server, QStringLiteral("http://mini.local:4777"));
        o.store->api = VekApi(QStringLiteral("http://mini.local:4777"), QStringLiteral("secret-token"));
        ServerForm form(*o.store);
        QCOMPARE(form.urlField()->text(), QStringLiteral("http://mini.local:4777"));
        QCOMPARE(form.url2Field()->text(), QString());
        QCOMPARE(form.tokenField()->text(), QStringLiteral("secret-token"));
        QCOMPARE(form.tokenField()->echoMode(), QLineEdit::Password);
        QCOMPARE(form.eye()->toolTip(), QStringLiteral("Показать"));
        form.eye()->trigger();
        QCOMPARE(form.tokenField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(form.eye()->toolTip(), QStringLiteral("Скрыть"));
        // Later store changes leave typed text alone.
        form.urlField()->setText(QStringLiteral("typed"));
        o.changed();
        QCOMPARE(form.urlField()->text(), QStringLiteral("typed"));
    }

    void errorBoxShowsWheneverNotOnline_data()
    {
        QTest::addColumn<int>("conn");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("shown");
        const QString why = QStringLiteral("Сервер не отвечает. Проверь, что компьютер с офисом включён и офис запущен.");
        QTest::newRow("setup after a failed attempt") << int(Conn::setup) << why << true;
        QTest::newRow("offline") << int(Conn::offline) << why << true;
        QTest::newRow("offline without a text") << int(Conn::offline) << QString() << false;
        QTest::newRow("online") << int(Conn::online) << why << false;
    }
    void errorBoxShowsWheneverNotOnline()
    {
        QFETCH(int, conn);
        QFETCH(QString, error);
        Office o;
        ServerForm form(*o.store);
        o.store->conn = Conn(conn);
        if (!error.isEmpty())
            o.store->connError = error;
        o.changed();
        QTEST(form.errorBox()->isVisibleTo(&form), "shown");
        if (form.errorBox()->isVisibleTo(&form))
            QCOMPARE(form.errorText(), error);
    }

    void savingNormalisesConnectsAndToasts()
    {
        Office o;
        ServerForm form(*o.store);
        form.urlField()->setText(QStringLiteral("  ") + o.engine.baseUrl() + QStringLiteral(" "));
        form.url2Field()->setText(QStringLiteral("100.64.0.7"));
        form.tokenField()->setText(QStringLiteral(" tok "));
        vektest::settle(form.save());
        QCOMPARE(o.store->conn, Conn::online);
        QCOMPARE(o.prefs->get(pref::server), o.engine.baseUrl());
        QCOMPARE(o.prefs->get(pref::server2), QStringLiteral("http://100.64.0.7:4777"));
        QCOMPARE(o.store->token(), QStringLiteral("tok"));
        QCOMPARE(Office::toastText(), QStringLiteral("Офис на связи"));
        QVERIFY(!form.saving());
        QVERIFY(form.saveButton()->isEnabled());
    }

    // An address that is no engine's is refused in the box, nothing is saved or tried; the
    // box goes as soon as the address is edited.
    void aRefusedAddressShowsWhy()
    {
        Office o;
        o.prefs->set(pref::server, QStringLiteral("http://mini.local:4777"));
        ServerForm form(*o.store);
        form.urlField()->setText(QStringLiteral("http://127.0.0.1:4777@evil.example"));
        const int gen = o.store->gen;
        vektest::settle(form.save());
        QVERIFY(form.errorBox()->isVisibleTo(&form));
        QCOMPARE(form.errorText(), QStringLiteral("Адрес сервера: в адресе не должно быть имени и пароля перед «@»."));
        QCOMPARE(o.prefs->get(pref::server), QStringLiteral("http://mini.local:4777"));
        QCOMPARE(o.store->gen, gen);
        QCOMPARE(Office::toastText(), QString());
        QVERIFY(!form.saving());
        QVERIFY(form.saveButton()->isEnabled());

        form.urlField()->setText(QStringLiteral("mini.local"));
        form.url2Field()->setText(QStringLiteral("file:///etc/passwd"));
        vektest::settle(form.save());
        QCOMPARE(form.errorText(), QStringLiteral("Адрес вне дома: можно только адрес http:// или https://."));
        QTest::keyClick(form.url2Field(), Qt::Key_Backspace);
        QVERIFY(!form.errorBox()->isVisibleTo(&form));
    }

    void aFailedSaveShowsTheErrorInTheBox()
    {
        Office o;
        o.engine.stop();
        ServerForm form(*o.store);
        form.urlField()->setText(o.engine.baseUrl());
        form.url2Field()->clear();
        vektest::settle(form.save());
        o.changed();
        QVERIFY(o.store->conn != Conn::online);
        QVERIFY(form.errorBox()->isVisibleTo(&form));
        QVERIFY(!form.errorText().isEmpty());
        QCOMPARE(Office::toastText(), QString());
    }
};

VEK_TEST(TestServerForm)
#include "tst_server_form.moc"
