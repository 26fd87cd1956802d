// Still items: pictures of what does not move under a still camera (furniture, idle desks,
// the static parts of busy ones), made on the second frame of a view and blitted in depth
// order from then on. A picture carries the frame's device pixel ratio and is placed on
// whole device pixels without scaling, so a blitted item equals the item drawn live, also
// where the frame's edge cuts it. While the view zooms or pans, pictures made near the
// frame's zoom are shown scaled and shifted to where their item is now.

#include "vek_office/office/cache_key.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/raster_fill.h"

#include <QPaintEngine>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

// A transparent picture of the frame's device pixels in pixels, drawn by draw through the
// painter's canvas moved by shift (logical pixels). With bands it is drawn a few rows at a
// time, each band an image of its own over the picture's rows (draw runs once a band): the
// raster engine hands a fill of more than about a hundred spans (an antialiased disc some
// twenty rows tall) to its thread pool, and a band never holds that many. What is drawn is
// the same, cut only by the band's edges.
QImage record(OfficePainter &painter, const QRect &pixels, double ratio, QPointF shift,
              const std::function<void()> &draw, bool bands = false)
{
    constexpr int kBandRows = 8;
    QImage image(pixels.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter *frame = painter.c;
    const int step = bands ? kBandRows : image.height();
    for (int top = 0; top < image.height(); top += step) {
        QImage band(image.scanLine(top), image.width(), std::min(step, image.height() - top), image.bytesPerLine(),
                    QImage::Format_ARGB32_Premultiplied);
        QPainter recorder(&band);
        recorder.setRenderHints(frame->renderHints());
        recorder.translate(-pixels.left(), -pixels.top() - top);
        recorder.scale(ratio, ratio);
        recorder.translate(shift);
        painter.c = &recorder;
        draw();
        painter.c = frame;
    }
    image.setDevicePixelRatio(ratio);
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

// A picture shown one to one at a logical point on whole device pixels. With the image's
// pixel ratio that of the frame (1 or 2) the raster engine blends it unscaled, so a clip
// cuts its pixels where it cuts the frame's.
void blit(QPainter &canvas, QPointF at, const QImage &image)
{
    // Only the hint changes: a whole save and restore of the painter costs more than many
    // of the small pictures laid here.
    const bool smooth = canvas.testRenderHint(QPainter::SmoothPixmapTransform);
    if (smooth)
        canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(at, image);
    if (smooth)
        canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// Whether pictures are blended unscaled: at these ratios only.
bool cutsExactly(double ratio)
{
    return ratio == 1 || ratio == 2;
}

// While zooming, how far from its own zoom a picture may be shown scaled before it is made
// again. The limit varies a little with the key, so that pictures made in one frame are not
// all made again together in a later one.
bool nearZoom(const QString &key, double scale)
{
    const double limit = 1.15 + 0.01 * double(qHash(key) % 16);
    return scale < limit && scale > 1 / limit;
}

// A picture drawn smoothly filtered into a logical rectangle. A tall one is drawn in bands
// of device rows: the raster engine hands a draw of more than about a hundred spans to its
// thread pool, and waking it costs more than these pictures take to draw. (Its edges are
// not smoothed, which would add spans: a picture's edge is transparent.)
void stretch(QPainter &canvas, const QRectF &to, const QImage &image)
{
    constexpr int kBandRows = 64;
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const double ratio = canvas.device() ? canvas.device()->devicePixelRatio() : 1.0;
    const double rows = canvas.transform().mapRect(to).height() * ratio;
    const int bands = int(std::ceil(rows / kBandRows));
    if (bands <= 1 || canvas.transform().type() > QTransform::TxScale) {
        canvas.drawImage(to, image);
    } else {
        const double step = to.height() / bands;
        for (int i = 0; i < bands; ++i) {
            canvas.save();
            canvas.setClipRect(QRectF(to.left() - 1, to.top() + i * step, to.width() + 2, step), Qt::IntersectClip);
            canvas.drawImage(to, image);
            canvas.restore();
        }
    }
    canvas.restore();
}

// Shows a picture at alpha where blit would put it, straight into the canvas's image in
// one pass when the canvas allows (a raster ARGB32_Premultiplied image, unclipped, at full
// opacity, source over, plus or screen, the picture landing one to one on whole pixels):
// the pixels a blit of its faded copy leaves. False when the painter is to draw it.
bool layInto(QPainter &canvas, QPointF at, const QImage &image, double alpha)
{
    const QPaintEngine *engine = canvas.paintEngine();
    QPaintDevice *device = canvas.device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image
        || canvas.hasClipping() || canvas.opacity() != 1 || image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    Laying how = Laying::over;
    switch (canvas.compositionMode()) {
    case QPainter::CompositionMode_SourceOver:
        break;
    case QPainter::CompositionMode_Plus:
        how = Laying::plus;
        break;
    case QPainter::CompositionMode_Screen:
        how = Laying::screen;
        break;
    default:
        return false;
    }
    auto *frame = static_cast<QImage *>(device);
    const QTransform &transform = canvas.deviceTransform();
    if (frame->format() != QImage::Format_ARGB32_Premultiplied || !frame->isDetached() || transform.type() > QTransform::TxScale
        || transform.m11() != image.devicePixelRatio() || transform.m22() != image.devicePixelRatio())
        return false;
    const QPointF pixel = transform.map(at);
    const QPoint whole(int(std::lround(pixel.x())), int(std::lround(pixel.y())));
    if (std::abs(pixel.x() - whole.x()) > 1e-6 || std::abs(pixel.y() - whole.y()) > 1e-6)
        return false;
    layPicture(*frame, whole, image, quint32(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)), how);
    return true;
}

// A premultiplied picture at alpha: the same as the thing drawn at that strength, up to
// rounding, in any composition mode. (The painter's opacity rounds once more, and in the
// plus mode it is applied after the sum is clamped, which brightens it.)
QImage faded(const QImage &image, double alpha)
{
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    const quint32 a = quint32(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    for (int y = 0; y < image.height(); ++y) {
        const auto *from = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        auto *to = reinterpret_cast<quint32 *>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            to[x] = byteMul(from[x], a);
    }
    return out;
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
    const QRectF clip = bounds.intersected(QRectF(QPointF(0, 0), cam.viewport));
    if (clip.isEmpty())
        return; // nothing of it on the screen
    still.used.insert(fullKey);
    auto found = still.entries.find(fullKey);
    const double ratio = pixelRatio();
    if (found != still.entries.end() && (found->zoom != cam.zoom || found->focus != cam.focus)) {
        // Made in another view while zooming: scaled and shifted if made near this zoom and
        // it holds all of the item that is on the screen now; else made again.
        const StillCache::Entry &entry = *found;
        const QRectF was(entry.at, entry.image.deviceIndependentSize());
        const QRectF now(cam.fromView(was.topLeft(), entry.zoom, entry.focus),
                         cam.fromView(was.bottomRight(), entry.zoom, entry.focus));
        if (still.mode == StillCache::Mode::zooming && entry.lod == m_lod
            && nearZoom(fullKey, cam.zoom / entry.zoom) && now.adjusted(-0.5, -0.5, 0.5, 0.5).contains(clip)) {
            stretch(*c, now, entry.image);
            return;
        }
        still.bytes -= found->image.sizeInBytes();
        still.entries.erase(found);
        found = still.entries.end();
    }
    if (found == still.entries.end()) {
        const QRect pixels = devicePixels(clip, ratio);
        if (still.bytes + qsizetype(pixels.width()) * pixels.height() * 4 > still.budget) {
            draw();
            return;
        }
        found = still.entries.insert(fullKey, {record(*this, pixels, ratio, QPointF(), draw),
                                               QPointF(pixels.left() / ratio, pixels.top() / ratio), cam.zoom,
                                               cam.focus, m_lod});
        still.bytes += found->image.sizeInBytes();
    }
    blit(*c, found->at, found->image);
}

void OfficePainter::_moving(const QString &key, QPointF anchor, const QRectF &bounds, const std::function<void()> &draw,
                            bool zooms)
{
    _moving(key, anchor, bounds, 1, [&draw](double) { draw(); }, zooms);
}

void OfficePainter::_moving(const QString &key, QPointF anchor, const QRectF &bounds, double alpha,
                            const std::function<void(double)> &draw, bool zooms)
{
    const double ratio = pixelRatio();
    const QPointF pixel(std::round(anchor.x() * ratio), std::round(anchor.y() * ratio));
    const QPointF shift = pixel / ratio - anchor;
    // Device pixels around the anchor, the anchor at their origin.
    const QRect around = devicePixels(bounds.translated(-anchor), ratio);
    const auto make = [&] {
        return record(*this, around.translated(int(pixel.x()), int(pixel.y())), ratio, shift, [&draw] { draw(1); },
                      true);
    };
    const auto show = [&](const QImage &image, QPointF at) {
        const QPointF to = (pixel + at) / ratio;
        // A whole picture laid source over or plus goes to the raster engine: its own blend
        // is quicker there (screen it works pixel by pixel).
        const bool own = alpha < 1 || c->compositionMode() == QPainter::CompositionMode_Screen;
        if (!own || !layInto(*c, to, image, alpha))
            blit(*c, to, alpha < 1 ? faded(image, alpha) : image);
    };
    StillCache &still = sceneState().still;
    const QRectF inside = bounds.translated(shift);
    const bool whole = inside.left() >= 0 && inside.top() >= 0 && inside.right() <= cam.viewport.width()
                       && inside.bottom() <= cam.viewport.height();
    // A picture blended unscaled is cut exactly where the frame's edge cuts it (a sprite
    // drawn live and cut there samples from another start than drawn whole), and a thing of
    // layers (a car over its wheels) blends among its layers in the picture before it meets
    // the frame. So on a raster frame at 1x or 2x a moving thing always comes from a
    // picture, made now when none is kept; at other ratios it is drawn live.
    const QPaintEngine *engine = c->paintEngine();
    const bool exact =
        m_mainFrame && bounds.isValid() && cutsExactly(ratio) && engine && engine->type() == QPaintEngine::Raster;
    const bool cached = useCaches && m_mainFrame && still.mode != StillCache::Mode::live && bounds.isValid()
                        && (whole || exact);
    if ((cached || exact) && !inside.intersects(QRectF(QPointF(0, 0), cam.viewport)))
        return; // nothing of it on the screen
    if (!inArea(inside))
        return; // nothing of it in the part of the frame being painted
    if (!cached) {
        if (exact) {
            show(make(), QPointF(around.topLeft()));
            return;
        }
        c->save();
        c->translate(shift);
        draw(alpha);
        c->restore();
        return;
    }
    StillCache::Entry *found = still.moving.find(key);
    if (found && zooms && found->zoom != cam.zoom) {
        // Made at another zoom while zooming: scaled about the anchor if made near this zoom.
        const StillCache::Entry &entry = *found;
        const double scale = cam.zoom / entry.zoom;
        if (still.mode == StillCache::Mode::zooming && entry.lod == m_lod && nearZoom(key, scale)) {
            const QRectF was(entry.at / ratio, entry.image.deviceIndependentSize());
            const QImage image = alpha < 1 ? faded(entry.image, alpha) : entry.image;
            stretch(*c, QRectF(anchor + was.topLeft() * scale, was.size() * scale), image);
            return;
        }
        still.moving.remove(key);
        found = nullptr;
    }
    if (!found)
        found = &still.moving.insert(key, {make(), QPointF(around.topLeft()), cam.zoom, cam.focus, m_lod});
    show(found->image, found->at);
}

void OfficePainter::_cachedCircle(double x, double z, const QColor &colour, double alpha, double r, double y,
                                  std::optional<double> strokeWidth)
{
    const double grow = strokeWidth ? *strokeWidth : 0;
    const QString key = (CacheKey(u"circle:") << colour.rgba() << r << y << grow).text();
    _moving(key, P(x, z, y), _screenBox(x, z, 2 * r + grow, 2 * r + grow, y, y), alpha,
            [&](double a) { _floorCircle(x, z, withAlpha(colour, colour.alphaF() * a), r, y, strokeWidth); });
}

void OfficePainter::_cachedGlow(double x, double z, const QColor &colour, double height, double radius,
                                double opacity, QPainter::CompositionMode mode)
{
    const double r = radius * cam.zoom;
    if (!(r >= 2))
        return;
    // The disc flattened by the pitch (see _glow).
    const QPointF centre = P(x, z, height);
    const QPointF reach(r + 1, r * std::max(0.2, std::abs(cam.sinPitch)) + 1);
    // One that misses the part being painted is left before its key is made (_moving would
    // leave it too: it shifts the picture by under a pixel).
    if (!inArea(QRectF(centre - reach - QPointF(1, 1), centre + reach + QPointF(1, 1))))
        return;
    const QString key = (CacheKey(u"glow:", 24) << colour.rgba() << radius << opacity).text();
    c->save();
    c->setCompositionMode(mode);
    _moving(key, centre, QRectF(centre - reach, centre + reach),
            [&] { _glow(x, z, colour, height, radius, opacity, mode); });
    c->restore();
}

void OfficePainter::_cachedDot(QPointF centre, const QColor &colour, double alpha, double r, double blur,
                               QPainter::CompositionMode mode)
{
    const double R = r + 2 * blur + 1;
    const QString key = (CacheKey(u"dot:") << colour.rgba() << r << blur << int(mode)).text();
    c->save();
    c->setCompositionMode(mode);
    _moving(key, centre, QRectF(centre - QPointF(R, R), centre + QPointF(R, R)), alpha,
            [&](double a) { _softDot(centre, withAlpha(colour, colour.alphaF() * a), r, blur, mode); });
    c->restore();
}

} // namespace vek
