#pragma once
// Tweens: values, rotations and positions that move over time, advanced by the TweenSystem.
#include "engine/tween/Ease.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>

namespace engine {

class Object;
class Transform;
class RectTransform;
struct TweenState;

enum class LoopType {
    /// Each loop starts again from the start value.
    Restart,
    /// Loops alternate forward and backward; SetLoops(2, Yoyo) goes there and back.
    Yoyo,
};

/// Handle to one running tween. Creating a tween starts it on the current engine's TweenSystem
/// (see TweenSystem.h); it advances in the late part of each frame by scaled time.
///
///     Tween::Rotate(title->transform(), {0, 0, -10}, 0.5f).SetLoops(-1, LoopType::Yoyo);
///     Tween::Float(cam.size, 8, 1, [&](float v) { cam.size = v; }).OnComplete([&] { ShowUI(); });
///
/// The start value of the Rotate/Move/AnchorPos/To forms is read when the tween starts (after its
/// delay, at its first step), so a position placed just before creating it is where it starts.
/// A tween on a game object or component (the Transform forms take the object as target; others
/// through SetTarget) ends quietly - no further updates, no completion - once the target is
/// destroyed. Setters on an empty or finished handle do nothing. Handles are cheap to copy and
/// never keep a tween alive.
class Tween {
public:
    Tween() = default;

    /// From `from` to `to` in `duration` seconds; `onValue` gets every new value.
    static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
    /// From what `getter` answers when the tween starts to `to`.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    static Tween To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 to,
                    float duration);
    static Tween To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 to,
                    float duration);
    /// Local rotation to the Euler angles `to` (degrees), each axis the short way round.
    static Tween Rotate(Transform& transform, glm::vec3 to, float duration);
    /// Local position to `to`.
    static Tween LocalMove(Transform& transform, glm::vec3 to, float duration);
    /// A UI element's anchored position to `to`.
    static Tween AnchorPos(RectTransform& rect, glm::vec2 to, float duration);

    /// Kills every tween whose target is `target`; with `complete` they jump to their end value
    /// and run their completion first. Returns how many were killed.
    static int Kill(const Object* target, bool complete = false);

    /// Default Ease::OutQuad.
    Tween& SetEase(Ease ease);
    /// `loops` runs of the duration, -1 for ever (1 is the default, 0 is taken as 1).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// Waits `seconds` before the first step.
    Tween& SetDelay(float seconds);
    /// Follows unscaled time instead of scaled time (runs on while the game is time-scaled).
    Tween& SetUnscaled(bool unscaled = true);
    /// The tween ends quietly once `target` is destroyed.
    Tween& SetTarget(const Object* target);
    /// After every step, once the new value has been applied.
    Tween& OnUpdate(std::function<void()> callback);
    /// At the end of every loop.
    Tween& OnStepComplete(std::function<void()> callback);
    /// Once, when the last loop ends (never for an infinite tween unless completed by Kill).
    Tween& OnComplete(std::function<void()> callback);

    /// Stops the tween where it is; with `complete` it first jumps to its end value and runs its
    /// completion. Killing a finished tween does nothing.
    void Kill(bool complete = false);
    /// True while the tween has neither finished nor been killed.
    bool IsActive() const;
    /// Loops finished so far.
    int CompletedLoops() const;
    /// Seconds spent in the current loop (after the delay).
    float Elapsed() const;
    explicit operator bool() const { return IsActive(); }

private:
    friend class TweenSystem;
    explicit Tween(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}
    std::weak_ptr<TweenState> state_;
};

} // namespace engine
