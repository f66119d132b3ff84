#pragma once
// Base of the input backends: an engine system that samples its devices at the start of a frame.
#include "engine/core/System.h"
#include "engine/input/InputState.h"

namespace engine {

/// A backend feeds `state_` with raw events as they arrive (between frames, or in Sample). At
/// the start of each frame the state is published as the frame's input, which State() answers
/// until the next frame starts — also after the frame, so a test can look at what a frame saw —
/// and a new frame of events begins. Register exactly one backend with an Engine
/// (Engine::AddSystem); the Input facade reads the first one it finds in the current engine.
/// Owned by the caller, like every system.
class InputBackend : public System {
public:
    /// The input of the current (or last) frame.
    const InputState& State() const { return frame_; }
    /// Step 1 of the frame: Sample, then publish.
    void BeginFrame(Engine& engine) final {
        Sample(engine);
        frame_ = state_;
        state_.NewFrame();
    }
    /// Runs first in the frame so that everything else sees this frame's input.
    int Order() const override { return -1000; }

protected:
    /// Last chance to add this frame's events (a script's due commands, the accelerometer).
    virtual void Sample(Engine&) {}
    InputState state_;

private:
    InputState frame_;
};

} // namespace engine
