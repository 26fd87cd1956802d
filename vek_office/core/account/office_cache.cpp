#include "vek_office/core/account/office_cache.h"

#include "vek_office/core/account/cache_files.h"
#include "vek_office/core/base/json_parse.h"

namespace vek {

namespace {

CacheFolder &officeFolder()
{
    static CacheFolder cache(QStringLiteral("office-cache"));
    return cache;
}

const QString kSuffix = QStringLiteral(".json");

} // namespace

std::optional<Json> OfficeCache::read(const QString &key)
{
    const std::optional<QByteArray> bytes = officeFolder().read(key, kSuffix);
    if (!bytes)
        return std::nullopt;
    // The office is read on every start: a damaged or too deeply nested entry is dropped
    // rather than read again and again.
    Json value = parseJson(bytes->constData(), bytes->constData() + bytes->size());
    if (value.is_discarded()) {
        officeFolder().remove(key, kSuffix);
        return std::nullopt;
    }
    return value;
}

void OfficeCache::write(const QString &key, const Json &value)
{
    officeFolder().write(key, QByteArray::fromStdString(value.dump()), kSuffix);
}

} // namespace vek
