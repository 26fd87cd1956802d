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
