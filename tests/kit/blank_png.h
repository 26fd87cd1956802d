#pragma once

// A transparent RGBA PNG of any size that costs almost nothing to make: its pixels are
// all zero, written as one deflate block of back-references (258 bytes each in 13 bits),
// so a 36-megapixel picture is about 1 MB of file made without its 144 MB of pixels.
// Decoders see an ordinary PNG and must decode it whole.

#include <QByteArray>
#include <QtEndian>

#include <array>

namespace vektest {

namespace blankpng {

inline quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

inline QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    return bigEndian(quint32(data.size())) + body + bigEndian(crc32(body));
}

// Deflate bits, least significant first; Huffman codes go in from their first bit.
struct Bits {
    QByteArray out;
    quint32 pending = 0;
    int count = 0;
    void put(quint32 value, int bits)
    {
        pending |= value << count;
        count += bits;
        while (count >= 8) {
            out.append(char(pending & 0xFF));
            pending >>= 8;
            count -= 8;
        }
    }
    void code(quint32 code, int bits)
    {
        quint32 reversed = 0;
        for (int i = 0; i < bits; ++i)
            reversed |= ((code >> i) & 1) << (bits - 1 - i);
        put(reversed, bits);
    }
    void flush()
    {
        if (count > 0)
            out.append(char(pending & 0xFF));
        pending = 0;
        count = 0;
    }
};

// A zlib stream of n zero bytes.
inline QByteArray zeros(qint64 n)
{
    Bits bits;
    bits.put(1, 1); // the last block
    bits.put(1, 2); // fixed codes
    qint64 left = n;
    if (left > 0) {
        bits.code(0x30, 8); // the literal 0
        --left;
    }
    while (left >= 258) {
        bits.code(0xC5, 8); // length 258 (symbol 285)
        bits.code(0, 5);    // distance 1
        left -= 258;
    }
    for (; left > 0; --left)
        bits.code(0x30, 8);
    bits.code(0, 7); // end of block
    bits.flush();
    const quint32 a = 1;
    const quint32 b = quint32(n % 65521);
    return QByteArray("\x78\x01", 2) + bits.out + bigEndian((b << 16) | a);
}

} // namespace blankpng

inline QByteArray blankPng(int width, int height)
{
    QByteArray header = blankpng::bigEndian(quint32(width)) + blankpng::bigEndian(quint32(height));
    header += QByteArray("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, no interlace
    const qint64 raw = qint64(height) * (1 + qint64(width) * 4); // a filter byte before each row
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + blankpng::chunk("IHDR", header)
           + blankpng::chunk("IDAT", blankpng::zeros(raw)) + blankpng::chunk("IEND", {});
}

} // namespace vektest
