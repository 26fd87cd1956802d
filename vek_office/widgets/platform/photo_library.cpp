#include "vek_office/widgets/platform/photo_library.h"

#include "vek_office/core/base/worker.h"
#include "vek_office/gui/picture_fit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vek {

namespace {

PhotoLibrary *&installed()
{
    static PhotoLibrary *library = nullptr;
    return library;
}

// The kinds of picture files offered; the decoder reads them all.
bool isPicture(const QString &suffix)
{
    static const QStringList kinds{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp")};
    return kinds.contains(suffix.toLower());
}

// At most this many entries are looked at, so a huge folder cannot stall the lookup.
constexpr int maxEntries = 20'000;

} // namespace

PhotoLibrary &PhotoLibrary::get()
{
    if (installed())
        return *installed();
    static DesktopPhotoLibrary desktop;
    return desktop;
}

void PhotoLibrary::install(PhotoLibrary *library)
{
    installed() = library;
}

DesktopPhotoLibrary::DesktopPhotoLibrary(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QCoro::Task<PhotoAccess> DesktopPhotoLibrary::requestAccess()
{
    co_return PhotoAccess::full;
}

std::optional<PhotoItem> DesktopPhotoLibrary::newestIn(const QString &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    std::optional<QFileInfo> newest;
    QDateTime newestAt;
    int seen = 0;
    const auto look = [&](const QString &dir) {
        QDirIterator files(dir, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot);
        while (files.hasNext() && seen < maxEntries) {
            files.next();
            ++seen;
            const QFileInfo info = files.fileInfo();
            if (info.isHidden() || info.isSymLink() || !isPicture(info.suffix()))
                continue;
            // A new photo or screenshot is a newly written file.
            const QDateTime written = info.lastModified();
            if (!newest || written > newestAt) {
                newest = info;
                newestAt = written;
            }
        }
    };
    look(folder);
    QDirIterator dirs(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable);
    while (dirs.hasNext() && seen < maxEntries) {
        dirs.next();
        if (dirs.fileInfo().isHidden() || dirs.fileInfo().isSymLink())
            continue;
        look(dirs.filePath());
    }
    if (!newest)
        return std::nullopt;
    PhotoItem item;
    item.id = newest->absoluteFilePath() + QLatin1Char('|') + QString::number(newest->lastModified().toMSecsSinceEpoch());
    return item;
}

QString DesktopPhotoLibrary::pathOf(const PhotoItem &item)
{
    return item.id.section(QLatin1Char('|'), 0, -2);
}

QCoro::Task<std::optional<PhotoItem>> DesktopPhotoLibrary::newestImage()
{
    const QString folder = m_folder;
    auto look = [folder] { return newestIn(folder); };
    co_return co_await onWorker(std::move(look));
}

QCoro::Task<std::optional<QByteArray>> DesktopPhotoLibrary::imageData(PhotoItem item, PhotoRequest request)
{
    const QString path = pathOf(item);
    auto read = [path, request]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        if (file.size() > picture::maxFileBytes)
            throw PictureError(picture::tooLargeText());
        const QByteArray bytes = file.readAll();
        return request.fill ? picture::coverJpeg(bytes, request.side, request.quality)
                            : picture::fitJpeg(bytes, request.side, request.quality);
    };
    co_return co_await onWorker(std::move(read));
}

} // namespace vek
