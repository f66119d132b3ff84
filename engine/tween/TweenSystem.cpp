/*
 * Steps shared tween states and keeps two lists of them: the running ones, and those added while a
 * step is under way. Within a step, kills only set a state's over flag and additions wait in the
 * second list, so the running list neither grows nor shrinks under the loop when a callback adds
 * or kills tweens.
 */
#include "engine/tween/TweenSystem.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenState.h"

#include <algorithm>

namespace engine {

TweenSystem::~TweenSystem() = default;

TweenSystem* TweenSystem::Get() {
    Engine* e = Engine::Get();
    return e ? e->GetSystem<TweenSystem>() : nullptr;
}

void TweenSystem::LateFrame(Engine& engine, float dt) { Advance(dt, engine.unscaledDeltaTime); }

void TweenSystem::Advance(float scaledDt, float unscaledDt) {
    stepping_ = true;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        TweenState& t = *tweens_[i];
        t.Step(t.unscaled ? unscaledDt : scaledDt);
    }
    stepping_ = false;
    // Kills made during the step left their states in place, so they are erased here; a tween both
    // added and killed within that step is not moved over at all.
    std::erase_if(tweens_, [](const auto& t) { return t->over; });
    for (auto& t : added_)
        if (!t->over) tweens_.push_back(std::move(t));
    added_.clear();
}

void TweenSystem::KillAll() {
    for (auto& t : tweens_) t->over = true;
    for (auto& t : added_) t->over = true;
    if (!stepping_) {
        tweens_.clear();
        added_.clear();
    }
}

size_t TweenSystem::ActiveCount() const {
    size_t n = 0;
    for (auto& t : tweens_) n += !t->over;
    for (auto& t : added_) n += !t->over;
    return n;
}

Tween TweenSystem::Add(std::shared_ptr<TweenState> state) {
    Tween handle(state);
    (stepping_ ? added_ : tweens_).push_back(std::move(state));
    return handle;
}

int TweenSystem::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    // Copies: a completion callback may create or kill tweens.
    auto all = tweens_;
    all.insert(all.end(), added_.begin(), added_.end());
    for (auto& t : all) {
        if (t->over || !t->hasTarget || t->targetRaw != target) continue;
        // Finish does nothing on a state that is already over, so it has to run before the flag is
        // set.
        if (complete) t->Finish();
        t->over = true;
        ++n;
    }
    if (!stepping_) std::erase_if(tweens_, [](const auto& t) { return t->over; });
    return n;
}

} // namespace engine
