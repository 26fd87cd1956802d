#include "vek_office/screens/studio/frame_pipeline.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace vek {

std::optional<DecodedFrame> decodeFrame(const QByteArray &bytes, QSize box)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize own = reader.size();
    if (!own.isValid() || qint64(own.width()) * own.height() > maxFramePixels)
        return std::nullopt;
    // JPEG decodes straight at a smaller size where the view is much smaller.
    const QSize fitted = own.scaled(box.isEmpty() ? own : box, Qt::KeepAspectRatio);
    if (reader.supportsOption(QImageIOHandler::ScaledSize) && fitted.width() * 2 <= own.width())
        reader.setScaledSize(fitted * 2);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.size() != fitted && !fitted.isEmpty())
        image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return DecodedFrame{std::move(image), own};
}

Letterbox::Letterbox(QSizeF ownSize, QSizeF view)
    : own(ownSize)
{
    if (own.isEmpty() || view.isEmpty())
        return;
    const QSizeF size = own.scaled(view, Qt::KeepAspectRatio);
    shown = QRectF(QPointF((view.width() - size.width()) / 2, (view.height() - size.height()) / 2), size);
}

QPointF Letterbox::toFrame(QPointF p) const
{
    if (shown.isEmpty())
        return {};
    const qreal x = (p.x() - shown.x()) / shown.width() * own.width();
    const qreal y = (p.y() - shown.y()) / shown.height() * own.height();
    return {std::clamp(x, 0.0, own.width()), std::clamp(y, 0.0, own.height())};
}

qreal Letterbox::unitsPerPixel() const
{
    return shown.isEmpty() ? 1.0 : own.width() / shown.width();
}

void FrameDecoder::decode(QByteArray bytes, QSize box, quint64 tag)
{
    m_waiting = Job{std::move(bytes), box, tag};
    if (!m_running)
        startNext();
}

void FrameDecoder::startNext()
{
    if (!m_waiting)
        return;
    Job job = std::move(*m_waiting);
    m_waiting.reset();
    m_running = true;
    QPointer<FrameDecoder> self(this);
    QThreadPool::globalInstance()->start([self, job = std::move(job)] {
        std::optional<DecodedFrame> frame = decodeFrame(job.bytes, job.box);
        if (frame)
            frame->tag = job.tag;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, frame = std::move(frame)] {
                if (!self)
                    return;
                self->m_running = false;
                if (frame)
                    Q_EMIT self->ready(*frame);
                self->startNext();
            },
            Qt::QueuedConnection);
    });
}

void FrameDecoder::waitIdle()
{
    while (m_running || m_waiting) {
        QThreadPool::globalInstance()->waitForDone(50);
        QCoreApplication::processEvents();
    }
}

} // namespace vek
