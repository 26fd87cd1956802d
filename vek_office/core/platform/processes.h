#pragma once

// Child processes for the engine installer: programs run directly (no shell in between)
// with the app's environment, waited for under a time limit of the process clock.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcorotask.h>

#include <functional>
#include <stdexcept>

namespace vek {

// How one child process ended: its exit code (-1 when it crashed or was still running at
// the limit) and its whole standard output and standard error.
struct ProcessOutcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool timedOut = false;
};

// A program could not be started (missing, not executable).
class ProcessStartError : public std::runtime_error {
public:
    explicit ProcessStartError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// How programs are run. system() is the real one; tests may wrap it to see what ran.
struct ProcessRunner {
    // Runs program with args, its standard input closed, and waits for the end, at most
    // limitMs by the process clock (-1: no limit). At the limit the outcome says timedOut;
    // with stopAtLimit the program is killed, otherwise it runs on until it ends by itself.
    // Throws ProcessStartError when it cannot start.
    using Run = std::function<QCoro::Task<ProcessOutcome>(QString program, QStringList args, qint64 limitMs,
                                                          bool stopAtLimit)>;
    // Starts a program that lives on by itself (a terminal window); false when it could not.
    using Launch = std::function<bool(QString program, QStringList args)>;

    Run run;
    Launch launch;

    static ProcessRunner system();
};

} // namespace vek
