#pragma once

// Helpers for the engine client's tests: running its operations to the end, reading how
// they failed, and a port where nobody listens.

#include "async_wait.h"
#include "manual_clock.h"
#include "vek_office/core/engine/api.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <qcoroasyncgenerator.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace apitest {

// Runs a task to its end; the failure it ended with, or null.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        vektest::settle(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The refusal a failure is, or none.
inline std::optional<vek::VekApiError> refusalIn(const std::exception_ptr &failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const vek::VekApiError &e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

// Runs a task while moving the manual clock over every short wait it sits in (the pauses
// between polls), never over a time limit; gives up after real seconds.
template <typename Task>
bool drive(Task &task, vektest::ManualClock &clock, qint64 shortWaitMs, int realMs = 10'000)
{
    QDeadlineTimer deadline(realMs);
    while (!task.isReady()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 next = clock.nextIn();
        if (next >= 0 && next <= shortWaitMs)
            clock.advance(next);
    }
    return true;
}

// Every event of a stream until it ends (or max of them).
inline QCoro::Task<std::vector<vek::Json>> collect(QCoro::AsyncGenerator<vek::Json> events, size_t max = SIZE_MAX)
{
    std::vector<vek::Json> out;
    QCORO_FOREACH(vek::Json & event, events)
    {
        out.push_back(event);
        if (out.size() >= max)
            break;
    }
    co_return out;
}

// Deletes what deleteLater left behind, among them the dropped clients with their open
// connections, so that a fake server can stop without waiting out their keep-alive.
inline void dropClosedClients()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A local address that refuses connections.
inline QString refusingBase()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace apitest
