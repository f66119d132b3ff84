/*
 * Turns a chain of points into separate segments in body coordinates and lists the values that
 * decide when they must be rebuilt.
 */
#include "engine/physics/EdgeCollider2D.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

void EdgeCollider2D::BuildGeometry(const glm::mat3& toBody, float radiusScale, ColliderGeometry& out) const {
    if (points.size() < 2) {
        out.problem = fmt::format("an edge needs at least two points, it has {}", points.size());
        return;
    }
    // A negative, zero or non-finite radius leaves segmentRadius at the value Clear gave it.
    if (std::isfinite(edgeRadius) && edgeRadius > 0) out.segmentRadius = edgeRadius * radiusScale;
    glm::vec2 prev = glm::vec2(toBody * glm::vec3(points[0] + offset, 1.0f));
    for (size_t i = 1; i < points.size(); ++i) {
        glm::vec2 next = glm::vec2(toBody * glm::vec3(points[i] + offset, 1.0f));
        out.AddSegment(prev, next);
        prev = next;
    }
}

void EdgeCollider2D::AppendShapeKey(std::vector<float>& key) const {
    key.push_back(edgeRadius);
    // The count comes before the coordinates; `offset` is absent because the world adds it to the
    // key itself.
    key.push_back(static_cast<float>(points.size()));
    for (glm::vec2 p : points) {
        key.push_back(p.x);
        key.push_back(p.y);
    }
}

} // namespace engine
