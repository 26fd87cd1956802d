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

class QImageReader;
class QScreen;

namespace vek {

// A picture that cannot be used; the message is for the owner.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

namespace picture {

// Larger pictures are refused before they are decoded: maxPixels is the one limit of
// every picture the app decodes, maxSide and maxFileBytes also hold for what is sent.
inline constexpr int maxSide = 12'000;
inline constexpr qint64 maxPixels = 60'000'000;
inline constexpr qint64 maxFileBytes = 100LL * 1024 * 1024;

// A picture decoded to be shown is never larger than this, whatever size it is asked at
// (aspect kept): a side of at most maxShownSide, maxShownPixels in all (64 MiB).
inline constexpr int maxShownSide = 8192;
inline constexpr qint64 maxShownPixels = 16'000'000;

// What is sent: fitted into 2400 x 2400, JPEG of quality 92.
inline constexpr int sendBox = 2400;
inline constexpr int sendQuality = 92;
// The offer's preview: 120 x 120, cropped to fill, JPEG of quality 80.
inline constexpr int previewSide = 120;
inline constexpr int previewQuality = 80;

// The format of a picture in bytes as its first bytes tell, for the formats pictures
// usually come in ("png", "jpeg", "gif", "webp"); empty for any other.
QByteArray formatOf(const QByteArray &bytes);

// Points reader at the format bytes are in when formatOf knows it, so that only that
// format's reader is loaded; left to find the format itself otherwise. Finding it loads
// every image format plugin there is, which costs more than decoding a small picture.
void nameFormat(QImageReader &reader, const QByteArray &bytes);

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

// The most a page shows a picture at: the screen's pixels times the page's largest zoom,
// within maxShownSide; maxShownSide square without a screen.
QSize screenBound(const QScreen *screen, qreal zoom);

// The size a picture seen at `own` pixels is shown at: `width` pixels wide (0: its own
// width; a smaller picture is enlarged only when `enlarge`), then fitted into `bound`
// (when valid), maxShownSide and maxShownPixels. Aspect kept, each side at least 1.
QSize shownSize(QSize own, int width, bool enlarge, QSize bound = {});

// A picture decoded to be shown: its first frame, turned as its EXIF orientation says,
// decoded straight at shownSize where the format can (QImageReader::setScaledSize), so
// that a large picture is never kept whole. The one limit is checked before decoding: a
// picture above maxPixels is refused. ownSize, when given, receives the size it would
// have whole. A null image when it is no picture, too large, or memory runs out; it never
// throws, and like everything here it is safe on a worker thread.
QImage decodeShown(const QByteArray &bytes, int width = 0, bool enlarge = false, QSize bound = {},
                   QSize *ownSize = nullptr);

// A picture the store keeps (a sticker, an icon), decoded at most maxSide pixels along
// either side (0: within the caps alone). Its device pixel ratio says how much smaller
// it is than the picture as sent, so that drawn by its device-independent size it stands
// in for the whole picture. A null image as for decodeShown.
QImage decodeStandIn(const QByteArray &bytes, int maxSide);

} // namespace picture
} // namespace vek
