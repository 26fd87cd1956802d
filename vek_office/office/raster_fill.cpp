// Exact area coverage by accumulation: every edge adds, to the cells of the rows it crosses,
// the signed area it leaves to its right inside each cell and the rest of its height to the
// cell after it; a running sum along a row then gives each pixel's winding-weighted
// coverage. A band of rows is worked at a time, so the cells stay small whatever the size.

#include "vek_office/office/raster_fill.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vek {

quint32 byteMul(quint32 pixel, quint32 a)
{
    quint64 t = ((quint64(pixel) | quint64(pixel) << 24) & 0x00FF00FF00FF00FFull) * a;
    t = (t + (t >> 8 & 0x00FF00FF00FF00FFull) + 0x0080008000800080ull) >> 8 & 0x00FF00FF00FF00FFull;
    return quint32(t) | quint32(t >> 24);
}

namespace {

constexpr int kBand = 64; // rows worked at a time

// Per band row, the columns its edges touched, those going down and those going up apart
// (lowest and highest of each): in a convex polygon they lie on the two sides, and what is
// between them is all inside.
enum Touched { downLo, downHi, upLo, upHi, kTouched };

class Coverage {
public:
    // room: the image's columns from the band's first on.
    void begin(int width, int height, int room)
    {
        m_room = room;
        m_width = width;
        m_height = height;
        m_stride = width + 2;
        if (m_levels.size() < size_t(m_stride) + 4)
            m_levels.resize(size_t(m_stride) + 4);
        if (m_cells.size() < size_t(m_stride) * size_t(height))
            m_cells.resize(size_t(m_stride) * size_t(height), 0.0f);
        m_touched.resize(size_t(height) * kTouched);
        for (int y = 0; y < height; ++y) {
            int *t = &m_touched[size_t(y) * kTouched];
            t[downLo] = t[upLo] = INT_MAX;
            t[downHi] = t[upHi] = -1;
        }
    }

    // An edge in band coordinates. What lies left or right of the band is laid onto its
    // side (it still covers what is beside it); what lies above or below is dropped.
    void edge(QPointF a, QPointF b)
    {
        if (a.y() == b.y())
            return;
        if (a.x() >= 0 && b.x() >= 0 && a.x() <= m_width && b.x() <= m_width) {
            line(a.x(), a.y(), b.x(), b.y());
            return;
        }
        double cuts[4] = {0, 1, 1, 1};
        int count = 1;
        for (const double side : {0.0, double(m_width)})
            if ((a.x() < side) != (b.x() < side)) {
                const double t = (side - a.x()) / (b.x() - a.x());
                if (t > 0 && t < 1)
                    cuts[count++] = t;
            }
        if (count == 3 && cuts[1] > cuts[2])
            std::swap(cuts[1], cuts[2]);
        cuts[count] = 1;
        const QPointF span = b - a;
        for (int i = 0; i < count; ++i) {
            const QPointF from = a + span * cuts[i], to = i + 1 == count ? b : a + span * cuts[i + 1];
            line(std::clamp(from.x(), 0.0, double(m_width)), from.y(), std::clamp(to.x(), 0.0, double(m_width)),
                 to.y());
        }
    }

