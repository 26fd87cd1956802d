// Still items: pictures of what does not move under a still camera (furniture, idle desks,
// the static parts of busy ones), made on the second frame of a view and blitted in depth
// order from then on. A picture is placed on whole device pixels, so a blitted item equals
// the item drawn live.

#include "vek_office/office/cache_key.h"
#include "vek_office/office/painter.h"

#include <algorithm>
#include <cmath>

namespace vek {

QRectF OfficePainter::_screenBox(double x, double z, double w, double d, double y0, double y1) const
{
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (const double cx : {x - w / 2, x + w / 2})
        for (const double cz : {z - d / 2, z + d / 2})
            for (const double cy : {y0, y1}) {
                const QPointF pt = P(cx, cz, cy);
                left = std::min(left, pt.x());
                right = std::max(right, pt.x());
                top = std::min(top, pt.y());
                bottom = std::max(bottom, pt.y());
            }
    return QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-2, -2, 2, 2);
}

void OfficePainter::_still(const QString &key, const QRectF &bounds, const std::function<void()> &draw)
{
    StillCache &still = sceneState().still;
    if (!useCaches || !m_mainFrame || still.mode == StillCache::Mode::live || !bounds.isValid()) {
        draw();
        return;
    }
    const QString fullKey = (CacheKey(key) << cam.lift).text();
    still.used.insert(fullKey);
    auto found = still.entries.find(fullKey);
    const double ratio = pixelRatio();
    if (found == still.entries.end()) {
        const QRectF clip = bounds.intersected(QRectF(QPointF(0, 0), cam.viewport));
        if (clip.isEmpty()) {
            return; // nothing of it on the screen
        }
        const int left = int(std::floor(clip.left() * ratio));
        const int top = int(std::floor(clip.top() * ratio));
        const int right = int(std::ceil(clip.right() * ratio));
        const int bottom = int(std::ceil(clip.bottom() * ratio));
        QImage image(QSize(std::max(1, right - left), std::max(1, bottom - top)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter recorder(&image);
            recorder.setRenderHints(c->renderHints());
            // Device pixels of the frame, shifted by a whole number of them.
            recorder.translate(-left, -top);
            recorder.scale(ratio, ratio);
            QPainter *frame = c;
            c = &recorder;
            draw();
            c = frame;
        }
        found = still.entries.insert(fullKey, {image, QPointF(left / ratio, top / ratio), cam.zoom, cam.focus});
    }
    c->save();
    c->setRenderHint(QPainter::SmoothPixmapTransform, false);
    c->drawImage(QRectF(found->at, QSizeF(found->image.width() / ratio, found->image.height() / ratio)), found->image);
    c->restore();
}

} // namespace vek
