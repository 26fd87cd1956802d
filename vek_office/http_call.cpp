#include "vek_office/http_call.h"

#include "vek_office/clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <qcoronetworkreply.h>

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
    QNetworkReply *reply = cloudNetwork().sendCustomRequest(request, verb, body);

    HttpResult result;
    Alarm *limit = Clock::get()->alarm(limitMs, reply);
    QObject::connect(limit, &Alarm::rang, reply, [reply, &result] {
        result.timedOut = true;
        reply->abort();
    });
    co_await qCoro(reply).waitForFinished();
    // We may be inside the alarm's own signal: silence it rather than delete it here.
    limit->disconnect();
    limit->deleteLater();
    if (!result.timedOut && reply->error() != QNetworkReply::OperationCanceledError) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
    }
    reply->deleteLater();
    co_return result;
}

} // namespace vek