    // Blends the colour over the band's pixels by their coverage, and clears the cells.
    void paint(QImage &image, int left, int top, quint32 colour)
    {
        const auto stride = qsizetype(image.bytesPerLine());
        // The image the painter holds: written where its engine writes, never detached.
        auto *bits = const_cast<uchar *>(image.constBits());
        for (int y = 0; y < m_height; ++y) {
            const int *t = &m_touched[size_t(y) * kTouched];
            const int lo = std::min(t[downLo], t[upLo]), hi = std::max(t[downHi], t[upHi]);
            if (lo > hi)
                continue;
            float *cells = m_cells.data() + size_t(y) * size_t(m_stride);
            auto *line = reinterpret_cast<quint32 *>(bits + qsizetype(top + y) * stride) + left;
            // Between the two sides' cells the sum stands still: one span.
            int gap = INT_MAX, gapEnd = 0;
            if (t[downHi] + 1 < t[upLo])
                gap = t[downHi] + 1, gapEnd = t[upLo] - 1;
            else if (t[upHi] + 1 < t[downLo])
                gap = t[upHi] + 1, gapEnd = t[downLo] - 1;
            const int drawn = std::min(hi, m_width - 1);
            float sum = run(line, cells, lo, std::min(gap - 1, drawn), 0, colour);
            if (gap <= drawn) {
                blend(line + gap, std::min(gapEnd, drawn) - gap + 1, level(sum), colour);
                run(line, cells, gapEnd + 1, drawn, sum, colour);
            }
            for (int x = std::max(lo, drawn + 1); x <= hi; ++x) // past the last column
                cells[x] = 0;
        }
    }

private:
    static quint32 level(float sum) { return quint32(std::min(std::abs(sum), 1.0f) * 255 + 0.5f); }

    // Sums the cells from one column to another (clearing them) into coverage levels and
    // blends the colour by them; returns the sum at the end.
    float run(quint32 *line, float *cells, int from, int to, float sum, quint32 colour)
    {
        if (from > to)
            return sum;
        quint8 *levels = m_levels.data();
        for (int x = from; x <= to; ++x) {
            sum += cells[x];
            cells[x] = 0;
            levels[x - from] = quint8(level(sum));
        }
        int count = to - from + 1;
#if defined(__SSE2__)
        // A short run is blended four pixels at a time too where the row has room: the
        // pixels after it at level 0 come out as they were.
        const int padded = (count + 3) & ~3;
        if (from + padded <= m_room) {
            const quint32 none = 0; // the row's levels have four to spare
            std::memcpy(levels + count, &none, 4);
            count = padded;
        }
#endif
        blendLevels(line + from, levels, count, colour);
        return sum;
    }

    static void blendLevels(quint32 *pixels, const quint8 *levels, int count, quint32 colour)
    {
        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= count; i += 4)
            blendFour(pixels + i, levels + i, colour);
#endif
        for (; i < count; ++i)
            if (const quint32 c = levels[i])
                pixels[i] = over(pixels[i], c == 255 ? colour : byteMul(colour, c));
    }

#if defined(__SSE2__)
    // x / 255 in each 16-bit lane, rounded.
    static __m128i div255(__m128i x)
    {
        x = _mm_add_epi16(x, _mm_set1_epi16(0x80));
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    }

