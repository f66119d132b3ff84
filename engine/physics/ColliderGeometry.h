#pragma once
// The shapes of one collider, ready for Box2D fixtures.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <span>
#include <string>
#include <vector>

namespace engine {

/// What a collider hands the physics world: convex polygons of 3..8 vertices, circles and
/// two-sided segments, all in the coordinates of the body the collider is attached to. Reused from
/// step to step (Clear keeps the capacity), so rebuilding allocates nothing once warmed up.
struct ColliderGeometry {
    /// Vertices of every polygon one after the other, counter-clockwise; polygonSizes[i] tells
    /// how many belong to polygon i.
    std::vector<glm::vec2> points;
    std::vector<int> polygonSizes;
    /// Circles as (centre x, centre y, radius).
    std::vector<glm::vec3> circles;
    /// Segments as (x1, y1, x2, y2), with one rounding radius for all.
    std::vector<glm::vec4> segments;
    float segmentRadius = 0.0f;
    /// Why a part was left out (a degenerate polygon, a zero radius); empty when all went in.
    std::string problem;

    void Clear();
    bool Empty() const { return polygonSizes.empty() && circles.empty() && segments.empty(); }

    /// Adds a simple polygon in either winding, convex or not. Convex polygons of up to 8 vertices
    /// go in whole, larger convex ones as a fan of convex pieces, concave ones as triangles (ear
    /// clipping). Returns false, with `problem` set, when the polygon encloses no area or is
    /// self-intersecting beyond repair; pieces that could be made are kept.
    bool AddPolygon(std::span<const glm::vec2> polygon);
    /// Adds a circle; a radius that is not positive and finite is refused (false, `problem` set).
    bool AddCircle(glm::vec2 centre, float radius);
    /// Adds a segment; one shorter than Box2D can handle is refused.
    bool AddSegment(glm::vec2 a, glm::vec2 b);
};

} // namespace engine
