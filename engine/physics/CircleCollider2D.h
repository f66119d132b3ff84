#pragma once
// A circle collider.
#include "engine/physics/Collider2D.h"

namespace engine {

/// A circle of `radius` around `offset`. Under a non-uniform scale it stays a circle, with the
/// radius scaled by the larger of |scale.x| and |scale.y|. A radius that is not positive gives
/// no fixture and a warning.
class CircleCollider2D : public Collider2D {
    ENGINE_COMPONENT(CircleCollider2D)
public:
    float radius = 0.5f;

    void BuildGeometry(const glm::mat3& toBody, float radiusScale, ColliderGeometry& out) const override;
    void AppendShapeKey(std::vector<float>& key) const override;
};

} // namespace engine
