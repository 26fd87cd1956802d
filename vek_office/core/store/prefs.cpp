#include "vek_office/core/store/prefs.h"

#include "vek_office/core/base/whole_file.h"
#include "vek_office/core/store/ini_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace vek {

namespace {

constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;

// The preferences hold the owner's unsent messages: like the caches, their folder is the
// owner's only (0700) and so is the file (0600), whatever the umask or an older version
// made of them. A folder shared with other programs (the config root, the home) is left
// as it is. Every write makes the file anew as 0600; the folder is made again when it
// has gone.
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
    if (info.exists())
        QFile::setPermissions(fileName, kOwnerFile);
}

QString appFileName()
{
    return QSettings().fileName();
}

} // namespace

// One preferences file as this run holds it: its values, and which of them the file does
// not hold yet.
struct PrefsFile : std::enable_shared_from_this<PrefsFile> {
    QString name;
    QMap<QString, QVariant> values;
    QSet<QString> changed;
    // A file that is there but could not be read is never written over: it would lose
    // everything it holds.
    bool readable = true;
    bool writeQueued = false;

    explicit PrefsFile(QString fileName) : name(std::move(fileName)) {}

    void load()
    {
        if (!QFileInfo::exists(name))
            return;
        const QSettings file(name, QSettings::IniFormat);
        if (file.status() == QSettings::AccessError) {
            readable = false;
            return;
        }
        for (const QString &key : file.allKeys())
            values.insert(key, file.value(key));
    }

    bool write()
    {
        if (changed.isEmpty())
            return true;
        if (!readable)
            return false;
        keepPrivate(name);
        if (!writeWhole(name, iniText(values), Durability::kept))
            return false;
        changed.clear();
        return true;
    }

    void change(const QString &key)
    {
        changed.insert(key);
        if (writeQueued || !QCoreApplication::instance())
            return;
        writeQueued = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [file = weak_from_this()] {
                if (const std::shared_ptr<PrefsFile> open = file.lock()) {
                    open->writeQueued = false;
                    open->write();
                }
            },
            Qt::QueuedConnection);
    }

    // The file's one copy in this run, read when first opened.
    static std::shared_ptr<PrefsFile> open(const QString &fileName)
    {
        static QHash<QString, std::weak_ptr<PrefsFile>> files;
        const QString path = QFileInfo(fileName).absoluteFilePath();
        if (std::shared_ptr<PrefsFile> file = files.value(path).lock())
            return file;
        auto file = std::make_shared<PrefsFile>(path);
        keepPrivate(path);
        file->load();
        files.insert(path, file);
        return file;
    }
};

Prefs::Prefs()
    : m_file(PrefsFile::open(appFileName()))
{
}

Prefs::Prefs(const QString &fileName)
    : m_file(PrefsFile::open(fileName))
{
}

Prefs::~Prefs()
{
    if (m_file.use_count() == 1)
        m_file->write();
}

QString Prefs::fileName() const
{
    return m_file->name;
}

QString Prefs::get(const PrefKey<QString> &key) const
{
    const QVariant v = m_file->values.value(QLatin1String(key.name));
    return v.isValid() && v.canConvert<QString>() ? v.toString() : key.missing;
}

bool Prefs::get(const PrefKey<bool> &key) const
{
    const QVariant v = m_file->values.value(QLatin1String(key.name));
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
    const qint64 n = m_file->values.value(QLatin1String(key.name)).toLongLong(&ok);
    return ok ? n : key.missing;
}

QStringList Prefs::get(const PrefKey<QStringList> &key) const
{
    const QVariant v = m_file->values.value(QLatin1String(key.name));
    if (!v.isValid())
        return key.missing;
    return v.toStringList();
}

QByteArray Prefs::get(const PrefKey<QByteArray> &key) const
{
    const QVariant v = m_file->values.value(QLatin1String(key.name));
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : key.missing;
}

void Prefs::set(const PrefKey<QString> &key, const QString &value)
{
    m_file->values.insert(QLatin1String(key.name), value);
    m_file->change(QLatin1String(key.name));
}

void Prefs::set(const PrefKey<bool> &key, bool value)
{
    m_file->values.insert(QLatin1String(key.name), value);
    m_file->change(QLatin1String(key.name));
}

void Prefs::set(const PrefKey<qint64> &key, qint64 value)
{
    m_file->values.insert(QLatin1String(key.name), value);
    m_file->change(QLatin1String(key.name));
}

void Prefs::set(const PrefKey<QStringList> &key, const QStringList &value)
{
    m_file->values.insert(QLatin1String(key.name), value);
    m_file->change(QLatin1String(key.name));
}

void Prefs::set(const PrefKey<QByteArray> &key, const QByteArray &value)
{
    m_file->values.insert(QLatin1String(key.name), value);
    m_file->change(QLatin1String(key.name));
}

bool Prefs::has(const char *name) const
{
    return m_file->values.contains(QLatin1String(name));
}

void Prefs::remove(const char *name)
{
    if (m_file->values.remove(QLatin1String(name)) > 0)
        m_file->change(QLatin1String(name));
}

std::optional<QString> Prefs::saved(const PrefKey<QString> &key) const
{
    const QString text = get(key).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool Prefs::sync()
{
    return m_file->write();
}

bool Prefs::unsaved(const char *name) const
{
    return m_file->changed.contains(QLatin1String(name));
}

} // namespace vek
