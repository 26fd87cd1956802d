#include "vek_office/gui/picture_fit.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <new>

namespace vek::picture {

namespace {

// Enough for the largest picture that passes the limits, decoded in 32 bits.
constexpr int allocationLimitMb = 256 + int(maxPixels * 4 / (1024 * 1024));

struct Reader {
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;

    explicit Reader(const QByteArray &data) : bytes(data), buffer(&bytes)
    {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        nameFormat(reader, bytes);
        reader.setAutoTransform(true);
        reader.setAllocationLimit(allocationLimitMb);
    }

    // True when the stored picture lies on its side (turned by 90 or 270 degrees).
    bool turned() const { return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90); }
};

QSize storedSize(QImageReader &reader)
{
    if (!reader.canRead())
        throw PictureError(unreadableText());
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide ||
                           qint64(size.width()) * size.height() > maxPixels))
        throw PictureError(tooLargeText());
    return size;
}

// Decodes the picture, scaled on the way to `target` (stored orientation) when given.
QImage decode(Reader &in, QSize target = {})
{
    const QSize size = storedSize(in.reader);
    if (size.isValid() && target.isValid() && target != size)
        in.reader.setScaledSize(target);
    QImage image = in.reader.read();
    if (image.isNull())
        throw PictureError(unreadableText());
    // A format that reports no size before decoding is checked afterwards.
    if (!size.isValid() && (image.width() > maxSide || image.height() > maxSide ||
                            qint64(image.width()) * image.height() > maxPixels))
        throw PictureError(tooLargeText());
    return image;
}

// The picture on white in 24 bits, ready for JPEG.
QImage flattened(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.setDevicePixelRatio(1);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    painter.end();
    return out;
}

QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(flattened(image)))
        throw PictureError(unreadableText());
    return out;
}

