// The drawing primitives every part of the scene draws with: colours for the dark theme and
// the night, projected balls, lines, circles and quadrilaterals, shaded boxes, pictures on
// planes, standing sprites, tiled floors and cached text layouts.

#include "vek_office/office/cache_key.h"
#include "vek_office/office/furniture.h"
#include "vek_office/office/night.h"
#include "vek_office/office/painter.h"
#include "vek_office/office/raster_fill.h"

#include <QPaintEngine>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace vek {

namespace {

constexpr double kTexUnit = 0.0048828125; // world units per floor texture pixel
const QColor kDarkTarget = QColor::fromRgba(0xFF13151Bu);

QColor towardDark(const QColor &colour)
{
    return lerp(colour, kDarkTarget, 0.52);
}

// A premultiplied pixel scaled by f / 256 (f from 0 to 256).
quint32 scaled(quint32 pixel, quint32 f)
{
    const quint32 rb = ((pixel & 0x00FF00FFu) * f + 0x00800080u) >> 8 & 0x00FF00FFu;
    const quint32 ag = ((pixel >> 8 & 0x00FF00FFu) * f + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}

// How much of a soft disc's colour is left at a squared distance from its centre, in units
// of the radius squared: all of it up to the stop, then falling linearly to none at the rim.
// Indexed by the squared distance, so a pixel needs no square root.
class Falloff {
public:
    static constexpr int kSteps = 4096;

    explicit Falloff(double stop)
    {
        for (int i = 0; i <= kSteps; ++i) {
            const double rho = std::sqrt(double(i) / kSteps);
            const double f = rho <= stop ? 1.0 : (1 - rho) / (1 - stop);
            m_table[size_t(i)] = quint16(std::lround(std::clamp(f, 0.0, 1.0) * 256));
        }
    }
    quint32 at(float rho2) const { return m_table[size_t(std::min(rho2, 1.0f) * kSteps + 0.5f)]; }

    // The table of a stop, made once (soft discs use a handful of stops).
    static const Falloff &of(double stop)
    {
        static QHash<quint64, std::shared_ptr<const Falloff>> made;
        const quint64 key = std::bit_cast<quint64>(stop);
        auto found = made.constFind(key);
        if (found == made.cend()) {
            if (made.size() > 64)
                made.clear();
            found = made.insert(key, std::make_shared<const Falloff>(stop));
        }
        return **found;
    }

private:
    std::array<quint16, kSteps + 1> m_table{};
};

// The falloff of every pixel of a soft disc by its place, size and stop: a disc that
// stays where it is (a monitor's glow, pulsing in colour and strength) is only coloured
// each frame. Kept for the process, forgotten whole past a few million pixels.
const std::vector<quint16> &discFalloff(int left, int top, int width, int height, QPointF centre, double R,
                                        double stop)
{
    static QHash<QByteArray, std::vector<quint16>> made;
    static qsizetype pixels = 0;
    const std::array<double, 4> values{centre.x(), centre.y(), R, stop};
    const QByteArray key(reinterpret_cast<const char *>(values.data()), qsizetype(sizeof(values)));
    auto found = made.constFind(key);
    if (found != made.cend())
        return *found;
    if (pixels > (1 << 22)) {
        made.clear();
        pixels = 0;
    }
    std::vector<quint16> mask(size_t(width) * size_t(height));
    const Falloff &falloff = Falloff::of(stop);
    const float inverse = float(1 / (R * R));
    // Pixels are sampled at their centres; those outside the rim stay clear.
    for (int y = 0; y < height; ++y) {
        quint16 *line = mask.data() + size_t(y) * size_t(width);
        const float dy = float(top + y + 0.5 - centre.y());
        const float dy2 = dy * dy * inverse;
        float dx = float(left + 0.5 - centre.x());
        for (int x = 0; x < width; ++x, dx += 1) {
            const float rho2 = dx * dx * inverse + dy2;
            line[x] = rho2 < 1 ? quint16(falloff.at(rho2)) : 0;
        }
    }
    pixels += qsizetype(mask.size());
    return *made.insert(key, std::move(mask));
}

// The image a soft disc may be blended into straight: a raster ARGB32_Premultiplied
// image, unclipped, at full opacity, the disc laid source over (what a blit of its
// picture would do there). Null when the disc is to be blitted.
QImage *discTarget(const QPainter &painter, QPainter::CompositionMode mode)
{
    const QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = painter.device();
    if (mode != QPainter::CompositionMode_SourceOver || !engine || engine->type() != QPaintEngine::Raster || !device
        || device->devType() != QInternal::Image || painter.hasClipping() || painter.opacity() != 1)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    // Written in place: an image sharing its pixels with a copy is left to the engine.
    return image->format() == QImage::Format_ARGB32_Premultiplied && image->isDetached() ? image : nullptr;
}

#if defined(__SSE2__)
// Two pixels of the colour scaled by their falloffs (f: each pixel's in its four lanes),
// rounded as scaled() rounds.
inline __m128i scaled16(__m128i colour, __m128i f)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(colour, f), _mm_set1_epi16(0x80)), 8);
}

