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
// a default-constructed value. An operation whose frame is destroyed before it finishes (the
// engine going away while it waits) can never resume whoever awaits it: a detached awaiting
// operation is freed with it, a held one reads as done with a default value.
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
void LogTaskException(std::exception_ptr e);
/// Schedules `h` to resume on the main thread once the clock reaches `deadlineMs`.
void ScheduleDelay(std::coroutine_handle<> h, long long deadlineMs);
long long NowMs();

struct TaskStateBase {
    std::coroutine_handle<> self;           // this operation's frame while frameAlive
    std::coroutine_handle<> continuation;
    std::shared_ptr<TaskStateBase> awaiter; // the operation resumed by continuation, if a Task
    bool done = false;
    bool finished = false;                  // ran to its end (done may also mean abandoned)
    bool detached = false;
    bool frameAlive = true;
};

/// The awaited operation `s` waited on went away unfinished: `s` can never resume.
void AbandonAwaiter(std::shared_ptr<TaskStateBase> s);

/// Every Task promise: holds the state shared with the Task object and whoever awaits it.
struct TaskPromiseCore {
    std::shared_ptr<TaskStateBase> base = std::make_shared<TaskStateBase>();
    TaskPromiseCore() = default;
    TaskPromiseCore(const TaskPromiseCore&) = delete;
    ~TaskPromiseCore() {
        base->frameAlive = false;
        base->self = {};
        if (!base->finished) {
            if (auto a = std::exchange(base->awaiter, {})) AbandonAwaiter(std::move(a));
        }
    }
};
} // namespace detail

template <class T = void>
class Task;

namespace detail {
/// Records `c` as the one to resume when the operation of `s` ends.
template <class P>
void Await(TaskStateBase& s, std::coroutine_handle<P> c) {
    s.continuation = c;
    if constexpr (std::is_base_of_v<TaskPromiseCore, P>) s.awaiter = c.promise().base;
}
} // namespace detail

namespace detail {
template <class T>
struct TaskPromiseBase : TaskPromiseCore {
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto& p = h.promise();
            p.base->done = true;
            p.base->finished = true;
            p.base->awaiter = {};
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

namespace detail {
/// The promise of a Task<T>: the value it returns, kept until the Task goes.
template <class T>
struct TaskPromise : TaskPromiseBase<T> {
    std::optional<T> value;
    Task<T> get_return_object();
    void return_value(T v) { value = std::move(v); }
};
template <>
struct TaskPromise<void> : TaskPromiseBase<void> {
    Task<void> get_return_object();
    void return_void() {}
};
} // namespace detail

/// The handle of an asynchronous operation (see the top of this file); Task<void> returns nothing.
template <class T>
class Task {
public:
    using promise_type = detail::TaskPromise<T>;

    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> h) : h_(h), state_(h.promise().base) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})), state_(std::move(o.state_)) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) { Release(); h_ = std::exchange(o.h_, {}); state_ = std::move(o.state_); }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() { Release(); }

    bool Done() const { return !state_ || state_->done || !state_->frameAlive; }
    /// The result once done (default value if the operation failed).
    T Result() const
        requires(!std::is_void_v<T>)
    {
        return Live() && h_.promise().value ? *h_.promise().value : T{};
    }

    bool await_ready() const noexcept { return Done(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> c) { detail::Await(*state_, c); }
    T await_resume() {
        if constexpr (!std::is_void_v<T>) return Result();
    }

private:
    bool Live() const { return state_ && state_->frameAlive; }
    void Release() {
        if (Live()) {
            if (state_->done) h_.destroy();
            else state_->detached = true;
        }
        h_ = {};
        state_.reset();
    }
    std::coroutine_handle<promise_type> h_;
    std::shared_ptr<detail::TaskStateBase> state_;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() {
    auto h = std::coroutine_handle<TaskPromise>::from_promise(*this);
    this->base->self = h;
    return Task<T>(h);
}
inline Task<void> TaskPromise<void>::get_return_object() {
    auto h = std::coroutine_handle<TaskPromise>::from_promise(*this);
    this->base->self = h;
    return Task<void>(h);
}
} // namespace detail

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
