#include "temp_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>

namespace vektest {

namespace {
const QByteArray kUnset("\0unset", 6);
}

TempEnv::TempEnv()
{
    for (const QString &sub : {configDir(), dataDir(), cacheDir(), tempDir()})
        QDir().mkpath(sub);
    set("XDG_CONFIG_HOME", configDir());
    set("XDG_DATA_HOME", dataDir());
    set("XDG_CACHE_HOME", cacheDir());
    set("TMPDIR", tempDir());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir());
}

TempEnv::~TempEnv()
{
    for (const auto &[name, value] : m_saved) {
        if (value == kUnset)
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

void TempEnv::set(const char *name, const QString &value)
{
    m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : kUnset});
    qputenv(name, value.toUtf8());
}

QByteArray TempEnv::configContents() const
{
    QByteArray all;
    QDirIterator it(configDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

} // namespace vektest
