#include "vek_office/core/engine/secret_route.h"

#include "vek_office/core/engine/api.h"
#include "vek_office/core/engine/local_office.h"

#include <QUrl>

namespace vek {

std::optional<QString> secretRefusal(const VekApi &api)
{
    switch (api.mode()) {
    case VekApi::Mode::sample:
        return std::nullopt; // the sample office answers inside the app
    case VekApi::Mode::relay:
        return QStringLiteral("Офис на связи через облако, а ключ через облако не отправляется. Вставь ключ на "
                              "компьютере офиса или подключись к нему напрямую.");
    case VekApi::Mode::direct:
        break;
    }
    if (MacOffice::isHere(api.base()) || QUrl(api.base()).scheme() == QLatin1String("https"))
        return std::nullopt;
    return QStringLiteral("Офис на другом компьютере, а связь с ним не защищена (http): ключ по ней не отправляется. "
                          "Вставь ключ на компьютере офиса.");
}

} // namespace vek
