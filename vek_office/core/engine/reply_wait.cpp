#include "vek_office/core/engine/reply_wait.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/engine/net_error.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace vek {

namespace {

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

void AlarmLater::operator()(Alarm *alarm) const
{
    alarm->letGo();
}

QString transferFailure(QNetworkReply::NetworkError error)
{
    return QStringLiteral("облако: нет связи (%1)").arg(int(error));
}

QCoro::Task<HttpAnswer> exchange(QNetworkAccessManager *http, QNetworkRequest request, QByteArray verb,
                                 QByteArray body, qint64 limitMs)
{
    QNetworkReply *reply = http->sendCustomRequest(request, verb, body);
    // true: the answer came; false: the limit ran out first.
    Latch<bool> done;
    QObject::connect(reply, &QNetworkReply::finished, reply, [done]() mutable { done.resolve(true); });
    const AlarmGuard limit(Clock::get()->alarm(limitMs, reply));
    QObject::connect(limit.get(), &Alarm::rang, reply, [done]() mutable { done.resolve(false); });
    const bool answered = co_await done;
    reply->disconnect();
    reply->deleteLater();
    if (!answered) {
        reply->abort();
        throw TimeoutError();
    }
    const int status = statusOf(reply);
    if (status == 0)
        throw NetError(transferFailure(reply->error()));
    co_return HttpAnswer{status, reply->readAll()};
}

ReplyReader::ReplyReader(QNetworkReply *reply)
    : m_reply(reply)
{
    const auto wake = [this] { this->wake(); };
    m_connections = {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, wake),
        QObject::connect(reply, &QNetworkReply::readyRead, reply, wake),
        QObject::connect(reply, &QNetworkReply::finished, reply, wake),
        QObject::connect(reply, &QObject::destroyed, reply, wake),
    };
}

ReplyReader::~ReplyReader()
{
    for (const auto &c : std::as_const(m_connections))
        QObject::disconnect(c);
}

void ReplyReader::wake()
{
    m_wake.resolve();
}

QCoro::Task<> ReplyReader::changed()
{
    m_wake = Latch<>();
    co_await m_wake;
}

QCoro::Task<int> ReplyReader::head(qint64 limitMs)
{
    bool timedOut = false;
    const AlarmGuard limit(Clock::get()->alarm(limitMs));
    const auto connection = QObject::connect(limit.get(), &Alarm::rang, [this, &timedOut] {
        timedOut = true;
        wake();
    });
    for (;;) {
        if (!m_reply)
            throw NetError(transferFailure(QNetworkReply::OperationCanceledError));
        if (const int status = statusOf(m_reply))
            co_return status;
        if (m_reply->isFinished())
            throw NetError(transferFailure(m_reply->error()));
        if (timedOut) {
            QObject::disconnect(connection);
            m_reply->abort();
            throw TimeoutError();
        }
        co_await changed();
    }
}

QCoro::Task<std::optional<QByteArray>> ReplyReader::next(qint64 limitMs)
{
    bool timedOut = false;
    const AlarmGuard limit(limitMs >= 0 ? Clock::get()->alarm(limitMs) : nullptr);
    if (limit)
        QObject::connect(limit.get(), &Alarm::rang, [this, &timedOut] {
            timedOut = true;
            wake();
        });
    for (;;) {
        if (!m_reply)
            throw NetError(transferFailure(QNetworkReply::OperationCanceledError));
        if (m_reply->bytesAvailable() > 0)
            co_return m_reply->readAll();
        if (m_reply->isFinished()) {
            if (m_reply->error() != QNetworkReply::NoError)
                throw NetError(transferFailure(m_reply->error()));
            co_return std::nullopt;
        }
        if (timedOut) {
            limit->disconnect();
            m_reply->abort();
            throw TimeoutError();
        }
        co_await changed();
    }
}

} // namespace vek
