#pragma once
// A 2D rigid body: makes its object (and the colliders on it and below it) move under physics.
#include "engine/core/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class b2Body;

namespace engine {

class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
/// "Dynamic", "Kinematic" or "Static".
const char* RigidbodyType2DName(RigidbodyType2D type);

enum class ForceMode2D { Force, Impulse };

/// The world creates the Box2D body at the first physics step after the component becomes active
/// and enabled, placed where the object is, and destroys it at once when the component is
/// disabled or its object deactivated or destroyed (the attached colliders then stand alone as
/// static colliders until re-attached).
///
/// Who moves whom: a Dynamic body writes its position and z rotation back to the object after
/// every step. Kinematic and Static bodies follow the object: when game code moves the object,
/// a Kinematic body is swept there during the next step (so it pushes what it meets; jumps longer
/// than a unit are teleports) and a Static one is placed there. A Kinematic body moving by its own
/// velocity writes back like a Dynamic one. Moving a Dynamic object by hand teleports the body.
///
/// The fields below are read at every physics step; change them at any time. Velocity and forces
/// given before the body exists (or while the object is inactive) are kept and applied when it is
/// created; otherwise a new body starts at rest, so a copy made by Instantiate or an object taken
/// back from a pool does not carry the old motion. NaN or infinite values
/// are refused with a warning and never reach Box2D.
///
/// Box2D ownership: the world owns the body. Body() is valid only while the component is active
/// and enabled; never keep the pointer past OnDisable.
class Rigidbody2D : public Component {
    ENGINE_COMPONENT(Rigidbody2D)
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    /// Total mass when useAutoMass is false; must be positive (clamped to 0.0001 with a warning).
    float mass = 1.0f;
    /// Take the mass from the attached colliders' areas and densities instead of `mass`.
    bool useAutoMass = false;
    float gravityScale = 1.0f;
    /// Linear and angular damping (Box2D's damping, per second).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotation = false;
    /// False takes the body and its colliders out of the simulation without destroying them.
    bool simulated = true;
    /// Continuous collision against other dynamic bodies (Box2D "bullet").
    bool continuous = false;

    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& other);
    Rigidbody2D& operator=(const Rigidbody2D&) = delete;
    ~Rigidbody2D() override;

    /// Linear velocity in units per second.
    glm::vec2 Velocity() const;
    void SetVelocity(glm::vec2 v);
    /// Angular velocity in degrees per second, counter-clockwise positive.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    /// Applies a force (for this step) or an impulse at the centre of mass; wakes the body.
    void AddForce(glm::vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// Torque in Box2D units (N·m), counter-clockwise positive.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    /// The body's world position and rotation (degrees); the object's while there is no body.
    glm::vec2 Position() const;
    float Rotation() const;
    /// Mass in use: `mass`, or the colliders' mass with useAutoMass (0 before the body exists).
    float ActualMass() const;
    bool IsSleeping() const;
    void WakeUp();

    /// The Box2D body while in a world, else nullptr. See the ownership note above.
    b2Body* Body() const { return body_; }

    void OnEnable() override;
    void OnDisable() override;
    unsigned FrameCalls() const override { return 0; }

private:
    friend class PhysicsWorld;
    // Bookkeeping of the world; reset (not copied) when a component is copied.
    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;
    b2Body* body_ = nullptr;
    glm::vec3 lastPose_{0.0f};       // x, y, angle last written to or read from the object
    // Settings last applied to the body.
    RigidbodyType2D appliedType_ = RigidbodyType2D::Dynamic;
    float appliedMass_ = -1.0f;
    bool appliedAutoMass_ = false;
    bool massDirty_ = true;
    // Kinematic sweep in progress: the velocity to restore after the step.
    bool sweeping_ = false;
    glm::vec2 sweepSavedVelocity_{0.0f};
    float sweepSavedAngular_ = 0.0f;
    // Given before the body existed.
    glm::vec2 pendingVelocity_{0.0f};
    float pendingAngular_ = 0.0f;
    glm::vec2 pendingForce_{0.0f};
    glm::vec2 pendingImpulse_{0.0f};
    float pendingTorque_ = 0.0f;
    float pendingAngularImpulse_ = 0.0f;
    bool warnedPose_ = false;
    bool warnedSettings_ = false;
};

} // namespace engine
