#pragma once

// A computer of its own for the engine-setup tests: a user home, an app data folder and
// program places under a temporary folder, fake programs written as shell scripts, and
// archives packed with the real tar.

#include "temp_env.h"

#include "vek_office/core/engine/local_office.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace enginekit {

class EngineBench {
public:
    EngineBench()
    {
        setup.user = env.root() + QStringLiteral("/user");
        setup.home = env.dataDir() + QStringLiteral("/Vekmora");
        setup.nodePlaces = {place(QStringLiteral("usr/bin/node")), place(QStringLiteral("usr/local/bin/node"))};
        setup.claudePlaces = {place(QStringLiteral("usr/local/bin/claude"))};
        setup.shell = script(QStringLiteral("bin/login-shell"), "exit 0\n");
        setup.tar = QStandardPaths::findExecutable(QStringLiteral("tar"));
        setup.bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
        setup.machine = QStringLiteral("x86_64");
        setup.runner = vek::ProcessRunner::system();
        QDir().mkpath(setup.user);
        QDir().mkpath(setup.home);
        vek::MacOffice::useSetup(&setup);
    }
    ~EngineBench() { vek::MacOffice::useSetup(nullptr); }
    EngineBench(const EngineBench &) = delete;
    EngineBench &operator=(const EngineBench &) = delete;

    // A path under the bench's own root.
    QString place(const QString &relative) const { return env.root() + QStringLiteral("/places/") + relative; }

    // Writes an executable shell script (the "#!/bin/sh" line is added) and gives its path.
    // A relative path lands under the bench's places.
    QString script(const QString &path, const QByteArray &body) const
    {
        const QString full = QDir::isAbsolutePath(path) ? path : place(path);
        writeFile(full, QByteArray("#!/bin/sh\n") + body);
        QFile::setPermissions(full, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return full;
    }

    // A fake Node.js: "--version" prints "v" and version and exits with exitCode; anything
    // else runs its first argument as a shell script with the rest (so an installer
    // "install.mjs" is a shell script).
    QString fakeNode(const QString &path, const QString &version, int exitCode = 0) const
    {
        return script(path, "if [ \"$1\" = \"--version\" ]; then echo v" + version.toUtf8() + "; exit "
                                + QByteArray::number(exitCode) + "; fi\nexec /bin/sh \"$@\"\n");
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Packs files (relative path to content; executable when the content starts with
    // "#!") under folder into a gzip tar archive with tar itself and gives its bytes.
    QByteArray pack(const QMap<QString, QByteArray> &files, const QString &folder = QStringLiteral(".")) const
    {
        const QString source = env.root() + QStringLiteral("/pack-") + QString::number(++m_packs);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString path = source + QLatin1Char('/') + folder + QLatin1Char('/') + it.key();
            writeFile(path, it.value());
            if (it.value().startsWith("#!"))
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        const QString archive = source + QStringLiteral(".tgz");
        QProcess tar;
        tar.start(setup.tar, {QStringLiteral("-czf"), archive, QStringLiteral("-C"), source, folder});
        if (!tar.waitForFinished(20000) || tar.exitCode() != 0)
            qWarning("tar: %s", tar.readAllStandardError().constData());
        QDir(source).removeRecursively();
        return readFile(archive);
    }

    // Puts an engine archive in the build: the installer script and a server file.
    void shipEngine(const QByteArray &installer, const QString &version = QStringLiteral("1.2.0"))
    {
        const QString archive = env.root() + QStringLiteral("/engine.tgz");
        writeFile(archive, pack({{QStringLiteral("install.mjs"), installer},
                                 {QStringLiteral("server.mjs"), QByteArray("// the engine\n")},
                                 {QStringLiteral("ENGINE_VERSION"), version.toUtf8() + "\n"}}));
        setup.engineArchive = archive;
        setup.engineVersion = version;
    }

    // Files and folders left in the temporary folder.
    QStringList leftInTemp() const
    {
        return QDir(env.tempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    static QString sha256(const QByteArray &bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    vektest::TempEnv env;
    vek::MacOffice::Setup setup;

private:
    mutable int m_packs = 0;
};

} // namespace enginekit
