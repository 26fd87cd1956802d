#include "vek_office/core/account/cache_files.h"

#include "vek_office/core/base/whole_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace vek {

std::optional<QString> CacheFolder::path()
{
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (support.isEmpty())
        return std::nullopt;
    const QString folder = support + QLatin1Char('/') + m_name;
    if (folder == m_made)
        return folder;
    // Chat logs and pictures of the office are the owner's alone: the folder is closed to
    // other users, whatever the umask made of it.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return std::nullopt;
    m_made = folder;
    return folder;
}

std::optional<QString> CacheFolder::fileFor(const QString &key, const QString &suffix)
{
    const auto folder = path();
    if (!folder)
        return std::nullopt;
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return *folder + QLatin1Char('/') + QString::fromLatin1(digest) + suffix;
}

std::optional<QByteArray> CacheFolder::read(const QString &key, const QString &suffix)
{
    const auto file = fileFor(key, suffix);
    if (!file)
        return std::nullopt;
    QFile f(*file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool CacheFolder::write(const QString &key, const QByteArray &bytes, const QString &suffix)
{
    const auto file = fileFor(key, suffix);
    if (!file)
        return false;
    // A cache need not survive a power cut, but a full disk must not leave half an entry.
    return writeWhole(*file, bytes, Durability::cache);
}

void CacheFolder::remove(const QString &key, const QString &suffix)
{
    if (const auto file = fileFor(key, suffix))
        QFile::remove(*file);
}

} // namespace vek
