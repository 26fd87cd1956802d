// Sign-in against the fake sign-in service: validation on submit only, sign-up and
// sign-in, password reset, switching modes, a cancelled Google window, the account card's
// rows and the account deletion for each sign-in method.

#include "fake_identity.h"
#include "setup_kit.h"
#include "test_registry.h"

#include "vek_office/screens/setup/auth_page.h"
#include "vek_office/widgets/alert_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vek;
using namespace setupkit;

namespace {

struct Account {
    vektest::TempEnv env;
    vektest::FakeIdentity identity;
    QWidget window;
    int done = 0;

    Account()
    {
        window.resize(700, 800);
        Toast::setHost(&window);
        Toast::hide();
        vektest::settle(VekAuth::init());
    }
    ~Account() { Toast::setHost(nullptr); }
    void signInAs(const QString &email, const QString &password)
    {
        vektest::settle(VekAuth::signIn(email, password));
    }
};

// Opens the deletion dialog of a card for the signed-in account.
AlertDialog *openDeletion(Account &a, AccountCard *&card, QCoro::Task<> &deleting)
{
    card = new AccountCard(&a.window);
    a.window.show();
    deleting = card->deleteAccount();
    AlertDialog *dialog = nullptr;
    (void)vektest::waitFor([&] { return (dialog = AlertDialog::topmost(&a.window)) != nullptr; });
    return dialog;
}

void fill(AuthPage &page, const QString &name, const QString &email, const QString &password)
{
    page.nameField()->setText(name);
    page.emailField()->setText(email);
    page.passwordField()->setText(password);
}

} // namespace

