#include "vek_office/widgets/platform/photo_library.h"

#include "vek_office/core/base/worker.h"
#include "vek_office/gui/picture_fit.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vek {

namespace {

PhotoLibrary *&installedLibrary()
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
    if (installedLibrary())
        return *installedLibrary();
    static DesktopPhotoLibrary desktop;
    return desktop;
}

void PhotoLibrary::install(PhotoLibrary *library)
{
    installedLibrary() = library;
}

DesktopPhotoLibrary::DesktopPhotoLibrary(QString folder) : m_folder(std::move(folder))
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    m_videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

QString safeFileName(const QString &name, const QString &fallback)
{
    QString out;
    for (const QChar ch : name)
        out += (ch == u'/' || ch == u'\\' || ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format)
            ? QChar(u'_')
            : ch;
    out = out.trimmed();
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    out = out.left(120).trimmed();
    return out.isEmpty() ? fallback : out;
}

QString freePath(const QString &folder, const QString &name)
{
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString path = folder + QLatin1Char('/') + name;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder + QLatin1Char('/') + base + QStringLiteral(" (%1)").arg(n) + ext;
    return path;
}

namespace {

// Writes into <root>/<album>/ under a free name; the error text or none.
std::optional<QString> saveInto(const QString &root, const QString &album, const QString &name,
                                const std::function<bool(const QString &)> &write)
{
    if (root.isEmpty())
        return QStringLiteral("нет папки для сохранения");
    const QString folder = root + QLatin1Char('/') + safeFileName(album, QStringLiteral("Vekmora"));
    if (!QDir().mkpath(folder))
        return QStringLiteral("не удалось создать папку «%1»").arg(folder);
    const QString path = freePath(folder, safeFileName(name, QStringLiteral("file")));
    if (!write(path))
        return QStringLiteral("не удалось записать файл «%1»").arg(path);
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QString>> DesktopPhotoLibrary::addVideo(QString path, QString album)
{
    const QString root = m_videos;
    auto save = [root, path, album] {
        return saveInto(root, album, QFileInfo(path).fileName(), [&](const QString &target) { return QFile::copy(path, target); });
    };
    co_return co_await onWorker(std::move(save));
}

QCoro::Task<std::optional<QString>> DesktopPhotoLibrary::addPicture(QByteArray bytes, QString name, QString album)
{
    const QString root = m_folder;
    auto save = [root, bytes, name, album] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const QByteArray format = QImageReader::imageFormat(&buffer);
        if (format.isEmpty())
            return std::optional<QString>(QStringLiteral("это не картинка"));
        const QString file = safeFileName(name, QStringLiteral("picture")) + QLatin1Char('.') + QString::fromLatin1(format);
        return saveInto(root, album, file, [&](const QString &target) {
            QFile out(target);
            return out.open(QIODevice::NewOnly) && out.write(bytes) == bytes.size();
        });
    };
    co_return co_await onWorker(std::move(save));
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
