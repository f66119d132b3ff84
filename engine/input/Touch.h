#pragma once
// One finger on the screen, as the input backends report it for a frame.
#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// "Began", "Moved", "Stationary", "Ended", "Canceled".
const char* TouchPhaseName(TouchPhase phase);

/// Positions are screen pixels with the origin at the lower-left corner and y up, the same
/// space as Input::MousePosition and the UI ray cast.
struct Touch {
    /// Stable for the life of the contact; a new contact may reuse the number of an old one.
    int fingerId = 0;
    glm::vec2 position{0.0f};
    /// Movement since the previous frame.
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

} // namespace engine
