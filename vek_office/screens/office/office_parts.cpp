#include "vek_office/screens/office/office_parts.h"

#include "vek_office/gui/blur.h"
#include "vek_office/widgets/theme.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace vek {

namespace {

// The blur of a band at an eighth of the frame's pixels: about 2 px there, 16 px in the
// frame. Its three box passes of radius 2 read 6 shrunk pixels either way (Frost::reach).
constexpr qreal frostSigma = 2;

// The mean of four premultiplied pixels, two channels at a time.
inline quint32 mean4(quint32 a, quint32 b, quint32 c, quint32 d)
{
    constexpr quint32 mask = 0x00FF00FFu;
    const quint32 rb = (a & mask) + (b & mask) + (c & mask) + (d & mask);
    const quint32 ag = ((a >> 8) & mask) + ((b >> 8) & mask) + ((c >> 8) & mask) + ((d >> 8) & mask);
    return ((rb >> 2) & mask) | (((ag >> 2) & mask) << 8);
}

// c as premultiplied red, green, blue and alpha, 0 to 255.
std::array<float, 4> premultiplied(const QColor &c)
{
    const float a = float(c.alphaF());
    return {float(c.redF()) * a * 255, float(c.greenF()) * a * 255, float(c.blueF()) * a * 255, a * 255};
}

// a towards b by f / 256, two channels at a time (premultiplied pixels).
inline quint32 mix(quint32 a, quint32 b, quint32 f)
{
    constexpr quint32 mask = 0x00FF00FFu;
    const quint32 g = 256 - f;
    const quint32 rb = (((a & mask) * g + (b & mask) * f) >> 8) & mask;
    const quint32 ag = (((a >> 8) & mask) * g + ((b >> 8) & mask) * f) & ~mask;
    return rb | ag;
}

// area of frame (in the frame's pixels) shrunk by Frost::shrink each way: every pixel is
// the mean of four samples spread over its block, so the copy reads a sixteenth of the
// block's pixels and still does not flicker as the scene moves.
QImage shrunkArea(const QImage &frame, const QRect &area)
{
    const int k = Frost::shrink;
    const QSize size((area.width() + k - 1) / k, (area.height() + k - 1) / k);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    const int right = area.right();
    const int bottom = area.bottom();
    std::vector<int> x1(size_t(size.width())), x2(size_t(size.width()));
    for (int x = 0; x < size.width(); ++x) {
        x1[size_t(x)] = std::min(area.left() + x * k + k / 4, right);
        x2[size_t(x)] = std::min(area.left() + x * k + 3 * k / 4, right);
    }
    for (int y = 0; y < size.height(); ++y) {
        const auto *top = reinterpret_cast<const quint32 *>(frame.constScanLine(std::min(area.top() + y * k + k / 4, bottom)));
        const auto *low = reinterpret_cast<const quint32 *>(frame.constScanLine(std::min(area.top() + y * k + 3 * k / 4, bottom)));
        auto *line = reinterpret_cast<quint32 *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const size_t i = size_t(x);
            line[x] = mean4(top[x1[i]], top[x2[i]], low[x1[i]], low[x2[i]]);
        }
    }
    return out;
}

