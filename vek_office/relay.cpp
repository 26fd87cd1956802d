#include "vek_office/relay.h"

namespace vek {

struct Relay::Waiting {};
struct Relay::Readiness {};

Relay::Relay(const QString &token, QObject *parent)
    : QObject(parent)
{
    Q_UNUSED(token);
}

Relay::~Relay() = default;

QString Relay::channelOf(const QString &token)
{
    return {};
}

QString Relay::databaseUrl()
{
    return {};
}

void Relay::setDatabaseUrl(const QString &) {}

QCoro::Task<bool> Relay::alive()
{
    co_return false;
}

QCoro::Task<Json> Relay::call(QString, QString, qint64, RelayPayload)
{
    co_return Json::object();
}

QCoro::AsyncGenerator<Json> Relay::events()
{
    co_return;
}

void Relay::close() {}

QByteArray Relay::bodyBytes(const Json &)
{
    return {};
}

} // namespace vek
