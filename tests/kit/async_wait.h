#pragma once

// Waiting on coroutines in tests without hanging: a task or a stream that does not deliver
// in time fails the test instead of blocking it.

#include "patience.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <qcoroasyncgenerator.h>
#include <qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <stdexcept>

namespace vektest {

// Processes events until done() holds; false when timeoutMs of real time pass first.
inline bool pumpUntil(const std::function<bool()> &done, int timeoutMs = patienceMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The pace of the looks at done(), not a wait for anything: what other threads
        // change (a fake server's log) posts no event to wake the loop.
        QThread::msleep(2);
    }
    return true;
}

// Processes events until the task is done, at most timeoutMs, then gives its value or
// rethrows its failure. Throws std::runtime_error when the time runs out. (QCoro::waitFor
// never returns for a task that fails at once, so tests use this instead.)
template <typename T>
T settle(QCoro::Task<T> task, int timeoutMs = patienceMs)
{
    struct Outcome {
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        std::exception_ptr error;
        bool done = false;
    };
    auto outcome = std::make_shared<Outcome>();
    auto watch = [](QCoro::Task<T> task, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                out->value = true;
            } else {
                out->value = co_await std::move(task);
            }
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    };
    auto watching = watch(std::move(task), outcome);
    if (!pumpUntil([&] { return outcome->done; }, timeoutMs))
        throw std::runtime_error("the task did not finish in time");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// Processes events for a fixed real time. It proves nothing on a slow machine: a check that
// nothing else arrives first makes sure the thing had its chance (the server saw the
// request, the clock passed the moment, a request's time limit is not on the clock).
inline void idle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// Takes the items of an asynchronous stream one at a time.
template <typename T>
class StreamReader {
public:
    explicit StreamReader(QCoro::AsyncGenerator<T> stream)
        : m_stream(std::move(stream))
    {
    }

    // The next item, or none at the stream's end; rethrows the stream's failure.
    QCoro::Task<std::optional<T>> next()
    {
        if (!m_it)
            m_it.emplace(co_await m_stream.begin());
        else
            co_await ++*m_it;
        if (*m_it == m_stream.end())
            co_return std::nullopt;
        co_return **m_it;
    }

private:
    QCoro::AsyncGenerator<T> m_stream;
    std::optional<typename QCoro::AsyncGenerator<T>::iterator> m_it;
};

} // namespace vektest