// text laid out at width in at most lines lines, the last one cut with an ellipsis.
QStringList clampLines(const QString &text, const QFont &font, qreal width, int lines)
{
    QStringList out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (out.size() == lines - 1) {
            out.append(QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

// line = upper towards lower by weight / 256, a byte at a time: the same sums as mix(),
// thirty-two bytes in a step (in one go where the processor has AVX2).
#ifdef __SSE2__
__attribute__((target_clones("avx2", "default")))
#endif
void blendRows(const quint32 *upper, const quint32 *lower, quint32 weight, quint32 *line, size_t width)
{
    using Bytes = quint8 __attribute__((vector_size(32)));
    using Words = quint16 __attribute__((vector_size(64)));
    const auto *a = reinterpret_cast<const quint8 *>(upper);
    const auto *b = reinterpret_cast<const quint8 *>(lower);
    auto *to = reinterpret_cast<quint8 *>(line);
    const size_t bytes = width * 4;
    const auto keep = quint16(256 - weight), take = quint16(weight);
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        Bytes from, towards;
        std::memcpy(&from, a + i, 32);
        std::memcpy(&towards, b + i, 32);
        const Words sum = __builtin_convertvector(from, Words) * keep + __builtin_convertvector(towards, Words) * take;
        const Bytes mixed = __builtin_convertvector(sum >> 8, Bytes);
        std::memcpy(to + i, &mixed, 32);
    }
    for (; i < bytes; ++i)
        to[i] = quint8((a[i] * keep + b[i] * take) >> 8);
}

// The frosted scene under a picture, a row at a time: the band rows it reads are stretched
// across once, and every row of the picture is a blend of two of them (bilinear, in 8-bit
// fixed point).
class Backdrop {
public:
    explicit Backdrop(const FrostTaps &taps)
        : m_taps(taps)
        , m_width(taps.xs.size())
        , m_first(taps.isNull() || taps.ys.empty() ? 0 : taps.ys.front().at)
        , m_line(m_width)
    {
        if (taps.isNull() || taps.ys.empty())
            return;
        m_across.resize(size_t(taps.ys.back().next - m_first + 1) * m_width);
#ifdef __SSE2__
        // Each column's two weights, in the 16-bit lanes of its pixel's four channels.
        std::vector<quint16> weights(m_width * 8);
        for (size_t x = 0; x < m_width; ++x) {
            std::fill_n(weights.begin() + qsizetype(x * 8), 4, quint16(256 - taps.xs[x].weight));
            std::fill_n(weights.begin() + qsizetype(x * 8 + 4), 4, quint16(taps.xs[x].weight));
        }
#endif
        for (int y = m_first; y <= taps.ys.back().next; ++y) {
            const auto *from = reinterpret_cast<const quint32 *>(taps.band.constScanLine(y));
            quint32 *to = m_across.data() + size_t(y - m_first) * m_width;
            size_t x = 0;
#ifdef __SSE2__
            // Two columns a step: the same sums as mix().
            const __m128i zero = _mm_setzero_si128();
            for (; x + 2 <= m_width; x += 2) {
                const FrostTaps::Tap &left = taps.xs[x], &right = taps.xs[x + 1];
                const __m128i at = _mm_unpacklo_epi8(_mm_setr_epi32(int(from[left.at]), int(from[right.at]), 0, 0), zero);
                const __m128i next =
                    _mm_unpacklo_epi8(_mm_setr_epi32(int(from[left.next]), int(from[right.next]), 0, 0), zero);
                const auto *w = reinterpret_cast<const __m128i *>(weights.data() + x * 8);
                const __m128i keep = _mm_unpacklo_epi64(_mm_loadu_si128(w), _mm_loadu_si128(w + 1));
                const __m128i take = _mm_unpackhi_epi64(_mm_loadu_si128(w), _mm_loadu_si128(w + 1));
                const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(at, keep), _mm_mullo_epi16(next, take));
                _mm_storel_epi64(reinterpret_cast<__m128i *>(to + x), _mm_packus_epi16(_mm_srli_epi16(sum, 8), zero));
            }
#endif
            for (; x < m_width; ++x) {
                const FrostTaps::Tap &tap = taps.xs[x];
                to[x] = mix(from[tap.at], from[tap.next], tap.weight);
            }
        }
    }
    // Row y of the picture's backdrop.
    const quint32 *row(int y)
    {
        const FrostTaps::Tap &tap = m_taps.ys[size_t(y)];
        blendRows(m_across.data() + size_t(tap.at - m_first) * m_width,
                  m_across.data() + size_t(tap.next - m_first) * m_width, tap.weight, m_line.data(), m_width);
        return m_line.data();
    }

private:
    const FrostTaps &m_taps;
    size_t m_width;
    int m_first;
    std::vector<quint32> m_across;
    std::vector<quint32> m_line;
};

// A pill's picture at ratio device pixels a point: the rounded shape chip (points) of
// radius, holding the frosted scene under it (sampled through under, when not null) below
// fill, with a border line of 0.9 points centred on its edge, in one pass. Painted pixel by
// pixel from the shape's distance field: the raster engine's antialiased paths cost far
// more on pictures this size. Only the pixels near the edge need the field; the rest of a
// row is the fill over the backdrop, or nothing.
QImage pillPicture(const FrostTaps &under, QSize pixels, qreal ratio, const QRectF &chip, qreal radius,
                   const QColor &fill, const QColor &border)
{
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    const float r = float(radius * ratio);
    const float halfW = float(chip.width() * ratio / 2), halfH = float(chip.height() * ratio / 2);
    const float midX = float(chip.center().x() * ratio), midY = float(chip.center().y() * ratio);
    const float line = float(0.9 * ratio) / 2;
    const FrostInk ink(fill, border);
    const bool backed = !under.isNull() && under.xs.size() == size_t(pixels.width()) &&
                        under.ys.size() == size_t(pixels.height());
    // Where a row's pixels stop being inside (d below -(0.5 + line)) and start being
    // outside (d above 0.5 + line), as a distance from the straight part; a pixel either
    // side of these is worked out in full.
    const float clear = 0.5f + line;
    const auto reach = [r](float qy, float d) {
        if (qy > r + d)
            return -std::numeric_limits<float>::infinity();
        return qy <= 0 ? r + d : std::sqrt((r + d) * (r + d) - qy * qy);
    };
    const FrostTaps bare;
    Backdrop backdrop(backed ? under : bare);
    const int width = pixels.width();
    const std::vector<quint32> none(size_t(width), 0);
    for (int y = 0; y < pixels.height(); ++y) {
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        const quint32 *from = backed ? backdrop.row(y) : none.data();
        const float qy = std::abs(float(y) + 0.5f - midY) - (halfH - r);
        const float outerReach = reach(qy, clear) + 1;
        const auto worked = [&](int x) -> QRgb {
            const float qx = std::abs(float(x) + 0.5f - midX) - (halfW - r);
            if (qx > outerReach)
                return 0;
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            const float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            const float ring = std::clamp(0.5f + line - std::abs(d), 0.0f, 1.0f);
            if (cover <= 0 && ring <= 0)
                return 0;
            return ink.over(cover, ring, from[x]);
        };
        // The run of pixels alike but for their backdrop (those with |x + 0.5 - midX| below
        // span): inside, or along a straight top or bottom edge, where every pixel of the
        // straight part is as far from the edge as the row.
        const float insideSpan = reach(qy, -clear) - 1 + (halfW - r);
        const bool edgeRow = insideSpan <= 0 && qy >= 0 && qy < r + clear && halfW > r;
        float cover = 1, ring = 0;
        if (edgeRow) {
            const float d = std::sqrt(qy * qy) - r;
            cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            ring = std::clamp(0.5f + line - std::abs(d), 0.0f, 1.0f);
        }
        const float span = edgeRow ? halfW - r : insideSpan;
        const int runFrom = span > 0 ? std::clamp(int(std::floor(midX - span - 0.5f)) + 1, 0, width) : width;
        const int runTo = span > 0 ? std::clamp(int(std::ceil(midX + span - 0.5f)), runFrom, width) : width;
        // Pixels a whole pixel or more past the outer reach are clear.
        if (!std::isfinite(outerReach)) {
            std::fill_n(to, width, 0u);
            continue;
        }
        const float straight = halfW - r;
        const int clearFrom = std::clamp(int(std::ceil(midX - 0.5f - straight - outerReach)) - 1, 0, runFrom);
        const int clearTo = std::clamp(int(std::floor(midX - 0.5f + straight + outerReach)) + 2, runTo, width);
        std::fill(to, to + clearFrom, 0u);
        for (int x = clearFrom; x < runFrom; ++x)
            to[x] = worked(x);
        ink.run(cover, ring, from + runFrom, to + runFrom, runTo - runFrom);
        for (int x = runTo; x < clearTo; ++x)
            to[x] = worked(x);
        std::fill(to + clearTo, to + width, 0u);
    }
    return out;
}

} // namespace