    // Four pixels at once: the colour scaled by each one's level, then over what is there.
    static void blendFour(quint32 *pixels, const quint8 *levels, quint32 colour)
    {
        quint32 four;
        std::memcpy(&four, levels, 4);
        if (four == 0)
            return;
        const __m128i zero = _mm_setzero_si128();
        const __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero);
        __m128i spread = _mm_cvtsi32_si128(int(four));
        spread = _mm_unpacklo_epi8(spread, spread);
        spread = _mm_unpacklo_epi16(spread, spread); // each level in its pixel's four bytes
        const __m128i sourceLo = div255(_mm_mullo_epi16(source, _mm_unpacklo_epi8(spread, zero)));
        const __m128i sourceHi = div255(_mm_mullo_epi16(source, _mm_unpackhi_epi8(spread, zero)));
        const auto rest = [](__m128i scaled) {
            const __m128i alpha =
                _mm_shufflehi_epi16(_mm_shufflelo_epi16(scaled, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            return _mm_sub_epi16(_mm_set1_epi16(0xFF), alpha);
        };
        auto *at = reinterpret_cast<__m128i *>(pixels);
        const __m128i under = _mm_loadu_si128(at);
        const __m128i lo = _mm_add_epi16(sourceLo, div255(_mm_mullo_epi16(_mm_unpacklo_epi8(under, zero), rest(sourceLo))));
        const __m128i hi = _mm_add_epi16(sourceHi, div255(_mm_mullo_epi16(_mm_unpackhi_epi8(under, zero), rest(sourceHi))));
        _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
    }
#endif

    static quint32 over(quint32 pixel, quint32 source) { return source + byteMul(pixel, 255 - qAlpha(source)); }

    static void blend(quint32 *pixels, int count, quint32 coverage, quint32 colour)
    {
        if (coverage == 0)
            return;
        const quint32 source = coverage == 255 ? colour : byteMul(colour, coverage);
        if (qAlpha(source) == 255) {
            std::fill(pixels, pixels + count, source);
            return;
        }
        int i = 0;
#if defined(__SSE2__)
        const quint8 same[4] = {quint8(coverage), quint8(coverage), quint8(coverage), quint8(coverage)};
        for (; i + 4 <= count; i += 4)
            blendFour(pixels + i, same, colour);
#endif
        for (; i < count; ++i)
            pixels[i] = over(pixels[i], source);
    }

    // One piece of an edge, its x inside the band's columns.
    void line(double x0, double y0, double x1, double y1)
    {
        if (y0 == y1)
            return;
        float dir = 1;
        int side = downLo;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            dir = -1;
            side = upLo;
        }
        if (y1 <= 0 || y0 >= m_height)
            return;
        // Along the rows in single precision: a pixel's coverage needs no more.
        const double slope = (x1 - x0) / (y1 - y0);
        const double top = std::max(y0, 0.0), bottom = std::min(y1, double(m_height));
        float x = float(x0 + (top - y0) * slope), at = float(top);
        const float step = float(slope), end = float(bottom), width = float(m_width);
        int y = int(top);
        float *row = m_cells.data() + size_t(y) * size_t(m_stride);
        int *touched = &m_touched[size_t(y) * kTouched + size_t(side)];
        for (; at < end; ++y, row += m_stride, touched += kTouched) {
            const float below = std::min(float(y + 1), end);
            const float next = std::clamp(x + step * (below - at), 0.0f, width);
            cell(row, touched, x, next, (below - at) * dir);
            x = next;
            at = below;
        }
    }

    // A piece of an edge inside one row from x to next, d its signed height; touched the
    // row's lowest and highest column of its side.
    static void cell(float *row, int *touched, float x, float next, float d)
    {
        // Both are at least 0: a cast takes the floor.
        const float from = std::min(x, next), to = std::max(x, next);
        const int first = int(from);
        const int last = int(to) + (to > float(int(to)));
        touched[0] = std::min(touched[0], first);
        if (last <= first + 1) {
            // Within one column: the part of the cell right of the piece, the rest after it.
            const float mid = 0.5f * (x + next) - float(first);
            row[first] += d - d * mid;
            row[first + 1] += d * mid;
            touched[1] = std::max(touched[1], first + 1);
            return;
        }
        // Across columns: the area right of the piece grows as a triangle in the first
        // column, by even steps in the middle and to the full height in the last.
        const float inverse = 1 / (to - from);
        const float fromFrac = from - float(first);
        const float firstArea = 0.5f * inverse * (1 - fromFrac) * (1 - fromFrac);
        const float toFrac = to - float(last - 1);
        const float lastArea = 0.5f * inverse * toFrac * toFrac;
        row[first] += d * firstArea;
        if (last == first + 2) {
            row[first + 1] += d * (1 - firstArea - lastArea);
        } else {
            const float second = inverse * (1.5f - fromFrac);
            row[first + 1] += d * (second - firstArea);
            for (int c = first + 2; c < last - 1; ++c)
                row[c] += d * inverse;
            const float beforeLast = second + float(last - first - 3) * inverse;
            row[last - 1] += d * (1 - beforeLast - lastArea);
        }
        row[last] += d * lastArea;
        touched[1] = std::max(touched[1], last);
    }

