#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <qcorotask.h>

class QNetworkAccessManager;

namespace vek {

// The outcome of one HTTP exchange with a cloud service. A transport failure or time-out
// has status 0.
struct HttpResult {
    int status = 0;
    QByteArray body;
    bool timedOut = false;

    bool ok() const { return status >= 200 && status < 300; }
    bool transportFailed() const { return status == 0; }
};

// The network access manager of the UI thread for the cloud services.
QNetworkAccessManager &cloudNetwork();

// Sends one request (verb "GET", "POST", "PUT", "DELETE") and waits at most limitMs by the
// process clock, as exchange() does, but reports failures in the result instead of
// throwing. A missing content type of a body means JSON; redirects are not followed.
QCoro::Task<HttpResult> httpCall(QNetworkRequest request, QByteArray verb, QByteArray body, qint64 limitMs);

} // namespace vek
