/*
 * Builds circles, segments and convex polygons and answers how a moving disk meets them. Each
 * query treats the disk as its centre point and grows the shape by R, the shape's own radius plus
 * the disk's. The factories store world-space vertices and then call Finish, whose normals and
 * bounds must be recomputed whenever vertices change, since the edge tests read those normals.
 * Sweep finds the first contact along a path, PushOut resolves an overlap, Contains only detects
 * one, and Apart cheaply rules out all three.
 */
#include "engine/liquid/FluidShape.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// Entering hit of the ray p0 + t d (t in [0, 1]) with the circle (c, R); p0 outside.
bool RayCircle(glm::vec2 p0, glm::vec2 d, glm::vec2 c, float R, float& t) {
    // Solves |m + t d|² = R² as a t² + 2b t + cc = 0, halved so no factors of 2 or 4 remain. From
    // (-3, 0) with d = (4, 0) towards a unit circle at the origin: b = -12, cc = 8, a = 16, disc =
    // 16.
    glm::vec2 m = p0 - c;
    float b = glm::dot(m, d);
    float cc = glm::dot(m, m) - R * R;
    if (cc <= 0.0f) return false;  // starts inside: not an entry
    if (b >= 0.0f) return false;   // moving away
    float a = glm::dot(d, d);
    if (a <= 0.0f) return false;
    float disc = b * b - a * cc;
    if (disc < 0.0f) return false;
    // The smaller root is the entry, the larger the exit; the numbers above give (12 - 4) / 16 =
    // 0.5, which is x = -1.
    float hit = (-b - std::sqrt(disc)) / a;
    if (hit < 0.0f || hit > 1.0f) return false;
    t = hit;
    return true;
}

} // namespace

FluidShape FluidShape::Circle(glm::vec2 center, float radius) {
    FluidShape s;
    s.type = Type::Circle;
    s.count = 1;
    s.vertices[0] = center;
    s.radius = radius;
    s.bodyCenter = center;
    s.Finish();
    return s;
}

FluidShape FluidShape::Segment(glm::vec2 a, glm::vec2 b, float skin) {
    FluidShape s;
    s.type = Type::Segment;
    s.count = 2;
    s.vertices[0] = a;
    s.vertices[1] = b;
    s.radius = skin;
    s.bodyCenter = (a + b) * 0.5f;
    s.Finish();
    return s;
}

FluidShape FluidShape::Polygon(const glm::vec2* vertices, int count, float skin) {
    FluidShape s;
    s.type = Type::Polygon;
    s.count = std::clamp(count, 0, kMaxVertices);
    glm::vec2 c{0.0f};
    for (int i = 0; i < s.count; ++i) {
        s.vertices[i] = vertices[i];
        c += vertices[i];
    }
    s.radius = skin;
    // The mean of the vertices is a starting value. VelocityAt and AddImpulse measure their arms
    // from bodyCenter, so a shape on a turning body needs that body's centre here.
    s.bodyCenter = s.count > 0 ? c / float(s.count) : c;
    s.Finish();
    return s;
}

FluidShape FluidShape::Box(glm::vec2 center, glm::vec2 h, float angle, float skin) {
    float cs = std::cos(angle), sn = std::sin(angle);
    // Corners run counter-clockwise and rotation keeps that order, which Finish relies on for
    // outward normals.
    glm::vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    glm::vec2 v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = center + glm::vec2(cs * local[i].x - sn * local[i].y, sn * local[i].x + cs * local[i].y);
    FluidShape s = Polygon(v, 4, skin);
    s.bodyCenter = center;
    return s;
}

void FluidShape::Finish() {
    if (type == Type::Circle) {
        lower = vertices[0] - glm::vec2(radius);
        upper = vertices[0] + glm::vec2(radius);
        return;
    }
    if (type == Type::Segment) {
        glm::vec2 e = vertices[1] - vertices[0];
        float len = glm::length(e);
        // A zero-length segment has no direction, so it gets an upward normal instead of a
        // division by zero.
        glm::vec2 n = len > 0.0f ? glm::vec2(e.y, -e.x) / len : glm::vec2(0.0f, 1.0f);
        normals[0] = n;
        normals[1] = -n;
    } else {
        for (int i = 0; i < count; ++i) {
            // Turning an edge clockwise by 90 degrees points it outward on a counter-clockwise
            // polygon: a bottom edge (2, 0) gives (0, -1).
            glm::vec2 e = vertices[(i + 1) % count] - vertices[i];
            float len = glm::length(e);
            normals[i] = len > 0.0f ? glm::vec2(e.y, -e.x) / len : glm::vec2(0.0f);
        }
    }
    lower = upper = vertices[0];
    for (int i = 1; i < count; ++i) {
        lower = glm::min(lower, vertices[i]);
        upper = glm::max(upper, vertices[i]);
    }
    lower -= glm::vec2(radius);
    upper += glm::vec2(radius);
}

