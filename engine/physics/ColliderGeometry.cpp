/*
 * Turns raw polygons, circles and segments into pieces Box2D can take as fixtures, leaving out
 * what is too small or not finite. AddPolygon does most of the work: it cleans the vertex list,
 * makes it counter-clockwise, then emits it whole, as a fan or as triangles. Each piece goes to
 * the end of points and its vertex count to polygonSizes, so both must be read in step. A refusal
 * leaves its reason in problem, where a later one may replace it.
 */
#include "engine/physics/ColliderGeometry.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Box2D welds polygon vertices closer than half its linear slop (0.0025) and needs a real area
// for the centroid; we stay clear of both so Box2D never sees a shape it would reject.
constexpr float kMinEdge = 0.005f;
constexpr float kMinArea = 1e-5f;
constexpr int kMaxVertices = 8;   // b2_maxPolygonVertices

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
bool Finite(glm::vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Shoelace sum, positive for counter-clockwise order. The unit square (0,0), (1,0), (1,1), (0,1)
// sums to 0 + 1 + 1 + 0 = 2 and gives 1.
float SignedArea(const std::vector<glm::vec2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += Cross(p[i], p[(i + 1) % n]);
    return a * 0.5f;
}

// Positive for a left turn at b, negative for a right turn, zero when the three points lie in
// line.
float Turn(glm::vec2 a, glm::vec2 b, glm::vec2 c) { return Cross(b - a, c - b); }

// Needs a counter-clockwise triangle. Points on the border count as inside, so an ear that merely
// touches another vertex is not cut.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// A convex counter-clockwise piece that Box2D accepts as it is.
bool Valid(const glm::vec2* p, int n) {
    if (n < 3 || n > kMaxVertices) return false;
    float area = 0;
    for (int i = 0; i < n; ++i) {
        glm::vec2 a = p[i], b = p[(i + 1) % n];
        if (glm::vec2 d = b - a; d.x * d.x + d.y * d.y < kMinEdge * kMinEdge) return false;
        area += Cross(a, b);
    }
    return area * 0.5f >= kMinArea;
}
} // namespace

void ColliderGeometry::Clear() {
    points.clear();
    polygonSizes.clear();
    circles.clear();
    segments.clear();
    segmentRadius = 0;
    problem.clear();
}

