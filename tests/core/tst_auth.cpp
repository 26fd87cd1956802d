#include "fake_identity.h"
#include "manual_clock.h"
#include "temp_env.h"
#include "test_registry.h"

#include "vek_office/core/account/auth.h"
#include "vek_office/core/account/office_link.h"
#include "vek_office/core/engine/http_call.h"
#include "vek_office/core/platform/apple_sign_in.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <QTest>
#include <qcorotask.h>

using vek::AuthError;
using vek::VekAuth;

namespace {

// Runs a task to its end; none when it succeeded. (QCoro::waitFor does not pass failures on.)
template <typename T>
using ResultOf = std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>;

template <typename T>
std::optional<AuthError> outcomeOf(QCoro::Task<T> task, ResultOf<T> *result = nullptr)
{
    std::optional<AuthError> failure;
    QCoro::waitFor([](QCoro::Task<T> task, std::optional<AuthError> &failure, ResultOf<T> *result) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
            } else {
                T value = co_await std::move(task);
                if (result)
                    *result = value;
            }
        } catch (const AuthError &error) {
            failure = error;
        }
    }(std::move(task), failure, result));
    return failure;
}

template <typename T>
AuthError authFailureOf(QCoro::Task<T> task)
{
    return outcomeOf(std::move(task)).value_or(AuthError(AuthError::Kind::service, QStringLiteral("no failure")));
}

// A secret service that is there but keeps nothing (a locked or missing keyring).
class RefusingSecretStore final : public vek::SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return false; }
};

// A secret service that fails outright when it is read.
class BrokenSecretStore final : public vek::SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        throw std::runtime_error("keyring gone");
        co_return std::nullopt;
    }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return false; }
};

} // namespace

Q_DECLARE_METATYPE(AuthError::Kind)

