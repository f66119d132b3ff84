#pragma once
// The answer of a 2D ray cast.
#include <glm/vec2.hpp>

namespace engine {

class Collider2D;

/// First hit of a ray: the collider, the world point, the surface normal there and the distance
/// from the ray's origin. Empty (false) when nothing was hit. The collider pointer is only valid
/// for the current frame: hold a Ref<Collider2D> to keep it.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    glm::vec2 point{0.0f};
    glm::vec2 normal{0.0f};
    float distance = 0.0f;
    /// distance / length of the cast.
    float fraction = 0.0f;

    explicit operator bool() const { return collider != nullptr; }
};

/// A ray as handed to ray-cast providers: `direction` has unit length, `length` is finite and
/// positive, `layerMask` selects the layers the caller wants.
struct RaycastQuery2D {
    glm::vec2 origin{0.0f};
    glm::vec2 direction{0.0f, -1.0f};
    float length = 0.0f;
    int layerMask = ~0;
};

} // namespace engine
