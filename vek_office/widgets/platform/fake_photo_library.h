#pragma once

// A photo library held in memory, for tests: its access state, its items (newest first)
// and each item's picture. Image data goes through the same fitting as the desktop form.

#include "vek_office/widgets/platform/photo_library.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace vek {

class Gate;

class FakePhotoLibrary final : public PhotoLibrary {
public:
    PhotoAccess state = PhotoAccess::full;
    PhotoAccess answer = PhotoAccess::full; // what asking turns an undecided state into
    QList<PhotoItem> items;                 // newest first
    QHash<QString, QByteArray> pictures;    // by item id: the picture file's bytes
    bool failLookup = false;                // newestImage throws
    QPointer<Gate> hold;                    // imageData waits until this gate opens

    int accessRequests = 0;
    int lookups = 0;
    QList<PhotoRequest> requests;
    // What was added: "video" or "picture", the album, the name and the bytes.
    struct Added {
        QString kind;
        QString album;
        QString name;
        QByteArray bytes;
    };
    QList<Added> added;
    std::optional<QString> refuseAdd; // every add fails with this text

    // Puts a picture on top of the library (the newest one).
    void addNewest(const QString &id, const QByteArray &bytes);

    PhotoAccess access() const override { return state; }
    QCoro::Task<PhotoAccess> requestAccess() override;
    QCoro::Task<std::optional<PhotoItem>> newestImage() override;
    QCoro::Task<std::optional<QByteArray>> imageData(PhotoItem item, PhotoRequest request) override;
    QCoro::Task<std::optional<QString>> addVideo(QString path, QString album) override;
    QCoro::Task<std::optional<QString>> addPicture(QByteArray bytes, QString name, QString album) override;
};

} // namespace vek
