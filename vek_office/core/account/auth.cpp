#include "vek_office/core/account/auth.h"

#include "vek_office/core/base/json_parse.h"
#include "vek_office/core/base/clock.h"
#include "vek_office/core/account/cloud_config.h"
#include "vek_office/core/base/gate.h"
#include "vek_office/core/account/google_sign_in.h"
#include "vek_office/core/engine/http_call.h"
#include "vek_office/core/base/json_read.h"
#include "vek_office/core/platform/apple_sign_in.h"
#include "vek_office/core/platform/secret_store.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QHash>
#include <QUrlQuery>

namespace vek {

namespace {

// How long one call to the sign-in service may take.
constexpr qint64 kServiceLimitMs = 20'000;
// An ID token is refreshed this long before it expires.
constexpr qint64 kTokenMarginMs = 60'000;
const QString kSessionKey = QStringLiteral("auth.session");

// The signed-in account with its tokens. Only the user and the refresh token are stored.
struct Session {
    AuthUser user;
    QString refreshToken;
    QString idToken;
    qint64 idTokenExpiresMs = 0;
};

struct AuthState {
    bool ready = false;
    std::optional<Session> session;
    GoogleSignIn *google = nullptr; // made at the first Google use
    Gate *anonymousSignIn = nullptr; // an anonymous sign-in under way
    AuthChanges changes;
    std::function<QCoro::Task<>()> beforeDeletion;
};

AuthState &state()
{
    static AuthState s;
    return s;
}

std::optional<AuthUser> real(const std::optional<Session> &session)
{
    if (!session || session->user.anonymous)
        return std::nullopt;
    return session->user;
}

void announce()
{
    if (state().ready)
        Q_EMIT state().changes.userChanged(real(state().session));
}

// ---- the service's REST interface

// The sign-in service's error messages, as its clients name them.
QString serviceCode(const QString &message)
{
    static const QHash<QString, QString> codes{
        {QStringLiteral("EMAIL_EXISTS"), QStringLiteral("email-already-in-use")},
        {QStringLiteral("EMAIL_NOT_FOUND"), QStringLiteral("user-not-found")},
        {QStringLiteral("USER_NOT_FOUND"), QStringLiteral("user-not-found")},
        {QStringLiteral("INVALID_PASSWORD"), QStringLiteral("wrong-password")},
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QStringLiteral("invalid-credential")},
        {QStringLiteral("INVALID_IDP_RESPONSE"), QStringLiteral("invalid-credential")},
        {QStringLiteral("USER_DISABLED"), QStringLiteral("user-disabled")},
        {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), QStringLiteral("too-many-requests")},
        {QStringLiteral("OPERATION_NOT_ALLOWED"), QStringLiteral("operation-not-allowed")},
        {QStringLiteral("PASSWORD_LOGIN_DISABLED"), QStringLiteral("operation-not-allowed")},
        {QStringLiteral("WEAK_PASSWORD"), QStringLiteral("weak-password")},
        {QStringLiteral("INVALID_EMAIL"), QStringLiteral("invalid-email")},
        {QStringLiteral("MISSING_EMAIL"), QStringLiteral("invalid-email")},
        {QStringLiteral("FEDERATED_USER_ID_ALREADY_LINKED"), QStringLiteral("credential-already-in-use")},
        {QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"), QStringLiteral("requires-recent-login")},
        {QStringLiteral("TOKEN_EXPIRED"), QStringLiteral("user-token-expired")},
        {QStringLiteral("INVALID_ID_TOKEN"), QStringLiteral("invalid-user-token")},
        {QStringLiteral("INVALID_REFRESH_TOKEN"), QStringLiteral("invalid-user-token")},
        {QStringLiteral("INTERNAL_ERROR"), QStringLiteral("internal-error")},
    };
    // Messages may carry a detail after the code: "WEAK_PASSWORD : Password should be ...".
    const QString head = message.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
    if (const auto it = codes.constFind(head); it != codes.cend())
        return *it;
    return head.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

AuthError serviceError(const HttpResult &result, const Json &doc)
{
    if (doc.is_object() && doc.contains("error") && doc["error"].is_object()) {
        const Json &error = doc["error"];
        if (error.contains("message") && error["message"].is_string())
            return AuthError(AuthError::Kind::service, serviceCode(toQString(error["message"].get<std::string>())));
    }
    return AuthError(AuthError::Kind::service,
                     result.status >= 500 ? QStringLiteral("internal-error") : QStringLiteral("unknown"));
}

QUrl serviceUrl(const QString &base, const QString &path)
{
    QUrl url(base + path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), CloudConfig::get().apiKey);
    url.setQuery(query);
    return url;
}

QCoro::Task<Json> post(QUrl url, QByteArray body, QByteArray contentType)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    const HttpResult result = co_await httpCall(request, "POST", body, kServiceLimitMs);
    if (result.transportFailed())
        throw AuthError(AuthError::Kind::service, QStringLiteral("network-request-failed"));
    Json doc = parseJson(result.body.cbegin(), result.body.cend());
    if (!result.ok())
        throw serviceError(result, doc);
    if (!doc.is_object())
        throw AuthError(AuthError::Kind::service, QStringLiteral("internal-error"));
    co_return doc;
}

