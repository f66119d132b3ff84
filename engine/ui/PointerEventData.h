#pragma once
// What the event system tells a handler about one pointer (the mouse or a finger).
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace engine {

/// Positions are screen pixels (origin lower-left, y up).
struct PointerEventData {
    /// -1 for the mouse, the finger id for a touch.
    int pointerId = -1;
    glm::vec2 position{0.0f};
    /// Movement since the previous frame.
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    /// The object that received the press (a down or, failing that, a click handler) and that
    /// will receive the release, wherever the pointer is by then.
    Ref<GameObject> pointerPress;
    /// The top-most UI object under the pointer when it was pressed.
    Ref<GameObject> rawPointerPress;
    /// The object receiving drag events.
    Ref<GameObject> pointerDrag;
    /// The top-most UI object under the pointer now.
    Ref<GameObject> pointerCurrent;
    bool dragging = false;
    /// False once a drag has started elsewhere than the pressed object: no click follows.
    bool eligibleForClick = false;
    /// Set a handler's IInitializePotentialDrag to false to start dragging at once.
    bool useDragThreshold = true;
};

} // namespace engine
