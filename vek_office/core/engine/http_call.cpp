#include "vek_office/core/engine/http_call.h"

#include "vek_office/core/engine/net_error.h"
#include "vek_office/core/engine/reply_wait.h"

#include <QNetworkAccessManager>

namespace vek {

QNetworkAccessManager &cloudNetwork()
{
    static QNetworkAccessManager manager;
    return manager;
}

QCoro::Task<HttpResult> httpCall(QNetworkRequest request, QByteArray verb, QByteArray body, qint64 limitMs)
{
    if (!body.isEmpty() && !request.header(QNetworkRequest::ContentTypeHeader).isValid())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Redirects are not followed: a token in the address must not travel elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    HttpResult result;
    try {
        const HttpAnswer answer = co_await exchange(&cloudNetwork(), request, verb, body, limitMs);
        result.status = answer.status;
        result.body = answer.body;
    } catch (const TimeoutError &) {
        result.timedOut = true;
    } catch (const NetError &) {
        // status 0: no HTTP answer
    }
    co_return result;
}

} // namespace vek
