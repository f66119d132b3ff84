#pragma once
// A rectangle collider.
#include "engine/physics/Collider2D.h"

namespace engine {

/// An axis-aligned rectangle of `size`, centred on `offset` in the object's local space; it turns
/// and scales with the object. A size with a zero, negative or non-finite side gives no fixture
/// and a warning.
class BoxCollider2D : public Collider2D {
    ENGINE_COMPONENT(BoxCollider2D)
public:
    glm::vec2 size{1.0f, 1.0f};

    void BuildGeometry(const glm::mat3& toBody, float radiusScale, ColliderGeometry& out) const override;
    void AppendShapeKey(std::vector<float>& key) const override;
};

} // namespace engine
