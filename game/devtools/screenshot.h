#pragma once
// The developer capture: Space (or TakeAShot set from code) writes the screen at twice its size.
#include "engine/core/Component.h"

#include <string>

namespace game {

/// Each frame: Space pressed this frame, or `TakeAShot` set, captures the screen at twice its
/// resolution to "shot_<seconds since start>.png" in the capture folder and clears TakeAShot.
class screenshot : public engine::Component {
    ENGINE_COMPONENT(screenshot)
public:
    bool TakeAShot = false;

    /// The file name of a capture taken `seconds` after the start.
    static std::string ShotName(double seconds);

    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }
};

} // namespace game
