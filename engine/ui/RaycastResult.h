#pragma once
// One UI element under a screen point, as the event system's ray cast reports it.
#include <glm/glm.hpp>

namespace engine {

class Canvas;
class GameObject;
class Graphic;

/// Valid until the scene changes (objects destroyed at the end of the frame).
struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    /// The root canvas it is drawn by.
    Canvas* canvas = nullptr;
    /// Position in the draw order of the frame (larger is drawn later, on top).
    int depth = 0;
    glm::vec2 screenPosition{0.0f};
};

} // namespace engine