// One call of the accounts interface ("accounts:signUp", ...).
QCoro::Task<Json> accounts(QString method, Json body)
{
    const QUrl url = serviceUrl(CloudConfig::get().authUrl, QStringLiteral("/v1/accounts:") + method);
    co_return co_await post(url, QByteArray::fromStdString(body.dump()), "application/json");
}

QString text(const Json &doc, const char *key)
{
    return doc.contains(key) ? textFormOf(doc[key]) : QString();
}

qint64 expiresAt(const Json &doc, const char *key)
{
    const qint64 seconds = doc.contains(key) ? text(doc, key).toLongLong() : 3600;
    return Clock::get()->nowMs() + seconds * 1000;
}

// A session from a sign-in answer (signUp, signInWithPassword, signInWithIdp).
Session sessionFrom(const Json &doc, bool anonymous)
{
    Session s;
    s.user.uid = text(doc, "localId");
    s.user.email = text(doc, "email");
    s.user.displayName = text(doc, "displayName");
    s.user.anonymous = anonymous;
    s.refreshToken = text(doc, "refreshToken");
    s.idToken = text(doc, "idToken");
    s.idTokenExpiresMs = expiresAt(doc, "expiresIn");
    if (s.user.uid.isEmpty() || s.idToken.isEmpty() || s.refreshToken.isEmpty())
        throw AuthError(AuthError::Kind::service, QStringLiteral("internal-error"));
    return s;
}

// Fills the account's profile and providers from the service.
QCoro::Task<> lookUp(Session &s)
{
    const Json request{{"idToken", toStd(s.idToken)}};
    const Json doc = co_await accounts(QStringLiteral("lookup"), request);
    if (!doc.contains("users") || !doc["users"].is_array() || doc["users"].empty())
        throw AuthError(AuthError::Kind::service, QStringLiteral("user-not-found"));
    const Json &user = doc["users"][0];
    s.user.email = text(user, "email");
    s.user.displayName = text(user, "displayName");
    s.user.providers.clear();
    if (user.contains("providerUserInfo") && user["providerUserInfo"].is_array()) {
        for (const Json &info : user["providerUserInfo"]) {
            if (info.is_object() && info.contains("providerId"))
                s.user.providers.append(textFormOf(info["providerId"]));
        }
    }
}

// ---- keeping the account

Json storedForm(const Session &s)
{
    Json providers = Json::array();
    for (const QString &p : s.user.providers)
        providers.push_back(toStd(p));
    return Json{{"uid", toStd(s.user.uid)},
                {"email", toStd(s.user.email)},
                {"displayName", toStd(s.user.displayName)},
                {"anonymous", s.user.anonymous},
                {"providers", providers},
                {"refreshToken", toStd(s.refreshToken)}};
}

std::optional<Session> sessionFromStore(const QString &stored)
{
    const Json doc = Json::parse(stored.toStdString(), nullptr, false);
    if (!doc.is_object())
        return std::nullopt;
    try {
        const JsonReader r(doc, "session");
        Session s;
        s.user.uid = r.text("uid");
        s.user.email = r.text("email");
        s.user.displayName = r.text("displayName");
        s.user.anonymous = r.flag("anonymous");
        s.user.providers = r.textFormList("providers");
        s.refreshToken = r.text("refreshToken");
        if (s.user.uid.isEmpty() || s.refreshToken.isEmpty())
            return std::nullopt;
        return s;
    } catch (const RecordError &) {
        return std::nullopt;
    }
}

