/*
 * Ties a collider's registration in the physics world to its enabled state and lifetime, and
 * answers point tests from its fixtures.
 */
#include "engine/physics/Collider2D.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

namespace engine {

// World, body and fixture links are not copied, so two colliders never share fixtures.
Collider2D::Collider2D(const Collider2D& other)
    : Component(other),
      isTrigger(other.isTrigger),
      offset(other.offset),
      externallySimulated(other.externallySimulated),
      density(other.density),
      friction(other.friction),
      bounciness(other.bounciness) {}

Collider2D::~Collider2D() {
    if (world_) world_->Unregister(this);
}

Rigidbody2D* Collider2D::AttachedRigidbody() const { return body_; }

// Without fixtures the answer is false.
bool Collider2D::OverlapPoint(glm::vec2 p) const {
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint(b2Vec2(p.x, p.y))) return true;
    return false;
}

// An externally simulated collider does not register itself here.
void Collider2D::OnEnable() {
    if (externallySimulated) return;
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->Register(this);
}

void Collider2D::OnDisable() {
    if (world_) world_->Unregister(this);
}

} // namespace engine
