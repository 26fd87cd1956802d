#include "vek_office/core/records/status_word.h"

namespace vek {

std::optional<QString> statusWord(QStringView status)
{
    if (status == u"idle")
        return QStringLiteral("свободен");
    if (status == u"queued")
        return QStringLiteral("в очереди");
    if (status == u"working")
        return QStringLiteral("работает");
    if (status == u"needs")
        return QStringLiteral("ждёт твоего «да»");
    if (status == u"error")
        return QStringLiteral("ошибка");
    if (status == u"done")
        return QStringLiteral("готово");
    return std::nullopt;
}

} // namespace vek