// Makes the session current and keeps it in the secret store. A store that refuses an
// account fails the sign-in, since it would be lost at the next start; an anonymous one
// only serves voice tokens, so it may live for this run alone.
QCoro::Task<> adopt(Session s)
{
    const bool kept = co_await SecretStore::get()->write(kSessionKey, QString::fromStdString(storedForm(s).dump()));
    if (!kept && !s.user.anonymous)
        throw AuthError(AuthError::Kind::service, QStringLiteral("keychain-error"));
    state().session = std::move(s);
    announce();
}

QCoro::Task<> forgetSession()
{
    state().session.reset();
    co_await SecretStore::get()->remove(kSessionKey);
    announce();
}

QCoro::Task<> signInWith(Json doc, bool anonymous)
{
    Session s = sessionFrom(doc, anonymous);
    if (!anonymous)
        co_await lookUp(s);
    co_await adopt(std::move(s));
}

// Errors of a refresh that mean the stored account is gone for good.
bool endsSession(const QString &code)
{
    static const QStringList codes{QStringLiteral("user-token-expired"), QStringLiteral("invalid-user-token"),
                                   QStringLiteral("user-not-found"), QStringLiteral("user-disabled")};
    return codes.contains(code);
}

QCoro::Task<std::optional<QString>> refreshedIdToken()
{
    const QString refreshToken = state().session->refreshToken;
    const QString uid = state().session->user.uid;
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), refreshToken);
    Json doc;
    std::optional<AuthError> failure;
    try {
        doc = co_await post(serviceUrl(CloudConfig::get().tokenUrl, QStringLiteral("/v1/token")),
                            form.toString(QUrl::FullyEncoded).toUtf8().replace('+', "%2B"),
                            "application/x-www-form-urlencoded");
    } catch (const AuthError &error) {
        failure = error;
    }
    if (failure) {
        if (state().session && state().session->user.uid == uid && endsSession(failure->code()))
            co_await forgetSession();
        co_return std::nullopt;
    }
    // Someone may have signed out or in while the refresh ran.
    if (!state().session || state().session->user.uid != uid)
        co_return std::nullopt;
    Session s = *state().session;
    s.idToken = text(doc, "id_token");
    s.idTokenExpiresMs = expiresAt(doc, "expires_in");
    const QString rotated = text(doc, "refresh_token");
    if (s.idToken.isEmpty())
        co_return std::nullopt;
    if (!rotated.isEmpty() && rotated != s.refreshToken) {
        s.refreshToken = rotated;
        if (!co_await SecretStore::get()->write(kSessionKey, QString::fromStdString(storedForm(s).dump())))
            co_return std::nullopt;
    }
    state().session = s;
    announce();
    co_return s.idToken;
}

GoogleSignIn *google()
{
    if (!state().google)
        state().google = new GoogleSignIn;
    return state().google;
}

// Checks that a re-authentication reached the same account and takes its fresh tokens.
void takeReauthentication(const Json &doc, AuthError mismatch)
{
    Session fresh = sessionFrom(doc, false);
    Session &s = *state().session;
    if (fresh.user.uid != s.user.uid)
        throw mismatch;
    s.idToken = fresh.idToken;
    s.idTokenExpiresMs = fresh.idTokenExpiresMs;
}

Json idpRequest(const QString &postBody)
{
    return Json{{"postBody", toStd(postBody)},
                {"requestUri", "http://localhost"},
                {"returnIdpCredential", true},
                {"returnSecureToken", true}};
}

Json passwordRequest(const QString &email, const QString &password)
{
    return Json{{"email", toStd(email)}, {"password", toStd(password)}, {"returnSecureToken", true}};
}

QString googlePostBody(const QString &idToken)
{
    QUrlQuery body;
    body.addQueryItem(QStringLiteral("id_token"), idToken);
    body.addQueryItem(QStringLiteral("providerId"), VekAuth::googleProvider);
    return body.toString(QUrl::FullyEncoded);
}

