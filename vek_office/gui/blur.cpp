#include "vek_office/gui/blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vek {

namespace {

// A pixel at a time, for any radius: a running sum along each line.
void plainPass(QImage &image, int radius, bool vertical)
{
    const int w = image.width(), h = image.height();
    const int lines = vertical ? w : h;
    const int length = vertical ? h : w;
    const quint32 window = quint32(2 * radius + 1);
    // The mean is a multiplication by the window's reciprocal in 32-bit fixed point,
    // exact for every sum of 8-bit values this window can give.
    const quint64 reciprocal = ((quint64(1) << 32) + window - 1) / window;
    const auto mean = [reciprocal](quint32 sum) { return int((sum * reciprocal) >> 32); };
    // Pixels are read and written through one pointer and two strides; the line is copied
    // with its edge pixels repeated radius + 1 times on each side.
    auto *first = reinterpret_cast<QRgb *>(image.bits());
    const qsizetype row = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const qsizetype lineStep = vertical ? 1 : row;
    const qsizetype step = vertical ? row : 1;
    const int pad = radius + 1;
    std::vector<QRgb> line(static_cast<size_t>(length + 2 * pad));
    for (int l = 0; l < lines; ++l) {
        QRgb *at = first + l * lineStep;
        for (int i = 0; i < length; ++i)
            line[size_t(pad + i)] = at[i * step];
        std::fill(line.begin(), line.begin() + pad, line[size_t(pad)]);
        std::fill(line.end() - pad, line.end(), line[size_t(pad + length - 1)]);
        const QRgb *padded = line.data() + pad;
        quint32 a = 0, r = 0, g = 0, b = 0;
        for (int i = -radius; i <= radius; ++i) {
            const QRgb p = padded[i];
            a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
        for (int i = 0; i < length; ++i) {
            at[i * step] = qRgba(mean(r), mean(g), mean(b), mean(a));
            const QRgb out = padded[i - radius], in = padded[i + radius + 1];
            a += qAlpha(in) - qAlpha(out), r += qRed(in) - qRed(out);
            g += qGreen(in) - qGreen(out), b += qBlue(in) - qBlue(out);
        }
    }
}

#ifdef __SSE2__

// Up to this radius the sums of a window fit in 16 bits and the mean is the high half of
// a 16-bit multiplication by the window's reciprocal, exact for every sum the window can
// give (checked below), so eight channels (two pixels) go through in one step.
constexpr int vectorRadius = 7;

constexpr quint32 reciprocal16(quint32 window)
{
    return ((quint32(1) << 16) + window - 1) / window;
}

constexpr bool reciprocalsExact()
{
    for (quint32 window = 3; window <= 2 * vectorRadius + 1; window += 2)
        for (quint32 sum = 0; sum <= 255 * window; ++sum)
            if (((sum * reciprocal16(window)) >> 16) != sum / window)
                return false;
    return true;
}
static_assert(reciprocalsExact());

// Four pixels a step; rows are worked in a buffer a whole number of steps wide.
constexpr int stepPixels = 4;

int steppedWidth(int width)
{
    return (width + stepPixels - 1) / stepPixels * stepPixels;
}

// Along rows: each row is copied with its edge pixels repeated radius times on each side,
// and every four output pixels are the sum of 2 * radius + 1 shifted loads of the copy.
void rowPass(QImage &image, int radius)
{
    const int w = image.width();
    const int stepped = steppedWidth(w);
    const __m128i reciprocal = _mm_set1_epi16(short(reciprocal16(quint32(2 * radius + 1))));
    const __m128i zero = _mm_setzero_si128();
    std::vector<quint32> line(size_t(stepped + 2 * radius));
    std::vector<quint32> out(static_cast<size_t>(stepped));
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        std::fill_n(line.begin(), radius, row[0]);
        std::copy_n(row, w, line.begin() + radius);
        std::fill(line.begin() + radius + w, line.end(), row[w - 1]);
        for (int x = 0; x < stepped; x += stepPixels) {
            __m128i low = zero, high = zero;
            for (int i = 0; i <= 2 * radius; ++i) {
                const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line.data() + x + i));
                low = _mm_add_epi16(low, _mm_unpacklo_epi8(pixels, zero));
                high = _mm_add_epi16(high, _mm_unpackhi_epi8(pixels, zero));
            }
            const __m128i mean = _mm_packus_epi16(_mm_mulhi_epu16(low, reciprocal), _mm_mulhi_epu16(high, reciprocal));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out.data() + x), mean);
        }
        std::copy_n(out.begin(), w, row);
    }
}