QSize fitted(QSize size, QSize box)
{
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

QByteArray formatOf(const QByteArray &bytes)
{
    const auto at = [&](qsizetype i) { return quint8(bytes.at(i)); };
    if (bytes.size() >= 8 && bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (bytes.size() >= 3 && at(0) == 0xFF && at(1) == 0xD8 && at(2) == 0xFF)
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QByteArrayLiteral("webp");
    return {};
}

void nameFormat(QImageReader &reader, const QByteArray &bytes)
{
    const QByteArray format = formatOf(bytes);
    if (format.isEmpty())
        return;
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
}

QString unreadableText()
{
    return QStringLiteral("Не получилось открыть картинку: файл повреждён или это не картинка.");
}

QString tooLargeText()
{
    return QStringLiteral("Картинка слишком большая: можно до 12 000 точек по стороне и до 60 мегапикселей.");
}

QSize checkedSize(const QByteArray &bytes)
{
    if (bytes.size() > maxFileBytes)
        throw PictureError(tooLargeText());
    Reader in(bytes);
    QSize size = storedSize(in.reader);
    if (!size.isValid())
        size = decode(in).size();
    return size;
}

QByteArray fitJpeg(const QByteArray &bytes, int box, int quality)
{
    if (bytes.size() > maxFileBytes)
        throw PictureError(tooLargeText());
    Reader in(bytes);
    const QSize size = storedSize(in.reader);
    // The box is square, so the fitted size does not depend on the turn.
    QImage image = decode(in, size.isValid() ? fitted(size, QSize(box, box)) : QSize());
    const QSize want = fitted(image.size(), QSize(box, box));
    if (image.size() != want)
        image = image.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return jpeg(image, quality);
}

QByteArray coverJpeg(const QByteArray &bytes, int side, int quality)
{
    if (bytes.size() > maxFileBytes)
        throw PictureError(tooLargeText());
    Reader in(bytes);
    const QSize size = storedSize(in.reader);
    QSize target;
    if (size.isValid() && (size.width() > side && size.height() > side))
        target = size.scaled(side, side, Qt::KeepAspectRatioByExpanding);
    QImage image = decode(in, target);
    const QSize cover = image.size().scaled(side, side, Qt::KeepAspectRatioByExpanding);
    if (image.size() != cover)
        image = image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect middle((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    return jpeg(image.copy(middle), quality);
}

QImage thumbnail(const QByteArray &bytes, int width)
{
    try {
        if (bytes.size() > maxFileBytes)
            return {};
        Reader in(bytes);
        QSize size = storedSize(in.reader);
        QSize target;
        if (size.isValid()) {
            // The width is the one seen after the turn.
            const QSize seen = in.turned() ? size.transposed() : size;
            if (seen.width() > width) {
                QSize scaled(width, std::max(1, int(std::lround(double(seen.height()) * width / seen.width()))));
                target = in.turned() ? scaled.transposed() : scaled;
            }
        }
        QImage image = decode(in, target);
        if (image.width() > width)
            image = image.scaledToWidth(width, Qt::SmoothTransformation);
        return image;
    } catch (const PictureError &) {
        return {};
    }
}

QSize screenBound(const QScreen *screen, qreal zoom)
{
    if (!screen)
        return {maxShownSide, maxShownSide};
    const QSizeF pixels = QSizeF(screen->size()) * screen->devicePixelRatio() * std::max<qreal>(zoom, 1);
    return {int(std::min<qreal>(pixels.width(), maxShownSide)), int(std::min<qreal>(pixels.height(), maxShownSide))};
}

QSize shownSize(QSize own, int width, bool enlarge, QSize bound)
{
    if (own.isEmpty())
        return {};
    // In doubles: a narrow picture asked at a large width is far taller than an int holds.
    double w = own.width();
    double h = own.height();
    if (width > 0 && (enlarge || width < w)) {
        h *= width / w;
        w = width;
    }
    QSize box(maxShownSide, maxShownSide);
    if (!bound.isEmpty())
        box = box.boundedTo(bound);
    const double scale = std::min({1.0, box.width() / w, box.height() / h, std::sqrt(double(maxShownPixels) / (w * h))});
    return {std::clamp(int(std::lround(w * scale)), 1, box.width()), std::clamp(int(std::lround(h * scale)), 1, box.height())};
}

QImage decodeShown(const QByteArray &bytes, int width, bool enlarge, QSize bound, QSize *ownSize)
{
    try {
        if (bytes.isEmpty() || bytes.size() > maxFileBytes)
            return {};
        Reader in(bytes);
        if (!in.reader.canRead())
            return {};
        const QSize stored = in.reader.size();
        if (stored.isValid() && (stored.isEmpty() || qint64(stored.width()) * stored.height() > maxPixels))
            return {};
        QSize seen;
        if (stored.isValid()) {
            // Decoded straight at the size shown, which the reader wants before the turn.
            seen = in.turned() ? stored.transposed() : stored;
            const QSize target = shownSize(seen, width, enlarge, bound);
            const QSize before = in.turned() ? target.transposed() : target;
            if (before != stored)
                in.reader.setScaledSize(before);
        }
        QImage image = in.reader.read();
        if (image.isNull())
            return {};
        // A format that tells its size only by decoding is checked afterwards (the
        // reader's allocation limit bounded the decoding itself).
        if (!seen.isValid()) {
            if (qint64(image.width()) * image.height() > maxPixels)
                return {};
            seen = image.size();
        }
        const QSize target = shownSize(seen, width, enlarge, bound);
        if (image.size() != target)
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (ownSize && !image.isNull())
            *ownSize = seen;
        return image;
    } catch (const std::bad_alloc &) {
        // Memory ran out on the way: no picture, and the caller goes on.
        return {};
    }
}

QImage decodeStandIn(const QByteArray &bytes, int maxSide)
{
    QSize own;
    const QSize box = maxSide > 0 ? QSize(maxSide, maxSide) : QSize();
    QImage image = decodeShown(bytes, 0, false, box, &own);
    if (!image.isNull() && image.size() != own)
        image.setDevicePixelRatio(double(image.width()) / own.width());
    return image;
}

} // namespace vek::picture
