#include "vek_office/widgets/staff_picture.h"

#include "vek_office/core/store/staff_directory.h"
#include "vek_office/gui/picture_fit.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
#include <QPointer>

#include <algorithm>

namespace vek {

namespace {

// Decoded pictures by address; lists show the same faces many times. The cost is in KiB,
// 8 MiB in all, the least recently shown going first.
QCache<QString, QImage> &decoded()
{
    static QCache<QString, QImage> cache(8 * 1024);
    return cache;
}

// Avatars are drawn at most this many device pixels across: a larger picture is decoded
// at that size.
constexpr int kLargestSide = 256;

QImage decodeAvatar(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    picture::nameFormat(reader, bytes);
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > kLargestSide)
        reader.setScaledSize(size.scaled(kLargestSide, kLargestSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && std::max(image.width(), image.height()) > kLargestSide)
        image = image.scaled(kLargestSide, kLargestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

qsizetype StaffPicture::cacheBytes()
{
    return decoded().totalCost() * 1024;
}

StaffPicture::StaffPicture(StaffDirectory *office, QObject *parent) : QObject(parent), m_office(office) {}

void StaffPicture::want(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    if (url.isEmpty() || !m_office) {
        m_image = QImage();
        Q_EMIT changed();
        return;
    }
    if (const QImage *known = decoded().object(url)) {
        m_image = *known;
        Q_EMIT changed();
        return;
    }
    load(url);
}

QCoro::Task<> StaffPicture::load(QString url)
{
    QPointer<StaffPicture> self(this);
    const QByteArray bytes = co_await m_office->image(url);
    // The widget may be gone, or want another picture by now.
    if (!self || self->m_url != url)
        co_return;
    const QImage image = decodeAvatar(bytes);
    if (!image.isNull())
        decoded().insert(url, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    self->m_image = image;
    Q_EMIT self->changed();
}

} // namespace vek
