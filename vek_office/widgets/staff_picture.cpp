#include "vek_office/widgets/staff_picture.h"

#include "vek_office/core/store/staff_directory.h"

#include <QCache>
#include <QPointer>

namespace vek {

namespace {

// Decoded pictures by address; lists show the same faces many times.
QCache<QString, QImage> &decoded()
{
    static QCache<QString, QImage> cache(96);
    return cache;
}

} // namespace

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
    const QImage image = QImage::fromData(bytes);
    if (!image.isNull())
        decoded().insert(url, new QImage(image));
    self->m_image = image;
    Q_EMIT self->changed();
}

} // namespace vek
