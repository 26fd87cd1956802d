#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace vek {

// A result settled once, by whichever source comes first (an answer, a time limit, a
// cancel), that any number of coroutines can wait for. Copies share one state.
// Waiters resume inside resolve() or fail(), one after another; a waiter whose frame is
// destroyed while it waits is taken off the list, so it is never resumed.
template <typename T = std::monostate>
class Latch {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::pair<std::uint64_t, std::coroutine_handle<>>> waiters;
        std::uint64_t nextId = 0;
    };

public:
    bool settled() const { return d->value || d->error; }

    // True when this call settled it; later calls change nothing.
    bool resolve(T value = {})
    {
        if (settled())
            return false;
        d->value = std::move(value);
        wake();
        return true;
    }
    bool fail(std::exception_ptr error)
    {
        if (settled())
            return false;
        d->error = std::move(error);
        wake();
        return true;
    }
    template <typename E>
    bool fail(E error)
    {
        return fail(std::make_exception_ptr(std::move(error)));
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state)
            : d(std::move(state))
        {
        }
        Awaiter(const Awaiter &) = delete;
        Awaiter &operator=(const Awaiter &) = delete;
        ~Awaiter()
        {
            if (!m_id)
                return;
            std::erase_if(d->waiters, [this](const auto &w) { return w.first == *m_id; });
        }

        bool await_ready() const noexcept { return d->value || d->error; }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            m_id = d->nextId++;
            d->waiters.emplace_back(*m_id, waiting);
        }
        T await_resume()
        {
            m_id.reset();
            if (d->error)
                std::rethrow_exception(d->error);
            return *d->value;
        }

    private:
        std::shared_ptr<State> d;
        std::optional<std::uint64_t> m_id;
    };

    Awaiter operator co_await() const { return Awaiter(d); }

private:
    void wake()
    {
        const std::shared_ptr<State> keep = d;
        while (!keep->waiters.empty()) {
            const auto waiting = keep->waiters.front().second;
            keep->waiters.erase(keep->waiters.begin());
            waiting.resume();
        }
    }

    std::shared_ptr<State> d = std::make_shared<State>();
};

} // namespace vek
