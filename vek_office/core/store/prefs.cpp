#include "vek_office/core/store/prefs.h"

namespace vek {

Prefs::Prefs()
    : m_settings(std::make_unique<QSettings>())
{
}

Prefs::Prefs(const QString &fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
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