// Two pixels laid source over two others, all as 16-bit channels: the source plus the
// destination times the source's transparency (the raster engine's own sums, bytes
// adding with wrap-around).
inline __m128i over16(__m128i source, __m128i destination)
{
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return byteMul16(destination, _mm_sub_epi16(_mm_set1_epi16(255), alpha));
}

// byteMul16, scaled16 and over16 on eight pixels (two halves of four), for AVX2.
__attribute__((target("avx2"))) inline __m256i byteMulWide(__m256i channels, __m256i t)
{
    const __m256i product = _mm256_mullo_epi16(channels, t);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(product, _mm256_srli_epi16(product, 8)), _mm256_set1_epi16(0x80)), 8);
}
__attribute__((target("avx2"))) inline __m256i scaledWide(__m256i colour, __m256i f)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(colour, f), _mm256_set1_epi16(0x80)), 8);
}
__attribute__((target("avx2"))) inline __m256i overWide(__m256i source, __m256i destination)
{
    const __m256i alpha =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return byteMulWide(destination, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha));
}

// blendDiscRow's sums eight pixels at a time, where the processor has AVX2; how many pixels
// it laid.
__attribute__((target("avx2"))) int blendDiscRowWide(quint32 *line, const quint16 *falloff, quint32 pixel, int n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(pixel)), zero);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i *>(falloff + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(f, _mm_setzero_si128())) == 0xFFFF)
            continue;
        const __m256i pairs = _mm256_set_m128i(_mm_unpackhi_epi16(f, f), _mm_unpacklo_epi16(f, f));
        const __m256i sourceLo = scaledWide(colour, _mm256_unpacklo_epi32(pairs, pairs));
        const __m256i sourceHi = scaledWide(colour, _mm256_unpackhi_epi32(pairs, pairs));
        auto *at = reinterpret_cast<__m256i *>(line + x);
        const __m256i destination = _mm256_loadu_si256(at);
        const __m256i keptLo = overWide(sourceLo, _mm256_unpacklo_epi8(destination, zero));
        const __m256i keptHi = overWide(sourceHi, _mm256_unpackhi_epi8(destination, zero));
        _mm256_storeu_si256(at, _mm256_add_epi8(_mm256_packus_epi16(sourceLo, sourceHi),
                                                _mm256_packus_epi16(keptLo, keptHi)));
    }
    return x;
}