    std::vector<float> m_cells; // all zero between fills
    std::vector<int> m_touched;
    std::vector<quint8> m_levels; // one row's coverage levels
    int m_width = 0, m_height = 0, m_stride = 0, m_room = 0;
};

} // namespace

namespace {

// Screen of two premultiplied pixels as the raster engine works it: each channel widened to
// sixteen bits (× 257), s + d - s·d / 65535 rounded, narrowed back rounding.
quint32 screenPixel(quint32 source, quint32 destination)
{
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const quint32 s = (source >> shift & 0xFF) * 257, d = (destination >> shift & 0xFF) * 257;
        const quint64 product = quint64(s) * d;
        const quint32 r = s + d - quint32((product + (product >> 16) + 0x8000) >> 16);
        out |= ((r - (r >> 8) + 0x80) >> 8) << shift;
    }
    return out;
}

#if defined(__SSE2__)
// screenPixel on two pixels' 8-bit channels held in 16-bit lanes; the same sums, whose
// 32-bit product is taken in halves (every sum wraps where the true one fits).
__m128i screen16(__m128i source, __m128i destination)
{
    const __m128i wide = _mm_set1_epi16(257), sign = _mm_set1_epi16(short(0x8000));
    const __m128i s = _mm_mullo_epi16(source, wide), d = _mm_mullo_epi16(destination, wide);
    const __m128i low = _mm_mullo_epi16(s, d), high = _mm_mulhi_epu16(s, d);
    // (product + high + 0x8000) >> 16 = high + the carries out of low + high + 0x8000.
    const auto below = [sign](__m128i a, __m128i b) { // a < b, unsigned; -1 where so
        return _mm_cmplt_epi16(_mm_xor_si128(a, sign), _mm_xor_si128(b, sign));
    };
    const __m128i first = _mm_add_epi16(low, high), second = _mm_add_epi16(first, sign);
    const __m128i q = _mm_sub_epi16(_mm_sub_epi16(high, below(first, low)), below(second, first));
    const __m128i r = _mm_sub_epi16(_mm_add_epi16(s, d), q);
    return _mm_srli_epi16(_mm_add_epi16(_mm_sub_epi16(r, _mm_srli_epi16(r, 8)), _mm_set1_epi16(0x80)), 8);
}
#endif

} // namespace

void layPicture(QImage &image, QPoint at, const QImage &picture, quint32 alpha, Laying how)
{
    const QRect on = QRect(at, picture.size()).intersected(image.rect());
    if (on.isEmpty() || alpha == 0)
        return;
    const bool plus = how == Laying::plus, screen = how == Laying::screen;
    const auto stride = qsizetype(image.bytesPerLine());
    // The image the painter holds: written where its engine writes, never detached.
    auto *bits = const_cast<uchar *>(image.constBits());
    for (int y = on.top(); y <= on.bottom(); ++y) {
        quint32 *line = reinterpret_cast<quint32 *>(bits + qsizetype(y) * stride) + on.left();
        const auto *from = reinterpret_cast<const quint32 *>(picture.constScanLine(y - at.y())) + (on.left() - at.x());
        const int n = on.width();
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i a = _mm_set1_epi16(short(alpha)), full = _mm_set1_epi16(255);
        const auto alphas = [](__m128i channels) {
            return _mm_shufflehi_epi16(_mm_shufflelo_epi16(channels, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        };
        for (; x + 4 <= n; x += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + x));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(pixels, zero)) == 0xFFFF)
                continue;
            const __m128i lo = byteMul16(_mm_unpacklo_epi8(pixels, zero), a);
            const __m128i hi = byteMul16(_mm_unpackhi_epi8(pixels, zero), a);
            const __m128i source = _mm_packus_epi16(lo, hi);
            auto *to = reinterpret_cast<__m128i *>(line + x);
            const __m128i destination = _mm_loadu_si128(to);
            if (plus) {
                _mm_storeu_si128(to, _mm_adds_epu8(source, destination));
                continue;
            }
            if (screen) {
                _mm_storeu_si128(to, _mm_packus_epi16(screen16(lo, _mm_unpacklo_epi8(destination, zero)),
                                                      screen16(hi, _mm_unpackhi_epi8(destination, zero))));
                continue;
            }
            const __m128i keptLo = byteMul16(_mm_unpacklo_epi8(destination, zero), _mm_sub_epi16(full, alphas(lo)));
            const __m128i keptHi = byteMul16(_mm_unpackhi_epi8(destination, zero), _mm_sub_epi16(full, alphas(hi)));
            _mm_storeu_si128(to, _mm_add_epi8(source, _mm_packus_epi16(keptLo, keptHi)));
        }