bool ColliderGeometry::AddPolygon(std::span<const glm::vec2> polygon) {
    std::vector<glm::vec2> p;
    p.reserve(polygon.size());
    for (glm::vec2 v : polygon) {
        if (!Finite(v)) {
            problem = "a polygon point is not a finite number";
            return false;
        }
        if (!p.empty()) {
            // Measured from the last point kept, so a run of tiny steps still yields a vertex once
            // it has moved far enough.
            glm::vec2 d = v - p.back();
            if (d.x * d.x + d.y * d.y < kMinEdge * kMinEdge) continue;
        }
        p.push_back(v);
    }
    // The closing edge from last to first point needs the same minimum length.
    while (p.size() > 1) {
        glm::vec2 d = p.front() - p.back();
        if (d.x * d.x + d.y * d.y >= kMinEdge * kMinEdge) break;
        p.pop_back();
    }
    if (p.size() < 3 || std::fabs(SignedArea(p)) < kMinArea) {
        problem = fmt::format("a polygon of {} points encloses no area", polygon.size());
        return false;
    }
    // Everything below reads a positive Turn as a convex corner, which holds only for
    // counter-clockwise order.
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());

    // Straight-through vertices add nothing and make Box2D's hull drop points.
    for (bool removed = true; removed && p.size() > 3;) {
        // Removing a vertex changes its neighbours' angles, so the scan restarts until a pass
        // removes none. The tolerance is scaled by both edge lengths, which makes it a limit on
        // the sine of the turn.
        removed = false;
        for (size_t i = 0; i < p.size() && p.size() > 3; ++i) {
            glm::vec2 a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
            float scale = glm::length(b - a) * glm::length(c - b);
            if (std::fabs(Turn(a, b, c)) <= 1e-6f * scale) {
                p.erase(p.begin() + static_cast<long>(i));
                removed = true;
                break;
            }
        }
    }

    const int n = static_cast<int>(p.size());
    bool convex = true;
    for (int i = 0; i < n && convex; ++i)
        convex = Turn(p[(i + n - 1) % n], p[i], p[(i + 1) % n]) > 0;

    int added = 0, dropped = 0;
    auto emit = [&](const glm::vec2* piece, int count) {
        if (!Valid(piece, count)) {
            ++dropped;
            return;
        }
        points.insert(points.end(), piece, piece + count);
        polygonSizes.push_back(count);
        ++added;
    };

    if (convex) {
        if (n <= kMaxVertices) {
            emit(p.data(), n);
        } else {
            // Fan of convex pieces sharing vertex 0.
            std::vector<glm::vec2> piece;
            // Each piece starts at the last vertex of the one before, so they share an edge
            // without a gap. With n = 10 the pieces are 0,1..7 (8 vertices) and 0,7,8,9.
            for (int i = 1; i < n - 1; i += kMaxVertices - 2) {
                piece.assign(1, p[0]);
                for (int j = i; j <= std::min(i + kMaxVertices - 2, n - 1); ++j) piece.push_back(p[j]);
                emit(piece.data(), static_cast<int>(piece.size()));
            }
        }
    } else {
        // Ear clipping into triangles.
        std::vector<int> idx(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) idx[static_cast<size_t>(i)] = i;
        bool stuck = false;
        // An ear is a left turn whose triangle holds no other remaining vertex. Cutting it off
        // leaves a polygon with one vertex less.
        while (idx.size() > 3) {
            bool found = false;
            const size_t m = idx.size();
            for (size_t i = 0; i < m; ++i) {
                glm::vec2 a = p[static_cast<size_t>(idx[(i + m - 1) % m])];
                glm::vec2 b = p[static_cast<size_t>(idx[i])];
                glm::vec2 c = p[static_cast<size_t>(idx[(i + 1) % m])];
                if (Turn(a, b, c) <= 0) continue;
                bool empty = true;
                for (size_t k = 0; k < m && empty; ++k) {
                    if (k == i || k == (i + m - 1) % m || k == (i + 1) % m) continue;
                    empty = !InTriangle(p[static_cast<size_t>(idx[k])], a, b, c);
                }
                if (!empty) continue;
                glm::vec2 tri[3] = {a, b, c};
                emit(tri, 3);
                // The vertex goes even when emit dropped the triangle as a sliver; otherwise the
                // same ear would be found forever.
                idx.erase(idx.begin() + static_cast<long>(i));
                found = true;
                break;
            }
            if (!found) {
                stuck = true;
                break;
            }
        }
        if (!stuck) {
            glm::vec2 tri[3] = {p[static_cast<size_t>(idx[0])], p[static_cast<size_t>(idx[1])],
                                p[static_cast<size_t>(idx[2])]};
            if (Turn(tri[0], tri[1], tri[2]) > 0) emit(tri, 3);
        } else {
            problem = "a polygon crosses itself; only part of it collides";
        }
    }
    if (dropped > 0 && problem.empty())
        problem = fmt::format("{} sliver piece(s) of a polygon were too thin to collide", dropped);
    // Partial success still returns true, so callers must look at problem to learn that pieces are
    // missing.
    if (added == 0) {
        if (problem.empty()) problem = "a polygon could not be made into convex pieces";
        return false;
    }
    return true;
}

bool ColliderGeometry::AddCircle(glm::vec2 centre, float radius) {
    if (!Finite(centre) || !std::isfinite(radius) || radius <= 1e-4f) {
        problem = fmt::format("a circle of radius {} cannot collide", radius);
        return false;
    }
    circles.emplace_back(centre.x, centre.y, radius);
    return true;
}

bool ColliderGeometry::AddSegment(glm::vec2 a, glm::vec2 b) {
    if (!Finite(a) || !Finite(b)) {
        problem = "a segment point is not a finite number";
        return false;
    }
    glm::vec2 d = b - a;
    if (d.x * d.x + d.y * d.y < kMinEdge * kMinEdge) {
        problem = "a segment has no length";
        return false;
    }
    segments.emplace_back(a.x, a.y, b.x, b.y);
    return true;
}

} // namespace engine
