#include "vek_office/office/night.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

inline int clampChannel(double v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

// One premultiplied pixel through the matrix; the offset is scaled by alpha.
inline QRgb tintPremultiplied(QRgb px)
{
    const double r = qRed(px), g = qGreen(px), b = qBlue(px);
    const int a = qAlpha(px);
    const int r2 = clampChannel(0.30 * r + 0.07 * g + 0.02 * b);
    const int g2 = clampChannel(0.04 * r + 0.33 * g + 0.05 * b);
    const int b2 = std::min(a, clampChannel(0.05 * r + 0.09 * g + 0.52 * b + 10.0 * a / 255.0));
    return qRgba(std::min(r2, a), std::min(g2, a), b2, a);
}

} // namespace

QColor nightTint(const QColor &color)
{
    const QRgb px = color.rgba();
    const double r = qRed(px), g = qGreen(px), b = qBlue(px);
    return QColor(clampChannel(0.30 * r + 0.07 * g + 0.02 * b), clampChannel(0.04 * r + 0.33 * g + 0.05 * b),
                  clampChannel(0.05 * r + 0.09 * g + 0.52 * b + 10), qAlpha(px));
}

void nightPass(QImage &image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = tintPremultiplied(line[x]);
    }
}

QImage nightTint(const QImage &image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    nightPass(out);
    return out;
}

QImage darkened(const QImage &image, const QColor &veil)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(out.rect(), veil);
    return out;
}

} // namespace vek
