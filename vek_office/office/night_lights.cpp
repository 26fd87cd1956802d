// The night lights: the room and the departments lit warm in colour dodge, the desks' lamps
// in screen, the cars' headlights on the road.
//
// Under a still camera only the headlights move. Colour dodge on an opaque pixel multiplies
// each channel by a gain of its own (α/(1 − s) + 1 − α for a light of colour s and alpha α,
// saturating at 255), and gains of successive lights multiply; screen is associative. So
// the lights of one view are lit once into a layer of per-pixel gains and one picture of
// the lamps screened together, and every later frame of that view runs one pass over the
// lit rows (litRow) instead of blending each light again. The layer is made on the second
// identical whole frame, like the background picture; it needs a raster frame without a
// clip, opaque under the lights (the office view's and the benchmark's frames are filled
// first); a part of such a frame lights its own rows; anything else draws the lights live.

#include "vek_office/office/painter.h"

#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace vek {

namespace {

// A gain of 1 in 8.8 fixed point, and the largest one kept (so that 255 × gain fits 15 bits).
constexpr quint16 kUnit = 256;
constexpr quint32 kGainCap = 127 * 256;
// Pixels of gains and lamps after the layer's last span: a row's last pixels are lit eight
// at a time too.
constexpr size_t kPad = 8;

inline quint32 div255(quint32 x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// One pixel lit: each colour channel times its gain (gain[0] for the lowest byte), held to
// 255, then the lamp screened over it (s + d − s·d).
inline quint32 litPixel(quint32 px, const quint16 *gain, quint32 lamp)
{
    quint32 out = 0;
    for (int ch = 0; ch < 4; ++ch) {
        const int shift = 8 * ch;
        const quint32 d = (px >> shift) & 0xFF, s = (lamp >> shift) & 0xFF;
        const quint32 v = std::min<quint32>(255, (d * gain[ch]) >> 8);
        out |= (v + s - div255(v * s)) << shift;
    }
    return out;
}

#ifdef __SSE2__
// litPixel of sixteen channels in 16-bit lanes (d, s: the pixels' and the lamps' bytes,
// g: their gains).
__attribute__((target("avx2"))) inline __m256i litWide(__m256i d, __m256i s, __m256i g)
{
    const __m256i v = _mm256_min_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(d, 8), g), _mm256_set1_epi16(255));
    __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(v, s), _mm256_set1_epi16(128));
    x = _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
    return _mm256_sub_epi16(_mm256_add_epi16(v, s), x);
}

// Four pixels' bytes in 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i bytesWide(const quint32 *p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

// Eight pixels of litRow in 256-bit lanes, from and to pixels whose bytes it loads and
// stores. Where no lamp shines over them (most of the room) screening leaves every channel
// as it is: only the gains are applied.
__attribute__((target("avx2"))) inline __m256i litEight(__m256i pixels, const quint16 *gain, const quint32 *lamp)
{
    const __m256i d0 = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(pixels));
    const __m256i d1 = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(pixels, 1));
    const __m256i g0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(gain));
    const __m256i g1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(gain + 16));
    const __m256i lamps = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lamp));
    __m256i packed;
    if (_mm256_testz_si256(lamps, lamps)) {
        const __m256i max = _mm256_set1_epi16(255);
        packed = _mm256_packus_epi16(_mm256_min_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(d0, 8), g0), max),
                                     _mm256_min_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(d1, 8), g1), max));
    } else {
        const __m256i s0 = bytesWide(lamp), s1 = bytesWide(lamp + 4);
        packed = _mm256_packus_epi16(litWide(d0, s0, g0), litWide(d1, s1, g1));
    }
    // Packed per 128-bit half (pixels 0, 1, 4, 5 | 2, 3, 6, 7), then put back in order.
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

