#pragma once

// The night look of the scene.
//
// At night everything below the overlays is seen through one colour matrix (rows R, G, B;
// columns R, G, B and an offset in channel units):
//
//     R' = 0.30 R + 0.07 G + 0.02 B
//     G' = 0.04 R + 0.33 G + 0.05 B
//     B' = 0.05 R + 0.09 G + 0.52 B + 10
//
// On premultiplied pixels the matrix is affine (the offset scales with alpha), so it
// commutes with source-over and plus: tinting every colour and every image as it is
// painted gives the same picture as tinting the finished layer, without a pass over every
// pixel. The scene therefore tints at the paint (OfficePainter::ink and the tinted copies
// of images); nightPass is the per-pixel form, kept as the reference the tests compare with.

#include <QColor>
#include <QImage>

namespace vek {

// The colour seen at night (alpha kept).
QColor nightTint(const QColor &color);
// A tinted copy of an image (premultiplied).
QImage nightTint(const QImage &image);
// Tints every pixel of a premultiplied image in place.
void nightPass(QImage &image);
// A copy of an image with a translucent black laid over its opaque parts (source-atop):
// the scene's dark-theme filter for pictures.
QImage darkened(const QImage &image, const QColor &veil);

} // namespace vek
