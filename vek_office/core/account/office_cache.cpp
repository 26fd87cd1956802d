#include "vek_office/core/account/office_cache.h"

#include "vek_office/core/account/cache_files.h"

namespace vek {

namespace {

CacheFolder &folder()
{
    static CacheFolder cache(QStringLiteral("office-cache"));
    return cache;
}

const QString kSuffix = QStringLiteral(".json");

} // namespace

std::optional<Json> OfficeCache::read(const QString &key)
{
    const std::optional<QByteArray> bytes = folder().read(key, kSuffix);
    if (!bytes)
        return std::nullopt;
    Json value = Json::parse(bytes->cbegin(), bytes->cend(), nullptr, false);
    if (value.is_discarded()) {
        folder().remove(key, kSuffix);
        return std::nullopt;
    }
    return value;
}

void OfficeCache::write(const QString &key, const Json &value)
{
    folder().write(key, QByteArray::fromStdString(value.dump()), kSuffix);
}

} // namespace vek
