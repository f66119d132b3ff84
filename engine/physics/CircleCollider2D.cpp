/*
 * Adds a circle whose centre goes through the full matrix while its radius takes just radiusScale,
 * so it stays round.
 */
#include "engine/physics/CircleCollider2D.h"

namespace engine {

void CircleCollider2D::BuildGeometry(const glm::mat3& toBody, float radiusScale, ColliderGeometry& out) const {
    out.AddCircle(glm::vec2(toBody * glm::vec3(offset, 1.0f)), radius * radiusScale);
}

void CircleCollider2D::AppendShapeKey(std::vector<float>& key) const { key.push_back(radius); }

} // namespace engine
