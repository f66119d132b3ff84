/*
 * Passes a component's requests on to the scene and the current engine: enabling goes to
 * Scene::Refresh, coroutines to the engine's routine list. The owner pointer links it all; it is
 * null on a fresh or copied component, and transform() must not be called then.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

// Only the enabled flag is carried over; owner, live, awoken and started flags begin afresh, so
// the copy can go through its own life cycle.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_ && owner_->scene()) owner_->scene()->Refresh(owner_);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    auto state = routine.State();
    if (!state || state->done) return {};
    Engine* e = Engine::Get();
    if (!e || !owner_ || IsDestroyed() || !owner_->ActiveInHierarchy()) {
        Log::Warning(std::string("Coroutine couldn't be started because the game object '") +
                         (owner_ ? owner_->name : std::string("?")) + "' is inactive!",
                     owner_);
        return {};
    }
    // Set before scheduling, because ScheduleRoutine runs the body at once and StopRoutinesOf
    // finds routines by their owner.
    state->owner = this;
    e->ScheduleRoutine(state);
    return RoutineHandle(state);
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    if (auto s = handle.Lock(); s && s->owner == this)
        if (Engine* e = Engine::Get()) e->StopRoutine(s);
}

void Component::StopAllCoroutines() {
    if (Engine* e = Engine::Get()) e->StopRoutinesOf(this);
}

} // namespace engine
