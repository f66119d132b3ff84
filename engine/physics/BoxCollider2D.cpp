/*
 * Turns the rectangle into a four-corner polygon in body space, or reports a problem and adds no
 * shape when a side is unusable.
 */
#include "engine/physics/BoxCollider2D.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

void BoxCollider2D::BuildGeometry(const glm::mat3& toBody, float, ColliderGeometry& out) const {
    if (!(std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0 && size.y > 0)) {
        out.problem = fmt::format("box size ({}, {}) must be positive", size.x, size.y);
        return;
    }
    glm::vec2 h = size * 0.5f;
    const glm::vec2 local[4] = {offset + glm::vec2(-h.x, -h.y), offset + glm::vec2(h.x, -h.y),
                                offset + glm::vec2(h.x, h.y), offset + glm::vec2(-h.x, h.y)};
    glm::vec2 corners[4];
    // The 1 in the third component applies the matrix's translation. Size (2, 1) at offset (0, 0)
    // starts from corners (±1, ±0.5).
    for (int i = 0; i < 4; ++i) corners[i] = glm::vec2(toBody * glm::vec3(local[i], 1.0f));
    out.AddPolygon(corners);
}

void BoxCollider2D::AppendShapeKey(std::vector<float>& key) const {
    key.push_back(size.x);
    key.push_back(size.y);
}

} // namespace engine
