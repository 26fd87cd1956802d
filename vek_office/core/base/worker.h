#pragma once

// Pure work (decoding, scaling and encoding pictures, listing a folder) off the UI thread.
// The work runs on the global thread pool and must not touch widgets, the store or any
// object of the UI thread; its value (or its failure) comes back to the UI thread, where
// the awaiting coroutine resumes from the event loop. Pass the work as a named closure
// (GCC 12 may destroy a temporary passed to a coroutine inside co_await twice):
//
//     auto fit = [bytes] { return picture::fitJpeg(bytes); };
//     const QByteArray jpeg = co_await onWorker(std::move(fit));

#include "vek_office/core/base/latch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace vek {

template <typename Work>
auto onWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work &>>
{
    using Result = std::invoke_result_t<Work &>;
    Latch<Result> done;
    QThreadPool::globalInstance()->start([done, work = std::move(work)]() mutable {
        std::optional<Result> value;
        std::exception_ptr failure;
        try {
            value.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
        // The latch is settled on the UI thread only.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done, value = std::move(value), failure]() mutable {
                if (failure)
                    done.fail(failure);
                else
                    done.resolve(std::move(*value));
            },
            Qt::QueuedConnection);
    });
    co_return co_await done;
}

} // namespace vek
