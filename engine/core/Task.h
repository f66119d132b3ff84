#pragma once
// Asynchronous operations: coroutines that belong to no object, wait on the clock in real
// milliseconds and are resumed on the main thread by the engine's frame loop.
//
//   engine::Task<int> Fetch() { co_await engine::Delay(500); co_return 7; }
//   engine::Task<void> Start() { int v = co_await Fetch(); ... }
//   Start();   // fire and forget: the operation owns itself
//
// A Task starts at once and runs to its first wait. Dropping the Task object does not cancel
// it. An exception escaping an operation ends it with an error line; whoever awaits it then gets
// a default-constructed value.
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
void LogTaskException(std::exception_ptr e);
/// Schedules `h` to resume on the main thread once the clock reaches `deadlineMs`.
void ScheduleDelay(std::coroutine_handle<> h, long long deadlineMs);
long long NowMs();

struct TaskStateBase {
    std::coroutine_handle<> continuation;
    bool done = false;
    bool detached = false;
};
} // namespace detail

template <class T = void>
class Task;

namespace detail {
template <class T>
struct TaskPromiseBase {
    std::shared_ptr<TaskStateBase> base = std::make_shared<TaskStateBase>();

    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto& p = h.promise();
            p.base->done = true;
            auto next = p.base->continuation;
            if (p.base->detached) {
                h.destroy();  // nobody holds the Task: the operation cleans itself up
            }
            return next ? next : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { LogTaskException(std::current_exception()); }
};
} // namespace detail

template <class T>
class Task {
public:
    struct promise_type : detail::TaskPromiseBase<T> {
        std::optional<T> value;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        void return_value(T v) { value = std::move(v); }
    };

    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) { Release(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() { Release(); }

    bool Done() const { return !h_ || h_.promise().base->done; }
    /// The result once done (default value if the operation failed).
    T Result() const { return h_ && h_.promise().value ? *h_.promise().value : T{}; }

    bool await_ready() const noexcept { return Done(); }
    void await_suspend(std::coroutine_handle<> c) { h_.promise().base->continuation = c; }
    T await_resume() { return Result(); }

private:
    void Release() {
        if (!h_) return;
        if (h_.promise().base->done) h_.destroy();
        else h_.promise().base->detached = true;
        h_ = {};
    }
    std::coroutine_handle<promise_type> h_;
};

template <>
class Task<void> {
public:
    struct promise_type : detail::TaskPromiseBase<void> {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        void return_void() {}
    };

    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) { Release(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() { Release(); }

    bool Done() const { return !h_ || h_.promise().base->done; }
    bool await_ready() const noexcept { return Done(); }
    void await_suspend(std::coroutine_handle<> c) { h_.promise().base->continuation = c; }
    void await_resume() const noexcept {}

private:
    void Release() {
        if (!h_) return;
        if (h_.promise().base->done) h_.destroy();
        else h_.promise().base->detached = true;
        h_ = {};
    }
    std::coroutine_handle<promise_type> h_;
};

/// Waits `ms` milliseconds of clock time; resumes on the main thread during a frame. A delay of
/// zero or less still resumes in the next frame, never inside the call.
struct Delay {
    explicit Delay(long long ms) : ms(ms) {}
    long long ms;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::ScheduleDelay(h, detail::NowMs() + ms); }
    void await_resume() const noexcept {}
};

} // namespace engine
