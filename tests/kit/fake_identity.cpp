#include "fake_identity.h"

#include "vek_office/core/account/auth.h"
#include "vek_office/core/engine/http_call.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace vektest {

using vek::Json;

Json jsonOf(const QByteArray &body)
{
    return Json::parse(body.toStdString(), nullptr, false);
}

Reply serviceError(const char *message)
{
    return Reply::json(QByteArray(R"({"error":{"code":400,"message":")") + message + R"("}})", 400);
}

namespace {
QString field(const Json &body, const char *key)
{
    return body.contains(key) && body[key].is_string() ? QString::fromStdString(body[key].get<std::string>()) : QString();
}
} // namespace

QNetworkAccessManager &browserNetwork()
{
    static QNetworkAccessManager network;
    return network;
}

bool FakeBrowser::open(const QUrl &url)
{
    lastOpened = url;
    if (owner == Owner::opensNothing)
        return false;
    if (owner == Owner::walksAway)
        return true;
    const QUrlQuery query(url);
    QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    QUrlQuery back;
    if (owner == Owner::refuses)
        back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
    else
        back.addQueryItem(QStringLiteral("code"), QStringLiteral("code-") + query.queryItemValue(QStringLiteral("code_challenge")));
    back.addQueryItem(QStringLiteral("state"), query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
    redirect.setQuery(back);
    QNetworkReply *reply = browserNetwork().get(QNetworkRequest(redirect));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return true;
}

FakeIdentity::FakeIdentity()
{
    const QString base = server.baseUrl();
    config.apiKey = QStringLiteral("test-api-key");
    config.appId = QStringLiteral("test-app");
    config.projectId = QStringLiteral("test-project");
    config.authUrl = base;
    config.tokenUrl = base;
    config.databaseUrl = base;
    config.voiceTokenUrl = base + QStringLiteral("/voiceToken");
    config.googleClientId = QStringLiteral("test-client");
    config.googleAuthUrl = base + QStringLiteral("/google/auth");
    config.googleTokenUrl = base + QStringLiteral("/google/token");
    config.downloadSite = QStringLiteral("vekmora.test");
    vek::CloudConfig::install(&config);
    vek::SecretStore::install(&secrets);
    vek::Browser::install(&browser);
    vek::VekAuth::resetForTests();

    auto on = [this](const char *path, Reply (FakeIdentity::*handler)(const Recorded &)) {
        server.route("POST", path, [this, handler](const Recorded &r) { return (this->*handler)(r); });
    };
    on("/v1/accounts:signUp", &FakeIdentity::signUp);
    on("/v1/accounts:signInWithPassword", &FakeIdentity::signInWithPassword);
    on("/v1/accounts:signInWithIdp", &FakeIdentity::signInWithIdp);
    on("/v1/accounts:lookup", &FakeIdentity::lookup);
    on("/v1/accounts:update", &FakeIdentity::update);
    on("/v1/accounts:delete", &FakeIdentity::remove);
    on("/v1/token", &FakeIdentity::refresh);
    on("/google/token", &FakeIdentity::googleToken);
    server.route("POST", "/v1/accounts:sendOobCode", Reply::json(R"({"email":"x"})"));
}

FakeIdentity::~FakeIdentity()
{
    // Idle keep-alive connections would hold the server's stop for seconds.
    vek::cloudNetwork().clearConnectionCache();
    browserNetwork().clearConnectionCache();
    server.stop();
    vek::VekAuth::resetForTests();
    vek::Browser::install(nullptr);
    vek::SecretStore::install(nullptr);
    vek::CloudConfig::install(nullptr);
}

QString FakeIdentity::addUser(const QString &email, const QString &password, const QStringList &providers)
{
    std::lock_guard lock(m_mutex);
    User u;
    u.uid = QStringLiteral("uid%1").arg(m_next++);
    u.email = email;
    u.password = password;
    u.providers = providers;
    m_users.insert(u.uid, u);
    return u.uid;
}

void FakeIdentity::setGoogleAccount(const QString &uid)
{
    std::lock_guard lock(m_mutex);
    m_googleUid = uid;
}

bool FakeIdentity::userExists(const QString &uid) const
{
    std::lock_guard lock(m_mutex);
    return m_users.contains(uid);
}

QString FakeIdentity::lastIdToken(const QString &uid) const
{
    std::lock_guard lock(m_mutex);
    return m_lastToken.value(uid);
}

Reply FakeIdentity::session(const User &u)
{
    const QString token = QStringLiteral("id.%1.%2").arg(u.uid).arg(m_idTokens.size() + 1);
    m_idTokens.insert(token, u.uid);
    m_lastToken.insert(u.uid, token);
    Json doc{{"localId", u.uid.toStdString()},
             {"email", u.email.toStdString()},
             {"displayName", u.displayName.toStdString()},
             {"idToken", token.toStdString()},
             {"refreshToken", ("refresh." + u.uid).toStdString()},
             {"expiresIn", std::to_string(tokenLifetime.load())}};
    return Reply::json(QByteArray::fromStdString(doc.dump()));
}

const FakeIdentity::User *FakeIdentity::byToken(const Json &body) const
{
    const QString uid = m_idTokens.value(field(body, "idToken"));
    const auto it = m_users.constFind(uid);
    return it == m_users.cend() ? nullptr : &*it;
}

Reply FakeIdentity::signUp(const Recorded &r)
{
    const Json body = jsonOf(r.body);
    std::lock_guard lock(m_mutex);
    User u;
    u.uid = QStringLiteral("uid%1").arg(m_next++);
    u.email = field(body, "email");
    u.password = field(body, "password");
    u.anonymous = u.email.isEmpty();
    if (!u.anonymous) {
        for (const User &other : std::as_const(m_users))
            if (other.email == u.email)
                return serviceError("EMAIL_EXISTS");
        if (u.password.size() < 6)
            return serviceError("WEAK_PASSWORD : Password should be at least 6 characters");
        u.providers = {QStringLiteral("password")};
    }
    m_users.insert(u.uid, u);
    return session(u);
}

Reply FakeIdentity::signInWithPassword(const Recorded &r)
{
    const Json body = jsonOf(r.body);
    std::lock_guard lock(m_mutex);
    for (const User &u : std::as_const(m_users))
        if (!u.anonymous && u.email == field(body, "email") && u.password == field(body, "password"))
            return session(u);
    return serviceError("INVALID_LOGIN_CREDENTIALS");
}

Reply FakeIdentity::signInWithIdp(const Recorded &r)
{
    const Json body = jsonOf(r.body);
    const QUrlQuery post(field(body, "postBody"));
    std::lock_guard lock(m_mutex);
    if (!post.queryItemValue(QStringLiteral("id_token")).startsWith(QLatin1String("google-id-token")))
        return serviceError("INVALID_IDP_RESPONSE");
    const auto it = m_users.constFind(m_googleUid);
    if (it == m_users.cend())
        return serviceError("INVALID_IDP_RESPONSE");
    return session(*it);
}

Reply FakeIdentity::lookup(const Recorded &r)
{
    std::lock_guard lock(m_mutex);
    const User *u = byToken(jsonOf(r.body));
    if (!u)
        return serviceError("INVALID_ID_TOKEN");
    Json providers = Json::array();
    for (const QString &p : u->providers)
        providers.push_back(Json{{"providerId", p.toStdString()}});
    Json user{{"localId", u->uid.toStdString()},
              {"email", u->email.toStdString()},
              {"displayName", u->displayName.toStdString()},
              {"providerUserInfo", providers}};
    return Reply::json(QByteArray::fromStdString(Json{{"users", Json::array({user})}}.dump()));
}

Reply FakeIdentity::update(const Recorded &r)
{
    const Json body = jsonOf(r.body);
    std::lock_guard lock(m_mutex);
    const User *u = byToken(body);
    if (!u)
        return serviceError("INVALID_ID_TOKEN");
    m_users[u->uid].displayName = field(body, "displayName");
    return Reply::json(R"({})");
}

Reply FakeIdentity::remove(const Recorded &r)
{
    std::lock_guard lock(m_mutex);
    const User *u = byToken(jsonOf(r.body));
    if (!u)
        return serviceError("INVALID_ID_TOKEN");
    m_users.remove(u->uid);
    return Reply::json(R"({})");
}

Reply FakeIdentity::refresh(const Recorded &r)
{
    const QUrlQuery form(QString::fromUtf8(r.body));
    const QString refreshToken = form.queryItemValue(QStringLiteral("refresh_token"));
    std::lock_guard lock(m_mutex);
    const auto it = m_users.constFind(refreshToken.section(QLatin1Char('.'), 1));
    if (!refreshToken.startsWith(QLatin1String("refresh.")) || it == m_users.cend())
        return serviceError("TOKEN_EXPIRED");
    const QString token = QStringLiteral("id.%1.%2").arg(it->uid).arg(m_idTokens.size() + 1);
    m_idTokens.insert(token, it->uid);
    m_lastToken.insert(it->uid, token);
    Json doc{{"id_token", token.toStdString()},
             {"refresh_token", refreshToken.toStdString()},
             {"expires_in", std::to_string(tokenLifetime.load())},
             {"user_id", it->uid.toStdString()}};
    return Reply::json(QByteArray::fromStdString(doc.dump()));
}

Reply FakeIdentity::googleToken(const Recorded &r)
{
    const QUrlQuery form(QString::fromUtf8(r.body));
    if (form.queryItemValue(QStringLiteral("client_id")) != QLatin1String("test-client"))
        return Reply::json(R"({"error":"invalid_client"})", 401);
    // The code carries the challenge it was issued for; the verifier must hash to it.
    const QByteArray verifier = form.queryItemValue(QStringLiteral("code_verifier")).toLatin1();
    const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (verifier.isEmpty() || form.queryItemValue(QStringLiteral("code")) != QLatin1String("code-" + challenge))
        return Reply::json(R"({"error":"invalid_grant"})", 400);
    return Reply::json(R"({"access_token":"ya29.x","id_token":"google-id-token","token_type":"Bearer","expires_in":3599})");
}

} // namespace vektest
