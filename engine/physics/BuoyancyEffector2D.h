#pragma once
// A body of fluid that floats what lies in it (the liquid in a cup, for toppings).
#include "engine/core/Component.h"

namespace engine {

class PhysicsWorld;

/// Needs a trigger collider on the same object: that collider is the fluid's area. The fluid's
/// surface is the horizontal line `surfaceLevel` above the object's world y; set it every frame
/// to follow a rising or falling liquid. Before every physics step each dynamic body overlapping
/// the area gets, for the part of its colliders that lies inside the area and below the surface
/// (the submerged area A):
///  - buoyancy  -gravity × density × A, at the submerged centroid;
///  - drag      -linearDrag × A × (velocity of that point), and an angular drag proportional to
///              angularDrag × A.
/// So a body whose own mass per area is below `density` floats with that share of itself under
/// the surface. Bodies on layers that do not collide with the effector's layer are left alone.
/// Non-finite settings are ignored with a warning.
class BuoyancyEffector2D : public Component {
    ENGINE_COMPONENT(BuoyancyEffector2D)
public:
    /// Height of the surface above the object's world position, in world units.
    float surfaceLevel = 0.0f;
    /// Mass per unit area of the fluid.
    float density = 2.0f;
    float linearDrag = 1.0f;
    float angularDrag = 1.0f;

    BuoyancyEffector2D() = default;
    BuoyancyEffector2D(const BuoyancyEffector2D& other);
    BuoyancyEffector2D& operator=(const BuoyancyEffector2D&) = delete;
    ~BuoyancyEffector2D() override;

    /// World y of the fluid surface.
    float SurfaceY() const;

    void OnEnable() override;
    void OnDisable() override;
    unsigned FrameCalls() const override { return 0; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;
    bool warned_ = false;
};

} // namespace engine