// blendDisc's row four pixels at a time (eight with AVX2); how many pixels it laid.
int blendDiscRow(quint32 *line, const quint16 *falloff, quint32 pixel, int n)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    int x = avx2 ? blendDiscRowWide(line, falloff, pixel, n) : 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(int(pixel)), zero);
    for (; x + 4 <= n; x += 4) {
        const __m128i f = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(falloff + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(f, zero)) == 0xFFFF)
            continue;
        const __m128i pairs = _mm_unpacklo_epi16(f, f);
        const __m128i sourceLo = scaled16(colour, _mm_unpacklo_epi32(pairs, pairs));
        const __m128i sourceHi = scaled16(colour, _mm_unpackhi_epi32(pairs, pairs));
        auto *at = reinterpret_cast<__m128i *>(line + x);
        const __m128i destination = _mm_loadu_si128(at);
        const __m128i keptLo = over16(sourceLo, _mm_unpacklo_epi8(destination, zero));
        const __m128i keptHi = over16(sourceHi, _mm_unpackhi_epi8(destination, zero));
        _mm_storeu_si128(at, _mm_add_epi8(_mm_packus_epi16(sourceLo, sourceHi), _mm_packus_epi16(keptLo, keptHi)));
    }
    return x;
}
#endif

// The colour scaled by each pixel's falloff, laid source over the image's pixels under
// the disc's box (only those inside the image): in one pass, the same pixels as the
// picture of the disc blitted there.
void blendDisc(QImage &image, const QRect &box, const quint16 *falloff, quint32 pixel)
{
    const QRect on = box.intersected(image.rect());
    if (on.isEmpty())
        return;
    const auto stride = qsizetype(image.bytesPerLine());
    // The image the painter holds: written where its engine writes, never detached.
    auto *bits = const_cast<uchar *>(image.constBits());
    for (int y = on.top(); y <= on.bottom(); ++y) {
        quint32 *line = reinterpret_cast<quint32 *>(bits + qsizetype(y) * stride) + on.left();
        const quint16 *f = falloff + qsizetype(y - box.top()) * box.width() + (on.left() - box.left());
        const int n = on.width();
        int x = 0;
#if defined(__SSE2__)
        x = blendDiscRow(line, f, pixel, n);
#endif
        for (; x < n; ++x) {
            if (f[x] == 0)
                continue;
            const quint32 source = scaled(pixel, f[x]);
            const quint32 alpha = source >> 24;
            if (alpha == 255)
                line[x] = source;
            else if (source)
                line[x] = source + byteMul(line[x], 255 - alpha);
        }
    }
}

} // namespace

QColor OfficePainter::k(const QColor &colour) const
{
    return dark() ? towardDark(colour) : colour;
}

bool OfficePainter::_art() const
{
    return office.artStyle() && cam.cosPitch > 0.3 && cam.cosYaw > 0.1 && cam.sinYaw > 0.1;
}

QColor OfficePainter::ink(const QColor &colour) const
{
    return m_tint ? nightTint(colour) : colour;
}

QImage OfficePainter::pictureFor(const QImage &image, std::optional<QColor> veil) const
{
    if (!m_tint && !veil)
        return image;
    PictureCache<CachedPicture> &filtered = sceneState().filtered;
    const QString key = QString::number(image.cacheKey()) + (veil ? QLatin1Char('v') + QString::number(veil->rgba()) : QString())
                        + (m_tint ? QStringLiteral("n") : QString());
    if (const CachedPicture *found = filtered.find(key))
        return found->image;
    QImage out = veil ? darkened(image, *veil) : image;
    if (m_tint)
        out = nightTint(out);
    return filtered.insert(key, {out}).image;
}

QImage OfficePainter::pictureAt(const QImage &image, QSizeF size) const
{
    const QImage source = pictureFor(image);
    const double ratio = pixelRatio();
    const QSize pixels(std::max(1, int(std::lround(size.width() * ratio))),
                       std::max(1, int(std::lround(size.height() * ratio))));
    if (sceneState().still.mode != StillCache::Mode::exact || pixels.width() >= source.width()
        || pixels.height() >= source.height())
        return source;
    PictureCache<CachedPicture> &filtered = sceneState().filtered;
    const QString key = (CacheKey(u"shrunk") << source.cacheKey() << pixels.width()
                         << pixels.height())
                            .text();
    if (const CachedPicture *found = filtered.find(key))
        return found->image;
    return filtered.insert(key, {source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)}).image;
}

