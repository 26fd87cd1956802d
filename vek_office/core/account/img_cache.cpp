#include "vek_office/core/account/img_cache.h"

#include "vek_office/core/account/cache_files.h"

namespace vek {

namespace {
CacheFolder &imageFolder()
{
    static CacheFolder cache(QStringLiteral("img-cache"));
    return cache;
}
} // namespace

std::optional<QByteArray> ImgCache::read(const QString &key)
{
    return imageFolder().read(key);
}

void ImgCache::write(const QString &key, const QByteArray &bytes)
{
    imageFolder().write(key, bytes);
}

void ImgCache::remove(const QString &key)
{
    imageFolder().remove(key);
}

} // namespace vek
