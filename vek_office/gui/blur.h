#pragma once

#include <QImage>

namespace vek {

// A Gaussian-looking blur of image with the given sigma in pixels: three box passes on a
// copy scaled down so that the passes stay short, scaled back up smoothly. Cheap enough
// to run on a chip's backdrop every frame; edges repeat their border pixels.
QImage blurred(const QImage &image, qreal sigma);

} // namespace vek
