/*
 * Forwards motion calls to the Box2D body while one exists and otherwise parks them in the pending
 * fields, so callers need not ask whether the body has been created. Angles and angular speeds
 * cross this interface in degrees and are held in radians inside. OnEnable registers with the
 * PhysicsWorld, while OnDisable and the destructor unregister through world_. The setters and
 * force calls turn away non-finite input before they touch any state.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>
#include <fmt/format.h>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace engine {

namespace {
bool Finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
b2Vec2 B2(glm::vec2 v) { return {v.x, v.y}; }

// Answers true when the value must be dropped, the inverse of `ok`, so a caller returns at once on
// true.
bool Refuse(const Rigidbody2D& rb, const char* what, bool ok) {
    if (!ok)
        Log::Warning(fmt::format("Rigidbody2D on '{}': {} is not a finite number; ignored",
                                 rb.HasOwner() ? rb.gameObject().name : std::string("?"), what),
                     rb.HasOwner() ? &rb.gameObject() : nullptr);
    return !ok;
}
} // namespace

const char* RigidbodyType2DName(RigidbodyType2D type) {
    switch (type) {
    case RigidbodyType2D::Dynamic: return "Dynamic";
    case RigidbodyType2D::Kinematic: return "Kinematic";
    case RigidbodyType2D::Static: return "Static";
    }
    return "Dynamic";
}

// Only the settings are copied. The world link, slot, body pointer and pending motion keep their
// initial values, so a copy neither shares the original's body nor inherits its motion.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Component(o),
      bodyType(o.bodyType),
      mass(o.mass),
      useAutoMass(o.useAutoMass),
      gravityScale(o.gravityScale),
      drag(o.drag),
      angularDrag(o.angularDrag),
      freezeRotation(o.freezeRotation),
      simulated(o.simulated),
      continuous(o.continuous) {}

Rigidbody2D::~Rigidbody2D() {
    if (world_) world_->Unregister(this);
}

glm::vec2 Rigidbody2D::Velocity() const {
    if (!body_) return pendingVelocity_;
    // During a sweep the body carries a temporary velocity, so the saved one is reported instead.
    if (sweeping_) return sweepSavedVelocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(glm::vec2 v) {
    if (Refuse(*this, "velocity", Finite(v))) return;
    if (body_) {
        body_->SetLinearVelocity(B2(v));
        // Setting zero does not wake a sleeping body, so an object that is stopped repeatedly can
        // stay asleep.
        if (v != glm::vec2(0.0f)) body_->SetAwake(true);
    } else {
        pendingVelocity_ = v;
    }
}

float Rigidbody2D::AngularVelocity() const {
    if (!body_) return glm::degrees(pendingAngular_);
    if (sweeping_) return glm::degrees(sweepSavedAngular_);
    return glm::degrees(body_->GetAngularVelocity());
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (Refuse(*this, "angular velocity", std::isfinite(degreesPerSecond))) return;
    // 90 degrees per second becomes about 1.571 radians per second, in the body and in
    // pendingAngular_ alike.
    float w = glm::radians(degreesPerSecond);
    if (body_) {
        body_->SetAngularVelocity(w);
        if (w != 0) body_->SetAwake(true);
    } else {
        pendingAngular_ = w;
    }
}

void Rigidbody2D::AddForce(glm::vec2 force, ForceMode2D mode) {
    if (Refuse(*this, "force", Finite(force))) return;
    if (body_) {
        if (mode == ForceMode2D::Force) body_->ApplyForceToCenter(B2(force), true);
        else body_->ApplyLinearImpulseToCenter(B2(force), true);
    } else if (mode == ForceMode2D::Force) {
        // Unlike a pending velocity, which is replaced, these add up: (0, 5) and then (0, 3) leave
        // (0, 8). Impulses are summed apart because a force acts over a step and an impulse at
        // once.
        pendingForce_ += force;
    } else {
        pendingImpulse_ += force;
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (Refuse(*this, "torque", std::isfinite(torque))) return;
    if (body_) {
        if (mode == ForceMode2D::Force) body_->ApplyTorque(torque, true);
        else body_->ApplyAngularImpulse(torque, true);
    } else if (mode == ForceMode2D::Force) {
        pendingTorque_ += torque;
    } else {
        pendingAngularImpulse_ += torque;
    }
}

glm::vec2 Rigidbody2D::Position() const {
    if (body_) {
        b2Vec2 p = body_->GetPosition();
        return {p.x, p.y};
    }
    glm::vec3 p = transform().Position();
    return {p.x, p.y};
}

float Rigidbody2D::Rotation() const {
    if (body_) return glm::degrees(body_->GetAngle());
    return transform().EulerAngles().z;
}

float Rigidbody2D::ActualMass() const { return body_ ? body_->GetMass() : 0.0f; }

bool Rigidbody2D::IsSleeping() const { return body_ && !body_->IsAwake(); }

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

void Rigidbody2D::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->Register(this);
}

void Rigidbody2D::OnDisable() {
    if (world_) world_->Unregister(this);
}

} // namespace engine