FrostInk::FrostInk(const QColor &fill, const QColor &border)
    : m_paint(premultiplied(fill))
    , m_edge(premultiplied(border))
    , m_keep(1 - m_paint[3] / 255)
{
}

QRgb FrostInk::over(float cover, float ring, QRgb backdrop) const
{
    std::array<float, 4> px{float(qRed(backdrop)), float(qGreen(backdrop)), float(qBlue(backdrop)),
                            float(qAlpha(backdrop))};
    const float edgeKeep = 1 - m_edge[3] / 255 * ring;
    for (size_t i = 0; i < 4; ++i)
        px[i] = m_edge[i] * ring + (m_paint[i] + px[i] * m_keep) * cover * edgeKeep;
    return qRgba(int(px[0] + 0.5f), int(px[1] + 0.5f), int(px[2] + 0.5f), int(std::min(px[3], 255.0f) + 0.5f));
}

namespace {

// What the vector forms of FrostInk::run() apply to every pixel: the same float operations
// as FrostInk::over(), in the same order, a pixel's four channels side by side in memory
// order (blue, green, red, alpha), twice over for two pixels at a time. Fully inside (cover 1,
// no ring) the border's part adds nothing and the cover keeps the value, exactly, so it is
// left out.
struct InkLanes {
    std::array<float, 8> paint;
    std::array<float, 8> line; // the border's part
    std::array<float, 8> cap;  // alpha stops at 255
    float keep;
    float cover;
    float kept; // what the border line leaves of the rest
    bool inside;
};

#ifdef __SSE2__

// Eight pixels a step, where the processor has AVX2: each pixel's channels widened to eight
// floats two pixels at a time, then packed back in order. Returns how many were painted.
__attribute__((target("avx2"))) int inkRunEight(const InkLanes &l, const quint32 *backdrop, QRgb *to, int count)
{
    const __m256 paint = _mm256_loadu_ps(l.paint.data()), line = _mm256_loadu_ps(l.line.data());
    const __m256 cap = _mm256_loadu_ps(l.cap.data()), half = _mm256_set1_ps(0.5f);
    const __m256 keep = _mm256_set1_ps(l.keep), covered = _mm256_set1_ps(l.cover), kept = _mm256_set1_ps(l.kept);
    // The packs below leave the pixels as 0 2 4 6 1 3 5 7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256i pairs[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(backdrop + x + 2 * k));
            __m256 v = _mm256_add_ps(paint, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(two)), keep));
            if (!l.inside)
                v = _mm256_add_ps(line, _mm256_mul_ps(_mm256_mul_ps(v, covered), kept));
            pairs[k] = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_min_ps(v, cap), half));
        }
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(pairs[0], pairs[1]),
                                                  _mm256_packs_epi32(pairs[2], pairs[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + x), _mm256_permutevar8x32_epi32(bytes, order));
    }
    return x;
}

