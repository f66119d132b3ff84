#pragma once
// Base of the 2D colliders: the part of a scene object that takes up space in the physics world.
#include "engine/core/Component.h"
#include "engine/physics/ColliderGeometry.h"

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include <vector>

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

/// A collider gives its object a shape in the current PhysicsWorld. It is attached to the
/// Rigidbody2D on its own object or the nearest parent (and moves with that body); without one it
/// is static and follows its transform. Only colliders that are active and enabled take part: the
/// world creates their Box2D fixtures at the next physics step and destroys them at once when the
/// collider is disabled, its object deactivated or destroyed.
///
/// The object's lossy scale applies to the shape (circles take the larger of |x| and |y|). The
/// object's `layer` decides what the collider touches (the layer collision matrix, Physics2D) and
/// which ray casts see it. Fields may be changed at any time; the fixtures are rebuilt at the next
/// physics step when anything that shapes them changed.
///
/// A trigger (`isTrigger`) is a Box2D sensor: it does not push anything and is not hit by ray
/// casts; when another collider starts or stops overlapping it, every active component on the
/// trigger's object receives OnTriggerEnter2D(other) / OnTriggerExit2D(other) after the step.
/// Overlaps need a dynamic body on one side, as in Box2D.
///
/// `externallySimulated` marks colliders that another system moves and collides by itself (the
/// liquid's particles): they get no fixture, the world never touches them, and that system
/// reports their hits and trigger entries through PhysicsWorld. Set it before the collider is
/// enabled.
///
/// Box2D ownership: the world owns every body and fixture. A collider never keeps a fixture
/// pointer past its OnDisable; Fixtures() is only valid until then.
class Collider2D : public Component {
public:
    bool isTrigger = false;
    /// Shape offset in the object's local space (scaled with the object).
    glm::vec2 offset{0.0f};
    bool externallySimulated = false;
    /// Mass per unit area, used when the attached Rigidbody2D has useAutoMass.
    float density = 1.0f;
    float friction = 0.4f;
    float bounciness = 0.0f;

    Collider2D() = default;
    Collider2D(const Collider2D& other);
    Collider2D& operator=(const Collider2D&) = delete;
    ~Collider2D() override;

    /// The body this collider moves with, or nullptr (static, or not in a world yet).
    Rigidbody2D* AttachedRigidbody() const;
    /// Whether the collider currently has fixtures in a world.
    bool InWorld() const { return !fixtures_.empty(); }
    /// Whether a world point lies inside the collider's fixtures (false when not in a world;
    /// segments contain no points).
    bool OverlapPoint(glm::vec2 worldPoint) const;
    /// The collider's fixtures; valid until the collider is disabled or its shape changes.
    const std::vector<b2Fixture*>& Fixtures() const { return fixtures_; }

    /// Appends the collider's shapes, given in the object's local space (offset included) and
    /// mapped into body coordinates by `toBody`; circle radii are multiplied by `radiusScale`.
    virtual void BuildGeometry(const glm::mat3& toBody, float radiusScale, ColliderGeometry& out) const = 0;
    /// Appends every shape parameter of the concrete collider (sizes, radii, points), so the world
    /// can tell when the fixtures must be rebuilt.
    virtual void AppendShapeKey(std::vector<float>& key) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    unsigned FrameCalls() const override { return 0; }

private:
    friend class PhysicsWorld;
    // Bookkeeping of the world; reset (not copied) when a component is copied.
    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;
    Rigidbody2D* body_ = nullptr;       // attached rigid body, when any
    b2Body* staticBody_ = nullptr;      // own static body when no rigid body
    std::vector<b2Fixture*> fixtures_;
    b2Body* builtOn_ = nullptr;         // body the fixtures were built on
    std::vector<float> key_;            // what the fixtures were built from
    int builtLayer_ = 0;
    glm::vec3 lastPose_{0.0f};          // x, y, angle of the own static body
    bool warned_ = false;
};

} // namespace engine
