#pragma once
// Developer aid: the Space key saves a capture of the screen at twice its resolution.
#include "engine/core/Component.h"

#include <string>

namespace game {

/// Each frame, a Space key pressed in that frame, or `TakeAShot` set from code, writes
/// "shot_<seconds since start>.png" (scaled game time in seconds, the shortest decimal text of
/// the float) at twice the screen size
/// into the capture folder once the frame is drawn, and clears `TakeAShot`. Without a render
/// system the capture call only warns.
class screenshot : public engine::Component {
    ENGINE_COMPONENT(screenshot)
public:
    bool TakeAShot = false;

    /// The file name a capture taken `seconds` after the start gets.
    static std::string FileName(float seconds);

    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }
};

} // namespace game
