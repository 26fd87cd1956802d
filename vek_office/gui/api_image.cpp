#include "vek_office/gui/api_image.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>

namespace vek {

namespace {

// Pictures by cache key; the cost is in KiB, 32 MiB in all (a few pages of pictures), the
// least recently shown going first.
QCache<QString, QImage> &pictureCache()
{
    static QCache<QString, QImage> cache(32 * 1024);
    return cache;
}

QCoro::Task<QImage> fetch(VekApi api, QString url, QString key)
{
    QByteArray bytes = co_await api.picture(url);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size first: a picture of more than 64 megapixels is refused before decoding.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > 64LL * 1000 * 1000)
        throw VekApiError(QStringLiteral("картинка не пришла"));
    QImage picture = reader.read();
    if (picture.isNull())
        throw VekApiError(QStringLiteral("картинка не пришла"));
    pictureCache().insert(key, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
    co_return picture;
}

} // namespace

EngineImage::EngineImage(VekApi api, QString url)
    : m_api(std::move(api))
    , m_url(std::move(url))
{
}

QString EngineImage::cacheKey() const
{
    return m_api.officeKey() + QLatin1Char('\n') + m_url;
}

QImage EngineImage::cached() const
{
    const QImage *found = pictureCache().object(cacheKey());
    return found ? *found : QImage();
}

QCoro::Task<QImage> EngineImage::load() const
{
    if (const QImage found = cached(); !found.isNull())
        return [](QImage picture) -> QCoro::Task<QImage> { co_return picture; }(found);
    return fetch(m_api, m_url, cacheKey());
}

qsizetype EngineImage::cacheBytes()
{
    return pictureCache().totalCost() * 1024;
}

void EngineImage::clearCache()
{
    pictureCache().clear();
}

} // namespace vek
