#pragma once
// An axis-aligned rectangle: position of its lower-left corner and its size.
#include <glm/glm.hpp>

namespace engine {

/// Used for sprite rectangles inside a texture (pixels, origin at the texture's lower-left
/// corner) and for screen rectangles (pixels, origin at the screen's lower-left corner, y up).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 position() const { return {x, y}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Edges included on the lower-left side, excluded on the upper-right side.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace engine
