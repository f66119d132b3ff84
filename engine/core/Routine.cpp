/*
 * Suspends routines by describing what they wait for. Each awaitable fills a RoutineWait, and
 * SuspendCurrentRoutine stores it in the state of the routine the engine is running; nothing here
 * resumes a coroutine. Without an engine or a current routine, an error is logged and no wait is
 * stored.
 */
#include "engine/core/Routine.h"

#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"

#include <exception>
#include <typeinfo>

namespace engine {

void RoutineState::Destroy() {
    if (handle) {
        // The member is cleared before the frame is destroyed, so a destructor in the frame that
        // comes back to Destroy finds no handle and does not destroy it twice.
        auto h = handle;
        handle = {};
        h.destroy();
    }
    done = true;
}

void Routine::promise_type::unhandled_exception() {
    // The bare throw raises the exception now being handled, so Guard can catch and log it;
    // returning normally then lets the coroutine reach final_suspend, which sets done.
    Guard([] { throw; }, [](const Thrown& t) {
        return t.error ? "Routine ended by an error: " + t.Text() : std::string("Routine ended by an unknown error");
    });
}

namespace detail {
void SuspendCurrentRoutine(std::coroutine_handle<>, RoutineWait wait) {
    Engine* e = Engine::Get();
    if (!e || !e->currentRoutine) {
        Log::Error("A routine wait was used outside a routine started with StartCoroutine");
        return;
    }
    e->currentRoutine->wait = std::move(wait);
}
} // namespace detail

void Routine::await_suspend(std::coroutine_handle<> h) {
    Engine* e = Engine::Get();
    RoutineWait w;
    w.kind = RoutineWait::Kind::Child;
    w.child = state_;
    auto parent = e ? e->currentRoutine : nullptr;
    // Comes before ScheduleRoutine because it writes to currentRoutine, which must still be the
    // parent; the saved parent is put back after that call.
    detail::SuspendCurrentRoutine(h, std::move(w));
    if (e && parent) {
        state_->owner = parent->owner;
        e->ScheduleRoutine(state_);
        e->currentRoutine = parent;
    }
}

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Seconds;
    Engine* e = Engine::Get();
    // An absolute time: at time 12 a wait of 0.5 ends at 12.5.
    w.until = (e ? e->time : 0) + seconds;
    detail::SuspendCurrentRoutine(h, std::move(w));
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealSeconds;
    Engine* e = Engine::Get();
    w.until = (e ? e->realtime : 0) + seconds;
    detail::SuspendCurrentRoutine(h, std::move(w));
}

void WaitForEndOfFrame::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::EndOfFrame;
    detail::SuspendCurrentRoutine(h, std::move(w));
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    w.predicate = predicate;
    detail::SuspendCurrentRoutine(h, std::move(w));
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::NextFrame;
    Engine* e = Engine::Get();
    w.frame = e ? e->frameCount : 0;
    detail::SuspendCurrentRoutine(h, std::move(w));
}

} // namespace engine
