#pragma once
// Static entry points to the 2D physics of the running game.
#include "engine/physics/RaycastHit2D.h"

#include <glm/vec2.hpp>

#include <limits>

namespace engine {

/// Game-facing facade over the current Engine's PhysicsWorld (PhysicsWorld::Get()). Every call
/// made while no world is registered is answered with a default value and a warning line.
/// Main thread only.
class Physics2D {
public:
    /// Every layer except 2 ("Ignore Raycast").
    static constexpr int kDefaultRaycastLayers = ~(1 << 2);
    static constexpr int kAllLayers = ~0;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// World gravity in units/s². (0, -9.81) unless set.
    static glm::vec2 Gravity();
    /// Sets the gravity; a NaN or infinite component is refused with a warning.
    static void SetGravity(glm::vec2 gravity);

    /// First non-trigger collider on a layer of `layerMask` along the ray from `origin` in
    /// `direction` (need not be unit length) up to `length` units; liquid particles take part
    /// through the world's ray-cast providers. A ray that starts inside a collider hits it at
    /// distance 0. NaN input, a zero direction or a negative length give no hit and a warning.
    /// Colliders are seen as of the last physics step (or SyncTransforms).
    static RaycastHit2D Raycast(glm::vec2 origin, glm::vec2 direction, float length = kInfinity,
                                int layerMask = kDefaultRaycastLayers);

    /// Layer collision matrix: whether colliders on layers a and b stop touching each other (and
    /// stop triggering each other). Every pair collides by default.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    /// Brings bodies and fixtures up to date with the scene now, without stepping time.
    static void SyncTransforms();
};

} // namespace engine
