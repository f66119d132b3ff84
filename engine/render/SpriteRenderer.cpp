/*
 * Places the sprite's rectangle around its pivot, sends it through the object's world matrix, and
 * derives the flat bounds from the resulting corners.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {

std::array<glm::vec3, 4> SpriteRenderer::WorldCorners() const {
    const glm::mat4 m = transform().LocalToWorldMatrix();
    if (!sprite) {
        // The matrix's fourth column is its translation, so without a sprite the bounds shrink to
        // a point at the object.
        const glm::vec3 p(m[3]);
        return {p, p, p, p};
    }
    const glm::vec2 size = sprite->WorldSize(), pv = sprite->pivot();
    float x0 = -pv.x * size.x, x1 = (1.0f - pv.x) * size.x;
    float y0 = -pv.y * size.y, y1 = (1.0f - pv.y) * size.y;
    // Negating both edges mirrors about the pivot: with pivot 0.25 and width 4, edges -1 and 3
    // become 1 and -3.
    if (flipX) { x0 = -x0; x1 = -x1; }
    if (flipY) { y0 = -y0; y1 = -y1; }
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
}

Rect SpriteRenderer::WorldBounds() const {
    const auto c = WorldCorners();
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const auto& p : c) {
        minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace engine
