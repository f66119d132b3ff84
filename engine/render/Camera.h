#pragma once
// An orthographic view of the 2D world onto the screen.
#include "engine/core/Component.h"
#include "engine/render/Rect.h"

#include <glm/glm.hpp>

namespace engine {

/// Looks along +z from its transform's position (rotation about z turns the view). The view is
/// 2 × orthographicSize world units high and as wide as the screen's aspect makes it.
/// Screen coordinates are pixels with the origin at the lower-left corner and y up
/// (Screen::Width() × Screen::Height()); z of a world point is passed through unchanged.
/// Cameras draw in ascending `depth`; each clears to its background colour first when
/// clearFlags is SolidColor, then draws the sprites and world drawables whose layer is in
/// cullingMask.
class Camera : public Component {
    ENGINE_COMPONENT(Camera)
public:
    enum class ClearFlags { SolidColor, Nothing };

    float orthographicSize = 5.0f;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0.0f;
    ClearFlags clearFlags = ClearFlags::SolidColor;
    /// Bit i set: objects on layer i are drawn.
    int cullingMask = ~0;

    /// The camera tagged "MainCamera" that is active and enabled; failing that the first active
    /// camera of the current scene; nullptr when there is none.
    static Camera* Get();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    /// Viewport coordinates run 0..1 across the screen.
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    /// The world rectangle the camera sees (ignoring its rotation).
    Rect WorldRect() const;

    /// World → screen pixels for a screen of w × h (what the renderer uses while drawing).
    glm::vec2 WorldToScreen(const glm::vec3& world, float w, float h) const;

    unsigned FrameCalls() const override { return 0; }
};

} // namespace engine
