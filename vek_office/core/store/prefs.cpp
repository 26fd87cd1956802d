#include "vek_office/core/store/prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vek {

namespace {

constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;

// The preferences hold the owner's unsent messages: like the caches, their folder is the
// owner's only (0700) and so is the file (0600), whatever the umask or an older version
// made of them. A folder shared with other programs (the config root, the home) is left
// as it is. The file is made before the settings first write it, so that it never
// exists with a wider mode: later writes replace it keeping its mode.
void keepPrivate(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    const bool shared = folder == QDir::homePath()
                        || folder == QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!QDir().mkpath(folder))
        return;
    if (!shared)
        QFile::setPermissions(folder, kOwnerFolder);
    if (!info.exists()) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
    }
    QFile::setPermissions(fileName, kOwnerFile);
}

} // namespace

Prefs::Prefs()
    : m_settings(std::make_unique<QSettings>())
{
    keepPrivate(m_settings->fileName());
}

Prefs::Prefs(const QString &fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
    keepPrivate(m_settings->fileName());
}

Prefs::~Prefs() = default;

QString Prefs::get(const PrefKey<QString> &key) const
{
    const QVariant v = m_settings->value(QLatin1String(key.name));
    return v.isValid() && v.canConvert<QString>() ? v.toString() : key.missing;
}

bool Prefs::get(const PrefKey<bool> &key) const
{
    const QVariant v = m_settings->value(QLatin1String(key.name));
    if (!v.isValid())
        return key.missing;
    // INI files give back "true"/"false" as text.
    const QString text = v.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return key.missing;
}

qint64 Prefs::get(const PrefKey<qint64> &key) const
{
    bool ok = false;
    const qint64 n = m_settings->value(QLatin1String(key.name)).toLongLong(&ok);
    return ok ? n : key.missing;
}

QStringList Prefs::get(const PrefKey<QStringList> &key) const
{
    const QVariant v = m_settings->value(QLatin1String(key.name));
    if (!v.isValid())
        return key.missing;
    return v.toStringList();
}

void Prefs::set(const PrefKey<QString> &key, const QString &value)
{
    m_settings->setValue(QLatin1String(key.name), value);
}

void Prefs::set(const PrefKey<bool> &key, bool value)
{
    m_settings->setValue(QLatin1String(key.name), value);
}

void Prefs::set(const PrefKey<qint64> &key, qint64 value)
{
    m_settings->setValue(QLatin1String(key.name), value);
}

void Prefs::set(const PrefKey<QStringList> &key, const QStringList &value)
{
    m_settings->setValue(QLatin1String(key.name), value);
}

bool Prefs::has(const char *name) const
{
    return m_settings->contains(QLatin1String(name));
}

void Prefs::remove(const char *name)
{
    m_settings->remove(QLatin1String(name));
}

std::optional<QString> Prefs::saved(const PrefKey<QString> &key) const
{
    const QString text = get(key).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void Prefs::sync()
{
    m_settings->sync();
}

} // namespace vek
