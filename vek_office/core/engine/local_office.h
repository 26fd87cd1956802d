#pragma once

// MacOffice: the office engine on this computer. The app finds a usable Node.js or fetches
// its own checked copy, unpacks the engine that ships with this build and runs the
// engine's own installer, finds, installs and logs in the AI coding tool, and probes the
// local engine (its token, its port, whether an address is this computer).
//
// Everything outside the app that these operations touch (the user's home, the app's data
// folder, the programs they run, the download addresses, the expected digests, the engine
// archive) comes from one MacOffice::Setup: the build's for this computer, or one that a
// test installs. Time limits follow the process clock (vek::Clock).

#include "vek_office/core/base/json_read.h"
#include "vek_office/core/engine/net_error.h"
#include "vek_office/core/platform/processes.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

class QCryptographicHash;

namespace vek {

// A failure that the engine installation passes to its caller instead of an answer: the
// engine archive cannot be read, a file cannot be written, a program cannot be started.
class InstallError : public std::runtime_error {
public:
    explicit InstallError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A download that came short of its announced length, or would have passed its cap.
class DownloadError : public NetError {
public:
    enum class Kind { cutShort, tooLarge };
    DownloadError(Kind kind, const QString &message) : NetError(message), kind(kind) {}
    Kind kind;
};

// The office engine on this computer: finding, installing and probing it.
class MacOffice {
public:
    // What the operations read from outside.
    struct Setup {
        QString user;              // the HOME value ("" when unset)
        QString home;              // the app's data folder: the engine's home
        QStringList nodePlaces;    // fixed places of Node.js, tried before the owner's own
        QStringList claudePlaces;  // fixed places of the coding tool, after the owner's own
        QString shell;             // the owner's login shell
        QString tar;               // "" when none was found
        QString bash;
        QStringList terminal;      // the terminal and the arguments before a script; empty: none
        QString machine;           // the processor as the system names it ("x86_64", "aarch64")
        QString nodeSite;          // base address of the Node.js download site; "" when none
        QMap<QString, QString> nodeDigests; // processor name to the archive's SHA-256
        QString engineArchive;     // the engine archive; "" when the build carries none
        QString engineVersion;     // the version of that engine
        QString claudeScript;      // address of the coding tool's install script; "" when none
        int defaultPort = 4777;    // the engine's port when config.json names none
        qint64 nodeArchiveCap = nodeArchiveLimit; // the most a Node.js download may bring
        ProcessRunner runner;

        // This build on this computer.
        static Setup fromBuild();
    };

    // The installed setup, else this build's (read afresh, so the data folder follows the
    // environment).
    static Setup setup();
    // Installs a setup for the rest of the run (tests); nullptr returns to the build's.
    static void useSetup(const Setup *setup);

    // A progress text for the screen that runs an installation.
    using Step = std::function<void(const QString &)>;

    // ----- Node.js ---------------------------------------------------------------------

    struct NodeFound {
        QString path;
        QString version; // as `--version` prints it, without the first "v"
    };

    // The release fetched when no usable Node.js is found.
    static const QString nodeVersion;
    // A little above the pinned release's archives (about 50 MiB): a download that grows
    // past it is stopped before it fills the disk.
    static constexpr qint64 nodeArchiveLimit = 80LL * 1024 * 1024;

    // The engine's home: the app's data folder.
    static QString home();
    // The app's own Node.js copy.
    static QString nodeDir();
    static QString _user();
    // The last line of command's output in the owner's login shell, at most 8 s; "" on a
    // time-out or any failure.
    static QCoro::Task<QString> _shell(QString command);
    // The first usable Node.js (major version 20 or newer): the fixed places, volta, the
    // nvm folders (in descending text order), the app's own copy, the login shell.
    static QCoro::Task<std::optional<NodeFound>> node();
    // One candidate: it exists, `--version` exits with 0 and names major 20 or newer.
    static QCoro::Task<std::optional<NodeFound>> check(QString path);
    // "x64" or "arm64" for this processor; other processors keep their system name.
    static QString _cpu();
    // Fetches the pinned release for this processor, checks its digest and makes it the
    // app's own copy. None on success, else a text for the owner; an earlier copy stays
    // unless the new one is complete.
    static QCoro::Task<std::optional<QString>> installNode(Step step = {});
    // Downloads address into file: the HTTP status (200 when all bytes came). progress gets
    // (received, content length or -1); hash, when given, takes every byte. A time-out or
    // no answer fail (TimeoutError, NetError); a body that breaks off or comes shorter than
    // its length, or one that announces or brings more than cap bytes (when cap is above
    // 0), fails with DownloadError; a file that cannot be written fails with InstallError.
    static QCoro::Task<int> download(QString address, QString file,
                                     std::function<void(qint64, qint64)> progress = {},
                                     QCryptographicHash *hash = nullptr, qint64 cap = 0);

    // ----- The engine ------------------------------------------------------------------

    // Whether this build carries the engine archive (without it the owner starts the
    // engine alone and connects by address).
    static bool hasEngine();
    // The token in "<home>/config.json" when that file's port (4777 when missing) equals
    // port; "" otherwise, and on a missing or broken file. A port written as text never
    // equals a number.
    static QString localToken(int port);
    // The first local port whose engine answers its ping: 4777, then the configured port.
    static QCoro::Task<std::optional<int>> runningPort();
    // Whether the address's host is this computer (localhost, 127.0.0.1, ::1).
    static bool isHere(const QString &url);
    // Reinstalls an installed engine whose version differs from this build's; true when
    // that happened and the installer answered ok. Never fails.
    static QCoro::Task<bool> updateIfStale();
    // Installs and starts the engine: the installer's answer, or {ok: false, error} (with
    // needNode when Node.js is what failed). Fails with InstallError when the archive
    // cannot be read or a file cannot be written, with ProcessStartError when tar or the
    // installer cannot start.
    static QCoro::Task<Json> install(Step step = {});

    // ----- The AI coding tool ----------------------------------------------------------

    // The tool's executable: the owner's own places, the fixed ones, the login shell.
    static QCoro::Task<std::optional<QString>> claude();
    // Compares dotted versions part by part as numbers; more parts win a tie.
    static int cmp(const QString &a, const QString &b);
    // Whether this build knows a usable address of the tool's install script.
    static bool canInstallClaude();
    // Installs the tool with its vendor's script. None when the tool is there afterwards,
    // else a text for the owner.
    static QCoro::Task<std::optional<QString>> installClaude();
    // The text of the login script for the executable at path.
    static QString loginScript(const QString &path);
    // Opens a terminal window that logs the tool in; false when the tool or a terminal is
    // missing or the window did not start.
    static QCoro::Task<bool> openClaudeLogin();
    // Reinstalls (and so restarts) the engine at url when it is this computer's own
    // installation on the configured port; true when the installer answered ok.
    static QCoro::Task<bool> restartIfOurs(QString url);
};

} // namespace vek
