#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vek {

// One folder of cache files inside the application-support folder, made on first use.
// The folder is the owner's only (0700) and so is every file written to it (0600).
class CacheFolder {
public:
    explicit CacheFolder(QString name) : m_name(std::move(name)) {}

    // The folder's path, or none when it cannot be had; it is created once per location.
    std::optional<QString> path();

    // The file for a key: the SHA-1 of the whole key's UTF-8 bytes in lower-case hex, so
    // that different keys never share a file, plus the suffix.
    std::optional<QString> fileFor(const QString &key, const QString &suffix = {});

    std::optional<QByteArray> read(const QString &key, const QString &suffix = {});
    // Replaces the file atomically: readers see the old contents or the new, never a part.
    bool write(const QString &key, const QByteArray &bytes, const QString &suffix = {});
    void remove(const QString &key, const QString &suffix = {});

private:
    QString m_name;
    QString m_made; // the path created in this run
};

} // namespace vek
