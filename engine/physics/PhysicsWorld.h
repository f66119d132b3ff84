#pragma once
// The 2D physics of a running game: a Box2D world kept in step with the scene.
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/RaycastHit2D.h"

#include <box2d/box2d.h>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class BuoyancyEffector2D;
class Collider2D;
class Rigidbody2D;

/// An engine System that owns one b2World and every body and fixture in it. Register it with the
/// Engine (AddSystem). It may end before or after the Engine and its scene (on ending it removes
/// itself from the current Engine and the components forget it), but never during a frame. At
/// each fixed step (0.02 s) it:
///  1. creates bodies and fixtures for the Rigidbody2D and Collider2D components that became
///     active since the last step, and rebuilds fixtures whose shape, scale, layer or flags
///     changed (colliders without a Rigidbody2D get a static body of their own);
///  2. moves Static and Kinematic bodies where game code put their objects;
///  3. applies buoyancy (BuoyancyEffector2D);
///  4. steps Box2D (8 velocity, 3 position iterations);
///  5. writes Dynamic (and self-moving Kinematic) bodies back to their objects.
/// Trigger overlaps that began or ended during the step are delivered in AfterFixedStep, to every
/// active component on the trigger's object; a pair that ends and begins again within one step
/// (a fixture rebuild) reports nothing. Components leave the world in their OnDisable, so
/// colliders of inactive objects take no part.
///
/// For systems that simulate on their own (the liquid): World() gives the b2World to query
/// (ColliderOf/RigidbodyOf map fixtures and bodies back to components, LayersCollide applies the
/// collision matrix); a ray-cast provider lets its particles be hit by Raycast; NotifyTriggerEnter
/// reports its particles entering trigger colliders. Do not destroy bodies or fixtures the world
/// created, do not replace the world's contact listener or filter, and leave userData.pointer at 0
/// on Box2D objects you create (the world reads it as its component). The world's hooks run at
/// Order() 0: a system with a higher order steps after it and sees the bodies already moved.
class PhysicsWorld : public System {
public:
    using RaycastProvider = std::function<RaycastHit2D(const RaycastQuery2D&)>;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The PhysicsWorld registered with the current Engine, or nullptr.
    static PhysicsWorld* Get();

    b2World& World() { return world_; }
    const b2World& World() const { return world_; }

    glm::vec2 Gravity() const;
    /// A NaN or infinite component is refused with a warning (the gravity stays).
    void SetGravity(glm::vec2 g);

    /// See Physics2D::Raycast.
    RaycastHit2D Raycast(glm::vec2 origin, glm::vec2 direction, float length, int layerMask);
    /// Whether a ray starting inside a collider hits it at distance 0 (default true).
    bool queriesStartInColliders = true;

    /// Adds a source of ray-cast hits besides Box2D's fixtures. The provider answers its nearest
    /// hit within the query's length on the query's layers (or an empty hit); the nearest hit of
    /// all wins. Returns an id for RemoveRaycastProvider.
    int AddRaycastProvider(RaycastProvider provider);
    void RemoveRaycastProvider(int id);

    /// Reports that `other` (typically an externally simulated collider) started (or stopped)
    /// overlapping the trigger collider `trigger`. Queued and delivered in this world's
    /// AfterFixedStep, like the world's own trigger events: OnTriggerEnter2D(other) on every
    /// active component of the trigger's object. Null or destroyed colliders are ignored; a
    /// collider that is not a trigger is refused with a warning.
    void NotifyTriggerEnter(Collider2D* trigger, Collider2D* other);
    void NotifyTriggerExit(Collider2D* trigger, Collider2D* other);

    /// Layer collision matrix (symmetric, every pair collides by default). Out-of-range layers are
    /// refused with a warning (and answer false).
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    bool LayersCollide(int layerA, int layerB) const;

    /// The collider that owns a fixture this world created, or nullptr.
    static Collider2D* ColliderOf(const b2Fixture* fixture);
    /// The rigid body component of a body this world created, or nullptr (a static collider's
    /// own body).
    static Rigidbody2D* RigidbodyOf(const b2Body* body);

    /// Does step 1 and 2 above without advancing time, so queries see the scene as it is now.
    void SyncTransforms();

    /// Number of live bodies and fixtures (for tests and diagnostics).
    int BodyCount() const { return world_.GetBodyCount(); }
    int FixtureCount() const;

    // System hooks.
    void FixedStep(Engine& engine, float dt) override;
    void AfterFixedStep(Engine& engine) override;

    // Registration, called by the components' OnEnable/OnDisable.
    void Register(Collider2D* c);
    void Unregister(Collider2D* c);
    void Register(Rigidbody2D* rb);
    void Unregister(Rigidbody2D* rb);
    void Register(BuoyancyEffector2D* e);
    void Unregister(BuoyancyEffector2D* e);

private:
    class Listener;
    class Filter;
    struct TriggerPair {
        Ref<Collider2D> trigger;
        Ref<Collider2D> other;
        int touching = 0;        // fixture pairs overlapping now
        bool reported = false;   // last state delivered
        bool dirty = false;
    };
    struct TriggerEvent {
        Ref<Collider2D> trigger;
        Ref<Collider2D> other;
        bool enter;
    };

    void AdoptLiveComponents(Engine& engine);
    void SyncBodies(float dt);
    void SyncColliders();
    void RebuildFixtures(Collider2D* c, b2Body* body, const glm::mat3& toBody, float radiusScale);
    void DestroyFixtures(Collider2D* c);
    void ApplyBodySettings(Rigidbody2D* rb);
    void UpdateMass(Rigidbody2D* rb);
    void ApplyPending(Rigidbody2D* rb);
    void ApplyBuoyancy();
    void WriteBack();
    void ContactChanged(b2Contact* contact, int delta);
    void PairChanged(Collider2D* trigger, Collider2D* other, int delta);
    void Deliver(const TriggerEvent& e);
    void RefilterAll();

    b2World world_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Filter> filter_;
    std::vector<Collider2D*> colliders_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<BuoyancyEffector2D*> effectors_;
    std::array<uint32_t, 32> collides_{};
    std::unordered_map<uint64_t, TriggerPair> pairs_;
    std::vector<uint64_t> dirtyPairs_;
    std::vector<TriggerEvent> queued_;
    std::vector<TriggerEvent> delivering_;
    std::vector<std::pair<int, RaycastProvider>> providers_;
    int nextProviderId_ = 1;
    bool adopted_ = false;
    float lastDt_ = 0.02f;
    // Scratch, reused so a step allocates nothing once warmed up.
    ColliderGeometry geometry_;
    std::vector<float> key_;
};

} // namespace engine
