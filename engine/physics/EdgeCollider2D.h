#pragma once
// An open chain of line segments (cup walls, floors).
#include "engine/physics/Collider2D.h"

#include <vector>

namespace engine {

/// Segments from points[0] to points[1], points[1] to points[2], ... (local space, shifted by
/// `offset`). Both sides of every segment collide. `edgeRadius` rounds the segments (thicker
/// walls). Fewer than two points, or segments of no length, are left out with a warning.
class EdgeCollider2D : public Collider2D {
    ENGINE_COMPONENT(EdgeCollider2D)
public:
    std::vector<glm::vec2> points{{-0.5f, 0.0f}, {0.5f, 0.0f}};
    float edgeRadius = 0.0f;

    void BuildGeometry(const glm::mat3& toBody, float radiusScale, ColliderGeometry& out) const override;
    void AppendShapeKey(std::vector<float>& key) const override;
};

} // namespace engine
