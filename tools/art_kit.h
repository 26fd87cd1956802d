#pragma once

// What the scene picture painters share: a small integer hash, value noise that tiles,
// colour tones and grain. The same numbers on every machine and run.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace art {

// A small integer hash: the same numbers on every machine.
inline std::uint32_t mix(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline double rnd(std::uint32_t seed, std::uint32_t n)
{
    return double(mix(seed * 0x9E3779B9U + n) & 0xFFFFFF) / double(0x1000000);
}

inline std::uint32_t seedOf(const QString &id)
{
    std::uint32_t h = 2166136261U;
    for (const QChar ch : id)
        h = (h ^ ch.unicode()) * 16777619U;
    return h;
}

// Value noise on a lattice that wraps around every `cells` cells: tileable.
inline double noise(std::uint32_t seed, double x, double y, int cells)
{
    const double fx = x * cells, fy = y * cells;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    auto at = [&](int i, int j) {
        i = ((i % cells) + cells) % cells;
        j = ((j % cells) + cells) % cells;
        return rnd(seed, std::uint32_t(i * 7919 + j));
    };
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

inline QColor tone(const QColor &c, double f)
{
    return QColor(std::clamp(int(c.red() * f), 0, 255), std::clamp(int(c.green() * f), 0, 255),
                  std::clamp(int(c.blue() * f), 0, 255));
}

// Grain and speckle over a finished texture, tileable.
inline void grain(QImage &img, std::uint32_t seed, double amount, int cells, bool stretched)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const double u = double(x) / img.width(), v = double(y) / img.height();
            double n = stretched ? noise(seed, u, v * 0.125 + 0.0, cells) * 0.6 + noise(seed + 1, u * 1, v, cells * 4) * 0.4
                                 : noise(seed, u, v, cells) * 0.5 + noise(seed + 1, u, v, cells * 4) * 0.5;
            const double f = 1 + (n - 0.5) * amount;
            img.setPixelColor(x, y, tone(img.pixelColor(x, y), f));
        }
}

// Writes image as a PNG of 8-bit RGBA whose rows are stored unfiltered. Drawn art of flat
// colours packs smaller so than with the per-row filters a stock writer picks, and reads
// about three times as fast: undoing the filters (most rows take the costliest one) is
// most of the work of reading such a picture. The pixels read back are the same.
inline bool savePng(const QImage &image, const QString &path)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        return false;
    QByteArray rows;
    const qsizetype line = qsizetype(rgba.width()) * 4;
    rows.reserve((line + 1) * rgba.height());
    for (int y = 0; y < rgba.height(); ++y) {
        rows.append('\0'); // no filter
        rows.append(reinterpret_cast<const char *>(rgba.constScanLine(y)), line);
    }
    // qCompress gives a zlib stream after four bytes of length.
    const QByteArray packed = qCompress(rows, 9).mid(4);

    static const auto crcTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&](const char *type, const QByteArray &data) {
        char number[4];
        qToBigEndian(std::uint32_t(data.size()), number);
        out.append(number, 4);
        const QByteArray body = QByteArray(type, 4) + data;
        std::uint32_t crc = 0xFFFFFFFFU;
        for (const char byte : body)
            crc = crcTable[(crc ^ std::uint8_t(byte)) & 0xFF] ^ (crc >> 8);
        out.append(body);
        qToBigEndian(crc ^ 0xFFFFFFFFU, number);
        out.append(number, 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian(std::uint32_t(rgba.width()), header.data());
    qToBigEndian(std::uint32_t(rgba.height()), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 6; // RGBA
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size();
}

} // namespace art

// The surroundings' pictures (scene_art_outside.cpp): sprites and ground textures under
// out/outside/, each file appended to files relative to out. False when one fails to save.
bool paintOutside(const QString &out, QStringList &files);