// litRow eight pixels at a time where the processor has AVX2, the row's last few too (the
// layer holds eight pixels' gains and lamps past its last span, kPad).
__attribute__((target("avx2"))) void litRowWide(quint32 *px, const quint16 *gain, const quint32 *lamp, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto *at = reinterpret_cast<__m256i *>(px + i);
        _mm256_storeu_si256(at, litEight(_mm256_loadu_si256(at), gain + 4 * i, lamp + i));
    }
    if (i < n) {
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        auto *at = reinterpret_cast<int *>(px + i);
        _mm256_maskstore_epi32(at, mask, litEight(_mm256_maskload_epi32(at, mask), gain + 4 * i, lamp + i));
    }
}
#endif

// litPixel over n pixels of a row.
void litRow(quint32 *px, const quint16 *gain, const quint32 *lamp, int n)
{
    int i = 0;
#ifdef __SSE2__
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        litRowWide(px, gain, lamp, n);
        return;
    }
    // Four pixels at a time in 16-bit lanes; the same arithmetic as litPixel (the lanes are
    // the pixels' bytes in memory order, which on x86 is the order of gain).
    const __m128i zero = _mm_setzero_si128();
    const __m128i max = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    const auto lit = [&](__m128i d, __m128i s, __m128i g) {
        const __m128i v = _mm_min_epi16(_mm_mulhi_epu16(_mm_slli_epi16(d, 8), g), max);
        __m128i x = _mm_add_epi16(_mm_mullo_epi16(v, s), half);
        x = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
        return _mm_sub_epi16(_mm_add_epi16(v, s), x);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(px + i));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lamp + i));
        const __m128i g0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(gain + 4 * i));
        const __m128i g1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(gain + 4 * i + 8));
        const __m128i lo = lit(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), g0);
        const __m128i hi = lit(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), g1);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(px + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        px[i] = litPixel(px[i], gain + 4 * i, lamp[i]);
}

void appendNumber(QByteArray &key, double v)
{
    key.append(reinterpret_cast<const char *>(&v), sizeof v);
}

} // namespace

QList<OfficePainter::NightLight> OfficePainter::_lights(double w, double d) const
{
    QList<NightLight> lights;
    lights.append({true, w, d, 0, 0, 1, 0xFF6E5530u, QPainter::CompositionMode_ColorDodge});
    for (const auto &[id, dept] : office.depts())
        lights.append({false, dept.x + dept.w / 2, dept.y + dept.h / 2, 0.04, 0.6 * std::max(dept.w, dept.h), 1,
                       0xFF4A3410u, QPainter::CompositionMode_ColorDodge});
    const QHash<QString, QPointF> &seats = office.deskSeats();
    for (const Staff &s : office.staff()) {
        const auto seat = seats.constFind(s.id);
        if (seat == seats.cend() || office.isFired(s.id))
            continue;
        if (office.agent(s.id).status == QLatin1String("working"))
            lights.append({false, seat->x(), seat->y(), 0.9, 1.5, 0.36, 0xFF9FC4FFu});
        else
            lights.append({false, seat->x(), seat->y(), 0.9, 1.1, 0.2, 0xFFB8D4FFu});
    }
    return lights;
}

void OfficePainter::_light(const NightLight &light, QPainter::CompositionMode mode)
{
    if (!light.room) {
        _glow(light.x, light.z, QColor::fromRgba(light.colour), light.height, light.radius, light.opacity, mode);
        return;
    }
    const double w = light.x, d = light.z;
    const QPointF room[6] = {P(-0.7, d + 0.7, 0), P(-0.7, -0.7, 0),    P(-0.7, -0.7, 3),
                             P(w + 0.7, -0.7, 3), P(w + 0.7, -0.7, 0), P(w + 0.7, d + 0.7, 0)};
    c->save();
    c->setCompositionMode(mode);
    fill(QColor::fromRgba(light.colour));
    c->drawPolygon(room, 6);
    c->restore();
}

