#pragma once
// The inside of one tween, shared between the TweenSystem (owner) and Tween handles (weak).
#include "engine/tween/Tween.h"

#include <functional>
#include <memory>

namespace engine {

/// Owned by the TweenSystem; a Tween handle only observes it. `begin` reads the start value when
/// the tween starts; `apply` sets the value for an eased progress (0 = start, 1 = end).
struct TweenState {
    float duration = 0;
    float delayLeft = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1 = for ever
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;

    bool started = false;
    bool over = false;  // finished or killed; dropped by the system after the step
    float elapsed = 0;
    int completedLoops = 0;

    bool hasTarget = false;
    std::weak_ptr<const Object> target;
    const Object* targetRaw = nullptr;

    std::function<void()> begin;
    std::function<void(float)> apply;
    std::function<void()> onUpdate, onStepComplete, onComplete;

    /// False once the target has been destroyed.
    bool TargetAlive() const;
    /// Moves the tween on by `dt` seconds and runs its callbacks.
    void Step(float dt);
    /// Jumps to the end value and runs the completion.
    void Finish();
    /// The value's progress at `t` (0..1) of loop number `loop`.
    void ApplyAt(float t, int loop);
};

} // namespace engine
