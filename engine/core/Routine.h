#pragma once
// Routines: coroutines owned by a component that resume on later frames.
//
//   engine::Routine Blink() {
//       co_await engine::WaitForSeconds(0.5f);   // scaled time
//       co_await engine::WaitUntil([&] { return ready; });
//       co_await engine::NextFrame();
//       co_await engine::WaitForEndOfFrame();
//       co_await OtherRoutine();                 // runs nested, resumes when it is done
//   }
//   StartCoroutine(Blink());
#include <coroutine>
#include <functional>
#include <memory>

namespace engine {

class Component;

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Seconds, RealSeconds, EndOfFrame, Until, NextFrame, Child } kind = Kind::None;
    double until = 0;                  // Seconds/RealSeconds: resume at this time
    std::function<bool()> predicate;   // Until
    long long frame = 0;               // NextFrame: resume in a frame after this one
    std::shared_ptr<struct RoutineState> child;  // Child: resume once it is done
};

/// Shared between the scheduler, the handles and the coroutine frame.
struct RoutineState {
    std::coroutine_handle<> handle;   // owned: destroyed with the state
    RoutineWait wait;
    Component* owner = nullptr;
    bool done = false;
    bool running = false;       // its body is executing right now
    bool stopRequested = false; // stopped from inside its own body
    void Destroy();
    ~RoutineState() { Destroy(); }
};

/// The return type of a routine. Holds the coroutine until StartCoroutine takes it over.
class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;  // the state owns this frame, not the other way round
        Routine get_return_object() {
            auto s = std::make_shared<RoutineState>();
            s->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            state = s.get();
            return Routine(std::move(s));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}

    /// Awaiting a routine inside another runs it as a child of the same owner.
    bool await_ready() const noexcept { return !state_ || state_->done; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

    const std::shared_ptr<RoutineState>& State() const { return state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

/// Handle returned by StartCoroutine; stops the routine with Component::StopCoroutine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    /// True while the routine has neither finished nor been stopped.
    bool Running() const {
        auto s = state_.lock();
        return s && !s->done;
    }
    std::shared_ptr<RoutineState> Lock() const { return state_.lock(); }
    explicit operator bool() const { return Running(); }

private:
    std::weak_ptr<RoutineState> state_;
};

namespace detail {
/// Called by the awaitables below: records the wait of the routine being suspended.
void SuspendCurrentRoutine(std::coroutine_handle<> h, RoutineWait wait);
}

/// Waits `seconds` of scaled game time.
struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Waits `seconds` of unscaled time.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes after rendering, at the end of the current frame.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes once the predicate holds; checked once per frame, after Update.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

} // namespace engine