// Four pixels a step with SSE2, one pixel's channels to a vector of four floats.
int inkRunFour(const InkLanes &l, const quint32 *backdrop, QRgb *to, int count)
{
    const __m128 paint = _mm_loadu_ps(l.paint.data()), line = _mm_loadu_ps(l.line.data());
    const __m128 cap = _mm_loadu_ps(l.cap.data()), half = _mm_set1_ps(0.5f);
    const __m128 keep = _mm_set1_ps(l.keep), covered = _mm_set1_ps(l.cover), kept = _mm_set1_ps(l.kept);
    const __m128i zero = _mm_setzero_si128();
    const auto pixel = [&](__m128i channels) {
        __m128 v = _mm_add_ps(paint, _mm_mul_ps(_mm_cvtepi32_ps(channels), keep));
        if (!l.inside)
            v = _mm_add_ps(line, _mm_mul_ps(_mm_mul_ps(v, covered), kept));
        return _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(v, cap), half));
    };
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(backdrop + x));
        const __m128i low = _mm_unpacklo_epi8(four, zero), high = _mm_unpackhi_epi8(four, zero);
        const __m128i first = _mm_packs_epi32(pixel(_mm_unpacklo_epi16(low, zero)), pixel(_mm_unpackhi_epi16(low, zero)));
        const __m128i second =
            _mm_packs_epi32(pixel(_mm_unpacklo_epi16(high, zero)), pixel(_mm_unpackhi_epi16(high, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + x), _mm_packus_epi16(first, second));
    }
    return x;
}

#endif

} // namespace

void FrostInk::run(float cover, float ring, const quint32 *backdrop, QRgb *to, int count) const
{
    int x = 0;
#ifdef __SSE2__
    const auto twice = [](float red, float green, float blue, float alpha) {
        return std::array<float, 8>{blue, green, red, alpha, blue, green, red, alpha};
    };
    constexpr float open = std::numeric_limits<float>::infinity();
    const InkLanes lanes{twice(m_paint[0], m_paint[1], m_paint[2], m_paint[3]),
                         twice(m_edge[0] * ring, m_edge[1] * ring, m_edge[2] * ring, m_edge[3] * ring),
                         twice(open, open, open, 255),
                         m_keep,
                         cover,
                         1 - m_edge[3] / 255 * ring,
                         cover == 1 && ring == 0};
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        x = inkRunEight(lanes, backdrop, to, count);
    x += inkRunFour(lanes, backdrop + x, to + x, count - x);
#endif
    for (; x < count; ++x)
        to[x] = over(cover, ring, backdrop[x]);
}

ClockTween::ClockTween(qint64 ms, QEasingCurve::Type ease, std::function<void()> onFrame, QObject *parent)
    : QObject(parent)
    , m_ms(std::max<qint64>(ms, 1))
    , m_ease(ease)
    , m_onFrame(std::move(onFrame))
{
}

void ClockTween::start(qreal from, qreal to)
{
    m_from = from;
    m_to = to;
    m_startMs = Clock::get()->nowMs();
    m_running = from != to;
    delete m_alarm.data();
    if (m_running)
        schedule();
    if (m_onFrame)
        m_onFrame();
}

void ClockTween::jump(qreal to)
{
    const bool changed = m_running || to != m_to;
    m_from = m_to = to;
    m_running = false;
    delete m_alarm.data();
    if (changed && m_onFrame)
        m_onFrame();
}

