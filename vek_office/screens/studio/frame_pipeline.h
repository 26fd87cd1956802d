#pragma once

// The remote browser's pictures: frames arrive as JPEG or PNG bytes, are decoded and
// fitted to the view off the UI thread, newest first, and painted from a cached pixmap
// through one letterbox mapping that input shares.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QSize>

#include <optional>

namespace vek {

// A decoded frame: the picture fitted to the view, and the frame's own size.
struct DecodedFrame {
    QImage fitted;
    QSize own;
    quint64 tag = 0; // what the caller gave with the bytes
};

// Decodes bytes and fits them into box (device pixels, aspect kept). None for bytes that
// are no picture, or a picture over maxPixels by its header (never decoded). Pure QImage
// work: any thread.
std::optional<DecodedFrame> decodeFrame(const QByteArray &bytes, QSize box);
inline constexpr qint64 maxFramePixels = 16'000'000;

// Where a frame of size own lies in a view of size view: centred, fitted, aspect kept.
struct Letterbox {
    QSizeF own;
    QRectF shown;

    Letterbox(QSizeF own, QSizeF view);
    // A view point in frame units, clamped to the frame.
    QPointF toFrame(QPointF viewPoint) const;
    // Frame units per view pixel.
    qreal unitsPerPixel() const;
};

// Decodes on the global thread pool, one at a time; bytes that come while a decode runs
// wait, and newer bytes replace the waiting ones. ready() comes on the UI thread.
class FrameDecoder final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void decode(QByteArray bytes, QSize box, quint64 tag = 0);
    bool busy() const { return m_running; }
    // Waits for the decode that runs (tests and the benchmark).
    void waitIdle();

Q_SIGNALS:
    void ready(const vek::DecodedFrame &frame);

private:
    void startNext();

    bool m_running = false;
    struct Job {
        QByteArray bytes;
        QSize box;
        quint64 tag = 0;
    };
    std::optional<Job> m_waiting;
};

} // namespace vek
