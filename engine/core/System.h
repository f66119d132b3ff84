#pragma once
// An engine service that takes part in the frame loop (input, physics, liquid, tweens, audio,
// rendering). The Engine owns the systems made with Engine::Emplace; others are owned by whoever
// creates them and registered with Engine::AddSystem.

namespace engine {

class Engine;

/// Hooks in frame order. Every hook runs on the main thread.
class System {
public:
    virtual ~System() = default;
    /// Step 1: sample input.
    virtual void BeginFrame(Engine&) {}
    /// Step 3, after the components' FixedUpdate: advance the simulation by `dt` seconds.
    virtual void FixedStep(Engine&, float /*dt*/) {}
    /// Step 3, after every system's FixedStep: deliver trigger notifications.
    virtual void AfterFixedStep(Engine&) {}
    /// Step 6, after LateUpdate: advance tweens and animations by `dt` scaled seconds.
    virtual void LateFrame(Engine&, float /*dt*/) {}
    /// Step 7: draw.
    virtual void Render(Engine&) {}
    /// Step 8, after end-of-frame routines, before destroyed objects are removed.
    virtual void EndFrame(Engine&) {}
    /// Lower runs first within a step.
    virtual int Order() const { return 0; }
};

} // namespace engine
