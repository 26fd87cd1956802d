#include "vek_office/widgets/platform/fake_photo_library.h"

#include "vek_office/core/base/gate.h"
#include "vek_office/gui/picture_fit.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace vek {

void FakePhotoLibrary::addNewest(const QString &id, const QByteArray &bytes)
{
    PhotoItem item;
    item.id = id;
    items.prepend(item);
    pictures.insert(id, bytes);
}

QCoro::Task<PhotoAccess> FakePhotoLibrary::requestAccess()
{
    ++accessRequests;
    if (state == PhotoAccess::undecided)
        state = answer;
    co_return state;
}

QCoro::Task<std::optional<PhotoItem>> FakePhotoLibrary::newestImage()
{
    ++lookups;
    if (failLookup)
        throw std::runtime_error("the library failed");
    if (items.isEmpty())
        co_return std::nullopt;
    // A copy: the task moves from what it returns.
    co_return PhotoItem(items.first());
}

QCoro::Task<std::optional<QByteArray>> FakePhotoLibrary::imageData(PhotoItem item, PhotoRequest request)
{
    requests << request;
    const QByteArray bytes = pictures.value(item.id);
    if (hold)
        co_await hold->wait();
    if (bytes.isEmpty())
        co_return std::nullopt;
    co_return request.fill ? picture::coverJpeg(bytes, request.side, request.quality)
                           : picture::fitJpeg(bytes, request.side, request.quality);
}

QCoro::Task<std::optional<QString>> FakePhotoLibrary::addVideo(QString path, QString album)
{
    if (refuseAdd)
        co_return refuseAdd;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return QStringLiteral("нет файла");
    added.append({QStringLiteral("video"), album, QFileInfo(path).fileName(), file.readAll()});
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FakePhotoLibrary::addPicture(QByteArray bytes, QString name, QString album)
{
    if (refuseAdd)
        co_return refuseAdd;
    added.append({QStringLiteral("picture"), album, name, bytes});
    co_return std::nullopt;
}

} // namespace vek
