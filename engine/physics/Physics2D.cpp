/*
 * Forwards static calls to the PhysicsWorld registered with the current engine, looked up anew on
 * each call so that no stale pointer is kept.
 */
#include "engine/physics/Physics2D.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Returns null after logging which call was made; callers then fall back to doing nothing, no hit
// or false.
PhysicsWorld* WorldFor(const char* what) {
    PhysicsWorld* w = PhysicsWorld::Get();
    if (!w) Log::Warning(std::string("Physics2D.") + what + ": no physics world is running");
    return w;
}
} // namespace

// Asks for the world directly instead of through WorldFor, so reading gravity without a world
// gives the default silently.
glm::vec2 Physics2D::Gravity() {
    PhysicsWorld* w = PhysicsWorld::Get();
    return w ? w->Gravity() : glm::vec2(0.0f, -9.81f);
}

void Physics2D::SetGravity(glm::vec2 gravity) {
    if (PhysicsWorld* w = WorldFor("SetGravity")) w->SetGravity(gravity);
}

RaycastHit2D Physics2D::Raycast(glm::vec2 origin, glm::vec2 direction, float length, int layerMask) {
    PhysicsWorld* w = WorldFor("Raycast");
    return w ? w->Raycast(origin, direction, length, layerMask) : RaycastHit2D{};
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* w = WorldFor("IgnoreLayerCollision")) w->IgnoreLayerCollision(a, b, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* w = WorldFor("GetIgnoreLayerCollision");
    return w && w->GetIgnoreLayerCollision(a, b);
}

void Physics2D::SyncTransforms() {
    if (PhysicsWorld* w = WorldFor("SyncTransforms")) w->SyncTransforms();
}

} // namespace engine
