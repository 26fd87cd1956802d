#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

namespace vektest {

// Points preferences, the application-support, cache and temporary folders at a fresh
// temporary folder for the life of the object, and puts everything back afterwards.
class TempEnv {
public:
    TempEnv();
    ~TempEnv();
    TempEnv(const TempEnv &) = delete;
    TempEnv &operator=(const TempEnv &) = delete;

    QString root() const { return m_dir.path(); }
    QString configDir() const { return root() + QStringLiteral("/config"); }
    QString dataDir() const { return root() + QStringLiteral("/data"); }
    QString cacheDir() const { return root() + QStringLiteral("/cache"); }
    QString tempDir() const { return root() + QStringLiteral("/tmp"); }
    // Everything written under the preferences folder, for checks such as "no secret on disk".
    QByteArray configContents() const;

private:
    void set(const char *name, const QString &value);

    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved; // name, old value ("\0" marks unset)
};

} // namespace vektest
