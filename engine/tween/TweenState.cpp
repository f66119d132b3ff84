#include "engine/tween/TweenState.h"

#include "engine/core/Object.h"

namespace engine {

bool TweenState::TargetAlive() const {
    if (!hasTarget) return true;
    return !target.expired() && !targetRaw->IsDestroyed();
}

void TweenState::ApplyAt(float t, int loop) {
    const bool backward = loopType == LoopType::Yoyo && loop % 2 == 1;
    if (apply) apply(Evaluate(ease, backward ? 1.0f - t : t));
}

void TweenState::Step(float dt) {
    if (over) return;
    if (!TargetAlive()) {
        over = true;
        return;
    }
    if (delayLeft > 0) {
        delayLeft -= dt;
        if (delayLeft > 0) return;
        dt = -delayLeft;
        delayLeft = 0;
    }
    if (!started) {
        started = true;
        if (begin) begin();
    }
    elapsed += dt;
    bool loopJustEnded = false;
    // A long frame can end several loops; each one ends with its end value and its callbacks.
    for (int guard = 0; elapsed >= duration; ++guard) {
        ApplyAt(1.0f, completedLoops);
        ++completedLoops;
        if (loops >= 0 && completedLoops >= loops) {
            over = true;
            elapsed = duration;
            if (onUpdate) onUpdate();
            if (onStepComplete) onStepComplete();
            if (onComplete) onComplete();
            return;
        }
        if (onStepComplete) onStepComplete();
        if (over || !TargetAlive()) {
            over = true;
            return;
        }
        elapsed -= duration;
        loopJustEnded = true;
        if (duration <= 0 || guard > 10000) {
            // A zero-length loop ends once per step, never in a spin.
            elapsed = 0;
            if (onUpdate) onUpdate();
            return;
        }
    }
    // Landing exactly on a loop's end shows that end; the next loop moves from the next step on.
    if (!(loopJustEnded && elapsed == 0)) ApplyAt(elapsed / duration, completedLoops);
    if (onUpdate) onUpdate();
}

void TweenState::Finish() {
    if (over) return;
    if (!TargetAlive()) {
        over = true;
        return;
    }
    if (!started) {
        started = true;
        if (begin) begin();
    }
    ApplyAt(1.0f, loops > 0 ? loops - 1 : completedLoops);
    over = true;
    if (onComplete) onComplete();
}

} // namespace engine