qreal ClockTween::value() const
{
    if (!m_running)
        return m_to;
    const qreal t = std::clamp(qreal(Clock::get()->nowMs() - m_startMs) / qreal(m_ms), 0.0, 1.0);
    return m_from + (m_to - m_from) * m_ease.valueForProgress(t);
}

bool ClockTween::running() const
{
    return m_running && Clock::get()->nowMs() - m_startMs < m_ms;
}

void ClockTween::schedule()
{
    // The last frame falls on the end itself.
    const qint64 left = m_startMs + m_ms - Clock::get()->nowMs();
    m_alarm = Clock::get()->alarm(std::clamp<qint64>(left, 0, frameMs), this);
    connect(m_alarm, &Alarm::rang, this, [this] {
        if (Alarm *rung = m_alarm.data()) {
            m_alarm = nullptr;
            rung->deleteLater();
        }
        if (!running())
            m_running = false;
        else
            schedule();
        if (m_onFrame)
            m_onFrame();
    });
}

Frost::Frost(QWidget *scene, std::function<const QImage &()> frame, std::function<int()> serial, QObject *parent)
    : QObject(parent)
    , m_scene(scene)
    , m_frame(std::move(frame))
    , m_serial(std::move(serial))
{
}

void Frost::setBands(const QList<QRect> &bands)
{
    if (bands == bandAreas())
        return;
    // The old pictures stay, with the areas they were taken from, until the next copy.
    QList<Band> next;
    for (int i = 0; i < bands.size(); ++i)
        next.append(i < m_bands.size() ? Band{bands.at(i), m_bands.at(i).taken, m_bands.at(i).image}
                                       : Band{bands.at(i), QRect(), QImage()});
    m_bands = next;
    m_serialTaken.reset(); // the next copy reads the new bands even from the same frame
}

QList<QRect> Frost::bandAreas() const
{
    QList<QRect> out;
    for (const Band &band : m_bands)
        out.append(band.area);
    return out;
}

bool Frost::refresh()
{
    const qint64 now = Clock::get()->nowMs();
    if (m_takenAt >= 0 && now - m_takenAt < refreshMs)
        return false;
    return take();
}

bool Frost::take()
{
    const QImage &frame = m_frame();
    if (frame.isNull() || frame.depth() != 32)
        return false;
    const std::optional<int> serial = m_serial ? std::optional<int>(m_serial()) : std::nullopt;
    if (serial && serial == m_serialTaken)
        return false;
    m_serialTaken = serial;
    m_takenAt = Clock::get()->nowMs();
    ++m_copies;
    if (m_bands.isEmpty() && m_scene)
        m_bands.append({m_scene->rect(), QRect(), QImage()});
    const qreal ratio = frame.devicePixelRatio();
    bool changed = false;
    for (Band &band : m_bands) {
        const QRect pixels =
            QRectF(QPointF(band.area.topLeft()) * ratio, QSizeF(band.area.size()) * ratio).toAlignedRect() &
            frame.rect();
        QImage next = pixels.isEmpty() ? QImage() : blurred(shrunkArea(frame, pixels), frostSigma);
        // A still scene gives the same copy: the pills are not repainted, so their repaint
        // never makes the scene paint (and the frost refresh) again.
        if (next != band.image || band.taken != band.area) {
            band.image = std::move(next);
            band.taken = band.area;
            changed = true;
        }
    }
    if (changed) {
        ++m_generation;
        Q_EMIT refreshed();
    }
    return changed;
}

QPoint Frost::placeOf(const QWidget *widget) const
{
    if (!m_scene)
        return {};
    return widget->mapTo(m_scene->window(), QPoint(0, 0)) - m_scene->mapTo(m_scene->window(), QPoint(0, 0));
}

FrostTaps Frost::taps(const QWidget *widget, const QRect &rect, qreal ratio) const
{
    if (!m_scene || m_scene->isHidden() || m_scene->width() <= 0 || rect.isEmpty())
        return {};
    const QRectF inScene = QRectF(rect).translated(placeOf(widget));
    for (const Band &band : m_bands) {
        const QRect &area = band.taken;
        if (band.image.isNull() || !QRectF(area).contains(inScene.center()))
            continue;
        // The band's picture stretched back over its area.
        const QImage &small = band.image;
        const QSize size = (QSizeF(rect.size()) * ratio).toSize();
        const auto taps = [](int count, qreal from, qreal perPixel, int last) {
            std::vector<FrostTaps::Tap> out(size_t(std::max(count, 0)));
            for (int i = 0; i < count; ++i) {
                const qreal u = std::clamp(from + (i + 0.5) * perPixel - 0.5, 0.0, qreal(last));
                const int at = std::min(int(u), std::max(last - 1, 0));
                out[size_t(i)] = {at, std::min(at + 1, last), quint32(std::lround((u - at) * 256))};
            }
            return out;
        };
        const qreal kx = small.width() / qreal(area.width());
        const qreal ky = small.height() / qreal(area.height());
        return {small, taps(size.width(), (inScene.left() - area.left()) * kx, kx / ratio, small.width() - 1),
                taps(size.height(), (inScene.top() - area.top()) * ky, ky / ratio, small.height() - 1)};
    }
    return {};
}

