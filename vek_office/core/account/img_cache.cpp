#include "vek_office/core/account/img_cache.h"

#include "vek_office/core/account/cache_files.h"

namespace vek {

namespace {
CacheFolder &folder()
{
    static CacheFolder cache(QStringLiteral("img-cache"));
    return cache;
}
} // namespace

std::optional<QByteArray> ImgCache::read(const QString &key)
{
    return folder().read(key);
}

void ImgCache::write(const QString &key, const QByteArray &bytes)
{
    folder().write(key, bytes);
}

void ImgCache::remove(const QString &key)
{
    folder().remove(key);
}

} // namespace vek
