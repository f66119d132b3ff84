#pragma once
// Draws a sprite at its game object's transform, seen by every camera whose mask has its layer.
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

#include <glm/glm.hpp>

#include <array>
#include <memory>

namespace engine {

class Camera;

/// The four corners are the sprite's rectangle around its pivot, put through the object's full
/// 3D world matrix and projected by the orthographic camera: a negative scale flips the sprite,
/// a turn about the vertical axis narrows it (edge-on it vanishes). Drawn in ascending
/// `sortingOrder`; equal orders draw farther objects (larger z) first, then in creation order.
/// A null sprite draws nothing.
class SpriteRenderer : public Component {
    ENGINE_COMPONENT(SpriteRenderer)
public:
    std::shared_ptr<Sprite> sprite;
    /// Tint multiplied into the texture's colours (r, g, b, a in 0..1).
    glm::vec4 color{1.0f};
    int sortingOrder = 0;
    /// Mirror the picture about the pivot, as a negative scale would, without touching the transform.
    bool flipX = false;
    bool flipY = false;

    /// The corners in world space: lower-left, lower-right, upper-right, upper-left.
    std::array<glm::vec3, 4> WorldCorners() const;
    /// Axis-aligned world bounds (x, y) of the corners.
    Rect WorldBounds() const;

    unsigned FrameCalls() const override { return 0; }
};

} // namespace engine