#endif
        for (; x < n; ++x) {
            if (from[x] == 0)
                continue;
            const quint32 source = byteMul(from[x], alpha);
            if (screen) {
                line[x] = screenPixel(source, line[x]);
            } else if (plus) {
                quint32 sum = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    sum |= std::min(255u, (source >> shift & 0xFF) + (line[x] >> shift & 0xFF)) << shift;
                line[x] = sum;
            } else if (source >> 24 == 255) {
                line[x] = source;
            } else if (source) {
                line[x] = source + byteMul(line[x], 255 - (source >> 24));
            }
        }
    }
}

QImage *directFillTarget(const QPainter &painter, bool anyAffine)
{
    const QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = painter.device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied || painter.hasClipping()
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || !painter.testRenderHint(QPainter::Antialiasing)
        || painter.deviceTransform().type() > (anyAffine ? QTransform::TxShear : QTransform::TxScale))
        return nullptr;
    return image;
}

void fillPolygon(QImage &image, const QPointF *points, int count, quint32 premultiplied)
{
    if (count < 3 || qAlpha(premultiplied) == 0)
        return;
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (int i = 0; i < count; ++i) {
        const double x = points[i].x(), y = points[i].y();
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const int left = int(std::max(0.0, std::floor(minX))), right = int(std::min(double(image.width()), std::ceil(maxX)));
    const int top = int(std::max(0.0, std::floor(minY))), bottom = int(std::min(double(image.height()), std::ceil(maxY)));
    if (left >= right || top >= bottom)
        return;
    thread_local Coverage coverage;
    for (int band = top; band < bottom; band += kBand) {
        coverage.begin(right - left, std::min(kBand, bottom - band), image.width() - left);
        const QPointF origin(left, band);
        for (int i = 0; i < count; ++i)
            coverage.edge(points[i] - origin, points[i + 1 == count ? 0 : i + 1] - origin);
        coverage.paint(image, left, band, premultiplied);
    }
}

void fillGlowLine(QImage &image, QPointF a, QPointF b, double bandRadius, quint32 band, double lineRadius,
                  quint32 line)
{
    const double reach = std::max(bandRadius, lineRadius) + 0.5;
    if (!(reach > 0.5) || !std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x())
        || !std::isfinite(b.y()) || !std::isfinite(reach))
        return;
    const int left = int(std::max(0.0, std::floor(std::min(a.x(), b.x()) - reach)));
    const int right = int(std::min(double(image.width()), std::ceil(std::max(a.x(), b.x()) + reach)));
    const int top = int(std::max(0.0, std::floor(std::min(a.y(), b.y()) - reach)));
    const int bottom = int(std::min(double(image.height()), std::ceil(std::max(a.y(), b.y()) + reach)));
    if (left >= right || top >= bottom)
        return;
    const auto channels = [](quint32 p) {
        return std::array<float, 4>{float(qRed(p)), float(qGreen(p)), float(qBlue(p)), float(qAlpha(p))};
    };
    const std::array<float, 4> under = channels(band), over = channels(line);
    const float overAlpha = over[3] / 255.0f;
    // Share of a pixel whose centre is d from the segment, for a shape r across each side.
    const auto share = [](float r, float d) { return std::clamp(r + 0.5f - d, 0.0f, std::min(1.0f, 2 * r)); };
    const float rb = float(std::max(0.0, bandRadius)), rl = float(std::max(0.0, lineRadius));
    const float ax = float(a.x()), ay = float(a.y());
    const float dx = float(b.x() - a.x()), dy = float(b.y() - a.y());
    const float length2 = dx * dx + dy * dy;
    const float inverse = length2 > 1e-12f ? 1 / length2 : 0.0f;
    // Each row is walked only where the shape stands: between the ends of its cut through
    // the two end discs and the strip between them (the shape is convex, so one span).
    const float length = std::sqrt(length2);
    const float ux = length > 0 ? dx / length : 1.0f, uy = length > 0 ? dy / length : 0.0f;
    const float R = float(reach);
    const auto span = [&](float py, float &from, float &to) {
        from = std::numeric_limits<float>::infinity();
        to = -from;
        for (const auto &[ex, ey] : {std::pair(0.0f, 0.0f), std::pair(dx, dy)}) {
            const float h2 = R * R - (py - ey) * (py - ey);
            if (h2 >= 0) {
                from = std::min(from, ex - std::sqrt(h2));
                to = std::max(to, ex + std::sqrt(h2));
            }
        }
        // The strip: 0 <= along <= length and |across| <= R, each linear in x.
        float lo = -std::numeric_limits<float>::infinity(), hi = -lo;
        const auto within = [&](float slope, float offset, float least, float most) {
            if (std::abs(slope) < 1e-6f) {
                if (offset < least || offset > most)
                    lo = hi + 1;
                return;
            }
            float a0 = (least - offset) / slope, a1 = (most - offset) / slope;
            if (a0 > a1)
                std::swap(a0, a1);
            lo = std::max(lo, a0);
            hi = std::min(hi, a1);
        };
        within(ux, py * uy, 0, length);
        within(uy, -py * ux, -R, R);
        if (lo <= hi) {
            from = std::min(from, lo);
            to = std::max(to, hi);
        }
    };
    // The image the painter holds: written where its engine writes, never detached.
    auto *bits = const_cast<uchar *>(image.constBits());
    const auto stride = qsizetype(image.bytesPerLine());
    for (int y = top; y < bottom; ++y) {
        auto *row = reinterpret_cast<quint32 *>(bits + qsizetype(y) * stride);
        const float py = float(y) + 0.5f - ay;
        float from = 0, to = 0;
        span(py, from, to);
        if (!(from <= to))
            continue;
        const int first = std::max(left, int(std::floor(ax + from - 0.5f)));
        const int last = std::min(right, int(std::ceil(ax + to - 0.5f)) + 1);
        for (int x = first; x < last; ++x) {
            const float px = float(x) + 0.5f - ax;
            const float t = std::clamp((px * dx + py * dy) * inverse, 0.0f, 1.0f);
            const float ex = px - t * dx, ey = py - t * dy;
            const float d2 = ex * ex + ey * ey;
            if (d2 >= R * R)
                continue;
            const float d = std::sqrt(d2);
            const float lineShare = share(rl, d);
            const float bandShare = share(rb, d) * (1 - overAlpha * lineShare);
            if (lineShare <= 0 && bandShare <= 0)
                continue;
            float src[4];
            for (int k = 0; k < 4; ++k)
                src[k] = over[k] * lineShare + under[k] * bandShare;
            const float keep = 1 - src[3] / 255.0f;
            const quint32 dst = row[x];
            const auto mix = [&](int k, quint32 value) { return quint32(src[k] + float(value) * keep + 0.5f); };
            row[x] = mix(3, qAlpha(dst)) << 24 | mix(0, qRed(dst)) << 16 | mix(1, qGreen(dst)) << 8 | mix(2, qBlue(dst));
        }
    }
}

} // namespace vek
