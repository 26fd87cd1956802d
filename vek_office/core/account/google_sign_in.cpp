#include "vek_office/core/account/google_sign_in.h"

#include "vek_office/core/base/json_parse.h"
#include "vek_office/core/account/auth_error.h"
#include "vek_office/core/account/cloud_config.h"
#include "vek_office/core/base/gate.h"
#include "vek_office/core/engine/http_call.h"
#include "vek_office/core/base/json_read.h"
#include "vek_office/core/platform/browser.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace vek {

namespace {

constexpr qint64 kTokenLimitMs = 20'000;
const QString kUnreserved = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");

AuthError googleError(const char *code)
{
    return AuthError(AuthError::Kind::google, QString::fromLatin1(code));
}

// OAuth error codes that mean the client or its settings are wrong, not the owner.
bool isConfigurationError(const QString &code)
{
    static const QStringList codes{QStringLiteral("invalid_client"), QStringLiteral("unauthorized_client"),
                                   QStringLiteral("redirect_uri_mismatch"), QStringLiteral("invalid_scope"),
                                   QStringLiteral("unsupported_response_type")};
    return codes.contains(code);
}

QString formValue(const QVariant &value)
{
    return value.toString();
}

} // namespace

QString secureRandomText(int length, QStringView alphabet)
{
    QString out;
    out.reserve(length);
    auto *random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        out += alphabet.at(int(random->bounded(quint32(alphabet.size()))));
    return out;
}

QCoro::Task<std::optional<QString>> GoogleSignIn::signIn()
{
    const CloudConfig &config = CloudConfig::get();
    if (!config.hasGoogle())
        throw googleError("configuration");
    Browser *browser = Browser::get();
    if (!browser)
        throw googleError("window-not-opened");

    QOAuthHttpServerReplyHandler listener(QHostAddress(QHostAddress::LocalHost), 0);
    if (!listener.isListening())
        throw googleError("window-not-opened");
    listener.setCallbackText(QStringLiteral("Готово. Вернись в Vekmora."));
    const QString redirect = listener.callback();

    const QString state = secureRandomText(32, kUnreserved);
    const QString verifier = secureRandomText(64, kUnreserved);
    const QByteArray challenge = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

    QUrl consent(config.googleAuthUrl);
    QUrlQuery query(consent);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), config.googleClientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirect);
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email profile"));
    query.addQueryItem(QStringLiteral("state"), state);
    query.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("select_account"));
    consent.setQuery(query);

    Gate answered;
    QVariantMap answer;
    // Queued: the listener still answers the browser after it signals, so the wait must
    // not resume (and maybe end, taking the listener along) inside its signal.
    QObject::connect(
        &listener, &QAbstractOAuthReplyHandler::callbackReceived, &answered,
        [&answer, &answered](const QVariantMap &values) {
            if (answered.isOpen())
                return;
            answer = values;
            answered.open();
        },
        Qt::QueuedConnection);
    if (!browser->open(consent))
        throw googleError("window-not-opened");
    if (!co_await answered.wait(ownerLimitMs))
        co_return std::nullopt;
    listener.close();

    const QString error = formValue(answer.value(QStringLiteral("error")));
    if (error == QLatin1String("access_denied"))
        co_return std::nullopt;
    if (isConfigurationError(error))
        throw googleError("configuration");
    const QString code = QUrl::fromPercentEncoding(formValue(answer.value(QStringLiteral("code"))).toUtf8());
    if (!error.isEmpty() || code.isEmpty() || formValue(answer.value(QStringLiteral("state"))) != state)
        throw googleError("interrupted");

    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("code"), code);
    form.addQueryItem(QStringLiteral("client_id"), config.googleClientId);
    if (!config.googleClientSecret.isEmpty())
        form.addQueryItem(QStringLiteral("client_secret"), config.googleClientSecret);
    form.addQueryItem(QStringLiteral("redirect_uri"), redirect);
    form.addQueryItem(QStringLiteral("code_verifier"), verifier);
    QNetworkRequest request{QUrl(config.googleTokenUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Every reserved character must be escaped in a form body ('+' included).
    QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8().replace('+', "%2B");
    const HttpResult result = co_await httpCall(request, "POST", body, kTokenLimitMs);
    if (result.transportFailed())
        throw AuthError(AuthError::Kind::network, QStringLiteral("network-request-failed"));
    const Json doc = parseJson(result.body.cbegin(), result.body.cend());
    const Json *idToken = doc.is_object() && doc.contains("id_token") ? &doc["id_token"] : nullptr;
    if (!result.ok() || !idToken || !idToken->is_string()) {
        const QString tokenError = doc.is_object() && doc.contains("error") ? textFormOf(doc["error"]) : QString();
        throw googleError(isConfigurationError(tokenError) ? "configuration" : "interrupted");
    }
    co_return toQString(idToken->get<std::string>());
}

} // namespace vek
