#pragma once
// One solid the fluid collides with, in world space, and the geometry the solver needs of it.
#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {

/// A convex solid as the fluid sees it during one step: a circle, a convex polygon (up to eight
/// vertices, counter-clockwise) or a two-sided segment, each with a skin radius. Filled by the
/// physics coupling from the rigid-body world (or by hand in tests) before each step; the solver
/// accumulates the impulses the particles give it, which the coupling hands on to the body.
struct FluidShape {
    enum class Type : uint8_t { Circle, Polygon, Segment };
    static constexpr int kMaxVertices = 8;

    Type type = Type::Polygon;
    int count = 0;                        // vertices used (polygon: 3..8, segment: 2)
    glm::vec2 vertices[kMaxVertices]{};   // world space; circle: vertices[0] is the centre
    glm::vec2 normals[kMaxVertices]{};    // outward edge normals (filled by Finish)
    float radius = 0.0f;                  // circle radius, or polygon/segment skin

    /// Motion of the body the shape belongs to, so particles are carried along by it.
    glm::vec2 bodyCenter{0.0f};
    glm::vec2 linearVelocity{0.0f};
    float angularVelocity = 0.0f;
    /// Only dynamic shapes collect impulses (static walls and kinematic bodies do not move back).
    bool dynamic = false;
    /// Caller's tag, e.g. an index into its own list of fixtures.
    int user = -1;

    /// Impulses the particles gave this shape during the last step (linear, and angular about
    /// bodyCenter).
    glm::vec2 impulse{0.0f};
    float angularImpulse = 0.0f;

    /// World bounds of the shape itself (without particle radius); filled by Finish.
    glm::vec2 lower{0.0f}, upper{0.0f};

    static FluidShape Circle(glm::vec2 center, float radius);
    static FluidShape Segment(glm::vec2 a, glm::vec2 b, float skin = 0.0f);
    /// Vertices counter-clockwise and convex; more than eight are cut to eight.
    static FluidShape Polygon(const glm::vec2* vertices, int count, float skin = 0.0f);
    static FluidShape Box(glm::vec2 center, glm::vec2 halfExtents, float angle = 0.0f, float skin = 0.0f);

    /// Computes normals and bounds; call after changing vertices by hand.
    void Finish();

    /// Adds impulse j given at world point `at` to what this step collected (dynamic shapes only).
    void AddImpulse(glm::vec2 at, glm::vec2 j) {
        if (!dynamic) return;
        impulse += j;
        const glm::vec2 arm = at - bodyCenter;
        angularImpulse += arm.x * j.y - arm.y * j.x;
    }

    /// Velocity of the body's material at world point p.
    glm::vec2 VelocityAt(glm::vec2 p) const {
        glm::vec2 r = p - bodyCenter;
        return linearVelocity + glm::vec2(-angularVelocity * r.y, angularVelocity * r.x);
    }

    /// First point where the moving disk of radius r, centre going from p0 to p1, touches the
    /// shape. False when it does not, or when p0 already overlaps it. t in [0, 1], n the outward
    /// surface normal at the contact.
    bool Sweep(glm::vec2 p0, glm::vec2 p1, float r, float& t, glm::vec2& n) const;
    /// Sweep for a caller that has already found p0 outside the shape (Contains is false).
    bool SweepFromOutside(glm::vec2 p0, glm::vec2 p1, float r, float& t, glm::vec2& n) const;

    /// When the disk of radius r at p overlaps the shape: true, `out` the nearest centre position
    /// that just touches it and n the outward normal. `side` decides the side for a centre lying
    /// exactly on a segment (the direction it came from).
    bool PushOut(glm::vec2 p, float r, glm::vec2 side, glm::vec2& out, glm::vec2& n) const;

    /// True when the disk of radius r, centre going from p0 to p1, stays clearly away from the
    /// shape all the way (by more than `margin`): then Sweep, PushOut and Contains all find
    /// nothing. A quick test to skip them; false means only that they must be asked.
    bool Apart(glm::vec2 p0, glm::vec2 p1, float r, float margin) const;

    /// True when the point lies inside the shape grown by r.
    bool Contains(glm::vec2 p, float r) const;
};

} // namespace engine
