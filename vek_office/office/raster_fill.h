#pragma once

// An antialiased fill of a small polygon straight into a raster image, for the shapes the
// scene draws by the thousand (box faces, capsules, floor circles). Qt's raster engine spends
// some twenty thousand instructions setting up each fill, more than the few dozen pixels of
// a typical shape cost; this one works out exact area coverage over the polygon's bounding
// box and blends the colour in place.

#include <QImage>
#include <QPointF>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

class QPainter;

namespace vek {

// Each channel of a premultiplied pixel times a / 255, rounded.
quint32 byteMul(quint32 pixel, quint32 a);

// The image a fill on this painter may be written into directly, or null when only Qt's own
// path draws it right: a raster engine on an ARGB32_Premultiplied image, antialiased,
// unclipped, source-over, and a device transform of translation and scale alone (with
// anyAffine, of any affine map: the caller maps its points through it). Opacity is left to
// the caller (it scales the colour).
QImage *directFillTarget(const QPainter &painter, bool anyAffine = false);

// Fills the polygon (device pixels, closed implicitly) with a premultiplied colour, source
// over, each pixel weighted by the share of its area inside. Winding is ignored: a convex
// polygon is drawn the same either way round. Parts outside the image are cut off; points
// that are not finite draw nothing.
void fillPolygon(QImage &image, const QPointF *points, int count, quint32 premultiplied);

// A segment with round ends (device pixels) drawn as a line over a wider band, both centred
// on it, in one pass over the band's pixels: either's share of a pixel is taken from the
// distance of the pixel's centre to the segment against its radius (a ramp a pixel wide,
// never more than the shape's width), the line blended over the band and the two over the
// image. Colours are premultiplied.
void fillGlowLine(QImage &image, QPointF a, QPointF b, double bandRadius, quint32 band, double lineRadius,
                  quint32 line);

// How a picture is laid on an image: as the raster engine composes source over, plus
// (bytes added and clamped) and screen (worked at sixteen bits a channel).
enum class Laying { over, plus, screen };

// A premultiplied picture at alpha (0 to 255) laid with its top-left on the image's pixel at,
// one to one, as the raster engine blits the picture faded by byteMul in that way. Parts
// outside the image are cut off.
void layPicture(QImage &image, QPoint at, const QImage &picture, quint32 alpha, Laying how);

#if defined(__SSE2__)
// Pixels' channels held in 16-bit lanes times t / 255, rounded as byteMul rounds them: with
// t = 255 they stay as they are, with t = 0 they go.
inline __m128i byteMul16(__m128i channels, __m128i t)
{
    const __m128i product = _mm_mullo_epi16(channels, t);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), _mm_set1_epi16(0x80)), 8);
}
#endif

} // namespace vek