// Along columns: a running sum of whole rows, every channel of the row in a 16-bit lane of
// its own, over a copy of the image the pass does not overwrite.
void columnPass(QImage &image, int radius)
{
    const int w = image.width(), h = image.height();
    const int stepped = steppedWidth(w);
    const __m128i reciprocal = _mm_set1_epi16(short(reciprocal16(quint32(2 * radius + 1))));
    const __m128i zero = _mm_setzero_si128();
    // The source rows, each a whole number of steps wide.
    std::vector<quint32> source(size_t(stepped) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(source.data() + size_t(y) * size_t(stepped), image.constScanLine(y), size_t(w) * 4);
    const auto sourceRow = [&](int y) {
        return reinterpret_cast<const __m128i *>(source.data() + size_t(std::clamp(y, 0, h - 1)) * size_t(stepped));
    };
    const int steps = stepped / stepPixels;
    // Two vectors of sums a step: its low and its high two pixels.
    std::vector<quint16> sums(size_t(2 * steps) * 8, 0);
    const auto sum = [&sums](int s, int half) { return reinterpret_cast<__m128i *>(sums.data() + size_t(2 * s + half) * 8); };
    const auto add = [&](int s, __m128i entering, __m128i leaving) {
        __m128i *low = sum(s, 0), *high = sum(s, 1);
        _mm_storeu_si128(low, _mm_sub_epi16(_mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(entering, zero)),
                                            _mm_unpacklo_epi8(leaving, zero)));
        _mm_storeu_si128(high, _mm_sub_epi16(_mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(entering, zero)),
                                             _mm_unpackhi_epi8(leaving, zero)));
    };
    for (int y = -radius; y <= radius; ++y) {
        const __m128i *in = sourceRow(y);
        for (int s = 0; s < steps; ++s)
            add(s, _mm_loadu_si128(in + s), zero);
    }
    std::vector<quint32> out(static_cast<size_t>(stepped));
    for (int y = 0; y < h; ++y) {
        const __m128i *in = sourceRow(y + radius + 1);
        const __m128i *leaving = sourceRow(y - radius);
        auto *to = reinterpret_cast<__m128i *>(out.data());
        for (int s = 0; s < steps; ++s) {
            const __m128i low = _mm_mulhi_epu16(_mm_loadu_si128(sum(s, 0)), reciprocal);
            const __m128i high = _mm_mulhi_epu16(_mm_loadu_si128(sum(s, 1)), reciprocal);
            _mm_storeu_si128(to + s, _mm_packus_epi16(low, high));
            add(s, _mm_loadu_si128(in + s), _mm_loadu_si128(leaving + s));
        }
        std::memcpy(image.scanLine(y), out.data(), size_t(w) * 4);
    }
}

#endif

} // namespace

void boxPass(QImage &image, int radius, Qt::Orientation along)
{
    if (image.isNull() || image.depth() != 32 || radius <= 0)
        return;
#ifdef __SSE2__
    if (radius <= vectorRadius) {
        if (along == Qt::Horizontal)
            rowPass(image, radius);
        else
            columnPass(image, radius);
        return;
    }
#endif
    plainPass(image, radius, along == Qt::Vertical);
}

QImage blurred(const QImage &image, qreal sigma)
{
    if (image.isNull() || sigma <= 0)
        return image;
    // Box passes of radius r give sigma^2 = 3 * ((2r+1)^2 - 1) / 12; beyond a sigma of 4
    // the image is scaled down first.
    const qreal scale = std::min(1.0, 4.0 / sigma);
    const QSize small(std::max(1, int(std::round(image.width() * scale))),
                      std::max(1, int(std::round(image.height() * scale))));
    QImage work = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const qreal s = sigma * scale;
    const int radius = std::max(1, int(std::round((std::sqrt(4 * s * s + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(work, radius, Qt::Horizontal);
        boxPass(work, radius, Qt::Vertical);
    }
    QImage out = work.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

} // namespace vek