class TestSignIn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldsAreCheckedOnSubmitOnly_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("nameProblem");
        QTest::addColumn<QString>("emailProblem");
        QTest::addColumn<QString>("passwordProblem");
        const QString noName = QStringLiteral("Впиши имя — так к тебе будут обращаться сотрудники.");
        const QString noAt = QStringLiteral("Впиши почту целиком, например anna@example.com.");
        const QString short5 = QStringLiteral("Нужно хотя бы 6 знаков.");
        QTest::newRow("all wrong") << true << QStringLiteral("   ") << QStringLiteral("anna.example.com") << QStringLiteral("12345")
                                   << noName << noAt << short5;
        QTest::newRow("sign-in ignores the name") << false << QString() << QStringLiteral("a@") << QStringLiteral("123456")
                                                  << QString() << QString() << QString();
        QTest::newRow("at sign anywhere") << true << QStringLiteral("Аня") << QStringLiteral("@x") << QStringLiteral("      ")
                                          << QString() << QString() << QString();
    }
    void fieldsAreCheckedOnSubmitOnly()
    {
        QFETCH(bool, signUp);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        Account a;
        AuthPage page;
        if (!signUp)
            page.switchMode();
        fill(page, name, email, password);
        QCOMPARE(page.emailProblem(), QString()); // nothing checked while typing
        a.identity.server.clearLog();
        QFETCH(QString, nameProblem);
        QFETCH(QString, emailProblem);
        QFETCH(QString, passwordProblem);
        const bool valid = nameProblem.isEmpty() && emailProblem.isEmpty() && passwordProblem.isEmpty();
        vektest::settle(page.submit());
        QTEST(page.nameProblem(), "nameProblem");
        QTEST(page.emailProblem(), "emailProblem");
        QTEST(page.passwordProblem(), "passwordProblem");
        QCOMPARE(!a.identity.server.requests().isEmpty(), valid);
    }

    void signUpStoresTheTrimmedNameAndCloses()
    {
        Account a;
        AuthPage page([&a] { ++a.done; });
        fill(page, QStringLiteral("  Аня  "), QStringLiteral(" anna@example.com "), QStringLiteral("secret1"));
        vektest::settle(page.submit());
        QCOMPARE(a.done, 1);
        QVERIFY(VekAuth::user());
        QCOMPARE(VekAuth::user()->email, QStringLiteral("anna@example.com"));
        QCOMPARE(VekAuth::user()->displayName, QStringLiteral("Аня"));
        QVERIFY(!page.busy());
    }

    void aWrongPasswordKeepsThePageAndTheFields()
    {
        Account a;
        a.identity.addUser(QStringLiteral("anna@example.com"), QStringLiteral("secret1"));
        AuthPage page([&a] { ++a.done; });
        page.switchMode();
        fill(page, QString(), QStringLiteral("anna@example.com"), QStringLiteral("wrong1"));
        vektest::settle(page.submit());
        QCOMPARE(a.done, 0);
        QCOMPARE(*page.error(), QStringLiteral("Почта или пароль не подходят."));
        QCOMPARE(page.passwordField()->text(), QStringLiteral("wrong1"));
        QVERIFY(!page.busy());
        // Switching modes clears the lines and keeps what was typed.
        page.switchMode();
        QVERIFY(!page.error());
        QVERIFY(page.signUpMode());
        QCOMPARE(page.emailField()->text(), QStringLiteral("anna@example.com"));
        QCOMPARE(page.passwordField()->text(), QStringLiteral("wrong1"));
    }

    void passwordReset()
    {
        Account a;
        a.identity.server.route("POST", "/v1/accounts:sendOobCode", vektest::Reply::json("{\"email\":\"anna@example.com\"}"));
        AuthPage page([&a] { ++a.done; });
        page.switchMode();
        vektest::settle(page.reset());
        QCOMPARE(*page.error(), QStringLiteral("Впиши почту, на которую заведён аккаунт, — пришлю письмо для нового пароля."));
        QCOMPARE(a.identity.server.count("/v1/accounts:sendOobCode"), 0);
        page.emailField()->setText(QStringLiteral(" anna@example.com "));
        vektest::settle(page.reset());
        QCOMPARE(a.identity.server.count("/v1/accounts:sendOobCode"), 1);
        QVERIFY(!page.error());
        QCOMPARE(*page.info(), QStringLiteral("Письмо для нового пароля отправлено на anna@example.com. Проверь и папку «Спам»."));
        QCOMPARE(a.done, 0);
    }

    void closingGooglesWindowLeavesThePageAsItWas()
    {
        Account a;
        a.identity.browser.owner = vektest::FakeBrowser::Owner::refuses;
        AuthPage page([&a] { ++a.done; });
        vektest::settle(page.google());
        QVERIFY(!page.error());
        QCOMPARE(a.done, 0);
        QVERIFY(!page.busy());
    }

    void cardRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("with a name") << QStringLiteral("Аня") << QStringLiteral("Аня")
                                     << QStringLiteral("anna@example.com · вход: почта и пароль");
        QTest::newRow("without a name") << QString() << QStringLiteral("anna@example.com") << QStringLiteral("вход: почта и пароль");
    }
    void cardRows()
    {
        QFETCH(QString, name);
        Account a;
        AccountCard card;
        QVERIFY(!card.signedIn());
        vektest::settle(VekAuth::signUp(name, QStringLiteral("anna@example.com"), QStringLiteral("secret1")));
        QVERIFY(vektest::waitFor([&] { return card.signedIn(); }));
        QTEST(card.title(), "title");
        QTEST(card.subtitle(), "subtitle");
        vektest::settle(card.signOut());
        QVERIFY(vektest::waitFor([&] { return !card.signedIn(); }));
    }

    void deletionTextPerProvider()
    {
        QCOMPARE(AccountCard::deletionText(VekAuth::passwordProvider).size(), 1);
        QVERIFY(AccountCard::deletionText(VekAuth::appleProvider).last().contains(QStringLiteral("на телефоне или другом компьютере")));
    }

    void deletingAPasswordAccount()
    {
        Account a;
        const QString uid = a.identity.addUser(QStringLiteral("anna@example.com"), QStringLiteral("secret1"));
        a.signInAs(QStringLiteral("anna@example.com"), QStringLiteral("secret1"));
        AccountCard *card = nullptr;
        QCoro::Task<> deleting;
        AlertDialog *dialog = openDeletion(a, card, deleting);
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("confirmPassword"))->setText(QStringLiteral("secret1"));
        dialog->button(QStringLiteral("Удалить аккаунт"))->click();
        vektest::settle(std::move(deleting));
        QVERIFY(!a.identity.userExists(uid));
        QCOMPARE(Office::toastText(), QStringLiteral("Аккаунт удалён"));
    }

    void appleAccountsAreDeletedElsewhere()
    {
        Account a;
        const QString uid = a.identity.addUser(QStringLiteral("anna@example.com"), QStringLiteral("secret1"), {"apple.com", "password"});
        a.signInAs(QStringLiteral("anna@example.com"), QStringLiteral("secret1"));
        AccountCard *card = nullptr;
        QCoro::Task<> deleting;
        AlertDialog *dialog = openDeletion(a, card, deleting);
        QVERIFY(dialog);
        QVERIFY(!dialog->button(QStringLiteral("Удалить аккаунт")));
        dialog->button(QStringLiteral("Понятно"))->click();
        vektest::settle(std::move(deleting));
        QVERIFY(a.identity.userExists(uid));
    }

    void aCancelledGoogleReauthenticationDeletesNothing()
    {
        Account a;
        const QString uid = a.identity.addUser(QStringLiteral("anna@example.com"), QStringLiteral("secret1"), {"google.com"});
        a.identity.setGoogleAccount(uid);
        QVERIFY(vektest::settle(VekAuth::signInWithGoogle()));
        a.identity.browser.owner = vektest::FakeBrowser::Owner::refuses;
        AccountCard *card = nullptr;
        QCoro::Task<> deleting;
        AlertDialog *dialog = openDeletion(a, card, deleting);
        QVERIFY(dialog);
        QVERIFY(dialog->title().size() > 0);
        dialog->button(QStringLiteral("Удалить аккаунт"))->click();
        vektest::settle(std::move(deleting));
        QVERIFY(a.identity.userExists(uid));
        QCOMPARE(Office::toastText(), QString());
    }
};

VEK_TEST(TestSignIn)
#include "tst_sign_in.moc"
