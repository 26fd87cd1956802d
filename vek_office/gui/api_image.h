#pragma once

#include "vek_office/core/engine/api.h"

#include <QImage>
#include <QString>
#include <qcorotask.h>

namespace vek {

// A picture that lives on the engine, as an image view asks for it: direct mode fetches
// its URL with the client's headers, relay and sample mode through VekApi::bytes. Decoded
// pictures stay in one process-wide cache keyed by the office as well as the URL, so that
// after a switch one office never shows another's picture under the same relay URL, while
// a fresh client of the same office finds what the old one loaded.
class EngineImage {
public:
    EngineImage(VekApi api, QString url);

    const QString &url() const { return m_url; }
    QString cacheKey() const;

    // The picture (its first frame at its own size, within the caps of picture::shownSize),
    // from the cache or fetched and decoded on a worker. Throws VekApiError "картинка не
    // пришла" when no bytes come, they are no picture or one above picture::maxPixels.
    QCoro::Task<QImage> load() const;
    // The same, or a null image when the picture does not come (the failure goes to the
    // pictures' debug lines): for a view that shows a missing picture as such.
    QCoro::Task<QImage> loadOrNull() const;

    // The cached picture, or a null image.
    QImage cached() const;
    static void clearCache();
    // The bytes the decoded pictures take (at most 32 MiB).
    static qsizetype cacheBytes();

private:
    VekApi m_api;
    QString m_url;
};

inline bool operator==(const EngineImage &a, const EngineImage &b)
{
    return a.cacheKey() == b.cacheKey();
}

// The image provider of a URL built on this client.
inline EngineImage image(const VekApi &api, const QString &url)
{
    return EngineImage(api, url);
}

} // namespace vek
