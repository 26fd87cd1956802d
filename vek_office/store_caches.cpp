#include "vek_office/store_caches.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

// Until the shared OfficeCache and ImgCache land, the store keeps the same folders and
// file names itself: office-cache/<safe key>.json and img-cache/<sha1 of the key>.

namespace vek::caches {

namespace {

std::optional<QString> folder(const char *name)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        return std::nullopt;
    const QString path = base + QLatin1Char('/') + QLatin1String(name);
    if (!QDir().mkpath(path))
        return std::nullopt;
    return path;
}

QString safeKey(const QString &key)
{
    QString out = key;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_'
            || u == '.' || u == '-';
        if (!ok)
            c = QLatin1Char('_');
    }
    return out;
}

std::optional<QString> officeFile(const QString &key)
{
    const auto dir = folder("office-cache");
    if (!dir)
        return std::nullopt;
    return *dir + QLatin1Char('/') + safeKey(key) + QStringLiteral(".json");
}

std::optional<QString> imageFile(const QString &key)
{
    const auto dir = folder("img-cache");
    if (!dir)
        return std::nullopt;
    QByteArray latin;
    latin.reserve(key.size());
    for (const QChar c : key)
        latin.append(char(c.unicode() & 0xFF));
    return *dir + QLatin1Char('/') + QString::fromLatin1(QCryptographicHash::hash(latin, QCryptographicHash::Sha1).toHex());
}

std::optional<QByteArray> readFile(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void writeFile(const std::optional<QString> &path, const QByteArray &bytes)
{
    if (!path)
        return;
    QSaveFile file(*path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
}

} // namespace

QCoro::Task<std::optional<Json>> readOffice(QString key)
{
    const std::optional<QByteArray> bytes = readFile(officeFile(key));
    if (!bytes)
        co_return std::nullopt;
    Json value = Json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
    if (value.is_discarded())
        co_return std::nullopt;
    co_return value;
}

void writeOffice(QString key, Json value)
{
    writeFile(officeFile(key), QByteArray::fromStdString(value.dump()));
}

QCoro::Task<std::optional<QByteArray>> readImage(QString key)
{
    co_return readFile(imageFile(key));
}

void writeImage(QString key, QByteArray bytes)
{
    writeFile(imageFile(key), bytes);
}

QCoro::Task<> writeImageNow(QString key, QByteArray bytes)
{
    writeFile(imageFile(key), bytes);
    co_return;
}

} // namespace vek::caches
