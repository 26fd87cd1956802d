#pragma once

// The owner's photo library as the app needs it: whether it may be read, its newest
// image, and that image's data at a requested size. A phone has a library service; this
// desktop has the user's Pictures folder (DesktopPhotoLibrary); tests install a
// FakePhotoLibrary (fake_photo_library.h).

#include <QByteArray>
#include <QString>
#include <qcorotask.h>

#include <optional>

namespace vek {

enum class PhotoAccess {
    undecided, // not asked yet
    denied,
    limited,   // only the photos the owner chose
    full,
};

// Only full and limited access let the app read photos.
inline bool canRead(PhotoAccess access)
{
    return access == PhotoAccess::full || access == PhotoAccess::limited;
}

// One item of the library.
struct PhotoItem {
    QString id; // stable for one photo; another photo, or the same file changed, has another
    QString kind = QStringLiteral("image");
    friend bool operator==(const PhotoItem &, const PhotoItem &) = default;
};

// How an image's data is wanted: fitted into a square of side pixels (never enlarged), or
// (fill) covering that square and cut to it; always JPEG of the given quality.
struct PhotoRequest {
    int side = 2400;
    bool fill = false;
    int quality = 92;
};

class PhotoLibrary {
public:
    virtual ~PhotoLibrary() = default;

    // The access state as it stands, without asking.
    virtual PhotoAccess access() const = 0;
    // Asks the owner where the platform asks; the state afterwards.
    virtual QCoro::Task<PhotoAccess> requestAccess() = 0;
    // The newest image, or none.
    virtual QCoro::Task<std::optional<PhotoItem>> newestImage() = 0;
    // The item's image as JPEG, or none when the library has no data for it. Throws
    // PictureError (gui/picture_fit.h) for a picture that cannot be used.
    virtual QCoro::Task<std::optional<QByteArray>> imageData(PhotoItem item, PhotoRequest request) = 0;

    // Adds a video file (copied; the file stays) or a picture's bytes to the album of that
    // name; the error text, or none when it was added. Nothing already there is replaced.
    virtual QCoro::Task<std::optional<QString>> addVideo(QString path, QString album) = 0;
    virtual QCoro::Task<std::optional<QString>> addPicture(QByteArray bytes, QString name, QString album) = 0;

    // The installed library, or the desktop one.
    static PhotoLibrary &get();
    // Installs a library (nullptr returns to the desktop one). The caller keeps ownership.
    static void install(PhotoLibrary *library);
};

// The newest picture (the last written) of a folder (the user's Pictures folder unless
// told otherwise) and of its folders one level down (where screenshots usually go). Hidden files and folders
// are skipped. The owner's own folder needs no permission: access is always full. Listing
// and decoding run on a worker thread.
class DesktopPhotoLibrary final : public PhotoLibrary {
public:
    explicit DesktopPhotoLibrary(QString folder = {});

    const QString &folder() const { return m_folder; }

    PhotoAccess access() const override { return PhotoAccess::full; }
    QCoro::Task<PhotoAccess> requestAccess() override;
    QCoro::Task<std::optional<PhotoItem>> newestImage() override;
    QCoro::Task<std::optional<QByteArray>> imageData(PhotoItem item, PhotoRequest request) override;

    // The newest picture file under folder, looked for as newestImage does (pure file
    // work; any thread). The item's id is the file's path and its modification time.
    static std::optional<PhotoItem> newestIn(const QString &folder);
    // The file an item of this library stands for.
    static QString pathOf(const PhotoItem &item);

    // An album is a folder of that name under Pictures (pictures) or Videos (videos); a
    // name taken gets " (2)", " (3)" ... before its extension.
    QCoro::Task<std::optional<QString>> addVideo(QString path, QString album) override;
    QCoro::Task<std::optional<QString>> addPicture(QByteArray bytes, QString name, QString album) override;
    void setVideoFolder(QString folder) { m_videos = std::move(folder); }

private:
    QString m_folder;
    QString m_videos;
};

// A name from outside as one safe file name: no folder separators, control characters or
// leading dots, at most 120 characters; fallback when nothing is left.
QString safeFileName(const QString &name, const QString &fallback);
// A path in folder for name that no file holds yet: "name", else "name (2).ext", ...
QString freePath(const QString &folder, const QString &name);

} // namespace vek
