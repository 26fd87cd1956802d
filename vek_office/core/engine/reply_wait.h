#pragma once

// Waiting on network replies under vek::Clock time limits, for the relay's clients.

#include "vek_office/core/base/latch.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace vek {

class Alarm;

// Holds an alarm for as long as a wait lasts. The alarm is silenced at once and deleted
// later: the waiting coroutine may resume inside the alarm's own signal, and what the
// alarm would wake may be gone.
struct AlarmLater {
    void operator()(Alarm *alarm) const;
};
using AlarmGuard = std::unique_ptr<Alarm, AlarmLater>;

struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// Sends one request and waits for the whole answer, at most limitMs: TimeoutError when the
// limit runs out (the request is aborted), NetError when no HTTP answer came.
QCoro::Task<HttpAnswer> exchange(QNetworkAccessManager *http, QNetworkRequest request, QByteArray verb,
                                 QByteArray body, qint64 limitMs);

// The text for a reply that ended without an HTTP answer; never the URL, which may carry
// a secret.
QString transferFailure(QNetworkReply::NetworkError error);

// Follows a streaming reply: first its head, then its body piece by piece. Stops
// listening when destroyed; the reply stays with its owner.
class ReplyReader {
public:
    explicit ReplyReader(QNetworkReply *reply);
    ~ReplyReader();
    ReplyReader(const ReplyReader &) = delete;
    ReplyReader &operator=(const ReplyReader &) = delete;

    // The HTTP status once the head arrived within limitMs; TimeoutError (the reply is
    // aborted) or NetError otherwise.
    QCoro::Task<int> head(qint64 limitMs);
    // The next piece of the body; none at its clean end; NetError when it broke off;
    // TimeoutError (the reply is aborted) when limitMs pass without one (-1: no limit).
    QCoro::Task<std::optional<QByteArray>> next(qint64 limitMs = -1);

private:
    QCoro::Task<> changed();
    void wake();

    QPointer<QNetworkReply> m_reply;
    QList<QMetaObject::Connection> m_connections;
    Latch<> m_wake;
};

} // namespace vek
