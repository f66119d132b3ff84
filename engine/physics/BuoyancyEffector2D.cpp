/*
 * Registers the effector with the physics world while enabled and withdraws it when disabled or
 * destroyed, using the world_ it holds rather than looking the world up again.
 */
#include "engine/physics/BuoyancyEffector2D.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Copies the settings but not world_ or slot_, so a copy starts unregistered.
BuoyancyEffector2D::BuoyancyEffector2D(const BuoyancyEffector2D& o)
    : Component(o),
      surfaceLevel(o.surfaceLevel),
      density(o.density),
      linearDrag(o.linearDrag),
      angularDrag(o.angularDrag) {}

BuoyancyEffector2D::~BuoyancyEffector2D() {
    if (world_) world_->Unregister(this);
}

float BuoyancyEffector2D::SurfaceY() const { return transform().Position().y + surfaceLevel; }

void BuoyancyEffector2D::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->Register(this);
}

void BuoyancyEffector2D::OnDisable() {
    if (world_) world_->Unregister(this);
}

} // namespace engine
