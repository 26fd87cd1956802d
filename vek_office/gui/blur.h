#pragma once

#include <QImage>

namespace vek {

// A Gaussian-looking blur of image with the given sigma in pixels: three box passes on a
// copy scaled down so that the passes stay short, scaled back up smoothly. Cheap enough
// to run on a chip's backdrop every frame; edges repeat their border pixels.
QImage blurred(const QImage &image, qreal sigma);

// One box pass over a premultiplied ARGB image, in place, along its rows (Qt::Horizontal)
// or its columns (Qt::Vertical): every channel of every pixel becomes the mean, rounded
// down, of the 2 * radius + 1 pixels around it on its line, the edge pixels repeated past
// the edges.
void boxPass(QImage &image, int radius, Qt::Orientation along);

} // namespace vek