// Asks Apple for a credential; none when the owner cancelled.
QCoro::Task<std::optional<QString>> appleReauthenticationBody(QString &authorizationCode)
{
    static const QString alphabet =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz-._");
    const QString rawNonce = secureRandomText(32, alphabet);
    const QString hashed =
        QString::fromLatin1(QCryptographicHash::hash(rawNonce.toUtf8(), QCryptographicHash::Sha256).toHex());
    const std::optional<AppleCredential> apple = co_await AppleSignIn::get()->credential({}, hashed);
    if (!apple)
        co_return std::nullopt;
    authorizationCode = apple->authorizationCode;
    QUrlQuery body;
    body.addQueryItem(QStringLiteral("id_token"), apple->identityToken);
    body.addQueryItem(QStringLiteral("access_token"), apple->authorizationCode);
    body.addQueryItem(QStringLiteral("nonce"), rawNonce);
    body.addQueryItem(QStringLiteral("providerId"), VekAuth::appleProvider);
    co_return body.toString(QUrl::FullyEncoded);
}

// Re-authenticates the current user by its provider; false when the owner cancelled.
QCoro::Task<bool> reauthenticate(QString password)
{
    const std::optional<QString> provider = VekAuth::provider();
    const AuthError mismatch(AuthError::Kind::service, QStringLiteral("user-mismatch"));
    if (provider == VekAuth::appleProvider) {
        QString code;
        const std::optional<QString> body = co_await appleReauthenticationBody(code);
        if (!body)
            co_return false;
        const Json request = idpRequest(*body);
        takeReauthentication(co_await accounts(QStringLiteral("signInWithIdp"), request), mismatch);
        const Json revoke{{"idToken", toStd(state().session->idToken)},
                          {"providerId", toStd(VekAuth::appleProvider)},
                          {"tokenType", "CODE"},
                          {"token", toStd(code)}};
        co_await accounts(QStringLiteral("revokeToken"), revoke);
    } else if (provider == VekAuth::googleProvider) {
        const std::optional<QString> idToken = co_await google()->signIn();
        if (!idToken)
            co_return false;
        const Json request = idpRequest(googlePostBody(*idToken));
        takeReauthentication(co_await accounts(QStringLiteral("signInWithIdp"), request),
                             AuthError(AuthError::Kind::google, QStringLiteral("wrong-account")));
    } else if (provider == VekAuth::passwordProvider) {
        const Json request = passwordRequest(state().session->user.email, password);
        takeReauthentication(co_await accounts(QStringLiteral("signInWithPassword"), request), mismatch);
    }
    co_return true;
}

void debugLine(const char *prefix, std::exception_ptr failure)
{
    QString detail;
    try {
        std::rethrow_exception(failure);
    } catch (const AuthError &error) {
        detail = error.code();
    } catch (const std::exception &error) {
        detail = QString::fromUtf8(error.what());
    } catch (...) {
        detail = QStringLiteral("?");
    }
    qDebug().noquote() << QString::fromUtf8(prefix) + detail;
}

// Runs a sign-in step, writing the sign-in debug line when it fails.
template <typename T>
QCoro::Task<T> logged(const char *prefix, QCoro::Task<T> task)
{
    std::exception_ptr failure;
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    debugLine(prefix, failure);
    std::rethrow_exception(failure);
}

QCoro::Task<> logged(const char *prefix, QCoro::Task<> task)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    debugLine(prefix, failure);
    std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<bool> VekAuth::init()
{
    if (state().ready)
        co_return true;
    if (!CloudConfig::get().hasAuth()) {
        qDebug().noquote() << QStringLiteral("Firebase: нет настроек облачного проекта");
        co_return false;
    }
    std::optional<QString> stored;
    try {
        stored = co_await SecretStore::get()->read(kSessionKey);
    } catch (...) {
        // The service cannot start: it stays off, and the app runs without an account.
        debugLine("Firebase: ", std::current_exception());
        co_return false;
    }
    if (state().ready) // a concurrent start finished first
        co_return true;
    if (stored)
        state().session = sessionFromStore(*stored);
    state().ready = true;
    co_return true;
}

bool VekAuth::ready()
{
    return state().ready;
}

std::optional<AuthUser> VekAuth::user()
{
    return state().ready ? real(state().session) : std::nullopt;
}

AuthChanges *VekAuth::changes()
{
    return &state().changes;
}