QImage OfficePainter::pictureSized(const QImage &image, QSize pixels, bool flip, double ratio) const
{
    PictureCache<CachedPicture> &filtered = sceneState().filtered;
    const QString key =
        (CacheKey(u"sized") << image.cacheKey() << pixels.width() << pixels.height() << int(flip) << ratio).text();
    if (const CachedPicture *found = filtered.find(key))
        return found->image;
    // Sampled as the painter samples a picture it scales (so it looks as it did drawn so).
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (flip) {
            painter.translate(pixels.width(), 0);
            painter.scale(-1, 1);
        }
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), image);
    }
    out.setDevicePixelRatio(ratio);
    return filtered.insert(key, {out}).image;
}

void OfficePainter::fill(const QColor &colour)
{
    c->setPen(Qt::NoPen);
    c->setBrush(ink(colour));
}

void OfficePainter::stroke(const QColor &colour, double widthPx)
{
    m_pen.setColor(ink(colour));
    m_pen.setWidthF(widthPx);
    c->setPen(m_pen);
    c->setBrush(Qt::NoBrush);
}

bool OfficePainter::_fillDirect(const QPointF *points, int count)
{
    constexpr int kMost = 72;
    QImage *image = directFillTarget(*c);
    if (!image || count > kMost)
        return false;
    const QTransform &device = c->deviceTransform();
    std::array<QPointF, kMost> mapped;
    for (int i = 0; i < count; ++i)
        mapped[size_t(i)] = device.map(points[i]);
    fillPolygon(*image, mapped.data(), count, _directColour(c->brush().color()));
    return true;
}

bool OfficePainter::_ringDirect(const QPointF *points, int count, double width)
{
    constexpr int kMost = 56;
    QImage *image = directFillTarget(*c);
    if (!image || count < 3 || count > kMost || !(width > 0))
        return false;
    const QTransform &device = c->deviceTransform();
    const double half = width * device.m11() / 2;
    std::array<QPointF, kMost> at;
    QPointF centre;
    for (int i = 0; i < count; ++i) {
        at[size_t(i)] = device.map(points[i]);
        centre += at[size_t(i)] / count;
    }
    // Each corner moved out and in along its bisector by the mitre's length, as the stroker
    // joins the segments; the inner line taken the other way round, so that the hole's
    // coverage cancels. A ring too thin for its width is left to the stroker.
    std::array<QPointF, 2 * kMost + 2> ring;
    for (int i = 0; i < count; ++i) {
        const QPointF p = at[size_t(i)];
        const QPointF a = p - at[size_t((i + count - 1) % count)], b = at[size_t((i + 1) % count)] - p;
        const double la = std::hypot(a.x(), a.y()), lb = std::hypot(b.x(), b.y());
        const QPointF toCentre = centre - p;
        if (la < 1e-6 || lb < 1e-6 || std::hypot(toCentre.x(), toCentre.y()) < 2 * half)
            return false;
        const QPointF na(-a.y() / la, a.x() / la), nb(-b.y() / lb, b.x() / lb);
        QPointF bisector = na + nb;
        const double lm = std::hypot(bisector.x(), bisector.y());
        if (lm < 1e-6)
            return false;
        bisector /= lm;
        const double mitre = half / std::max(0.5, QPointF::dotProduct(bisector, na));
        ring[size_t(i)] = p + bisector * mitre;
        ring[size_t(2 * count + 1 - i)] = p - bisector * mitre;
    }
    ring[size_t(count)] = ring[0];
    ring[size_t(count + 1)] = ring[size_t(2 * count + 1)];
    fillPolygon(*image, ring.data(), 2 * count + 2, _directColour(c->pen().color()));
    return true;
}

