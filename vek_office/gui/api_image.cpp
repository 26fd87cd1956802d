#include "vek_office/gui/api_image.h"

#include "vek_office/core/base/log.h"
#include "vek_office/core/base/worker.h"
#include "vek_office/gui/picture_fit.h"

#include <QCache>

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
    const QByteArray bytes = co_await api.picture(url);
    // Decoded on a worker, within the one picture limit and the caps of what is shown.
    auto decode = [bytes] { return picture::decodeShown(bytes); };
    const QImage picture = co_await onWorker(std::move(decode));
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

QCoro::Task<QImage> EngineImage::loadOrNull() const
{
    const EngineImage source = *this; // the caller's copy may go before the picture comes
    try {
        co_return co_await source.load();
    } catch (...) {
        logPassedOver(lcPictures(), "a picture did not come", std::current_exception());
    }
    co_return QImage();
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
