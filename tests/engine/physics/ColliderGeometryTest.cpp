/*
 * Feeds outlines, circles and segments to ColliderGeometry and checks what it stores or refuses.
 * AddPolygon cuts an outline into convex pieces whose corners lie one after another in `points`,
 * with the corner count of each piece in `polygonSizes`, so the two must be walked in step. A
 * refused outline stores nothing and leaves a reason in `problem`. The polygon test compares areas
 * and not corners, since an outline can be cut in more than one correct way.
 */
#include "engine/physics/ColliderGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine::ColliderGeometry;

namespace {

// Signed area by the shoelace formula, positive for counter-clockwise corners: the unit square
// sums to 0 + 1 + 1 + 0 = 2, half of which is 1. `start` moves on by n, ready for the next piece.
float PieceArea(const ColliderGeometry& g, size_t& start, int n) {
    float a = 0;
    for (int i = 0; i < n; ++i) {
        glm::vec2 p = g.points[start + static_cast<size_t>(i)], q = g.points[start + static_cast<size_t>((i + 1) % n)];
        a += p.x * q.y - p.y * q.x;
    }
    start += static_cast<size_t>(n);
    return a * 0.5f;
}

struct PolygonCase {
    const char* name;
    std::vector<glm::vec2> outline;
    bool accepted;
    float area;      // total of the pieces
    int maxPieces;   // at most this many pieces
};

// Corners on the unit circle, counter-clockwise from (1, 0).
std::vector<glm::vec2> RegularPolygon(int n) {
    std::vector<glm::vec2> p;
    for (int i = 0; i < n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        p.emplace_back(std::cos(a), std::sin(a));
    }
    return p;
}

float RegularArea(int n) { return 0.5f * static_cast<float>(n) * std::sin(6.2831853f / static_cast<float>(n)); }

TEST(ColliderGeometryTest, PolygonsBecomeConvexPiecesBox2DAccepts) {
    // A 20-gon falls into 18 triangles and a piece of 8 corners holds 6 of them, so 3 pieces are
    // the least and 4 are allowed. The cup's area is its floor, 0.8, plus two walls of 0.56,
    // together 1.92.
    const PolygonCase cases[] = {
        {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, 1.0f, 1},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true, 1.0f, 1},
        {"repeated and closing points", {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true, 1.0f, 1},
        {"straight-through vertex", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, true, 1.0f, 1},
        {"octagon in one piece", RegularPolygon(8), true, RegularArea(8), 1},
        {"20-gon as a fan", RegularPolygon(20), true, RegularArea(20), 4},
        {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, true, 3.0f, 4},
        {"U-shaped cup", {{-2, 0}, {2, 0}, {2, 3}, {1.8f, 3}, {1.8f, 0.2f}, {-1.8f, 0.2f}, {-1.8f, 3}, {-2, 3}},
         true, 4 * 0.2f + 2 * 0.2f * 2.8f, 6},
        {"collinear points", {{0, 0}, {1, 0}, {2, 0}}, false, 0, 0},
        {"two points", {{0, 0}, {1, 1}}, false, 0, 0},
        {"all within the weld distance", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, false, 0, 0},
        {"NaN point", {{0, 0}, {1, 0}, {NAN, 1}}, false, 0, 0},
    };
    for (const auto& c : cases) {
        ColliderGeometry g;
        bool ok = g.AddPolygon(c.outline);
        EXPECT_EQ(ok, c.accepted) << c.name << ": " << g.problem;
        if (!c.accepted) {
            EXPECT_FALSE(g.problem.empty()) << c.name;
            EXPECT_TRUE(g.Empty()) << c.name;
            continue;
        }
        EXPECT_TRUE(g.problem.empty()) << c.name << ": " << g.problem;
        EXPECT_LE(static_cast<int>(g.polygonSizes.size()), c.maxPieces) << c.name;
        float total = 0;
        size_t start = 0;
        for (int n : g.polygonSizes) {
            // Box2D polygons have at least 3 corners and, by default, at most 8.
            EXPECT_GE(n, 3) << c.name;
            EXPECT_LE(n, 8) << c.name;
            float a = PieceArea(g, start, n);
            // Checked for each piece, because in the total a clockwise piece could cancel the
            // excess of an overlapping one.
            EXPECT_GT(a, 0) << c.name << ": pieces run counter-clockwise";
            total += a;
        }
        EXPECT_NEAR(total, c.area, 1e-4f) << c.name;
    }
}

TEST(ColliderGeometryTest, SelfCrossingOutlineIsReportedNotTrusted) {
    ColliderGeometry g;
    // The two halves wind in opposite directions and cancel: the cross products -4 and 4 give a
    // signed area of 0.
    g.AddPolygon(std::vector<glm::vec2>{{0, 0}, {2, 2}, {2, 0}, {0, 2}});   // a bow tie
    EXPECT_FALSE(g.problem.empty());
}

TEST(ColliderGeometryTest, CirclesAndSegmentsRefuseWhatCannotCollide) {
    // One object takes all the calls, so the counts of 1 below also show that refused shapes were
    // not stored.
    ColliderGeometry g;
    EXPECT_TRUE(g.AddCircle({1, 2}, 0.5f));
    EXPECT_FALSE(g.AddCircle({1, 2}, 0));
    EXPECT_FALSE(g.AddCircle({1, 2}, INFINITY));
    EXPECT_FALSE(g.AddCircle({NAN, 2}, 1));
    EXPECT_TRUE(g.AddSegment({0, 0}, {1, 0}));
    EXPECT_FALSE(g.AddSegment({0, 0}, {0.001f, 0}));
    EXPECT_FALSE(g.AddSegment({0, 0}, {INFINITY, 0}));
    EXPECT_EQ(g.circles.size(), 1u);
    EXPECT_EQ(g.segments.size(), 1u);
    g.Clear();
    EXPECT_TRUE(g.Empty());
    EXPECT_TRUE(g.problem.empty());
}

} // namespace