quint32 OfficePainter::_directColour(QColor inked) const
{
    if (c->opacity() < 1)
        inked.setAlphaF(inked.alphaF() * float(c->opacity()));
    return qPremultiply(inked.rgba());
}

void OfficePainter::_ball(double x, double z, const QColor &colour, double y, double r, double squash)
{
    const QPointF centre = P(x, z, y);
    const double rx = r * cam.zoom;
    fill(colour);
    if (squash == 1) {
        c->drawEllipse(centre, rx, rx);
        return;
    }
    const double ry = rx * std::sqrt(squash * squash * cam.cosPitch * cam.cosPitch + cam.sinPitch * cam.sinPitch);
    c->drawEllipse(centre, rx, ry);
}

void OfficePainter::_softDot(QPointF centre, const QColor &colour, double r, double blur,
                             QPainter::CompositionMode mode)
{
    const double R = r + 2 * blur;
    if (R <= 0)
        return;
    const QColor inked = ink(colour);
    const double stop = std::clamp((r - blur) / R, 0.0, 0.99);
    // On a raster canvas without turns the disc is worked out pixel by pixel and blitted:
    // the same colours as the gradient, about a sixth of its cost. A disc whose edge fades
    // over less than six pixels is nearly hard, where the two ways of sampling its rim
    // differ by more than rounding: the gradient draws it.
    const QTransform device = c->deviceTransform();
    const QPaintEngine *engine = c->paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster && device.type() <= QTransform::TxScale
        && device.m11() > 0 && device.m11() == device.m22() && (1 - stop) * R * device.m11() >= 6) {
        _softDisc(device.map(centre), R * device.m11(), inked, stop, mode);
        return;
    }
    QColor clear = inked;
    clear.setAlpha(0);
    QRadialGradient gradient(centre, R);
    gradient.setColorAt(0, inked);
    gradient.setColorAt(stop, inked);
    gradient.setColorAt(1, clear);
    // A soft disc needs no antialiasing: its edge is transparent already.
    c->save();
    c->setRenderHint(QPainter::Antialiasing, false);
    c->setCompositionMode(mode);
    c->setPen(Qt::NoPen);
    c->setBrush(gradient);
    c->drawEllipse(centre, R, R);
    c->restore();
}

