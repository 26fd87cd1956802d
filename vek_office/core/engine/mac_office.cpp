#include "vek_office/core/engine/mac_office.h"

#include "vek_office/core/base/json_read.h"

#include <QFile>
#include <QStandardPaths>

namespace vek {

QString MacOffice::home()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString MacOffice::localToken(int port)
{
    const QString folder = home();
    if (folder.isEmpty())
        return {};
    QFile file(folder + QStringLiteral("/config.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const Json config = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!config.is_object())
        return {};
    const Json configured = config.value("port", Json(4777));
    if (!configured.is_number_integer() || configured.get<long long>() != port)
        return {};
    const auto token = config.find("token");
    return token == config.end() ? QString() : textFormOf(*token);
}

} // namespace vek
