#pragma once
// A polygon collider of any simple outline.
#include "engine/physics/Collider2D.h"

#include <vector>

namespace engine {

/// A closed outline given by `points` (local space, shifted by `offset`), in either winding,
/// convex or concave: convex outlines of up to 8 points become one Box2D polygon, others are
/// split into convex pieces. An outline that encloses no area gives no fixture and a warning.
class PolygonCollider2D : public Collider2D {
    ENGINE_COMPONENT(PolygonCollider2D)
public:
    /// A unit square by default.
    std::vector<glm::vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    void BuildGeometry(const glm::mat3& toBody, float radiusScale, ColliderGeometry& out) const override;
    void AppendShapeKey(std::vector<float>& key) const override;
};

} // namespace engine