QCoro::Task<> VekAuth::signIn(QString email, QString password)
{
    co_await logged("Вход: ", [](QString email, QString password) -> QCoro::Task<> {
        const Json request = passwordRequest(email, password);
        const Json doc = co_await accounts(QStringLiteral("signInWithPassword"), request);
        co_await signInWith(doc, false);
    }(email, password));
}

QCoro::Task<> VekAuth::signUp(QString name, QString email, QString password)
{
    co_await logged("Вход: ", [](QString name, QString email, QString password) -> QCoro::Task<> {
        const Json request = passwordRequest(email, password);
        const Json doc = co_await accounts(QStringLiteral("signUp"), request);
        Session s = sessionFrom(doc, false);
        s.user.email = email;
        s.user.providers = {VekAuth::passwordProvider};
        co_await adopt(s);
        if (name.isEmpty())
            co_return;
        const Json update{{"idToken", toStd(s.idToken)}, {"displayName", toStd(name)}, {"returnSecureToken", false}};
        co_await accounts(QStringLiteral("update"), update);
        if (state().session && state().session->user.uid == s.user.uid) {
            state().session->user.displayName = name;
            announce();
        }
    }(name, email, password));
}

QCoro::Task<> VekAuth::resetPassword(QString email)
{
    const Json request{{"requestType", "PASSWORD_RESET"}, {"email", toStd(email)}};
    co_await accounts(QStringLiteral("sendOobCode"), request);
}

QCoro::Task<bool> VekAuth::signInWithGoogle()
{
    co_return co_await logged("Вход: ", []() -> QCoro::Task<bool> {
        const std::optional<QString> idToken = co_await google()->signIn();
        if (!idToken)
            co_return false;
        const Json request = idpRequest(googlePostBody(*idToken));
        const Json doc = co_await accounts(QStringLiteral("signInWithIdp"), request);
        // The e-mail already belongs to an account made another way.
        if (doc.contains("needConfirmation") && doc["needConfirmation"] == true)
            throw AuthError(AuthError::Kind::service, QStringLiteral("account-exists-with-different-credential"));
        co_await signInWith(doc, false);
        co_return true;
    }());
}

std::optional<QString> VekAuth::provider()
{
    const std::optional<AuthUser> current = user();
    if (!current)
        return std::nullopt;
    for (const QString &p : {appleProvider, googleProvider, passwordProvider}) {
        if (current->providers.contains(p))
            return p;
    }
    return std::nullopt;
}

QString VekAuth::providerName()
{
    const std::optional<QString> p = provider();
    if (p == appleProvider)
        return QStringLiteral("Apple");
    if (p == googleProvider)
        return QStringLiteral("Google");
    if (p == passwordProvider)
        return QStringLiteral("почта и пароль");
    return {};
}

QCoro::Task<bool> VekAuth::deleteAccount(QString password)
{
    co_return co_await logged("Удаление аккаунта: ", [](QString password) -> QCoro::Task<bool> {
        if (!state().session)
            throw AuthError(AuthError::Kind::service, QStringLiteral("no-current-user"));
        const QString uid = state().session->user.uid;
        if (!co_await reauthenticate(password))
            co_return false;
        if (!state().session || state().session->user.uid != uid)
            throw AuthError(AuthError::Kind::service, QStringLiteral("user-mismatch"));
        // The link goes first: once the account is gone, nobody may remove it any more.
        if (state().beforeDeletion)
            co_await state().beforeDeletion();
        const Json request{{"idToken", toStd(state().session->idToken)}};
        co_await accounts(QStringLiteral("delete"), request);
        if (state().google)
            state().google->signOut();
        co_await forgetSession();
        co_return true;
    }(password));
}

void VekAuth::setBeforeDeletion(std::function<QCoro::Task<>()> step)
{
    state().beforeDeletion = std::move(step);
}

QCoro::Task<> VekAuth::signOut()
{
    if (state().google)
        state().google->signOut();
    co_await forgetSession();
}

QCoro::Task<std::optional<QString>> VekAuth::voiceIdToken()
{
    if (!co_await init())
        co_return std::nullopt;
    AuthState &s = state();
    if (!s.session && s.anonymousSignIn) {
        co_await s.anonymousSignIn->wait();
    } else if (!s.session) {
        Gate done;
        s.anonymousSignIn = &done;
        try {
            const Json request{{"returnSecureToken", true}};
            const Json doc = co_await accounts(QStringLiteral("signUp"), request);
            if (!s.session)
                co_await signInWith(doc, true);
        } catch (const AuthError &) {
            // No account, no token: the caller goes on without one.
        }
        s.anonymousSignIn = nullptr;
        done.open();
    }
    co_return co_await idToken();
}

