#pragma once
// Base of the input backends: an engine system that samples its devices at the start of a frame.
#include "engine/core/System.h"
#include "engine/input/InputState.h"

namespace engine {

/// A backend owns the InputState of its engine. It feeds the state with the events of the coming
/// frame up to and including its BeginFrame (step 1 of the frame); the state closes the frame in
/// EndFrame (step 8), so events handed over between two frames count for the next one. Register
/// exactly one backend with an Engine (Engine::AddSystem); the Input facade reads the first one
/// it finds in the current engine. Owned by the caller, like every system.
class InputBackend : public System {
public:
    const InputState& State() const { return state_; }
    void EndFrame(Engine&) override { state_.NewFrame(); }
    /// Runs first in the frame so that everything else sees this frame's input.
    int Order() const override { return -1000; }

protected:
    InputState state_;
};

} // namespace engine