QImage Frost::behind(const QWidget *widget, const QRect &rect, qreal ratio) const
{
    const FrostTaps taps = this->taps(widget, rect, ratio);
    if (taps.isNull())
        return {};
    QImage out(int(taps.xs.size()), int(taps.ys.size()), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    Backdrop backdrop(taps);
    for (int y = 0; y < out.height(); ++y)
        std::copy_n(backdrop.row(y), out.width(), reinterpret_cast<quint32 *>(out.scanLine(y)));
    return out;
}

size_t FrostTaps::key() const
{
    if (isNull() || xs.empty() || ys.empty())
        return 0;
    size_t seed = qHashBits(xs.data(), xs.size() * sizeof(Tap));
    seed = qHashBits(ys.data(), ys.size() * sizeof(Tap), seed);
    const int left = xs.front().at;
    const int right = xs.back().next;
    for (int y = ys.front().at; y <= ys.back().next; ++y)
        seed = qHashBits(band.constScanLine(y) + left * 4, size_t(right - left + 1) * 4, seed);
    return seed;
}

QColor officeColour(const VekColors &c, const QString &name)
{
    if (name == u"accent")
        return c.accent;
    if (name == u"muted")
        return c.muted;
    return c.status(name);
}

FrostPill::FrostPill(QWidget *child, qreal radius, QMargins padding, const Frost *frost,
                     std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_frost(frost)
    , m_onTap(std::move(onTap))
{
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(padding);
    box->setSpacing(0);
    if (child)
        box->addWidget(child);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void FrostPill::setTint(std::optional<QColor> tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void FrostPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintPill(p, m_frost);
}

void FrostPill::paintPill(QPainter &p, const Frost *frost) const
{
    const VekColors &c = VekTheme::vek(this);
    const Look look{frost,
                    frost ? frost->placeOf(this) : QPoint(),
                    size(),
                    p.device()->devicePixelRatioF(),
                    m_tint ? *m_tint : withAlpha(c.surface, c.dark ? 0.55 : 0.72),
                    c.dark};
    const int generation = frost ? frost->generation() : -1;
    const bool sameLook = look == m_look && !m_picture.isNull();
    if (!sameLook || generation != m_generation) {
        // A new copy of the frosting remakes the picture only when the part under the pill
        // changed: a scene moving elsewhere leaves it as it is.
        const FrostTaps under = frost ? frost->taps(this, rect(), look.ratio) : FrostTaps();
        const size_t backdrop = under.key();
        if (!sameLook || backdrop != m_backdrop) {
            const QRectF chip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            m_picture = pillPicture(under, (QSizeF(size()) * look.ratio).toSize(), look.ratio, chip,
                                    std::min(m_radius, chip.height() / 2), look.fill,
                                    withAlpha(Qt::white, c.dark ? 0.2 : 0.75));
            ++m_pictures;
        }
        m_look = look;
        m_generation = generation;
        m_backdrop = backdrop;
    }
    p.drawImage(QPointF(0, 0), m_picture);
}

void FrostPill::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

CardBtn::CardBtn(IconData icon, const QString &label, bool filled, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_filled(filled)
{
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(38, 38);
}

void CardBtn::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_filled ? Qt::NoPen : QPen(c.line, 1.2));
    p.setBrush(m_filled ? QBrush(c.line) : Qt::NoBrush);
    p.drawEllipse(disc);
    paintIcon(p, m_icon, QRectF(10, 10, 18, 18), m_filled ? c.muted : c.ink);
}

DeptChip::DeptChip(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(nunito(13.5, 700));
}

void DeptChip::set(const QString &label, std::optional<QColor> colour, std::optional<IconData> icon, bool selected,
                   bool dot)
{
    const bool sized = label != text() || icon.has_value() != m_icon.has_value() || dot != m_dot;
    const bool same = !sized && colour == m_colour && selected == m_selected;
    setText(label);
    setAccessibleName(label);
    m_colour = colour;
    m_icon = icon;
    m_selected = selected;
    m_dot = dot;
    if (sized)
        updateGeometry();
    if (!same)
        update();
}

QSize DeptChip::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(this->text());
    return {14 + 14 + 8 + text + (m_dot ? 14 : 0) + 14, 40};
}

void DeptChip::paintEvent(QPaintEvent *)
{
    const VekColors &c = VekTheme::vek(this);
    const qreal ratio = devicePixelRatioF();
    QStringList key = {text(), font().key(), QString::number(width()), QString::number(height()),
                       QString::number(ratio), QString::number(m_selected), QString::number(m_dot),
                       QString::number(m_colour ? m_colour->rgba() : 0), QString::number(quintptr(m_icon ? m_icon->data() : nullptr))};
    for (const QColor &colour : {c.ink, c.line, c.surface, c.accent})
        key.append(QString::number(colour.rgba()));
    const QString joined = key.join(QLatin1Char('|'));
    if (joined != m_lookKey) {
        m_look = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_look.setDevicePixelRatio(ratio);
        m_look.fill(Qt::transparent);
        QPainter look(&m_look);
        paintLook(look);
        m_lookKey = joined;
    }
    QPainter(this).drawImage(QPointF(0, 0), m_look);
}

void DeptChip::paintLook(QPainter &p)
{
    const VekColors &c = VekTheme::vek(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_selected ? c.ink : c.line, 1));
    p.setBrush(m_selected ? c.ink : withAlpha(c.surface, 0.9));
    p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    const QColor ink = m_selected ? c.surface : c.ink;
    qreal x = 14;
    const qreal mid = height() / 2.0;
    if (m_icon) {
        paintIcon(p, *m_icon, QRectF(x, mid - 8, 16, 16), ink);
    } else if (m_colour) {
        p.setPen(QPen(QColor(0, 0, 0, 90), 0.8));
        p.setBrush(*m_colour);
        p.drawRoundedRect(QRectF(x + 1, mid - 6, 12, 12), 3, 3);
    }
    x += 22;
    p.setPen(ink);
    p.setFont(font());
    const int textWidth = fontMetrics().horizontalAdvance(text());
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (m_dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawEllipse(QPointF(x + textWidth + 10, mid), 4, 4);
    }
}

