#include "vek_office/core/account/office_link.h"

#include "vek_office/core/account/auth.h"
#include "vek_office/core/base/clock.h"
#include "vek_office/core/account/cloud_config.h"
#include "vek_office/core/engine/http_call.h"

#include <QUrlQuery>

namespace vek {

namespace {

// Form encoding: UTF-8, every byte but letters, digits and "-._~" as %XX, a space as "+".
QByteArray formEncoded(const QString &value)
{
    return QUrl::toPercentEncoding(value, QByteArrayLiteral(" ")).replace(' ', '+');
}

void addParam(QByteArray &query, const char *key, const QString &value)
{
    if (!query.isEmpty())
        query += '&';
    query += key;
    if (!value.isEmpty())
        query += '=' + formEncoded(value);
}

// The record's address for the signed-in account, or none.
QCoro::Task<std::optional<QUrl>> recordUrl()
{
    const std::optional<AuthUser> user = VekAuth::user();
    const QString base = CloudConfig::get().databaseUrl;
    if (!user || base.isEmpty())
        co_return std::nullopt;
    const std::optional<QString> idToken = co_await VekAuth::idToken();
    if (!idToken)
        co_return std::nullopt;
    QUrl url(base + QStringLiteral("/users/") + QString::fromLatin1(QUrl::toPercentEncoding(user->uid)) +
             QStringLiteral("/office.json"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("auth"), QString::fromLatin1(QUrl::toPercentEncoding(*idToken)));
    url.setQuery(query);
    co_return url;
}

} // namespace

Json OfficeCode::toJson() const
{
    Json addresses = Json::array();
    for (const QString &address : u)
        addresses.push_back(toStd(address));
    return Json{{"t", toStd(t)}, {"n", toStd(n)}, {"u", addresses}};
}

QString OfficeCode::encode() const
{
    QByteArray query;
    addParam(query, "t", t);
    addParam(query, "n", n);
    for (const QString &address : u)
        addParam(query, "u", address);
    return QStringLiteral("vekmora://connect?") + QString::fromLatin1(query);
}

QCoro::Task<bool> OfficeLink::save(OfficeCode code)
{
    const std::optional<QUrl> url = co_await recordUrl();
    if (!url)
        co_return false;
    Json body = code.toJson();
    body["at"] = Clock::get()->nowMs();
    const HttpResult result =
        co_await httpCall(QNetworkRequest(*url), "PUT", QByteArray::fromStdString(body.dump()), limitMs);
    co_return result.status == 200;
}

QCoro::Task<> OfficeLink::forget()
{
    const std::optional<QUrl> url = co_await recordUrl();
    if (url)
        co_await httpCall(QNetworkRequest(*url), "DELETE", {}, limitMs);
}

} // namespace vek
