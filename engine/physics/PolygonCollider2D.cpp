/*
 * Maps the outline into body space and flattens the same points into numbers for a shape key.
 */
#include "engine/physics/PolygonCollider2D.h"

namespace engine {

void PolygonCollider2D::BuildGeometry(const glm::mat3& toBody, float, ColliderGeometry& out) const {
    std::vector<glm::vec2> mapped;
    mapped.reserve(points.size());
    // The offset is added before toBody, so it turns and scales with the outline.
    for (glm::vec2 p : points) mapped.emplace_back(toBody * glm::vec3(p + offset, 1.0f));
    out.AddPolygon(mapped);
}

void PolygonCollider2D::AppendShapeKey(std::vector<float>& key) const {
    key.push_back(static_cast<float>(points.size()));
    for (glm::vec2 p : points) {
        key.push_back(p.x);
        key.push_back(p.y);
    }
}

} // namespace engine