void OfficePainter::_nightLights(double w, double d)
{
    if (!night)
        return;
    if (!m_nightFrame)
        m_nightFrame = NightFrame{_lights(w, d), {}, {}};
    if (!_litLayer())
        for (const NightLight &light : std::as_const(m_nightFrame->lights))
            _light(light, light.mode);
    // Each headlight lies on the road at the lift its car was drawn at (one storey lower
    // while our office stands on a partner's floor).
    const double lift = cam.lift;
    for (const Headlight &light : std::as_const(headlights)) {
        cam.lift = light.lift;
        _cachedGlow(light.at.x(), light.at.y(), QColor::fromRgba(0xFFFFF0C8u), headlightHeight, headlightRadius, 0.55);
    }
    cam.lift = lift;
}

bool OfficePainter::_litLayer()
{
    const QList<NightLight> &lights = m_nightFrame->lights;
    // A part of a frame that cannot use the layer is drawn live and painted again whole: its
    // live lights would not match the rest of the frame.
    const auto live = [this] {
        if (m_area)
            motion.moveAnywhere();
        return false;
    };
    if (!useCaches || !c || c->device()->devType() != QInternal::Image || c->hasClipping())
        return live();
    auto *frame = static_cast<QImage *>(c->device());
    const double ratio = frame->devicePixelRatio();
    // The whole frame, or a part of it (m_area) whose image starts at one of its pixels.
    const QTransform device = c->deviceTransform();
    const QPoint offset(int(std::lround(-device.dx())), int(std::lround(-device.dy())));
    const bool onPixels = device.type() <= QTransform::TxScale && device.m11() == ratio && device.m22() == ratio
                          && std::abs(device.dx() + offset.x()) < 1e-6 && std::abs(device.dy() + offset.y()) < 1e-6;
    if (frame->format() != QImage::Format_ARGB32_Premultiplied || !frame->isDetached() || !onPixels
        || (!m_area && !offset.isNull()))
        return live();
    const QSize size = m_area ? QSize(int(std::ceil(cam.viewport.width() * ratio)), int(std::ceil(cam.viewport.height() * ratio)))
                              : frame->size();

    // The key: the view, the frame's size and every light; made once a frame.
    QByteArray &key = m_nightFrame->key;
    if (key.isEmpty() || m_nightFrame->keySize != size) {
        const QString view = _viewKey(QStringLiteral("night|"));
        key = QByteArray(reinterpret_cast<const char *>(view.constData()), view.size() * qsizetype(sizeof(QChar)));
        for (const double v : {cam.zoom, cam.focus.x(), cam.focus.y(), double(size.width()), double(size.height())})
            appendNumber(key, v);
        for (const NightLight &light : lights) {
            for (const double v : {light.x, light.z, light.height, light.radius, light.opacity})
                appendNumber(key, v);
            key.append(char(light.room)).append(char(light.mode));
            key.append(reinterpret_cast<const char *>(&light.colour), sizeof light.colour);
        }
        m_nightFrame->keySize = size;
    }

    NightLightCache &cache = sceneState().nightLights;
    if (cache.key != key && m_area)
        return live(); // the layer is made from a whole frame
    if (cache.key != key) {
        const bool second = cache.lastKey == key;
        cache.lastKey = key;
        if (!second)
            return false;
        cache = NightLightCache();
        cache.key = key;
        cache.lastKey = key;

        // Each dodging light alone on a transparent picture gives its colour and alpha at
        // every pixel; its gains multiply into gain (four lanes a pixel, alpha's kept at 1).
        const int width = frame->width(), height = frame->height();
        std::vector<quint16> gain(size_t(width) * size_t(height) * 4, kUnit);
        QImage scratch(frame->size(), QImage::Format_ARGB32_Premultiplied);
        scratch.setDevicePixelRatio(ratio);
        QPainter *canvas = c;
        const auto drawOn = [&](const std::function<void()> &draw) {
            scratch.fill(Qt::transparent);
            QPainter painter(&scratch);
            painter.setRenderHints(canvas->renderHints());
            c = &painter;
            draw();
            c = canvas;
        };
        for (const NightLight &light : lights) {
            if (light.mode != QPainter::CompositionMode_ColorDodge)
                continue;
            drawOn([&] { _light(light, QPainter::CompositionMode_Source); });
            const auto *src = reinterpret_cast<const quint32 *>(scratch.constBits());
            for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
                const quint32 px = src[i];
                const quint32 sa = px >> 24;
                if (!sa)
                    continue;
                const double alpha = sa / 255.0;
                for (int ch = 0; ch < 3; ++ch) {
                    const double s = ((px >> (8 * ch)) & 0xFF) / double(sa);
                    const double g = s >= 1 ? 1e9 : alpha / (1 - s) + 1 - alpha;
                    quint16 &acc = gain[4 * i + size_t(ch)];
                    acc = quint16(std::min<double>(kGainCap, std::round(acc * g)));
                }
            }
        }
        // The lamps screened together (screen is associative).
        drawOn([&] {
            for (const NightLight &light : lights)
                if (light.mode == QPainter::CompositionMode_Screen)
                    _light(light, QPainter::CompositionMode_Screen);
        });

        // Each row's span of pixels that change.
        const auto *lamp = reinterpret_cast<const quint32 *>(scratch.constBits());
        const auto changes = [&](size_t i) {
            return lamp[i] != 0 || gain[4 * i] != kUnit || gain[4 * i + 1] != kUnit || gain[4 * i + 2] != kUnit;
        };
        cache.opaque = true;
        for (int y = 0; y < height; ++y) {
            const size_t row = size_t(y) * size_t(width);
            int x0 = 0, x1 = width;
            while (x0 < x1 && !changes(row + size_t(x0)))
                ++x0;
            while (x1 > x0 && !changes(row + size_t(x1 - 1)))
                --x1;
            if (x0 == x1)
                continue;
            const auto *line = reinterpret_cast<const quint32 *>(frame->constScanLine(y));
            for (int x = x0; x < x1; ++x)
                cache.opaque = cache.opaque && line[x] >> 24 == 0xFF;
            cache.rows.append({y, x0, x1, qsizetype(cache.lamps.size())});
            cache.gains.insert(cache.gains.end(), gain.begin() + qsizetype(4 * (row + size_t(x0))),
                               gain.begin() + qsizetype(4 * (row + size_t(x1))));
            cache.lamps.insert(cache.lamps.end(), lamp + row + size_t(x0), lamp + row + size_t(x1));
        }
        if (!cache.opaque) {
            cache.rows.clear();
            cache.gains = {};
            cache.lamps = {};
        } else {
            cache.gains.resize(cache.gains.size() + 4 * kPad, kUnit);
            cache.lamps.resize(cache.lamps.size() + kPad, 0);
        }
    }
    if (!cache.opaque)
        return false;
    const QRect within(offset, frame->size());
    uchar *const bits = frame->bits(); // the frame is detached: its rows are addressed directly
    const qsizetype line = frame->bytesPerLine();
    // The rows go down the frame: those of a part are found, not walked to.
    const auto from = std::lower_bound(cache.rows.cbegin(), cache.rows.cend(), within.top(),
                                       [](const NightLightCache::Row &row, int y) { return row.y < y; });
    for (auto it = from; it != cache.rows.cend() && it->y <= within.bottom(); ++it) {
        const NightLightCache::Row &row = *it;
        const int x0 = std::max(row.x0, within.left()), x1 = std::min(row.x1, within.right() + 1);
        if (x0 >= x1)
            continue;
        const qsizetype at = row.at + (x0 - row.x0);
        litRow(reinterpret_cast<quint32 *>(bits + (row.y - offset.y()) * line) + (x0 - offset.x()),
               cache.gains.data() + 4 * at, cache.lamps.data() + at, x1 - x0);
    }
    return true;
}

} // namespace vek
