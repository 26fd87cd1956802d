// Still items: pictures of what does not move under a still camera (furniture, idle desks,
// the static parts of busy ones), made on the second frame of a view and blitted in depth
// order from then on. A picture is placed on whole device pixels, so a blitted item equals
// the item drawn live.

#include "vek_office/office/cache_key.h"
#include "vek_office/office/painter.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// A transparent picture of the frame's device pixels in pixels, drawn by draw through the
// painter's canvas moved by shift (logical pixels).
QImage record(OfficePainter &painter, const QRect &pixels, double ratio, QPointF shift,
              const std::function<void()> &draw)
{
    QImage image(pixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter recorder(&image);
    recorder.setRenderHints(painter.c->renderHints());
    recorder.translate(-pixels.left(), -pixels.top());
    recorder.scale(ratio, ratio);
    recorder.translate(shift);
    QPainter *frame = painter.c;
    painter.c = &recorder;
    draw();
    painter.c = frame;
    return image;
}

// The device pixels that cover a logical rectangle.
QRect devicePixels(const QRectF &rect, double ratio)
{
    const int left = int(std::floor(rect.left() * ratio));
    const int top = int(std::floor(rect.top() * ratio));
    return QRect(QPoint(left, top), QPoint(int(std::ceil(rect.right() * ratio)) - 1,
                                           int(std::ceil(rect.bottom() * ratio)) - 1));
}

// A picture shown one to one at a logical point on whole device pixels.
void blit(QPainter &canvas, QPointF at, const QImage &image, double ratio)
{
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(QRectF(at, QSizeF(image.width() / ratio, image.height() / ratio)), image);
    canvas.restore();
}

} // namespace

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
        const QRect pixels = devicePixels(clip, ratio);
        found = still.entries.insert(fullKey, {record(*this, pixels, ratio, QPointF(), draw),
                                               QPointF(pixels.left() / ratio, pixels.top() / ratio), cam.zoom,
                                               cam.focus});
    }
    blit(*c, found->at, found->image, pixelRatio());
}

void OfficePainter::_moving(const QString &key, QPointF anchor, const QRectF &bounds, const std::function<void()> &draw)
{
    const double ratio = pixelRatio();
    const QPointF pixel(std::round(anchor.x() * ratio), std::round(anchor.y() * ratio));
    const QPointF shift = pixel / ratio - anchor;
    StillCache &still = sceneState().still;
    // Cut by the frame's edge, a picture scaled into it samples from another start than
    // the same picture drawn whole: such a thing is drawn live.
    const QRectF inside = bounds.translated(shift);
    const bool whole = inside.left() >= 0 && inside.top() >= 0 && inside.right() <= cam.viewport.width()
                       && inside.bottom() <= cam.viewport.height();
    const bool cached = useCaches && m_mainFrame && still.mode == StillCache::Mode::exact && bounds.isValid();
    if (cached && !inside.intersects(QRectF(QPointF(0, 0), cam.viewport)))
        return; // nothing of it on the screen
    if (!cached || !whole) {
        c->save();
        c->translate(shift);
        draw();
        c->restore();
        return;
    }
    auto found = still.moving.constFind(key);
    if (found == still.moving.cend()) {
        if (still.moving.size() >= 400)
            still.moving.clear();
        // Device pixels around the anchor, the anchor at their origin.
        const QRect around = devicePixels(bounds.translated(-anchor), ratio);
        const QRect pixels = around.translated(int(pixel.x()), int(pixel.y()));
        found = still.moving.insert(key, {record(*this, pixels, ratio, shift, draw), QPointF(around.topLeft())});
    }
    blit(*c, (pixel + found->at) / ratio, found->image, ratio);
}

} // namespace vek