class TestAuth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void human_data()
    {
        QTest::addColumn<AuthError::Kind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        const auto service = AuthError::Kind::service;
        const auto google = AuthError::Kind::google;
        const QString badLogin = QStringLiteral("Почта или пароль не подходят.");
        QTest::newRow("invalid-credential") << service << "invalid-credential" << badLogin;
        QTest::newRow("wrong-password") << service << "wrong-password" << badLogin;
        QTest::newRow("user-not-found") << service << "user-not-found" << badLogin;
        QTest::newRow("INVALID_LOGIN_CREDENTIALS") << service << "INVALID_LOGIN_CREDENTIALS" << badLogin;
        QTest::newRow("email-already-in-use") << service << "email-already-in-use"
                                              << "Аккаунт с такой почтой уже есть — войди в него.";
        QTest::newRow("weak-password") << service << "weak-password" << "Пароль слишком простой: нужно хотя бы 6 знаков.";
        QTest::newRow("invalid-email") << service << "invalid-email" << "Похоже, в адресе почты ошибка.";
        QTest::newRow("network-request-failed") << service << "network-request-failed"
                                                << "Нет связи с интернетом. Проверь сеть и попробуй ещё раз.";
        QTest::newRow("too-many-requests") << service << "too-many-requests" << "Слишком много попыток. Подожди пару минут.";
        QTest::newRow("user-disabled") << service << "user-disabled" << "Этот аккаунт отключён.";
        QTest::newRow("operation-not-allowed") << service << "operation-not-allowed" << "Этот способ входа пока не включён.";
        QTest::newRow("keychain-error") << service << "keychain-error"
                                        << "Не получилось сохранить вход в связке ключей компьютера. Скачай свежую версию Vekmora с vekmora.test.";
        QTest::newRow("account-exists") << service << "account-exists-with-different-credential"
                                        << "Эта почта уже входила другим способом. Войди так же, как в первый раз.";
        QTest::newRow("internal-error") << service << "internal-error" << "Сервер входа не ответил. Попробуй ещё раз через минуту.";
        QTest::newRow("unknown code") << service << "quota-exceeded" << "Не получилось войти. Попробуй ещё раз. (код: quota-exceeded)";
        QTest::newRow("other letter case") << service << "Wrong-Password" << "Не получилось войти. Попробуй ещё раз. (код: Wrong-Password)";
        QTest::newRow("google interrupted") << google << "interrupted" << "Вход через Google прервался. Попробуй ещё раз.";
        QTest::newRow("google window") << google << "window-not-opened"
                                       << "Окно входа Google не открылось. Закрой Vekmora, открой снова и попробуй ещё раз.";
        QTest::newRow("google configuration") << google << "configuration"
                                              << "Вход через Google в этой версии настроен неверно. Скачай свежую Vekmora с vekmora.test.";
        QTest::newRow("google wrong account") << google << "wrong-account"
                                              << "Выбран другой аккаунт Google. Выбери тот же, что в прошлый раз.";
        QTest::newRow("google cancelled") << google << "cancelled" << "Google не пустил войти. Попробуй ещё раз или войди по почте.";
        QTest::newRow("socket failure") << AuthError::Kind::network << "timeout"
                                        << "Нет связи с интернетом. Проверь сеть и попробуй ещё раз.";
    }
    void human()
    {
        QFETCH(AuthError::Kind, kind);
        QFETCH(QString, code);
        QFETCH(QString, text);
        vektest::FakeIdentity identity; // the download site comes from the configuration
        QCOMPARE(VekAuth::human(AuthError(kind, code)), text);
        QCOMPARE(VekAuth::human(std::make_exception_ptr(AuthError(kind, code))), text);
    }
    void humanOfAnythingElse()
    {
        QCOMPARE(VekAuth::human(std::make_exception_ptr(std::runtime_error("boom"))),
                 QStringLiteral("Не получилось войти. Попробуй ещё раз или войди по почте."));
    }

    void withoutServiceThereIsNoAccount()
    {
        vek::CloudConfig empty;
        vek::CloudConfig::install(&empty);
        VekAuth::resetForTests();
        QTest::ignoreMessage(QtDebugMsg, "Firebase: нет настроек облачного проекта");
        QVERIFY(!QCoro::waitFor(VekAuth::init()));
        QVERIFY(!VekAuth::user());
        QVERIFY(!QCoro::waitFor(VekAuth::voiceIdToken()));
        vek::CloudConfig::install(nullptr);
    }

    // A service that cannot start says so in its debug line and leaves the app without an
    // account; the start goes on.
    void serviceThatCannotStart()
    {
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        BrokenSecretStore broken;
        vek::SecretStore::install(&broken);
        VekAuth::resetForTests();
        QTest::ignoreMessage(QtDebugMsg, "Firebase: keyring gone");
        QVERIFY(!QCoro::waitFor(VekAuth::init()));
        QVERIFY(!VekAuth::ready());
        QVERIFY(!VekAuth::user());
        vek::SecretStore::install(&identity.secrets);
    }

    // The service's own error messages reach the screens as the codes the texts are keyed by.
    void serviceErrorsMapped()
    {
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        identity.addUser(QStringLiteral("anna@example.com"), QStringLiteral("secret1"));
        QVERIFY(QCoro::waitFor(VekAuth::init()));

        QTest::ignoreMessage(QtDebugMsg, "Вход: invalid-credential");
        AuthError e = authFailureOf(VekAuth::signIn(QStringLiteral("anna@example.com"), QStringLiteral("nope")));
        QCOMPARE(e.code(), QStringLiteral("invalid-credential"));
        QCOMPARE(VekAuth::human(e), QStringLiteral("Почта или пароль не подходят."));

        QTest::ignoreMessage(QtDebugMsg, "Вход: email-already-in-use");
        e = authFailureOf(VekAuth::signUp({}, QStringLiteral("anna@example.com"), QStringLiteral("secret2")));
        QCOMPARE(e.code(), QStringLiteral("email-already-in-use"));

        QTest::ignoreMessage(QtDebugMsg, "Вход: weak-password");
        e = authFailureOf(VekAuth::signUp({}, QStringLiteral("oleg@example.com"), QStringLiteral("123")));
        QCOMPARE(e.code(), QStringLiteral("weak-password"));

        vek::cloudNetwork().clearConnectionCache();
        identity.server.stop();
        QTest::ignoreMessage(QtDebugMsg, "Вход: network-request-failed");
        e = authFailureOf(VekAuth::signIn(QStringLiteral("anna@example.com"), QStringLiteral("secret1")));
        QCOMPARE(VekAuth::human(e), QStringLiteral("Нет связи с интернетом. Проверь сеть и попробуй ещё раз."));
        QVERIFY(!VekAuth::user());
    }

    void providerOrder_data()
    {
        QTest::addColumn<QStringList>("providers");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("name");
        QTest::newRow("password") << QStringList{"password"} << "password" << "почта и пароль";
        QTest::newRow("google before password") << QStringList{"password", "google.com"} << "google.com" << "Google";
        QTest::newRow("apple first") << QStringList{"google.com", "password", "apple.com"} << "apple.com" << "Apple";
        QTest::newRow("none of the three") << QStringList{"github.com"} << "" << "";
    }
    void providerOrder()
    {
        QFETCH(QStringList, providers);
        QFETCH(QString, provider);
        QFETCH(QString, name);
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        const QString uid = identity.addUser(QStringLiteral("anna@example.com"), QStringLiteral("secret1"), providers);
        QVERIFY(QCoro::waitFor(VekAuth::init()));
        QSignalSpy changes(VekAuth::changes(), &vek::AuthChanges::userChanged);
        QCoro::waitFor(VekAuth::signIn(QStringLiteral("anna@example.com"), QStringLiteral("secret1")));
        QCOMPARE(VekAuth::user()->uid, uid);
        QCOMPARE(VekAuth::provider().value_or(QString()), provider);
        QCOMPARE(VekAuth::providerName(), name);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().value<std::optional<vek::AuthUser>>()->uid, uid);
    }

    // The account survives a restart through the secret store, never the preferences.
    void accountKeptInSecretStore()
    {
        vektest::TempEnv env;
        vektest::ManualClock clock;
        vektest::ClockScope scope(&clock);
        vektest::FakeIdentity identity;
        const QString uid = identity.addUser(QStringLiteral("anna@example.com"), QStringLiteral("secret1"));
        QVERIFY(QCoro::waitFor(VekAuth::init()));
        QCoro::waitFor(VekAuth::signIn(QStringLiteral("anna@example.com"), QStringLiteral("secret1")));
        const QString first = QCoro::waitFor(VekAuth::idToken()).value();
        QVERIFY(!env.configContents().contains("refresh."));
        QVERIFY(identity.secrets.all().value(QStringLiteral("auth.session")).contains(QStringLiteral("refresh.") + uid));

        VekAuth::resetForTests(); // a new run
        QVERIFY(QCoro::waitFor(VekAuth::init()));
        QCOMPARE(VekAuth::user()->email, QStringLiteral("anna@example.com"));
        const QString second = QCoro::waitFor(VekAuth::idToken()).value();
        QVERIFY(second != first);
        QCOMPARE(identity.server.count("/v1/token"), 1);
        // Fresh for an hour less a minute, then refreshed.
        clock.advance(3540'000 - 1);
        QCOMPARE(QCoro::waitFor(VekAuth::idToken()), std::optional<QString>(second));
        clock.advance(1);
        QVERIFY(QCoro::waitFor(VekAuth::idToken()) != std::optional<QString>(second));
        QCOMPARE(identity.server.count("/v1/token"), 2);

        QCoro::waitFor(VekAuth::signOut());
        QVERIFY(!VekAuth::user());
        QVERIFY(identity.secrets.all().isEmpty());
    }

    // An account that could not be kept is not signed in; an anonymous one for voice
    // tokens lives for the run.
    void secretStoreRefuses()
    {
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        RefusingSecretStore refusing;
        vek::SecretStore::install(&refusing);
        identity.addUser(QStringLiteral("anna@example.com"), QStringLiteral("secret1"));
        QVERIFY(QCoro::waitFor(VekAuth::init()));
        QTest::ignoreMessage(QtDebugMsg, "Вход: keychain-error");
        const AuthError e = authFailureOf(VekAuth::signIn(QStringLiteral("anna@example.com"), QStringLiteral("secret1")));
        QCOMPARE(e.code(), QStringLiteral("keychain-error"));
        QVERIFY(!VekAuth::user());
        QVERIFY(QCoro::waitFor(VekAuth::voiceIdToken()));
        QVERIFY(!env.configContents().contains("refresh."));
        vek::SecretStore::install(&identity.secrets);
    }

    void signUpSetsNameOnlyWhenGiven()
    {
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        QVERIFY(QCoro::waitFor(VekAuth::init()));
        QCoro::waitFor(VekAuth::signUp({}, QStringLiteral("a@example.com"), QStringLiteral("secret1")));
        QCOMPARE(identity.server.count("/v1/accounts:update"), 0);
        QCOMPARE(VekAuth::providerName(), QStringLiteral("почта и пароль"));
        QCoro::waitFor(VekAuth::signUp(QStringLiteral("Анна"), QStringLiteral("b@example.com"), QStringLiteral("secret1")));
        QCOMPARE(identity.server.count("/v1/accounts:update"), 1);
        QCOMPARE(VekAuth::user()->displayName, QStringLiteral("Анна"));
    }

    void voiceTokenSignsInAnonymouslyOnce()
    {
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        QSignalSpy changes(VekAuth::changes(), &vek::AuthChanges::userChanged);
        const std::optional<QString> first = QCoro::waitFor(VekAuth::voiceIdToken());
        QVERIFY(first && !first->isEmpty());
        const std::optional<QString> second = QCoro::waitFor(VekAuth::voiceIdToken());
        QCOMPARE(second, first);
        QCOMPARE(identity.server.count("/v1/accounts:signUp"), 1);
        QVERIFY(!VekAuth::user());
        QVERIFY(!VekAuth::provider());
        for (const QList<QVariant> &change : std::as_const(changes))
            QVERIFY(!change.first().value<std::optional<vek::AuthUser>>());
    }

    void googleSignIn_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<QString>("outcome"); // "signed in", "cancelled" or the error code
        using Owner = vektest::FakeBrowser::Owner;
        QTest::newRow("consents") << int(Owner::consents) << "signed in";
        QTest::newRow("refuses") << int(Owner::refuses) << "cancelled";
        QTest::newRow("no browser") << int(Owner::opensNothing) << "window-not-opened";
    }
    void googleSignIn()
    {
        QFETCH(int, owner);
        QFETCH(QString, outcome);
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        identity.browser.owner = vektest::FakeBrowser::Owner(owner);
        identity.setGoogleAccount(identity.addUser(QStringLiteral("g@example.com"), {}, {"google.com"}));
        QVERIFY(QCoro::waitFor(VekAuth::init()));
        if (outcome.contains(QLatin1Char('-')))
            QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Вход: ") + outcome));
        std::optional<bool> signedIn;
        if (const std::optional<AuthError> error = outcomeOf(VekAuth::signInWithGoogle(), &signedIn)) {
            QCOMPARE(error->kind(), AuthError::Kind::google);
            QCOMPARE(error->code(), outcome);
        } else {
            QCOMPARE(*signedIn ? QStringLiteral("signed in") : QStringLiteral("cancelled"), outcome);
        }
        QCOMPARE(VekAuth::providerName(), outcome == QLatin1String("signed in") ? QStringLiteral("Google") : QString());
        if (owner != int(vektest::FakeBrowser::Owner::opensNothing)) {
            const QUrl consent = identity.browser.lastOpened;
            QVERIFY(consent.toString().startsWith(identity.config.googleAuthUrl));
            const QUrlQuery query(consent);
            QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
            QVERIFY(query.queryItemValue(QStringLiteral("redirect_uri")).startsWith(QLatin1String("http://127.0.0.1:")));
        }
    }

    // Removing the office link needs the account's right to it, so it waits for the
    // re-authentication: a wrong password leaves both account and link in place.
    void deleteAccount()
    {
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        const QString uid = identity.addUser(QStringLiteral("anna@example.com"), QStringLiteral("secret1"));
        const QByteArray linkPath = "/users/" + uid.toLatin1() + "/office.json";
        VekAuth::setBeforeDeletion(&vek::OfficeLink::forget);
        identity.server.route("DELETE", linkPath, vektest::Reply::json("null"));
        QVERIFY(QCoro::waitFor(VekAuth::init()));
        QCoro::waitFor(VekAuth::signIn(QStringLiteral("anna@example.com"), QStringLiteral("secret1")));

        QTest::ignoreMessage(QtDebugMsg, "Удаление аккаунта: invalid-credential");
        const AuthError wrong = authFailureOf(VekAuth::deleteAccount(QStringLiteral("wrong")));
        QCOMPARE(wrong.code(), QStringLiteral("invalid-credential"));
        QCOMPARE(identity.server.count(linkPath), 0);
        QVERIFY(identity.userExists(uid));
        QCOMPARE(VekAuth::user()->uid, uid);

        QVERIFY(QCoro::waitFor(VekAuth::deleteAccount(QStringLiteral("secret1"))));
        QCOMPARE(identity.server.count(linkPath), 1);
        QVERIFY(!identity.userExists(uid));
        QVERIFY(!VekAuth::user());
        QVERIFY(identity.secrets.all().isEmpty());
        // The link went with a token of the re-authenticated account, before the deletion.
        const QList<vektest::Recorded> log = identity.server.requests();
        qsizetype linkAt = -1, deleteAt = -1;
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log[i].path == linkPath)
                linkAt = i;
            if (log[i].path == "/v1/accounts:delete")
                deleteAt = i;
        }
        QVERIFY(linkAt >= 0 && linkAt < deleteAt);
    }

    void appleAccountCannotBeDeletedHere()
    {
        vektest::TempEnv env;
        vektest::FakeIdentity identity;
        const QString uid = identity.addUser(QStringLiteral("a@example.com"), QStringLiteral("secret1"),
                                             {"apple.com", "password"});
        QVERIFY(QCoro::waitFor(VekAuth::init()));
        QCoro::waitFor(VekAuth::signIn(QStringLiteral("a@example.com"), QStringLiteral("secret1")));
        QVERIFY(!QCoro::waitFor(VekAuth::deleteAccount(QStringLiteral("secret1"))));
        QVERIFY(identity.userExists(uid));
        QCOMPARE(identity.server.count("/v1/accounts:delete"), 0);
    }
};

VEK_TEST(TestAuth)
#include "tst_auth.moc"