ColourMark::ColourMark(QColor colour, int side, bool square, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_square(square)
{
    setFixedSize(side, side);
}

void ColourMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_square ? QPen(QColor(0, 0, 0, 90), 0.8) : Qt::NoPen);
    p.setBrush(m_colour);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_square ? width() / 4.0 : width() / 2.0;
    p.drawRoundedRect(r, radius, radius);
}

FeedToast::FeedToast(std::function<void(const QString &)> onAgent, QWidget *parent)
    : QWidget(parent)
    , m_onAgent(std::move(onAgent))
    , m_fade(fadeMs, QEasingCurve::Linear, [this] { frame(); }, this)
{
    setObjectName(QStringLiteral("feedToast"));
    setFont(nunito(13.5, 700));
    m_fade.jump(1);
    hide();
}

void FeedToast::set(const std::optional<FeedEvent> &event, bool animate)
{
    // The panel is keyed by the line's time: the same line again changes nothing.
    if (event.has_value() == m_event.has_value() && (!event || event->at == m_event->at)) {
        if (event && event->text != m_event->text) {
            m_event = event;
            update();
        }
        return;
    }
    m_leaving = animate && isVisible() ? m_event : std::nullopt;
    m_event = event;
    setCursor(event && event->agentId ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (animate && (m_event || m_leaving))
        m_fade.start(0, 1);
    else
        m_fade.jump(1);
    frame();
}

QString FeedToast::leavingText() const
{
    return m_leaving && m_fade.running() ? m_leaving->text : QString();
}

void FeedToast::frame()
{
    if (!m_fade.running())
        m_leaving.reset();
    const bool visible = m_event || m_leaving;
    if (visible != isVisible())
        setVisible(visible);
    updateGeometry();
    update();
    Q_EMIT resized();
}

int FeedToast::panelHeight(const FeedEvent &event, int width) const
{
    const int lines = int(clampLines(event.text, font(), width - 28, 2).size());
    return 20 + std::max(1, lines) * QFontMetrics(font()).lineSpacing();
}

int FeedToast::heightForWidth(int width) const
{
    int height = 20 + QFontMetrics(font()).lineSpacing();
    for (const std::optional<FeedEvent> *event : {&m_event, &m_leaving})
        if (*event)
            height = std::max(height, panelHeight(**event, width));
    return height;
}

QSize FeedToast::sizeHint() const
{
    return {300, heightForWidth(width() > 0 ? width() : 300)};
}

void FeedToast::paintPanel(QPainter &p, const FeedEvent &event, qreal opacity) const
{
    const VekColors &c = VekTheme::vek(this);
    const int h = panelHeight(event, width());
    const QRectF panel(0, (height() - h) / 2.0, width(), h);
    p.setOpacity(opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    p.drawRoundedRect(panel, 16, 16);
    p.setPen(c.surface);
    p.setFont(font());
    const int step = QFontMetrics(font()).lineSpacing();
    qreal y = panel.top() + 10;
    for (const QString &line : clampLines(event.text, font(), width() - 28, 2)) {
        p.drawText(QRectF(14, y, width() - 28, step), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}

void FeedToast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal f = m_fade.value();
    if (m_leaving)
        paintPanel(p, *m_leaving, 1 - f);
    if (m_event)
        paintPanel(p, *m_event, f);
}

void FeedToast::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_event && m_event->agentId && event->button() == Qt::LeftButton)
        m_onAgent(*m_event->agentId);
}

namespace {

struct Segment {
    OfficeMode mode;
    const char *label;
    const IconData *icon;
};

const Segment segmentsOf[] = {{OfficeMode::iso, "Изометрия", &icons::cube},
                              {OfficeMode::top, "Сверху", &icons::grid},
                              {OfficeMode::list, "Список", &icons::list}};

// One segment: its fill runs to 1 over the switch's fill time when it is chosen, and
// back to 0 when another is.
class SegmentButton final : public QAbstractButton {
public:
    SegmentButton(const Segment &segment, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(*segment.icon)
        , m_fill(ModeSwitch::fillMs, QEasingCurve::InOutQuad, [this] { update(); }, this)
    {
        const QString label = QString::fromUtf8(segment.label);
        setToolTip(label);
        setAccessibleName(QStringLiteral("Вид: ") + label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 36);
    }
    void choose(bool on, bool animate)
    {
        const qreal to = on ? 1.0 : 0.0;
        if (on == isChecked() && m_fill.target() == to)
            return;
        setChecked(on);
        if (animate)
            m_fill.startTo(to);
        else
            m_fill.jump(to);
        QAccessibleStateChangeEvent event(this, [] {
            QAccessible::State state;
            state.checked = true;
            return state;
        }());
        QAccessible::updateAccessibility(&event);
    }
    qreal fill() const { return m_fill.value(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VekColors &c = VekTheme::vek(this);
        const qreal f = m_fill.value();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (f >= 1) {
            // The chosen segment, repainted with the frosting behind it, copies its fill from
            // a picture: filled afresh, its rounded edge's spans go through the raster
            // engine's threads.
            p.drawImage(QPointF(0, 0), chosenFill(withAlpha(c.ink, 0.88), devicePixelRatioF()));
        } else if (f > 0) {
            fillShape(p, withAlpha(c.ink, 0.88 * f));
        }
        paintIcon(p, m_icon, QRectF(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18), lerp(c.muted, c.surface, f));
    }

private:
    void fillShape(QPainter &p, const QColor &colour) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    const QImage &chosenFill(const QColor &colour, qreal ratio)
    {
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (m_chosen.size() != pixels || m_chosen.devicePixelRatio() != ratio || m_chosenColour != colour) {
            m_chosen = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_chosen.setDevicePixelRatio(ratio);
            m_chosen.fill(Qt::transparent);
            QPainter p(&m_chosen);
            p.setRenderHint(QPainter::Antialiasing);
            fillShape(p, colour);
            m_chosenColour = colour;
        }
        return m_chosen;
    }

    IconData m_icon;
    ClockTween m_fill;
    QImage m_chosen;
    QColor m_chosenColour;
};

} // namespace

ModeSwitch::ModeSwitch(const Frost *frost, std::function<void(OfficeMode)> onPick, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QWidget;
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    for (const Segment &segment : segmentsOf) {
        auto *button = new SegmentButton(segment, row);
        const OfficeMode mode = segment.mode;
        connect(button, &QAbstractButton::clicked, this, [this, button, mode, onPick] {
            button->setChecked(m_mode == mode); // the state moves with setMode
            if (onPick)
                onPick(mode);
        });
        box->addWidget(button);
        m_segments.append(button);
    }
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new FrostPill(row, 23, QMargins(4, 4, 4, 4), frost));
    static_cast<SegmentButton *>(m_segments.first())->choose(true, false);
}

void ModeSwitch::setMode(OfficeMode mode)
{
    m_mode = mode;
    for (int i = 0; i < m_segments.size(); ++i)
        static_cast<SegmentButton *>(m_segments.at(i))->choose(segmentsOf[i].mode == mode, isVisible());
}

qreal ModeSwitch::fill(int segment) const
{
    return static_cast<const SegmentButton *>(m_segments.at(segment))->fill();
}

} // namespace vek