bool FluidShape::Sweep(glm::vec2 p0, glm::vec2 p1, float r, float& t, glm::vec2& n) const {
    // RayCircle already rejects a start inside a circle. For the other types, a path starting
    // inside could enter a vertex's circle and report a false hit.
    if (type != Type::Circle && Contains(p0, r)) return false;
    return SweepFromOutside(p0, p1, r, t, n);
}

bool FluidShape::SweepFromOutside(glm::vec2 p0, glm::vec2 p1, float r, float& t, glm::vec2& n) const {
    glm::vec2 d = p1 - p0;
    float R = radius + r;
    if (type == Type::Circle) {
        if (!RayCircle(p0, d, vertices[0], R, t)) return false;
        n = glm::normalize(p0 + d * t - vertices[0]);
        return true;
    }
    // The grown shape's boundary is made of the edges pushed out by R and the circles around the
    // vertices; the ray enters it at the first of those pieces it crosses.
    float best = 2.0f;
    glm::vec2 bestN{0.0f};
    int edges = type == Type::Segment ? 2 : count;
    for (int i = 0; i < edges; ++i) {
        glm::vec2 a = vertices[i];
        // A segment is walked as two opposite edges, one for each normal, so it can be hit from
        // either side.
        glm::vec2 b = type == Type::Segment ? vertices[1 - i] : vertices[(i + 1) % count];
        glm::vec2 ni = normals[i];
        float denom = glm::dot(ni, d);
        if (denom >= 0.0f) continue;
        // Distance from the start to the pushed-out edge line; a negative value means the path
        // cannot enter through this edge.
        float dist0 = glm::dot(ni, p0 - a) - R;
        if (dist0 < 0.0f) continue;
        // With the start 3 above a top edge, R = 1 and d = (0, -4), dist0 is 2 and th is 2 / 4 =
        // 0.5.
        float th = -dist0 / denom;
        if (th > 1.0f || th >= best) continue;
        // Moved back by R onto the original edge, so the test below can tell whether the hit lies
        // between its ends; beyond them the vertex circles decide.
        glm::vec2 hit = p0 + d * th - ni * R;
        glm::vec2 e = b - a;
        float along = glm::dot(hit - a, e);
        if (along < 0.0f || along > glm::dot(e, e)) continue;
        best = th;
        bestN = ni;
    }
    for (int i = 0; i < count; ++i) {
        float th;
        if (RayCircle(p0, d, vertices[i], R, th) && th < best) {
            best = th;
            bestN = glm::normalize(p0 + d * th - vertices[i]);
        }
    }
    // Accepted hits have t of at most 1, so the initial 2 surviving means nothing was crossed.
    if (best > 1.0f) return false;
    t = best;
    n = bestN;
    return true;
}

bool FluidShape::Apart(glm::vec2 p0, glm::vec2 p1, float r, float margin) const {
    const float R = radius + r + margin;
    if (type == Type::Circle) {
        // The path's nearest point to the centre.
        const glm::vec2 d = p1 - p0, m = vertices[0] - p0;
        const float dd = glm::dot(d, d);
        const float s = dd > 0.0f ? std::clamp(glm::dot(m, d) / dd, 0.0f, 1.0f) : 0.0f;
        const glm::vec2 q = m - d * s;
        return glm::dot(q, q) > R * R;
    }
    // An edge whose outer side holds the whole path, further out than R: the path never
    // reaches the grown shape (segments: either side of the line).
    const int edges = type == Type::Segment ? 2 : count;
    for (int i = 0; i < edges; ++i) {
        const glm::vec2 a = vertices[type == Type::Segment ? 0 : i];
        // Both ends beyond the line put the whole straight path beyond it. A distant path past a
        // segment's end may still give false, which merely costs the full test.
        if (glm::dot(normals[i], p0 - a) > R && glm::dot(normals[i], p1 - a) > R) return true;
    }
    return false;
}

