#include "vek_office/core/platform/processes.h"

#include "vek_office/core/base/clock.h"
#include "vek_office/core/base/latch.h"

#include <QProcess>

namespace vek {

ProcessStartError::ProcessStartError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

enum class End { finished, limit, notStarted };

QCoro::Task<ProcessOutcome> runProcess(QString program, QStringList args, qint64 limitMs, bool stopAtLimit)
{
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(args);
    process->setStandardInputFile(QProcess::nullDevice());
    Latch<End> end;
    QObject::connect(process, &QProcess::finished, process, [end]() mutable { end.resolve(End::finished); });
    QObject::connect(process, &QProcess::errorOccurred, process, [end](QProcess::ProcessError error) mutable {
        if (error == QProcess::FailedToStart)
            end.resolve(End::notStarted);
    });
    Alarm *limit = limitMs >= 0 ? Clock::get()->alarm(limitMs, process) : nullptr;
    if (limit)
        QObject::connect(limit, &Alarm::rang, process, [end]() mutable { end.resolve(End::limit); });
    process->start();

    const End how = co_await end;
    if (limit) {
        limit->disconnect();
        limit->deleteLater();
    }
    ProcessOutcome outcome;
    switch (how) {
    case End::notStarted: {
        const QString why = process->errorString();
        process->disconnect();
        process->deleteLater();
        throw ProcessStartError(QStringLiteral("%1 не запускается: %2").arg(program, why));
    }
    case End::limit:
        outcome.timedOut = true;
        process->disconnect();
        if (stopAtLimit) {
            process->kill();
            process->waitForFinished(1000);
            process->deleteLater();
        } else {
            // It goes on by itself; the process object goes when the program ends.
            QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        }
        co_return outcome;
    case End::finished:
        break;
    }
    outcome.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    outcome.out = process->readAllStandardOutput();
    outcome.err = process->readAllStandardError();
    process->disconnect();
    process->deleteLater();
    co_return outcome;
}

} // namespace

ProcessRunner ProcessRunner::system()
{
    return ProcessRunner{
        &runProcess,
        [](QString program, QStringList args) { return QProcess::startDetached(program, args); },
    };
}

} // namespace vek