QCoro::Task<std::optional<QString>> VekAuth::idToken()
{
    const AuthState &s = state();
    if (!s.ready || !s.session)
        co_return std::nullopt;
    if (!s.session->idToken.isEmpty() && s.session->idTokenExpiresMs - kTokenMarginMs > Clock::get()->nowMs())
        co_return std::optional<QString>(s.session->idToken); // a copy: the session keeps its token
    co_return co_await refreshedIdToken();
}

QString VekAuth::human(const AuthError &error)
{
    const QString code = error.code();
    const QString site = CloudConfig::get().downloadSite;
    switch (error.kind()) {
    case AuthError::Kind::network:
        return QStringLiteral("Нет связи с интернетом. Проверь сеть и попробуй ещё раз.");
    case AuthError::Kind::google:
        if (code == QLatin1String("interrupted"))
            return QStringLiteral("Вход через Google прервался. Попробуй ещё раз.");
        if (code == QLatin1String("window-not-opened"))
            return QStringLiteral("Окно входа Google не открылось. Закрой Vekmora, открой снова и попробуй ещё раз.");
        if (code == QLatin1String("configuration"))
            return QStringLiteral("Вход через Google в этой версии настроен неверно. Скачай свежую Vekmora с %1.").arg(site);
        if (code == QLatin1String("wrong-account"))
            return QStringLiteral("Выбран другой аккаунт Google. Выбери тот же, что в прошлый раз.");
        return QStringLiteral("Google не пустил войти. Попробуй ещё раз или войди по почте.");
    case AuthError::Kind::service:
        break;
    }
    static const QHash<QString, QString> texts{
        {QStringLiteral("invalid-credential"), QStringLiteral("Почта или пароль не подходят.")},
        {QStringLiteral("wrong-password"), QStringLiteral("Почта или пароль не подходят.")},
        {QStringLiteral("user-not-found"), QStringLiteral("Почта или пароль не подходят.")},
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QStringLiteral("Почта или пароль не подходят.")},
        {QStringLiteral("email-already-in-use"), QStringLiteral("Аккаунт с такой почтой уже есть — войди в него.")},
        {QStringLiteral("weak-password"), QStringLiteral("Пароль слишком простой: нужно хотя бы 6 знаков.")},
        {QStringLiteral("invalid-email"), QStringLiteral("Похоже, в адресе почты ошибка.")},
        {QStringLiteral("network-request-failed"), QStringLiteral("Нет связи с интернетом. Проверь сеть и попробуй ещё раз.")},
        {QStringLiteral("too-many-requests"), QStringLiteral("Слишком много попыток. Подожди пару минут.")},
        {QStringLiteral("user-disabled"), QStringLiteral("Этот аккаунт отключён.")},
        {QStringLiteral("operation-not-allowed"), QStringLiteral("Этот способ входа пока не включён.")},
        {QStringLiteral("account-exists-with-different-credential"),
         QStringLiteral("Эта почта уже входила другим способом. Войди так же, как в первый раз.")},
        {QStringLiteral("internal-error"), QStringLiteral("Сервер входа не ответил. Попробуй ещё раз через минуту.")},
    };
    if (code == QLatin1String("keychain-error"))
        return QStringLiteral("Не получилось сохранить вход в связке ключей компьютера. Скачай свежую версию Vekmora с %1.").arg(site);
    if (const auto it = texts.constFind(code); it != texts.cend())
        return *it;
    return QStringLiteral("Не получилось войти. Попробуй ещё раз. (код: %1)").arg(code);
}

QString VekAuth::human(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthError &error) {
        return human(error);
    } catch (...) {
        return QStringLiteral("Не получилось войти. Попробуй ещё раз или войди по почте.");
    }
}

void VekAuth::resetForTests()
{
    AuthState &s = state();
    s.ready = false;
    s.session.reset();
    delete s.google;
    s.google = nullptr;
    s.anonymousSignIn = nullptr;
}

} // namespace vek
