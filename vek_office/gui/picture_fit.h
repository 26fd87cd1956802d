#pragma once

// What a picture goes through before it is sent with a message: it is read (its first
// frame, turned as its EXIF orientation says), refused when it is too large to handle,
// fitted into a box and written as JPEG. A new JPEG carries none of the original's
// metadata (camera, place). Every function here is pure image work and safe to run on a
// worker thread (see core/base/worker.h); none of them touches a widget.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <stdexcept>

namespace vek {

// A picture that cannot be used; the message is for the owner.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

namespace picture {

// Larger pictures are refused before they are decoded.
inline constexpr int maxSide = 12'000;
inline constexpr qint64 maxPixels = 60'000'000;
inline constexpr qint64 maxFileBytes = 100LL * 1024 * 1024;

// What is sent: fitted into 2400 x 2400, JPEG of quality 92.
inline constexpr int sendBox = 2400;
inline constexpr int sendQuality = 92;
// The offer's preview: 120 x 120, cropped to fill, JPEG of quality 80.
inline constexpr int previewSide = 120;
inline constexpr int previewQuality = 80;

QString unreadableText();
QString tooLargeText();

// The picture's size as stored (before any turn), checked against the limits. Throws
// PictureError when it is no picture or too large.
QSize checkedSize(const QByteArray &bytes);

// The picture fitted into box x box (never enlarged, proportions kept) as JPEG of the
// given quality; transparent parts lie on white. Throws PictureError.
QByteArray fitJpeg(const QByteArray &bytes, int box = sendBox, int quality = sendQuality);

// The picture scaled to cover side x side, its middle cut to that square, as JPEG.
// Throws PictureError.
QByteArray coverJpeg(const QByteArray &bytes, int side = previewSide, int quality = previewQuality);

// A picture scaled to the given width (height by its proportions, never enlarged) for
// drawing small; a null image when it does not decode or is too large.
QImage thumbnail(const QByteArray &bytes, int width);

} // namespace picture
} // namespace vek
