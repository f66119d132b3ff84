/*
 * Runs the 2D physics of an Engine on a Box2D world and keeps scene objects and bodies in step.
 * FixedStep carries transforms and settings into bodies, rebuilds the fixtures of changed
 * colliders, sets masses, adds waiting forces and buoyancy, steps Box2D, then writes the resulting
 * poses back. Contacts reported by Box2D along the way are only counted per trigger pair;
 * AfterFixedStep turns the net changes into enter and exit calls, so game code does not run inside
 * the solver. Components hold their slot in the world's lists and raw Box2D pointers, which every
 * unregistering and rebuilding path must clear together. Ray casts combine Box2D's fixtures with
 * hits supplied by registered providers.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Rigidbody2D.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace engine {

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Longest move a kinematic body sweeps in one step; longer moves are teleports.
constexpr float kMaxSweep = 1.0f;
constexpr float kPi = 3.14159265358979f;

bool Finite(float v) { return std::isfinite(v); }
bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
b2Vec2 B2(glm::vec2 v) { return {v.x, v.y}; }
glm::vec2 G(b2Vec2 v) { return {v.x, v.y}; }

// A body moved by hand wakes what rests on it (static bodies never wake anything themselves).
void WakeTouching(b2Body* body) {
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

// Brings an angle into -pi..pi. Box2D lets a body's angle grow without bound while PoseOf reads it
// through atan2, so a body at 7.0 and an object at about 0.717 differ by one whole turn, which
// wraps to 0.
float WrapAngle(float a) { return std::remainder(a, 2.0f * kPi); }

// World x, y and z angle (radians) of an object, as a 2D body sees it.
glm::vec3 PoseOf(const Transform& t) {
    glm::vec3 p = t.Position();
    // The angle is the direction of the rotated local x axis seen in the xy plane. An object
    // flipped half a turn about y therefore reads as an angle of pi in size, not as 0.
    glm::vec3 right = t.Rotation() * glm::vec3(1, 0, 0);
    return {p.x, p.y, std::atan2(right.y, right.x)};
}

// The position tolerance is relative, with an absolute floor of 1e-5 near the origin: at x = 500 a
// difference up to 0.005 counts as the same. This absorbs the rounding of a pose that went into a
// transform and was read back, which would otherwise look like a move made by game code.
bool SamePose(glm::vec3 a, glm::vec3 b) {
    auto near = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * std::max(1.0f, std::fabs(x)); };
    return near(a.x, b.x) && near(a.y, b.y) && std::fabs(WrapAngle(a.z - b.z)) <= 1e-5f;
}

glm::mat3 Scale2(glm::vec3 s) { return glm::mat3(s.x, 0, 0, 0, s.y, 0, 0, 0, 1); }

// The 2D affine part of a world matrix.
glm::mat3 Affine(const glm::mat4& m) {
    // glm matrices are indexed column first, so each row of three numbers here is one column: the
    // images of the x and y axes, then the translation. The z parts are dropped.
    return glm::mat3(m[0][0], m[0][1], 0, m[1][0], m[1][1], 0, m[3][0], m[3][1], 1);
}

// Maps body coordinates to world coordinates for a pose of x, y and angle. It holds no scale,
// since a Box2D body has none; scale has to be baked into the shapes.
glm::mat3 Frame(glm::vec3 pose) {
    float c = std::cos(pose.z), s = std::sin(pose.z);
    return glm::mat3(c, s, 0, -s, c, 0, pose.x, pose.y, 1);
}

bool SameKey(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    // Written as a negated comparison so that a NaN on either side counts as a difference; a plain
    // "greater than" test would be false for NaN and report equal keys.
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= 1e-5f * std::max(1.0f, std::fabs(a[i])))) return false;
    return true;
}

std::string Describe(const Component& c) {
    return fmt::format("{} on '{}'", c.TypeName(), c.HasOwner() ? c.gameObject().name : std::string("?"));
}

// An out-of-range layer is mapped to 0 so the result can always be used as a row index and a shift
// count in the collision matrix; `bad` lets the caller warn about it.
int LayerOf(const GameObject& g, bool& bad) {
    bad = g.layer < 0 || g.layer >= LayerMask::kLayerCount;
    return bad ? 0 : g.layer;
}

b2BodyType B2Type(RigidbodyType2D t) {
    switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
    }
}

// A small convex polygon on the stack, for buoyancy clipping.
struct Poly {
    // Clipping a convex outline by one edge adds at most one vertex. The largest case is a 16-gon
    // body in a circular fluid area: the area has at most 17 edges once cut at the surface, giving
    // up to 16 + 17 = 33 vertices, within the 48.
    static constexpr int kMax = 48;
    glm::vec2 v[kMax];
    int n = 0;
    void Add(glm::vec2 p) {
        if (n < kMax) v[n++] = p;
    }
};

// Fixture outline in world space: polygons as they are, circles as 16-gons; false for segments.
bool Outline(const b2Fixture* f, Poly& out) {
    const b2Transform& xf = f->GetBody()->GetTransform();
    out.n = 0;
    switch (f->GetType()) {
    case b2Shape::e_polygon: {
        auto* s = static_cast<const b2PolygonShape*>(f->GetShape());
        for (int i = 0; i < s->m_count; ++i) out.Add(G(b2Mul(xf, s->m_vertices[i])));
        return out.n >= 3;
    }
    case b2Shape::e_circle: {
        auto* s = static_cast<const b2CircleShape*>(f->GetShape());
        // Unit directions computed once and shared by every circle. The 16-gon lies inside the
        // circle, so its area is about 3.06 r² instead of 3.14 r², and a fully submerged circle
        // gets roughly 2.5 % less lift than its exact area would give.
        static const std::array<glm::vec2, 16> kUnit = [] {
            std::array<glm::vec2, 16> u;
            for (int i = 0; i < 16; ++i) {
                float a = 2.0f * kPi * static_cast<float>(i) / 16.0f;
                u[static_cast<size_t>(i)] = {std::cos(a), std::sin(a)};
            }
            return u;
        }();
        glm::vec2 c = G(b2Mul(xf, s->m_p));
        for (glm::vec2 u : kUnit) out.Add(c + s->m_radius * u);
        return true;
    }
    default: return false;
    }
}

// Keeps the part of `p` on the left of the directed line a->b (counter-clockwise clipping).
void ClipLeft(const Poly& p, glm::vec2 a, glm::vec2 b, Poly& out) {
    // `out` is emptied before `p` is read, so the two must be different objects; callers clip into
    // a second polygon and copy it back.
    out.n = 0;
    glm::vec2 d = b - a;
    // Cross product of the line's direction with the vector to the point: positive on the left,
    // zero on the line. Points on the line are kept.
    auto side = [&](glm::vec2 q) { return d.x * (q.y - a.y) - d.y * (q.x - a.x); };
    for (int i = 0; i < p.n; ++i) {
        glm::vec2 cur = p.v[i], nxt = p.v[(i + 1) % p.n];
        float sc = side(cur), sn = side(nxt);
        if (sc >= 0) out.Add(cur);
        // The edge crosses the line, so the crossing point is added after the current vertex,
        // which keeps the winding. With side values 3 and -1 the factor is 3 / (3 + 1) = 0.75,
        // three quarters of the way to the next vertex.
        if ((sc >= 0) != (sn >= 0)) out.Add(cur + (nxt - cur) * (sc / (sc - sn)));
    }
}

// Keeps the part of `p` with y at most `level`.
void ClipBelow(const Poly& p, float level, Poly& out) {
    // The line runs towards negative x, which puts "left" below it: the side value works out to
    // level - y.
    ClipLeft(p, {1.0f, level}, {0.0f, level}, out);
}

// Splits the polygon into a fan of triangles from its first vertex and averages their centroids
// weighted by signed area. The winding must be counter-clockwise, or the sum is negative and is
// reported as 0. Slivers of 1e-9 or less also give 0, which avoids dividing by almost nothing; the
// centroid is then meaningless.
void AreaCentroid(const Poly& p, float& area, glm::vec2& centroid) {
    area = 0;
    centroid = glm::vec2(0.0f);
    if (p.n < 3) return;
    glm::vec2 o = p.v[0];
    for (int i = 1; i + 1 < p.n; ++i) {
        glm::vec2 e1 = p.v[i] - o, e2 = p.v[i + 1] - o;
        float a = 0.5f * (e1.x * e2.y - e1.y * e2.x);
        area += a;
        centroid += a * (o + (e1 + e2) / 3.0f);
    }
    if (area > 1e-9f) centroid /= area;
    else area = 0;
}

struct ClosestRay final : b2RayCastCallback {
    int mask = ~0;
    b2Fixture* fixture = nullptr;
    glm::vec2 point{0.0f}, normal{0.0f};
    float fraction = 1.0f;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
        Collider2D* c = PhysicsWorld::ColliderOf(f);
        // Returning -1 tells Box2D to go on as if this fixture were not there, so triggers and
        // masked layers do not shorten the ray.
        if (!c || f->IsSensor() || !LayerMask(mask).Contains(c->gameObject().layer)) return -1.0f;
        fixture = f;
        point = G(p);
        normal = G(n);
        fraction = frac;
        // Returning the fraction clips the ray to this hit. Box2D reports fixtures in no
        // particular order, but after clipping only nearer ones can follow, so the last one stored
        // is the closest.
        return frac;
    }
};

struct ContainsPoint final : b2QueryCallback {
    b2Vec2 p;
    int mask = ~0;
    Collider2D* found = nullptr;
    bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = PhysicsWorld::ColliderOf(f);
        // The query finds candidates by bounding box only, so TestPoint makes the exact check
        // last. Returning true continues the search; returning false after a find ends it, so
        // among overlapping colliders the first one reported wins.
        if (!c || f->IsSensor() || !LayerMask(mask).Contains(c->gameObject().layer) || !f->TestPoint(p)) return true;
        found = c;
        return false;
    }
};
} // namespace

class PhysicsWorld::Listener final : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld& w) : w_(w) {}
    void BeginContact(b2Contact* c) override { w_.ContactChanged(c, +1); }
    void EndContact(b2Contact* c) override { w_.ContactChanged(c, -1); }

private:
    PhysicsWorld& w_;
};

class PhysicsWorld::Filter final : public b2ContactFilter {
public:
    explicit Filter(PhysicsWorld& w) : w_(w) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        Collider2D* ca = ColliderOf(a);
        Collider2D* cb = ColliderOf(b);
        // Fixtures that carry no collider fall back to Box2D's own category and mask filter.
        if (!ca || !cb) return b2ContactFilter::ShouldCollide(a, b);
        if (ca == cb) return false;
        // Uses the layer the fixtures were built with, so a changed layer takes effect when
        // SyncColliders rebuilds them. Sensors pass through the same test, so ignored layer pairs
        // raise no trigger events either.
        return w_.LayersCollide(ca->builtLayer_, cb->builtLayer_);
    }

private:
    PhysicsWorld& w_;
};

PhysicsWorld::PhysicsWorld()
    : world_(b2Vec2(0.0f, -9.81f)), listener_(std::make_unique<Listener>(*this)), filter_(std::make_unique<Filter>(*this)) {
    collides_.fill(~0u);
    world_.SetContactListener(listener_.get());
    world_.SetContactFilter(filter_.get());
}

PhysicsWorld::~PhysicsWorld() {
    // There may be no current Engine any more when the world is destroyed; then there is no system
    // list to leave.
    if (Engine* e = Engine::Get()) e->RemoveSystem(this);
    // The b2World frees every body and fixture; the components only forget them.
    world_.SetContactListener(nullptr);
    for (Collider2D* c : colliders_) {
        c->world_ = nullptr;
        c->slot_ = -1;
        c->body_ = nullptr;
        c->staticBody_ = nullptr;
        c->builtOn_ = nullptr;
        c->fixtures_.clear();
        c->key_.clear();
    }
    for (Rigidbody2D* rb : bodies_) {
        rb->world_ = nullptr;
        rb->slot_ = -1;
        rb->body_ = nullptr;
    }
    for (BuoyancyEffector2D* e : effectors_) {
        e->world_ = nullptr;
        e->slot_ = -1;
    }
}

PhysicsWorld* PhysicsWorld::Get() {
    Engine* e = Engine::Get();
    return e ? e->GetSystem<PhysicsWorld>() : nullptr;
}

glm::vec2 PhysicsWorld::Gravity() const { return G(world_.GetGravity()); }

void PhysicsWorld::SetGravity(glm::vec2 g) {
    if (!Finite(g)) {
        Log::Warning(fmt::format("Physics2D: gravity ({}, {}) is not finite; kept ({}, {})", g.x, g.y,
                                 world_.GetGravity().x, world_.GetGravity().y));
        return;
    }
    b2Vec2 old = world_.GetGravity();
    world_.SetGravity(B2(g));
    // Box2D does not integrate sleeping bodies, so a body at rest would ignore the new gravity
    // until something touched it. Setting the same value again wakes nothing.
    if (old.x != g.x || old.y != g.y)
        for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
            if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

// --- registration ---

void PhysicsWorld::Register(Collider2D* c) {
    if (!c || c->externallySimulated || c->world_ == this) return;
    // A component belongs to one world at a time: the old world must destroy its Box2D objects and
    // release its slot before this one writes the bookkeeping fields. The Box2D objects themselves
    // are made at the next sync.
    if (c->world_) c->world_->Unregister(c);
    c->world_ = this;
    c->slot_ = static_cast<int>(colliders_.size());
    colliders_.push_back(c);
}

void PhysicsWorld::Unregister(Collider2D* c) {
    if (!c || c->world_ != this) return;
    DestroyFixtures(c);
    if (c->staticBody_) {
        world_.DestroyBody(c->staticBody_);
        c->staticBody_ = nullptr;
    }
    c->body_ = nullptr;
    int slot = c->slot_;
    // Removes in constant time by moving the last entry into the freed slot and correcting that
    // entry's index. When the collider is itself the last one this assigns it to itself, which is
    // why its own slot is set to -1 only afterwards. List order is not kept.
    colliders_[static_cast<size_t>(slot)] = colliders_.back();
    colliders_[static_cast<size_t>(slot)]->slot_ = slot;
    colliders_.pop_back();
    c->slot_ = -1;
    c->world_ = nullptr;
}

void PhysicsWorld::Register(Rigidbody2D* rb) {
    if (!rb || rb->world_ == this) return;
    if (rb->world_) rb->world_->Unregister(rb);
    rb->world_ = this;
    rb->slot_ = static_cast<int>(bodies_.size());
    bodies_.push_back(rb);
}

void PhysicsWorld::Unregister(Rigidbody2D* rb) {
    if (!rb || rb->world_ != this) return;
    // DestroyBody would free the fixtures too and leave the colliders with dangling pointers, so
    // they are taken off first. The colliders stay registered; the next SyncColliders attaches
    // them to another parent body or gives them a static one.
    for (Collider2D* c : colliders_)
        if (c->body_ == rb || (rb->body_ && c->builtOn_ == rb->body_)) {
            DestroyFixtures(c);
            c->body_ = nullptr;
        }
    if (rb->body_) {
        world_.DestroyBody(rb->body_);
        rb->body_ = nullptr;
    }
    // A body that comes back starts at rest, where its object is then.
    rb->sweeping_ = false;
    // A body created later has no mass override yet, so the requested mass must be applied again.
    rb->massDirty_ = true;
    int slot = rb->slot_;
    bodies_[static_cast<size_t>(slot)] = bodies_.back();
    bodies_[static_cast<size_t>(slot)]->slot_ = slot;
    bodies_.pop_back();
    rb->slot_ = -1;
    rb->world_ = nullptr;
}

void PhysicsWorld::Register(BuoyancyEffector2D* e) {
    if (!e || e->world_ == this) return;
    if (e->world_) e->world_->Unregister(e);
    e->world_ = this;
    e->slot_ = static_cast<int>(effectors_.size());
    effectors_.push_back(e);
}

void PhysicsWorld::Unregister(BuoyancyEffector2D* e) {
    if (!e || e->world_ != this) return;
    int slot = e->slot_;
    effectors_[static_cast<size_t>(slot)] = effectors_.back();
    effectors_[static_cast<size_t>(slot)]->slot_ = slot;
    effectors_.pop_back();
    e->slot_ = -1;
    e->world_ = nullptr;
}

void PhysicsWorld::AdoptLiveComponents(Engine& engine) {
    // Components enabled before this world was registered did not find it; take them in now.
    adopted_ = true;
    for (auto* rb : engine.scene().FindObjectsOfType<Rigidbody2D>())
        if (rb->IsActiveAndEnabled() && !rb->world_) Register(rb);
    for (auto* c : engine.scene().FindObjectsOfType<Collider2D>())
        if (c->IsActiveAndEnabled() && !c->world_) Register(c);
    for (auto* e : engine.scene().FindObjectsOfType<BuoyancyEffector2D>())
        if (e->IsActiveAndEnabled() && !e->world_) Register(e);
}

// --- stepping ---

void PhysicsWorld::FixedStep(Engine& engine, float dt) {
    // Done once, and before the time step is checked, so components that were already live are
    // taken in even when this call does not step.
    if (!adopted_) AdoptLiveComponents(engine);
    // The negated test also catches NaN; Finite then rejects infinity.
    if (!(dt > 0) || !Finite(dt)) return;
    lastDt_ = dt;
    // The order matters. Bodies must exist before colliders can attach to them, or a collider
    // would be built as a static one; masses depend on the fixtures; impulses and buoyancy depend
    // on the masses. WriteBack comes last and also undoes the temporary sweep velocities set by
    // SyncBodies.
    SyncBodies(dt);
    SyncColliders();
    for (Rigidbody2D* rb : bodies_) {
        UpdateMass(rb);
        ApplyPending(rb);
    }
    ApplyBuoyancy();
    world_.Step(dt, kVelocityIterations, kPositionIterations);
    WriteBack();
}

void PhysicsWorld::SyncTransforms() {
    // A time of 0 rules out sweeping, so kinematic bodies moved by game code are placed directly.
    // A sweep needs a following step and WriteBack to finish it.
    SyncBodies(0.0f);
    SyncColliders();
    for (Rigidbody2D* rb : bodies_) {
        UpdateMass(rb);
        ApplyPending(rb);
    }
}

void PhysicsWorld::SyncBodies(float dt) {
    for (Rigidbody2D* rb : bodies_) {
        const Transform& tf = rb->transform();
        glm::vec3 pose = PoseOf(tf);
        if (!Finite(pose.x) || !Finite(pose.y) || !Finite(pose.z)) {
            if (!rb->warnedPose_)
                Log::Warning(fmt::format("{}: the object's position or rotation is not finite; its body stays "
                                         "where it was",
                                         Describe(*rb)),
                             &rb->gameObject());
            rb->warnedPose_ = true;
            continue;
        }
        rb->warnedPose_ = false;
        if (!rb->body_) {
            b2BodyDef def;
            def.type = B2Type(rb->bodyType);
            def.position = b2Vec2(pose.x, pose.y);
            def.angle = pose.z;
            // Velocity set before the body existed goes in through the definition, so the first
            // step already moves with it. ApplyPending clears the stored values later.
            def.linearVelocity = B2(rb->pendingVelocity_);
            def.angularVelocity = rb->pendingAngular_;
            def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
            rb->body_ = world_.CreateBody(&def);
            rb->appliedType_ = rb->bodyType;
            // lastPose_ is the pose on which transform and body last agreed. SyncBodies treats any
            // departure of the transform from it as a move by game code, and WriteBack any
            // departure of the body as a move by physics.
            rb->lastPose_ = pose;
            rb->massDirty_ = true;
            ApplyBodySettings(rb);
            continue;
        }
        ApplyBodySettings(rb);
        if (SamePose(pose, rb->lastPose_)) continue;
        b2Body* body = rb->body_;
        // Measured from the body, not from lastPose_, so the sweep ends at the object's new place
        // even if the body has drifted slightly.
        glm::vec2 delta = glm::vec2(pose.x, pose.y) - G(body->GetPosition());
        float turn = WrapAngle(pose.z - body->GetAngle());
        if (rb->bodyType == RigidbodyType2D::Kinematic && dt > 0 && glm::length(delta) <= kMaxSweep) {
            // Sweep through the step so whatever lies in the way is pushed, not overlapped.
            rb->sweeping_ = true;
            rb->sweepSavedVelocity_ = G(body->GetLinearVelocity());
            rb->sweepSavedAngular_ = body->GetAngularVelocity();
            // Picks the velocity that covers the distance in exactly one step: a move of 0.2 units
            // with dt = 0.02 gives 10 units per second. The body's own velocity was saved above
            // and returns in WriteBack.
            body->SetLinearVelocity(B2(delta / dt));
            body->SetAngularVelocity(turn / dt);
            body->SetAwake(true);
        } else {
            // A teleport: the body keeps its velocity but does not push what lies between the old
            // place and the new one.
            body->SetTransform(b2Vec2(pose.x, pose.y), pose.z);
            body->SetAwake(true);
            WakeTouching(body);
        }
        rb->lastPose_ = pose;
    }
}

void PhysicsWorld::ApplyBodySettings(Rigidbody2D* rb) {
    b2Body* body = rb->body_;
    if (rb->bodyType != rb->appliedType_) {
        body->SetType(B2Type(rb->bodyType));
        rb->appliedType_ = rb->bodyType;
        // Box2D recomputes the mass from the fixtures when the type changes, which discards the
        // mass set by UpdateMass. The same holds for SetFixedRotation below.
        rb->massDirty_ = true;
    }
    bool bad = false;
    if (Finite(rb->gravityScale)) body->SetGravityScale(rb->gravityScale);
    else bad = true;
    if (Finite(rb->drag) && rb->drag >= 0) body->SetLinearDamping(rb->drag);
    else bad = true;
    if (Finite(rb->angularDrag) && rb->angularDrag >= 0) body->SetAngularDamping(rb->angularDrag);
    else bad = true;
    if (body->IsFixedRotation() != rb->freezeRotation) {
        body->SetFixedRotation(rb->freezeRotation);
        rb->massDirty_ = true;
    }
    // Compared first because switching these states has side effects in Box2D: disabling a body,
    // for one, removes its contacts, and through them ends trigger overlaps.
    if (body->IsEnabled() != rb->simulated) body->SetEnabled(rb->simulated);
    if (body->IsBullet() != rb->continuous) body->SetBullet(rb->continuous);
    if (rb->mass != rb->appliedMass_ || rb->useAutoMass != rb->appliedAutoMass_) rb->massDirty_ = true;
    // One warning is given per spell of bad values; it is armed again as soon as all three are
    // valid.
    if (!bad) rb->warnedSettings_ = false;
    if (bad && !rb->warnedSettings_) {
        Log::Warning(fmt::format("{}: gravityScale, drag and angularDrag must be finite (drags not negative); "
                                 "the bad ones keep their previous value",
                                 Describe(*rb)),
                     &rb->gameObject());
        rb->warnedSettings_ = true;
    }
}

void PhysicsWorld::ApplyPending(Rigidbody2D* rb) {
    // Forces given before the body existed, applied once its mass is known.
    b2Body* body = rb->body_;
    // Without a body (its object's pose was not finite) the stored forces are kept for a later
    // call rather than lost.
    if (!body) return;
    if (rb->pendingForce_ != glm::vec2(0.0f)) body->ApplyForceToCenter(B2(rb->pendingForce_), true);
    if (rb->pendingImpulse_ != glm::vec2(0.0f)) body->ApplyLinearImpulseToCenter(B2(rb->pendingImpulse_), true);
    if (rb->pendingTorque_ != 0) body->ApplyTorque(rb->pendingTorque_, true);
    if (rb->pendingAngularImpulse_ != 0) body->ApplyAngularImpulse(rb->pendingAngularImpulse_, true);
    // Cleared even when the body is kinematic or static, where Box2D ignores forces, so nothing
    // stored now acts after a later change of type.
    rb->pendingVelocity_ = glm::vec2(0.0f);
    rb->pendingAngular_ = 0;
    rb->pendingForce_ = rb->pendingImpulse_ = glm::vec2(0.0f);
    rb->pendingTorque_ = rb->pendingAngularImpulse_ = 0;
}

void PhysicsWorld::UpdateMass(Rigidbody2D* rb) {
    if (!rb->body_ || !rb->massDirty_) return;
    rb->massDirty_ = false;
    rb->appliedMass_ = rb->mass;
    rb->appliedAutoMass_ = rb->useAutoMass;
    b2Body* body = rb->body_;
    // Starts from what the colliders' densities give. With useAutoMass, or for a body that is not
    // dynamic, that result stands.
    body->ResetMassData();
    if (body->GetType() != b2_dynamicBody || rb->useAutoMass) return;
    float m = rb->mass;
    if (!Finite(m) || m < 0.0001f) {
        Log::Warning(fmt::format("{}: mass {} must be positive; using 0.0001", Describe(*rb), m), &rb->gameObject());
        m = 0.0001f;
    }
    b2MassData md;
    body->GetMassData(&md);
    // Keep the colliders' mass distribution, scaled to the requested total.
    if (md.mass > 0) md.I *= m / md.mass;
    md.mass = m;
    body->SetMassData(&md);
}

void PhysicsWorld::SyncColliders() {
    for (size_t i = 0; i < colliders_.size();) {
        Collider2D* c = colliders_[i];
        if (c->externallySimulated) {
            Unregister(c);   // the last collider moved into slot i
            continue;
        }
        ++i;
        GameObject& go = c->gameObject();
        const Transform& tf = go.transform();
        // Looked up at every sync, so reparenting an object or adding and removing a rigid body is
        // noticed without any event. A rigid body that has no Box2D body here counts as absent,
        // and the collider becomes static.
        Rigidbody2D* rb = go.GetComponentInParent<Rigidbody2D>();
        if (rb && (rb->world_ != this || !rb->body_)) rb = nullptr;

        glm::vec3 scale = tf.LossyScale();
        float radiusScale = std::max(std::fabs(scale.x), std::fabs(scale.y));
        glm::mat3 toBody;
        b2Body* body;
        if (rb) {
            if (c->staticBody_) {
                // The fixtures live on the static body about to be destroyed, so they must be
                // removed while their pointers are still valid.
                DestroyFixtures(c);
                world_.DestroyBody(c->staticBody_);
                c->staticBody_ = nullptr;
            }
            body = rb->body_;
            // On the body's own object, position and rotation are already in the body, leaving
            // only the scale. For a child the path is local to world to body: with the body at
            // (10, 0) unrotated and a child at (12, 0) with scale 2, local point (1, 0) becomes
            // world (14, 0) and body (4, 0).
            if (&rb->gameObject() == &go) toBody = Scale2(scale);
            else toBody = glm::inverse(Frame(PoseOf(rb->transform()))) * Affine(tf.LocalToWorldMatrix());
        } else {
            glm::vec3 pose = PoseOf(tf);
            if (!Finite(pose.x) || !Finite(pose.y) || !Finite(pose.z)) {
                if (!c->warned_)
                    Log::Warning(fmt::format("{}: the object's position or rotation is not finite; the collider "
                                             "stays where it was",
                                             Describe(*c)),
                                 &go);
                c->warned_ = true;
                continue;
            }
            if (!c->staticBody_) {
                b2BodyDef def;
                def.type = b2_staticBody;
                def.position = b2Vec2(pose.x, pose.y);
                def.angle = pose.z;
                // This body carries no user data, so RigidbodyOf returns nullptr for it.
                c->staticBody_ = world_.CreateBody(&def);
                c->lastPose_ = pose;
            } else if (!SamePose(pose, c->lastPose_)) {
                c->staticBody_->SetTransform(b2Vec2(pose.x, pose.y), pose.z);
                c->lastPose_ = pose;
                WakeTouching(c->staticBody_);
            }
            body = c->staticBody_;
            toBody = Scale2(scale);
        }

        bool badLayer = false;
        int layer = LayerOf(go, badLayer);
        // Collects everything the fixtures depend on as one list of floats: the matrix, radius
        // scale, layer, trigger flag, offset, material values and then the collider's own sizes. A
        // new property that affects fixtures must be added here, or changing it at run time has no
        // effect.
        key_.clear();
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 2; ++row) key_.push_back(toBody[col][row]);
        key_.push_back(radiusScale);
        key_.push_back(static_cast<float>(layer));
        key_.push_back(c->isTrigger ? 1.0f : 0.0f);
        key_.push_back(c->offset.x);
        key_.push_back(c->offset.y);
        key_.push_back(c->density);
        key_.push_back(c->friction);
        key_.push_back(c->bounciness);
        c->AppendShapeKey(key_);

        // Needed beside the key because two bodies can give the same matrix. It also covers
        // fixtures that were destroyed, since DestroyFixtures resets builtOn_.
        bool attachedChanged = c->body_ != rb || c->builtOn_ != body;
        if (!attachedChanged && SameKey(key_, c->key_)) continue;
        if (badLayer)
            Log::Warning(fmt::format("{}: layer {} is out of range 0..31; using layer 0", Describe(*c), go.layer), &go);
        c->body_ = rb;
        RebuildFixtures(c, body, toBody, radiusScale);
        c->builtLayer_ = layer;
        // Stored even if the geometry produced no fixtures, so an invalid shape is not rebuilt and
        // reported at every step, but only after something changes.
        c->key_.assign(key_.begin(), key_.end());
    }
}

void PhysicsWorld::RebuildFixtures(Collider2D* c, b2Body* body, const glm::mat3& toBody, float radiusScale) {
    DestroyFixtures(c);
    geometry_.Clear();
    c->BuildGeometry(toBody, radiusScale, geometry_);
    // A problem does not stop the build: the parts that could be made still become fixtures below.
    if (!geometry_.problem.empty()) {
        if (!c->warned_)
            Log::Warning(fmt::format("{}: {}", Describe(*c), geometry_.problem), &c->gameObject());
        c->warned_ = true;
    } else {
        c->warned_ = false;
    }
    bool bad = false;
    LayerOf(c->gameObject(), bad);
    c->builtLayer_ = bad ? 0 : c->gameObject().layer;

    b2FixtureDef fd;
    // Box2D requires finite, non-negative material values; a bad one is replaced by the field's
    // default.
    fd.density = Finite(c->density) && c->density >= 0 ? c->density : 1.0f;
    fd.friction = Finite(c->friction) && c->friction >= 0 ? c->friction : 0.4f;
    fd.restitution = Finite(c->bounciness) && c->bounciness >= 0 ? c->bounciness : 0.0f;
    fd.isSensor = c->isTrigger;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(c);

    // `start` walks through the shared vertex list. With sizes 4 and 3, the first polygon takes
    // points 0 to 3 and the second 4 to 6. The fixed array relies on ColliderGeometry giving at
    // most 8 vertices per polygon.
    size_t start = 0;
    for (int n : geometry_.polygonSizes) {
        b2Vec2 v[b2_maxPolygonVertices];
        for (int k = 0; k < n; ++k) v[k] = B2(geometry_.points[start + static_cast<size_t>(k)]);
        start += static_cast<size_t>(n);
        b2PolygonShape s;
        s.Set(v, n);
        fd.shape = &s;
        // CreateFixture clones the shape, so a shape on the stack may go out of scope right after.
        c->fixtures_.push_back(body->CreateFixture(&fd));
    }
    for (glm::vec3 circle : geometry_.circles) {
        b2CircleShape s;
        s.m_p = b2Vec2(circle.x, circle.y);
        s.m_radius = circle.z;
        fd.shape = &s;
        c->fixtures_.push_back(body->CreateFixture(&fd));
    }
    for (glm::vec4 seg : geometry_.segments) {
        b2EdgeShape s;
        s.SetTwoSided(b2Vec2(seg.x, seg.y), b2Vec2(seg.z, seg.w));
        // Box2D's small built-in skin radius is the lower limit; the collider's radius only ever
        // thickens the segment.
        if (geometry_.segmentRadius > s.m_radius) s.m_radius = geometry_.segmentRadius;
        fd.shape = &s;
        c->fixtures_.push_back(body->CreateFixture(&fd));
    }
    c->builtOn_ = body;
    // Box2D recalculates a body's mass when fixtures with density are added, overwriting the
    // requested mass, so UpdateMass has to set it again.
    if (c->body_) c->body_->massDirty_ = true;
}

void PhysicsWorld::DestroyFixtures(Collider2D* c) {
    // Goes through each fixture's own body because body_ may already name a new one. Destroying a
    // fixture ends its contacts, and the resulting EndContact still finds the collider through the
    // user data and lowers the trigger counts.
    for (b2Fixture* f : c->fixtures_) f->GetBody()->DestroyFixture(f);
    if (!c->fixtures_.empty() && c->body_) c->body_->massDirty_ = true;
    c->fixtures_.clear();
    // Clearing the key and the body makes the next SyncColliders rebuild, whatever the collider's
    // values are.
    c->key_.clear();
    c->builtOn_ = nullptr;
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody2D* rb : bodies_) {
        b2Body* body = rb->body_;
        if (!body) continue;
        Transform& tf = rb->transform();
        if (rb->sweeping_) {
            // Land exactly where game code put the object and take the body's own velocity back.
            rb->sweeping_ = false;
            body->SetLinearVelocity(B2(rb->sweepSavedVelocity_));
            body->SetAngularVelocity(rb->sweepSavedAngular_);
            body->SetTransform(b2Vec2(rb->lastPose_.x, rb->lastPose_.y), rb->lastPose_.z);
            continue;
        }
        // Bodies that cannot have moved are skipped, so resting objects do not have their
        // transforms touched.
        if (body->GetType() == b2_staticBody || !body->IsAwake() || !body->IsEnabled()) continue;
        b2Vec2 p = body->GetPosition();
        float angle = body->GetAngle();
        b2Vec2 v = body->GetLinearVelocity();
        if (!Finite(p.x) || !Finite(p.y) || !Finite(angle) || !Finite(v.x) || !Finite(v.y) ||
            !Finite(body->GetAngularVelocity())) {
            // Forces beyond float range overflowed the solver: never hand that to the scene.
            Log::Warning(fmt::format("{}: its motion overflowed (forces too large); put back at rest where it was",
                                     Describe(*rb)),
                         &rb->gameObject());
            // lastPose_ still holds the last finite pose, because it is updated only after these
            // checks.
            body->SetTransform(b2Vec2(rb->lastPose_.x, rb->lastPose_.y), rb->lastPose_.z);
            body->SetLinearVelocity(b2Vec2(0, 0));
            body->SetAngularVelocity(0);
            continue;
        }
        glm::vec3 pose(p.x, p.y, angle);
        // lastPose_ stays unchanged here, so very slow drift adds up until it passes the tolerance
        // and is then written in one go.
        if (SamePose(pose, rb->lastPose_)) continue;
        // Physics knows only x and y; the depth set by game code is kept.
        float z = tf.Position().z;
        tf.SetPosition({p.x, p.y, z});
        glm::quat q = tf.Rotation();
        // With no turn about x or y the absolute angle is set, so rounding errors cannot build up
        // over many small turns.
        if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f) {
            tf.SetRotation(glm::angleAxis(angle, glm::vec3(0, 0, 1)));
        } else {
            // Keep a mirror turn about x or y (a flipped sprite); turn only about the world z axis.
            tf.SetRotation(glm::angleAxis(WrapAngle(angle - rb->lastPose_.z), glm::vec3(0, 0, 1)) * q);
        }
        rb->lastPose_ = pose;
    }
}

// --- buoyancy ---

void PhysicsWorld::ApplyBuoyancy() {
    b2Vec2 gravity = world_.GetGravity();
    for (BuoyancyEffector2D* e : effectors_) {
        GameObject& go = e->gameObject();
        if (!Finite(e->surfaceLevel) || !Finite(e->density) || !Finite(e->linearDrag) || !Finite(e->angularDrag)) {
            if (!e->warned_)
                Log::Warning(fmt::format("{}: surfaceLevel, density and drags must be finite numbers; no buoyancy "
                                         "until they are",
                                         Describe(*e)),
                             &go);
            e->warned_ = true;
            continue;
        }
        bool hasArea = false;
        // Buoyancy is added as forces before the step, and Box2D clears forces after stepping, so
        // it must be computed anew each step from the current surface height.
        float surfaceY = e->SurfaceY();
        for (auto& comp : go.Components()) {
            auto* area = dynamic_cast<Collider2D*>(comp.get());
            if (!area || area->IsDestroyed() || !area->isTrigger || area->world_ != this) continue;
            hasArea = true;
            for (b2Fixture* rf : area->fixtures_) {
                Poly region, fluid;
                if (!Outline(rf, region)) continue;
                ClipBelow(region, surfaceY, fluid);
                // The whole area lies above the surface, so there is no fluid in this part.
                if (fluid.n < 3) continue;
                b2AABB box;
                box.lowerBound = b2Vec2(fluid.v[0].x, fluid.v[0].y);
                box.upperBound = box.lowerBound;
                for (int i = 1; i < fluid.n; ++i) {
                    box.lowerBound = b2Min(box.lowerBound, B2(fluid.v[i]));
                    box.upperBound = b2Max(box.upperBound, B2(fluid.v[i]));
                }
                struct Query final : b2QueryCallback {
                    PhysicsWorld* w;
                    const Poly* fluid;
                    b2Body* self;
                    int layer;
                    float density, linearDrag, angularDrag;
                    b2Vec2 gravity;
                    bool ReportFixture(b2Fixture* f) override {
                        b2Body* b = f->GetBody();
                        // Leaves out the body that carries the fluid area itself, so a container
                        // is not lifted by its own content. Returning true only moves on to the
                        // next fixture.
                        if (f->IsSensor() || b == self || b->GetType() != b2_dynamicBody || !b->IsEnabled()) return true;
                        Collider2D* c = ColliderOf(f);
                        if (!c || !w->LayersCollide(layer, c->builtLayer_)) return true;
                        Poly shape, a, bpoly;
                        if (!Outline(f, shape)) return true;
                        // Clip the body's outline by every edge of the (convex, counter-clockwise) fluid.
                        a = shape;
                        // What remains after cutting by every edge is the overlap of two convex
                        // shapes. The loop ends early once fewer than three vertices are left,
                        // meaning no overlap.
                        for (int i = 0; i < fluid->n && a.n >= 3; ++i) {
                            ClipLeft(a, fluid->v[i], fluid->v[(i + 1) % fluid->n], bpoly);
                            a = bpoly;
                        }
                        float area;
                        glm::vec2 centroid;
                        AreaCentroid(a, area, centroid);
                        if (area <= 0) return true;
                        b2Vec2 at = B2(centroid);
                        // Gravity points down, so the minus sign makes lift: with density 2,
                        // submerged area 0.5 and gravity -9.81, the force is +9.81 upwards.
                        // Applying it at the submerged centroid also turns a tilted body. World
                        // gravity is used without the body's gravityScale.
                        b->ApplyForce(-density * area * gravity, at, true);
                        b2Vec2 v = b->GetLinearVelocityFromWorldPoint(at);
                        b->ApplyForce(-linearDrag * area * v, at, true);
                        // Multiplying by inertia over mass largely cancels the inertia, so shapes
                        // of equal mass and area slow their spin alike. For area 0.5, mass 2,
                        // angularDrag 1 and 4 rad/s the torque is -1 × inertia. The check avoids
                        // dividing by zero.
                        if (b->GetMass() > 0)
                            b->ApplyTorque(-b->GetInertia() / b->GetMass() * area * b->GetAngularVelocity() * angularDrag,
                                           true);
                        return true;
                    }
                } q;
                q.w = this;
                q.fluid = &fluid;
                q.self = rf->GetBody();
                q.layer = area->builtLayer_;
                q.density = e->density;
                q.linearDrag = e->linearDrag;
                q.angularDrag = e->angularDrag;
                q.gravity = gravity;
                world_.QueryAABB(&q, box);
            }
        }
        if (!hasArea && !e->warned_) {
            Log::Warning(fmt::format("{}: needs a trigger collider on the same object; it floats nothing", Describe(*e)),
                         &go);
            e->warned_ = true;
        } else if (hasArea) {
            e->warned_ = false;
        }
    }
}

// --- triggers ---

void PhysicsWorld::ContactChanged(b2Contact* contact, int delta) {
    // Box2D calls this while it is stepping or destroying fixtures, when the world must not be
    // changed, so only the counts are updated here.
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    bool sa = fa->IsSensor(), sb = fb->IsSensor();
    if (!sa && !sb) return;
    Collider2D* ca = ColliderOf(fa);
    Collider2D* cb = ColliderOf(fb);
    if (!ca || !cb) return;
    // If both fixtures are sensors, each collider is recorded as the trigger of its own pair and
    // both are told.
    if (sa) PairChanged(ca, cb, delta);
    if (sb) PairChanged(cb, ca, delta);
}

void PhysicsWorld::PairChanged(Collider2D* trigger, Collider2D* other, int delta) {
    // The trigger's id fills the upper 32 bits and the other's the lower: ids 5 and 9 give (5 <<
    // 32) | 9. The order matters, as the swapped pair is a separate entry. The cast through
    // uint32_t keeps a negative id from spreading sign bits into the upper half.
    uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(trigger->GetInstanceID())) << 32) |
                   static_cast<uint32_t>(other->GetInstanceID());
    auto it = pairs_.find(key);
    if (it == pairs_.end()) {
        // An end without a recorded start has nothing to undo.
        if (delta <= 0) return;
        it = pairs_.emplace(key, TriggerPair{Ref<Collider2D>(trigger), Ref<Collider2D>(other)}).first;
    }
    TriggerPair& p = it->second;
    // Counts fixture contacts, not colliders: a body touching two of the triangles that make up a
    // concave trigger stands at 2, and leaving one of them is not yet an exit.
    p.touching = std::max(0, p.touching + delta);
    if (!p.dirty) {
        p.dirty = true;
        dirtyPairs_.push_back(key);
    }
}

void PhysicsWorld::NotifyTriggerEnter(Collider2D* trigger, Collider2D* other) {
    if (!trigger || !other || trigger->IsDestroyed() || other->IsDestroyed()) return;
    if (!trigger->isTrigger) {
        Log::Warning(fmt::format("PhysicsWorld: {} is not a trigger; entry of {} ignored", Describe(*trigger),
                                 Describe(*other)));
        return;
    }
    // Hits reported by other systems are queued as given. They are not counted or matched, so the
    // caller must report each entry and exit once.
    queued_.push_back({Ref<Collider2D>(trigger), Ref<Collider2D>(other), true});
}

void PhysicsWorld::NotifyTriggerExit(Collider2D* trigger, Collider2D* other) {
    if (!trigger || !other || trigger->IsDestroyed() || other->IsDestroyed()) return;
    if (!trigger->isTrigger) {
        Log::Warning(fmt::format("PhysicsWorld: {} is not a trigger; exit of {} ignored", Describe(*trigger),
                                 Describe(*other)));
        return;
    }
    queued_.push_back({Ref<Collider2D>(trigger), Ref<Collider2D>(other), false});
}

void PhysicsWorld::AfterFixedStep(Engine&) {
    delivering_.clear();
    for (uint64_t key : dirtyPairs_) {
        auto it = pairs_.find(key);
        if (it == pairs_.end()) continue;
        TriggerPair& p = it->second;
        p.dirty = false;
        // Compares the state now with the state last told. A rebuild that drops a contact and
        // regains it in the same step goes 1, 0, 1 and stays silent, as does an overlap that
        // starts and ends between two deliveries.
        bool now = p.touching > 0;
        if (now != p.reported) {
            p.reported = now;
            delivering_.push_back({p.trigger, p.other, now});
        }
        if (!now) pairs_.erase(it);
    }
    // The lists are emptied before any handler runs. A handler that disables a collider or reports
    // a hit adds to them again, and that is delivered by the next AfterFixedStep.
    dirtyPairs_.clear();
    delivering_.insert(delivering_.end(), queued_.begin(), queued_.end());
    queued_.clear();
    for (size_t i = 0; i < delivering_.size(); ++i) Deliver(delivering_[i]);
    delivering_.clear();
}

void PhysicsWorld::Deliver(const TriggerEvent& e) {
    Collider2D* trigger = e.trigger.Get();
    // Either collider may have been destroyed since the event was recorded, or by an earlier
    // handler in this same round; the event is then dropped.
    Collider2D* other = e.other.Get();
    if (!trigger || !other) return;
    GameObject& g = trigger->gameObject();
    // By index: a handler may add components (appended), removal waits for the end of the frame.
    for (size_t i = 0; i < g.Components().size(); ++i) {
        Component* c = g.Components()[i].get();
        // Checked for each component just before its call, because an earlier handler may have
        // disabled or destroyed it.
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        Guard(
            [&] {
                if (e.enter) c->OnTriggerEnter2D(other);
                else c->OnTriggerExit2D(other);
            },
            [&](const Thrown& t) {
                const char* call = e.enter ? "OnTriggerEnter2D" : "OnTriggerExit2D";
                return t.error ? fmt::format("{}.{} failed: {}", Describe(*c), call, t.Message())
                               : fmt::format("{}.{} failed with an unknown error", Describe(*c), call);
            },
            &g);
    }
}

// --- layers ---

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= LayerMask::kLayerCount || b >= LayerMask::kLayerCount) {
        Log::Warning(fmt::format("Physics2D.IgnoreLayerCollision: layers {} and {} must be in 0..31", a, b));
        return;
    }
    // The matrix is kept symmetric, so both rows are changed. For layers 3 and 5, bit 5 of row 3
    // and bit 3 of row 5 are cleared or set; for a layer with itself both are the same bit.
    uint32_t ba = 1u << a, bb = 1u << b;
    if (ignore) {
        collides_[static_cast<size_t>(a)] &= ~bb;
        collides_[static_cast<size_t>(b)] &= ~ba;
    } else {
        collides_[static_cast<size_t>(a)] |= bb;
        collides_[static_cast<size_t>(b)] |= ba;
    }
    // Box2D asks the filter only when a contact is created or flagged, so existing pairs would
    // otherwise keep their old answer.
    RefilterAll();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || b < 0 || a >= LayerMask::kLayerCount || b >= LayerMask::kLayerCount) {
        Log::Warning(fmt::format("Physics2D.GetIgnoreLayerCollision: layers {} and {} must be in 0..31", a, b));
        // Returned here because LayersCollide is false for bad layers, and its negation would
        // claim that the pair is ignored.
        return false;
    }
    return !LayersCollide(a, b);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= LayerMask::kLayerCount || b >= LayerMask::kLayerCount) return false;
    return (collides_[static_cast<size_t>(a)] >> b) & 1u;
}

void PhysicsWorld::RefilterAll() {
    for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

// --- queries ---

Collider2D* PhysicsWorld::ColliderOf(const b2Fixture* f) {
    return f ? reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer) : nullptr;
}

Rigidbody2D* PhysicsWorld::RigidbodyOf(const b2Body* b) {
    return b ? reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(b)->GetUserData().pointer) : nullptr;
}

int PhysicsWorld::FixtureCount() const {
    int n = 0;
    for (const b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
}

int PhysicsWorld::AddRaycastProvider(RaycastProvider provider) {
    // An empty function is refused with id 0, as calling it later would fail.
    if (!provider) return 0;
    int id = nextProviderId_++;
    providers_.emplace_back(id, std::move(provider));
    return id;
}

void PhysicsWorld::RemoveRaycastProvider(int id) {
    providers_.erase(std::remove_if(providers_.begin(), providers_.end(), [id](auto& p) { return p.first == id; }),
                     providers_.end());
}

RaycastHit2D PhysicsWorld::Raycast(glm::vec2 origin, glm::vec2 direction, float length, int layerMask) {
    // Infinity is a valid length, the default in fact, so only NaN and negative values are
    // refused.
    if (!Finite(origin) || !Finite(direction) || std::isnan(length) || length < 0) {
        Log::Warning(fmt::format("Physics2D.Raycast: origin ({}, {}), direction ({}, {}) and length {} must be "
                                 "finite numbers, the length not negative; no hit",
                                 origin.x, origin.y, direction.x, direction.y, length));
        return {};
    }
    float len = glm::length(direction);
    if (!(len > 1e-12f)) {
        Log::Warning("Physics2D.Raycast: the direction has no length; no hit");
        return {};
    }
    glm::vec2 dir = direction / len;
    // An endless ray still needs an end point for Box2D.
    float dist = std::min(length, 1.0e6f);

    RaycastHit2D best;
    // Box2D's ray cast does not report a polygon or circle that contains the start point, so this
    // case needs its own query. The tiny box only gathers candidates. A find ends the cast at
    // once, since nothing can be nearer than 0.
    if (queriesStartInColliders) {
        ContainsPoint q;
        q.p = B2(origin);
        q.mask = layerMask;
        b2AABB box;
        box.lowerBound = b2Vec2(origin.x - 1e-4f, origin.y - 1e-4f);
        box.upperBound = b2Vec2(origin.x + 1e-4f, origin.y + 1e-4f);
        world_.QueryAABB(&q, box);
        if (q.found) {
            best.collider = q.found;
            best.point = origin;
            best.normal = -dir;
            best.distance = 0;
            best.fraction = 0;
            return best;
        }
    }
    if (dist > 0) {
        ClosestRay cb;
        cb.mask = layerMask;
        world_.RayCast(&cb, B2(origin), B2(origin + dir * dist));
        if (cb.fixture) {
            best.collider = ColliderOf(cb.fixture);
            best.point = cb.point;
            best.normal = cb.normal;
            // The direction has unit length and the ray is `dist` long, so the fraction times
            // `dist` is the distance in world units.
            best.distance = cb.fraction * dist;
        }
    }
    RaycastQuery2D query{origin, dir, dist, layerMask};
    // Providers must not add or remove providers while they are called, as that would invalidate
    // this loop.
    for (auto& entry : providers_) {
        auto& provider = entry.second;
        RaycastHit2D h;
        if (!Guard([&] { h = provider(query); },
                   [](const Thrown& t) { return "Physics2D.Raycast: a ray-cast provider failed: " + t.Message(); }))
            continue;
        // A provider's answer is checked against the same rules as a fixture hit: within range,
        // not a trigger, on an accepted layer.
        if (!h || !std::isfinite(h.distance) || h.distance < 0 || h.distance > dist) continue;
        if (h.collider->isTrigger || !LayerMask(layerMask).Contains(h.collider->gameObject().layer)) continue;
        // Strictly nearer, so on a tie the fixture or the earlier provider keeps the hit.
        if (!best || h.distance < best.distance) best = h;
    }
    // Set for the final hit whoever found it, so providers need not fill it in. A hit at 5 on a
    // ray of 20 gives 0.25; for an endless ray the base is the cap of one million units.
    if (best) best.fraction = dist > 0 ? best.distance / dist : 0;
    return best;
}

} // namespace engine
