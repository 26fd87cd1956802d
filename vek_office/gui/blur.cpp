#include "vek_office/gui/blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vek {

namespace {

// One box pass along rows (or columns when vertical) of a premultiplied ARGB image.
void boxPass(QImage &image, int radius, bool vertical)
{
    const int w = image.width(), h = image.height();
    const int lines = vertical ? w : h;
    const int length = vertical ? h : w;
    const int window = 2 * radius + 1;
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> QRgb & {
            const int x = vertical ? l : i, y = vertical ? i : l;
            return reinterpret_cast<QRgb *>(image.scanLine(y))[x];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        const auto pixel = [&](int i) { return line[size_t(std::clamp(i, 0, length - 1))]; };
        int a = 0, r = 0, g = 0, b = 0;
        for (int i = -radius; i <= radius; ++i) {
            const QRgb p = pixel(i);
            a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p);
        }
        for (int i = 0; i < length; ++i) {
            at(i) = qRgba(r / window, g / window, b / window, a / window);
            const QRgb out = pixel(i - radius), in = pixel(i + radius + 1);
            a += qAlpha(in) - qAlpha(out), r += qRed(in) - qRed(out);
            g += qGreen(in) - qGreen(out), b += qBlue(in) - qBlue(out);
        }
    }
}

} // namespace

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
        boxPass(work, radius, false);
        boxPass(work, radius, true);
    }
    QImage out = work.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

} // namespace vek
