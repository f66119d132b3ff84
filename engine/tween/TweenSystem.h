#pragma once
// Engine system that owns and advances every tween of one Engine.
#include "engine/core/System.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <vector>

namespace engine {

class Engine;

/// Owns the running tweens and advances them once per frame, in the late part of the frame after
/// the components' LateUpdate. Register one with Engine::AddSystem (the app and the test harness
/// do); Tween's creators use the current engine's one. Without one a tween cannot run: creating
/// it logs an error and answers an empty handle.
///
/// Callbacks may create and kill tweens; a tween created during a step takes its first step in
/// the next frame.
class TweenSystem : public System {
public:
    TweenSystem() = default;
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    /// The current engine's tween system, or nullptr.
    static TweenSystem* Get();

    void LateFrame(Engine& engine, float dt) override;
    /// Advances every tween by `scaledDt` (or `unscaledDt` for unscaled tweens) seconds.
    void Advance(float scaledDt, float unscaledDt);

    /// Kills every tween quietly.
    void KillAll();
    /// Tweens still running.
    size_t ActiveCount() const;

    // --- used by Tween ---
    Tween Add(std::shared_ptr<TweenState> state);
    int KillTarget(const Object* target, bool complete);

private:
    std::vector<std::shared_ptr<TweenState>> tweens_;
    std::vector<std::shared_ptr<TweenState>> added_;
    bool stepping_ = false;
};

} // namespace engine
