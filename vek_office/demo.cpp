#include "vek_office/demo.h"

namespace vek {

DemoUnavailable::DemoUnavailable()
    : std::runtime_error(text().toStdString())
{
}

QString DemoUnavailable::text()
{
    return QStringLiteral("В примере офиса это недоступно. Подключи свой офис с Мака.");
}

DemoOffice::DemoOffice(QObject *parent)
    : QObject(parent)
{
}

DemoOffice::~DemoOffice() = default;

Json DemoOffice::get(const QUrl &)
{
    throw DemoUnavailable();
}

Json DemoOffice::post(const QUrl &, const Json &)
{
    throw DemoUnavailable();
}

QCoro::AsyncGenerator<Json> DemoOffice::events()
{
    co_return;
}

std::optional<QByteArray> DemoOffice::bytes(const QUrl &) const
{
    return std::nullopt;
}

void DemoOffice::close() {}

} // namespace vek