bool FluidShape::Contains(glm::vec2 p, float r) const {
    float R = radius + r;
    if (type == Type::Circle) {
        glm::vec2 m = p - vertices[0];
        return glm::dot(m, m) < R * R;
    }
    if (type == Type::Segment) {
        glm::vec2 e = vertices[1] - vertices[0];
        float ee = glm::dot(e, e);
        float s = ee > 0.0f ? std::clamp(glm::dot(p - vertices[0], e) / ee, 0.0f, 1.0f) : 0.0f;
        glm::vec2 m = p - (vertices[0] + e * s);
        return glm::dot(m, m) < R * R;
    }
    glm::vec2 o;
    glm::vec2 n;
    // Sharing PushOut's polygon test keeps the two answers in agreement; the zero side is not read
    // for polygons.
    return PushOut(p, r, glm::vec2(0.0f), o, n);
}

bool FluidShape::PushOut(glm::vec2 p, float r, glm::vec2 side, glm::vec2& out, glm::vec2& n) const {
    float R = radius + r;
    if (type == Type::Circle) {
        glm::vec2 m = p - vertices[0];
        float dd = glm::dot(m, m);
        if (dd >= R * R) return false;
        float d = std::sqrt(dd);
        // At the very centre m has no usable direction, so side decides, or straight up when side
        // is zero.
        n = d > 1e-6f ? m / d : (glm::dot(side, side) > 0.0f ? glm::normalize(side) : glm::vec2(0.0f, 1.0f));
        out = vertices[0] + n * R;
        return true;
    }
    if (type == Type::Segment) {
        glm::vec2 a = vertices[0];
        glm::vec2 e = vertices[1] - a;
        float ee = glm::dot(e, e);
        float s = ee > 0.0f ? std::clamp(glm::dot(p - a, e) / ee, 0.0f, 1.0f) : 0.0f;
        glm::vec2 c = a + e * s;
        glm::vec2 m = p - c;
        float dd = glm::dot(m, m);
        if (dd >= R * R) return false;
        float d = std::sqrt(dd);
        if (d > 1e-6f) {
            n = m / d;
        } else {
            n = normals[0];
            if (glm::dot(side, n) < 0.0f) n = -n;
        }
        out = c + n * R;
        return true;
    }
    // Convex polygon: the edge of greatest separation decides the region.
    int best = 0;
    float sep = -1e30f;
    for (int i = 0; i < count; ++i) {
        float s = glm::dot(normals[i], p - vertices[i]);
        // One edge further away than R is enough to separate a convex shape from the disk.
        if (s > R) return false;
        if (s > sep) {
            sep = s;
            best = i;
        }
    }
    if (sep <= 0.0f) {  // centre inside the core polygon
        n = normals[best];
        // sep is negative here: 0.3 deep with R = 0.1 moves the centre 0.4 outward through the
        // nearest edge.
        out = p + n * (R - sep);
        return true;
    }
    glm::vec2 a = vertices[best];
    glm::vec2 b = vertices[(best + 1) % count];
    glm::vec2 e = b - a;
    float ee = glm::dot(e, e);
    float s = ee > 0.0f ? std::clamp(glm::dot(p - a, e) / ee, 0.0f, 1.0f) : 0.0f;
    glm::vec2 c = a + e * s;
    // Strictly between the edge's ends, the separation is the true distance and has already passed
    // the R test.
    if (s > 0.0f && s < 1.0f) {
        n = normals[best];
        out = c + n * R;
        return true;
    }
    // Corner region: the nearest point may belong to the neighbouring edge's vertex.
    glm::vec2 m = p - c;
    float dd = glm::dot(m, m);
    // Near a corner, passing every edge test is not enough: 0.8 beyond both sides of a right angle
    // with R = 1 gives dd = 1.28, so there is no overlap.
    if (dd >= R * R) return false;
    float d = std::sqrt(dd);
    n = d > 1e-6f ? m / d : normals[best];
    out = c + n * R;
    return true;
}

} // namespace engine