void OfficePainter::_softDisc(QPointF centre, double R, const QColor &colour, double stop,
                              QPainter::CompositionMode mode)
{
    const int left = int(std::floor(centre.x() - R)), top = int(std::floor(centre.y() - R));
    const int width = int(std::ceil(centre.x() + R)) - left, height = int(std::ceil(centre.y() + R)) - top;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return;
    const QRect box(left, top, width, height);
    QImage *image = discTarget(*c, mode);
    if (image && !box.intersects(image->rect()))
        return;
    const quint32 pixel = qPremultiply(colour.rgba());
    const quint16 *falloff = discFalloff(left, top, width, height, centre, R, stop).data();
    if (image) {
        blendDisc(*image, box, falloff, pixel);
        return;
    }
    QImage disc(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(disc.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = scaled(pixel, *falloff++);
    }
    const QRectF target = c->deviceTransform().inverted().mapRect(QRectF(left, top, width, height));
    c->save();
    c->setRenderHint(QPainter::SmoothPixmapTransform, false);
    c->setCompositionMode(mode);
    c->drawImage(target, disc);
    c->restore();
}

void OfficePainter::_limb(QPointF a, QPointF b, const QColor &colour, double width)
{
    stroke(colour, width * cam.zoom);
    c->drawLine(a, b);
}

void OfficePainter::_capsule(QPointF a, QPointF b, double width, const QColor &colour)
{
    const double r = width / 2;
    if (!(r > 0))
        return;
    const QPointF span = b - a;
    const double length = std::hypot(span.x(), span.y());
    // Along the segment (d) and across it (n), r long; a point segment is a disc.
    const QPointF d = length > 1e-9 ? span * (r / length) : QPointF(r, 0);
    const QPointF n(-d.y(), d.x());
    // Each end a half circle of straight steps, never more than 0.06 px inside the circle:
    // a polygon fills without flattening curves, which costs more than the fill itself.
    const double half = std::acos(1 - std::min(0.06 / r, 1.0));
    const int steps = std::clamp(2 * int(std::ceil(M_PI / (4 * half))), 2, 32);
    const double turnCos = std::cos(M_PI / steps), turnSin = std::sin(M_PI / steps);
    std::array<QPointF, 2 * 33 + 1> points;
    int count = 0;
    points[size_t(count++)] = a + n;
    double cosK = 1, sinK = 0;
    for (int k = 0; k <= steps; ++k) {
        points[size_t(count++)] = b + n * cosK + d * sinK;
        const double next = cosK * turnCos - sinK * turnSin;
        sinK = sinK * turnCos + cosK * turnSin;
        cosK = next;
    }
    cosK = 1, sinK = 0;
    for (int k = 0; k < steps; ++k) {
        points[size_t(count++)] = a - n * cosK - d * sinK;
        const double next = cosK * turnCos - sinK * turnSin;
        sinK = sinK * turnCos + cosK * turnSin;
        cosK = next;
    }
    fill(colour);
    if (!_fillDirect(points.data(), count))
        c->drawConvexPolygon(points.data(), count);
}

void OfficePainter::_glowLine(QPointF a, QPointF b, double bandWidth, const QColor &band, double lineWidth,
                             const QColor &line)
{
    QImage *image = directFillTarget(*c);
    const QTransform &device = c->deviceTransform();
    if (!image || device.m11() != device.m22()) {
        _capsule(a, b, bandWidth, band);
        _capsule(a, b, lineWidth, line);
        return;
    }
    const double scale = device.m11();
    fillGlowLine(*image, device.map(a), device.map(b), bandWidth / 2 * scale, _directColour(ink(band)),
                 lineWidth / 2 * scale, _directColour(ink(line)));
}

void OfficePainter::_floorCircle(double x, double z, const QColor &colour, double r, double y,
                                 std::optional<double> strokeWidth)
{
    const int n = r * cam.zoom > 60 ? 56 : 28;
    std::array<QPointF, 57> points;
    for (int i = 0; i <= n; ++i) {
        const double th = 2 * M_PI * i / n;
        points[size_t(i)] = cam.p(x + r * std::cos(th), y, z + r * std::sin(th));
    }
    if (!strokeWidth) {
        fill(colour);
        if (_fillDirect(points.data(), n + 1))
            return;
    } else {
        stroke(colour, *strokeWidth * cam.zoom);
        if (_ringDirect(points.data(), n, *strokeWidth * cam.zoom))
            return;
    }
    scratch.clear();
    scratch.moveTo(points[0]);
    for (int i = 1; i <= n; ++i)
        scratch.lineTo(points[size_t(i)]);
    c->drawPath(scratch);
}

void OfficePainter::_floorQuad(double x0, double z0, double x1, double z1, const QColor &colour, double y)
{
    _poly4(P(x0, z0, y), P(x1, z0, y), P(x1, z1, y), P(x0, z1, y), colour);
}

void OfficePainter::_poly4(QPointF a, QPointF b, QPointF cc, QPointF d, const QColor &colour)
{
    const QPointF points[4] = {a, b, cc, d};
    fill(colour);
    if (!_fillDirect(points, 4))
        c->drawPolygon(points, 4);
}

void OfficePainter::_quadZ(const QColor &colour, double z, double x0, double x1, double y0, double y1)
{
    _poly4(P(x0, z, y0), P(x1, z, y0), P(x1, z, y1), P(x0, z, y1), colour);
}

void OfficePainter::_quadX(const QColor &colour, double x, double z0, double z1, double y0, double y1)
{
    _poly4(P(x, z0, y0), P(x, z1, y0), P(x, z1, y1), P(x, z0, y1), colour);
}

void OfficePainter::_box(const QColor &colour, double x, double z, double w, double h, double d, double yc)
{
    const double y0 = yc - h / 2, y1 = yc + h / 2;
    const double x0 = x - w / 2, x1 = x + w / 2, z0 = z - d / 2, z1 = z + d / 2;
    if (cam.cosPitch > 0.03 && h * cam.cosPitch * cam.zoom > 0.7) {
        if (std::abs(cam.sinYaw) > 0.02)
            _quadX(shade(colour, 0.82), cam.sinYaw > 0 ? x1 : x0, z0, z1, y0, y1);
        if (std::abs(cam.cosYaw) > 0.02)
            _quadZ(shade(colour, 0.68), cam.cosYaw > 0 ? z1 : z0, x0, x1, y0, y1);
    }
    _floorQuad(x0, z0, x1, z1, colour, y1);
}

void OfficePainter::_onPlane(QPointF o, QPointF u, QPointF v, const std::function<void()> &draw, double s)
{
    if (std::abs(u.x() * v.y() - u.y() * v.x()) * s * s < 1e-5)
        return;
    c->save();
    c->setTransform(QTransform(u.x() * s, u.y() * s, v.x() * s, v.y() * s, o.x(), o.y()), true);
    draw();
    c->restore();
}

std::optional<QRectF> OfficePainter::_spriteRect(QSizeF image, double x, double z, double w, double d,
                                                 const SpriteOpts &o) const
{
    if (!(image.width() > 0 && image.height() > 0))
        return std::nullopt;
    const QPointF corners[4] = {P(x - w / 2, z - d / 2, o.y0), P(x + w / 2, z - d / 2, o.y0),
                                P(x + w / 2, z + d / 2, o.y0), P(x - w / 2, z + d / 2, o.y0)};
    double minX = corners[0].x(), maxX = minX, maxY = corners[0].y();
    for (const QPointF &pt : corners) {
        minX = std::min(minX, pt.x());
        maxX = std::max(maxX, pt.x());
        maxY = std::max(maxY, pt.y());
    }
    const double t = o.topY ? (maxY - P(x - w / 2, z - d / 2, *o.topY).y()) / image.height()
                            : (maxX - minX) * o.fit / image.width();
    const double cx = (minX + maxX) / 2;
    const double width = image.width() * t;
    const double height = image.height() * t * o.squash;
    const double bottom = maxY - o.lift * cam.zoom;
    QRectF rect(cx - width / 2, bottom - height, width, height);
    if (o.grow != 1) {
        const double ay = P(x, z, o.topY ? *o.topY : o.y0).y();
        rect = QRectF(QPointF(cx + (rect.left() - cx) * o.grow, ay + (rect.top() - ay) * o.grow),
                      QPointF(cx + (rect.right() - cx) * o.grow, ay + (rect.bottom() - ay) * o.grow));
    }
    return rect;
}

bool OfficePainter::_sprite(const QString &name, double x, double z, double w, double d, const SpriteOpts &o)
{
    const QSize full = Furn::fullSize(name);
    if (full.isEmpty() || !_art())
        return false;
    const std::optional<QRectF> rect = _spriteRect(QSizeF(full), x, z, w, d, o);
    if (!rect)
        return false;
    // Decoded at about the size it is drawn.
    const QImage found = Furn::picture(name, c->deviceTransform().mapRect(*rect).width());
    if (found.isNull())
        return false;
    const QImage image = pictureFor(found, dark() ? std::optional<QColor>(QColor::fromRgba(0x55000000u)) : std::nullopt);
    c->save();
    c->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (o.flip) {
        const double cx = rect->center().x();
        c->translate(cx, 0);
        c->scale(-1, 1);
        c->translate(-cx, 0);
    }
    if (o.under) {
        c->save();
        c->translate(rect->topLeft());
        c->scale(rect->width() / full.width(), rect->height() / full.height());
        o.under(dark(), full.width());
        c->restore();
    }
    c->drawImage(*rect, image);
    c->restore();
    return true;
}

std::optional<QRectF> OfficePainter::_onPixels(const QRectF &rect) const
{
    const QPaintEngine *engine = c->paintEngine();
    const QTransform device = c->deviceTransform();
    if (!engine || engine->type() != QPaintEngine::Raster || device.type() > QTransform::TxScale || device.m11() <= 0
        || device.m11() != device.m22())
        return std::nullopt;
    // Halves up: the same wherever the canvas starts.
    const auto whole = [](double v) { return int(std::floor(v + 0.5)); };
    const QRectF on = device.mapRect(rect);
    const QRect pixels(QPoint(whole(on.left()), whole(on.top())),
                       QSize(std::max(1, whole(on.width())), std::max(1, whole(on.height()))));
    return device.inverted().mapRect(QRectF(pixels));
}

void OfficePainter::_floorTex(const Json &id, std::optional<QColor> tint, double x0, double z0, double x1, double z1,
                              double y)
{
    if (!id.is_string())
        return;
    const QString name = toQString(id.get<std::string>());
    if (name == QLatin1String("plain"))
        return;
    // A texture pixel of the full picture is kTexUnit world units: decoded at about the size
    // that makes, and stretched back to the full picture's pixels.
    const QString key = QStringLiteral("floor_") + name;
    const QSize full = Furn::fullSize(key);
    const QImage found = Furn::picture(key, full.width() * kTexUnit * cam.zoom * pixelRatio());
    if (found.isNull())
        return;
    QBrush texture(pictureFor(found, dark() ? std::optional<QColor>(QColor::fromRgba(0x99000000u)) : std::nullopt));
    if (found.size() != full)
        texture.setTransform(QTransform::fromScale(double(full.width()) / found.width(),
                                                   double(full.height()) / found.height()));
    const QRectF local(0, 0, (x1 - x0) / kTexUnit, (z1 - z0) / kTexUnit);
    _onPlane(
        P(x0, z0, y), cam.dir(1, 0, 0), cam.dir(0, 1, 0),
        [&] {
            c->setRenderHint(QPainter::SmoothPixmapTransform, true);
            c->setPen(Qt::NoPen);
            c->setBrush(texture);
            c->drawRect(local);
            if (tint) {
                fill(*tint);
                c->drawRect(local);
            }
        },
        kTexUnit);
}

std::shared_ptr<const LaidText> OfficePainter::_tp(const QString &text, const TextStyle &style, int lines, double maxW)
{
    const QString key = (CacheKey(u"", text.size() + 64) << text << style.font.family() << fontPx(style.font)
                          << (style.color.isValid() ? qint64(style.color.rgba()) : qint64(-1))
                          << int(style.font.weight()) << maxW)
                             .text();
    QHash<QString, std::shared_ptr<const LaidText>> &cache = sceneState().texts;
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    if (cache.size() > 500)
        cache.clear();
    auto laid = std::make_shared<const LaidText>(text, style.font, style.color, lines, maxW, style.lineHeight);
    cache.insert(key, laid);
    return laid;
}

void OfficePainter::text(const LaidText &laid, QPointF topLeft, bool onPlane)
{
    // The glyphs are filled as outlines in the night phase: glyph rendering blends with a
    // gamma of its own, which the tint at the paint does not commute with. Text on a plane
    // of the scene is filled from its outlines on a raster canvas too: the plane's
    // transform changes with every zoom step, and glyph rendering would rasterise every
    // glyph afresh for each new one.
    const QPaintEngine *engine = c->paintEngine();
    const bool raster = engine && engine->type() == QPaintEngine::Raster;
    if (!m_tint && !m_nightPainter && !(onPlane && raster)) {
        laid.draw(*c, topLeft, ink(laid.color()));
        return;
    }
    fill(laid.color());
    c->save();
    c->translate(topLeft);
    c->drawPath(laid.outline());
    c->restore();
}

} // namespace vek
