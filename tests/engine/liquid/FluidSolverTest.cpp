#include "engine/core/Log.h"
#include "engine/liquid/Box2DFluidCoupling.h"
#include "engine/liquid/FluidSolver.h"

#include <box2d/box2d.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using engine::FluidDef;
using engine::FluidShape;
using engine::FluidSolver;

constexpr float kDt = 0.02f;

// The reference cup: floor (-3, 0)-(3, 0), walls up to (-3.5, 10) and (3.5, 10).
std::vector<FluidShape> Cup() {
    return {FluidShape::Segment({-3, 0}, {3, 0}), FluidShape::Segment({-3, 0}, {-3.5f, 10}),
            FluidShape::Segment({3, 0}, {3.5f, 10})};
}

void FillRows(FluidSolver& s, int n) {
    for (int i = 0; i < n; ++i) s.Add({-2.5f + 0.2f * float(i % 25), 0.2f + 0.2f * float(i / 25)});
}

bool InCup(glm::vec2 p) {
    const float wall = 3.0f + 0.05f * p.y;  // walls lean out by 0.5 over 10
    return p.y > 0.0f && p.y < 10.5f && std::abs(p.x) < wall;
}

// Height of the liquid surface: the 98th percentile of particle heights plus a radius, so a few
// splashing drops do not count.
float Surface(const FluidSolver& s) {
    std::vector<float> ys;
    for (int k = 0; k < s.LiveCount(); ++k) ys.push_back(s.LivePosition(k).y);
    std::sort(ys.begin(), ys.end());
    return ys[ys.size() * 98 / 100] + s.Def().particleRadius;
}

TEST(FluidSolver, ReferenceCupSettlesKeepsEveryParticleAndHoldsItsVolume) {
    engine::LogCapture log;
    FluidSolver s;
    auto cup = Cup();
    FillRows(s, 1000);
    float at3 = 0.0f;
    int escaped = 0;
    for (int step = 1; step <= 500; ++step) {
        s.Step(kDt, cup);
        for (int k = 0; k < s.LiveCount(); ++k) escaped += InCup(s.LivePosition(k)) ? 0 : 1;
        if (step == 150) at3 = Surface(s);
    }
    const float at10 = Surface(s);
    // Packed at rest spacing (one particle per 0.2 x 0.2), 1,000 particles cover 40 square units;
    // the cup is 6 + 0.1 y wide, so they would stand H high with 6 H + 0.05 H^2 = 40.
    const float packed = (-6.0f + std::sqrt(36.0f + 4.0f * 0.05f * 40.0f)) / (2.0f * 0.05f);
    EXPECT_EQ(s.LiveCount(), 1000);
    EXPECT_EQ(escaped, 0) << "particle-steps outside the cup";
    EXPECT_NEAR(at10, packed, 0.15f * packed);
    EXPECT_NEAR(at3, at10, 0.05f * at10) << "not settled after 3 s";
    double speed2 = 0;
    for (int k = 0; k < s.LiveCount(); ++k) {
        glm::vec2 v = s.LiveVelocity(k);
        speed2 += v.x * v.x + v.y * v.y;
    }
    EXPECT_LT(std::sqrt(speed2 / s.LiveCount()), 0.3) << "still moving after 10 s";
    EXPECT_EQ(log.Count("", engine::LogLevel::Error), 0) << log.Text();
}

TEST(FluidSolver, NearAShapeOnlyTheSpeedTowardsItIsTakenAway) {
    // One particle, no gravity, 0.06 off a floor (inside the contact skin of 0.1, not touching).
    // After a step it is 0.05 off, half-way into the skin: half its speed towards the floor is
    // gone, across it stays; moving away it keeps everything. A body takes the momentum.
    struct Case {
        const char* name;
        glm::vec2 velocity;
        bool dynamic;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {"towards", {0.3f, -0.5f}, false, {0.3f, -0.25f}},
        {"away", {0.3f, 0.5f}, false, {0.3f, 0.5f}},
        {"towards a body", {0.0f, -0.5f}, true, {0.0f, -0.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FluidDef def;
        def.gravity = {0.0f, 0.0f};
        def.damping = 0.0f;
        FluidSolver s(def);
        std::vector<FluidShape> floor{FluidShape::Box({0.0f, -1.0f}, {5.0f, 1.0f})};
        floor[0].dynamic = c.dynamic;
        const int id = s.Add({0.0f, def.particleRadius + 0.06f}, c.velocity);
        s.Step(kDt, floor);
        const glm::vec2 v = s.Velocity(id);
        EXPECT_NEAR(v.x, c.expected.x, 0.02f);
        EXPECT_NEAR(v.y, c.expected.y, 0.02f);
        if (c.dynamic) EXPECT_LT(floor[0].impulse.y, 0.0f) << "the body is pushed down";
    }
}

TEST(FluidSolver, SidewaysGravityEmptiesTheCupOverItsRim) {
    FluidSolver s;
    auto cup = Cup();
    FillRows(s, 300);
    for (int i = 0; i < 50; ++i) s.Step(kDt, cup);
    ASSERT_TRUE(s.SetGravity({9.81f, 0.0f}));  // phone tilted fully to the right
    // The rim is 10 units along a floor sloping 3 degrees; the damping that lets a poured cup
    // settle (FluidDef::damping) makes the run-out take about 20 s.
    for (int i = 0; i < 1000; ++i) s.Step(kDt, cup);
    // What stays is a film on the right wall (now the floor): a row or two of particles.
    int inside = 0, throughWall = 0, offWall = 0;
    for (int k = 0; k < s.LiveCount(); ++k) {
        glm::vec2 p = s.LivePosition(k);
        const float wall = 3.0f + 0.05f * p.y;
        if (InCup(p)) {
            ++inside;
            if (wall - p.x > 0.6f) ++offWall;   // more than three rows off the wall
        } else if (p.y < 10.0f && p.x > wall - 0.1f && p.x < wall + 0.5f) {
            ++throughWall;  // left through the wall instead of over the rim
        }
    }
    EXPECT_LT(inside, 300 * 2 / 5) << "most of the liquid should have run out";
    EXPECT_EQ(offWall, 0) << "particles still standing in the cup";
    EXPECT_EQ(throughWall, 0);
}

struct WallCase {
    const char* name;
    FluidShape wall;
};

TEST(FluidSolver, ThinWallsHoldParticlesAtTheSpeedLimit) {
    // Walls 0.1 thick (or a bare segment) at x = 1; particles fired at them at full speed from
    // every angle must stay on their side.
    // Walls long enough that nothing can fly round their ends within the test.
    glm::vec2 box[4] = {{0.95f, -50}, {1.05f, -50}, {1.05f, 50}, {0.95f, 50}};
    const WallCase cases[] = {
        {"segment", FluidShape::Segment({1, -50}, {1, 50})},
        {"box", FluidShape::Polygon(box, 4)},
        {"skinned box", FluidShape::Polygon(box, 4, 0.01f)},
        {"tilted box", FluidShape::Box({1.0f, 0.0f}, {0.05f, 50.0f}, 0.3f)},
    };
    for (const auto& c : cases) {
        FluidDef def;
        def.gravity = {0, 0};
        def.capacity = 64;
        FluidSolver s(def);
        std::vector<FluidShape> shapes{c.wall};
        for (int i = 0; i < 40; ++i) {
            float a = -1.2f + 2.4f * float(i) / 39.0f;
            s.Add({0.0f, -2.0f + 0.1f * float(i)}, {100.0f * std::cos(a), 100.0f * std::sin(a)});
        }
        for (int step = 0; step < 50; ++step) s.Step(kDt, shapes);
        // Every particle must still be on the side of the wall's middle line it started on.
        const glm::vec2 mid = 0.5f * (c.wall.vertices[0] + c.wall.vertices[c.wall.count / 2]);
        const glm::vec2 normal = c.wall.normals[c.wall.type == FluidShape::Type::Segment ? 0 : 1];
        const float startSide = glm::dot(glm::vec2(0.0f, 0.0f) - mid, normal);
        for (int k = 0; k < s.LiveCount(); ++k)
            EXPECT_GT(glm::dot(s.LivePosition(k) - mid, normal) * startSide, 0.0f)
                << c.name << ": particle " << s.LiveId(k) << " crossed";
    }
}

TEST(FluidSolver, ParticlesRainingOnSolidsNeverEndInsideThem) {
    // A shower of particles on a circle, a turned box and a triangle: none may end a step
    // overlapping a solid by more than a hair.
    glm::vec2 tri[3] = {{1.5f, 0.0f}, {3.0f, 0.0f}, {2.25f, 1.0f}};
    std::vector<FluidShape> solids{FluidShape::Circle({-2.0f, 0.5f}, 0.5f), FluidShape::Box({0, 0.5f}, {0.6f, 0.3f}, 0.4f),
                                   FluidShape::Polygon(tri, 3), FluidShape::Segment({-4, -1}, {4, -1})};
    FluidDef def;
    def.capacity = 400;
    FluidSolver s(def);
    for (int step = 0; step < 150; ++step) {
        if (step < 40)
            for (int i = 0; i < 10; ++i) s.Add({-3.5f + 0.7f * float(i), 3.0f}, {0.0f, -8.0f});
        s.Step(kDt, solids);
        for (int k = 0; k < s.LiveCount(); ++k)
            for (size_t j = 0; j < solids.size(); ++j)
                ASSERT_FALSE(solids[j].Contains(s.LivePosition(k), def.particleRadius - 0.01f))
                    << "step " << step << ": particle inside solid " << j;
    }
    EXPECT_EQ(s.LiveCount(), 400);
}

TEST(FluidShape, QuickApartTestNeverHidesAContact) {
    // The solver skips the exact sweep when Apart says the path stays out of reach, so Apart
    // must never be true for a path that touches, starts inside or ends inside the shape. Paths
    // of every length around each kind of shape, many grazing it.
    const glm::vec2 tri[] = {{0, 0}, {1, 0}, {0.2f, 0.8f}};
    const FluidShape shapes[] = {FluidShape::Circle({0.3f, 0.2f}, 0.5f), FluidShape::Box({0, 0}, {1, 0.5f}, 0.3f),
                                 FluidShape::Segment({-1, 0}, {1, 0.2f}), FluidShape::Segment({-1, 0}, {1, 0}, 0.05f),
                                 FluidShape::Polygon(tri, 3, 0.02f)};
    const float r = 0.1f, margin = 1e-5f;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24) * 2.0f - 1.0f;  // -1..1
    };
    for (const FluidShape& s : shapes) {
        int apart = 0, touching = 0;
        for (int n = 0; n < 20000; ++n) {
            const glm::vec2 p0{2.0f * next(), 2.0f * next()};
            const float reach = n % 2 ? 0.05f : 1.5f;
            const glm::vec2 p1 = p0 + reach * glm::vec2(next(), next());
            float t;
            glm::vec2 nrm, out;
            const bool meets = s.Contains(p0, r) || s.Sweep(p0, p1, r, t, nrm) || s.PushOut(p1, r, p0 - p1, out, nrm);
            touching += meets;
            if (!s.Apart(p0, p1, r, margin)) continue;
            ++apart;
            ASSERT_FALSE(meets) << "type " << int(s.type) << ": (" << p0.x << ", " << p0.y << ") -> (" << p1.x << ", "
                                << p1.y << ")";
        }
        EXPECT_GT(apart, 5000) << "type " << int(s.type) << ": the quick test should clear most far paths";
        EXPECT_GT(touching, 1000) << "type " << int(s.type);
    }
    // A particle the collision has just put back on the floor (a hair off it) is cleared
    // without the sweep; one that sinks into it is not.
    const FluidShape floor = FluidShape::Segment({-3, 0}, {3, 0});
    EXPECT_TRUE(floor.Apart({0, r + 1e-4f}, {0.5f, r + 1e-4f}, r, margin));
    EXPECT_FALSE(floor.Apart({0, r + 1e-4f}, {0.5f, r - 1e-4f}, r, margin));
}

TEST(FluidSolver, FarApartParticlesSharingAGridSlotDoNotInteract) {
    // The cell table wraps: cells a multiple of its size apart share a slot. Particles there
    // (and ones very far away) must neither push each other nor be lost.
    FluidDef def;
    def.gravity = {0, 0};
    def.capacity = 8;
    FluidSolver s(def);
    const float h = def.interactionRadius;
    const glm::vec2 at[] = {{0.05f, 0.05f}, {0.05f + 128 * h, 0.05f}, {0.05f, 0.05f + 64 * h},
                            {0.05f + 128 * h, 0.05f + 64 * h}, {1e7f, -1e7f}};
    int ids[5];
    for (int i = 0; i < 5; ++i) ids[i] = s.Add(at[i]);
    for (int step = 0; step < 20; ++step) s.Step(kDt);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.Position(ids[i]), at[i]) << "particle " << i << " moved";
        EXPECT_EQ(s.Velocity(ids[i]), glm::vec2(0.0f));
    }
    EXPECT_EQ(s.PairCount(), 0u);
}

TEST(FluidSolver, RefusesInputThatIsNotFinite) {
    engine::LogCapture log;
    FluidDef def;
    def.capacity = 4;
    FluidSolver s(def);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(s.Add({nan, 0}), -1);
    EXPECT_EQ(s.Add({0, 0}, {0, inf}), -1);
    int id = s.Add({0, 1});
    ASSERT_GE(id, 0);
    EXPECT_FALSE(s.SetPosition(id, {inf, 0}));
    EXPECT_FALSE(s.SetVelocity(id, {0, nan}));
    EXPECT_FALSE(s.SetGravity({nan, -9.81f}));
    EXPECT_EQ(s.Gravity(), glm::vec2(0.0f, -9.81f));
    s.Step(kDt);
    s.Step(std::numeric_limits<float>::quiet_NaN());  // ignored
    glm::vec2 p = s.Position(id);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_EQ(s.LiveCount(), 1);
    EXPECT_GE(log.Count("not finite", engine::LogLevel::Warning) + log.Count("refused", engine::LogLevel::Warning), 6)
        << log.Text();
}

TEST(FluidSolver, ClampsBrokenSettingsWithAWarning) {
    struct Case {
        const char* what;
        void (*apply)(FluidDef&);
        bool (*ok)(const FluidDef&);
    };
    const Case cases[] = {
        {"particleRadius", [](FluidDef& d) { d.particleRadius = -1; }, [](const FluidDef& d) { return d.particleRadius > 0; }},
        {"restSpacing", [](FluidDef& d) { d.restSpacing = 0; }, [](const FluidDef& d) { return d.restSpacing > 0; }},
        {"interactionRadius", [](FluidDef& d) { d.interactionRadius = 0.1f; },
         [](const FluidDef& d) { return d.interactionRadius > d.restSpacing; }},
        {"capacity", [](FluidDef& d) { d.capacity = 0; }, [](const FluidDef& d) { return d.capacity >= 1; }},
        {"maxSpeed", [](FluidDef& d) { d.maxSpeed = std::numeric_limits<float>::quiet_NaN(); },
         [](const FluidDef& d) { return d.maxSpeed > 0; }},
        {"iterations", [](FluidDef& d) { d.iterations = -3; }, [](const FluidDef& d) { return d.iterations >= 1; }},
        {"viscosity", [](FluidDef& d) { d.viscosity = -0.5f; }, [](const FluidDef& d) { return d.viscosity >= 0; }},
        {"bulkDamping", [](FluidDef& d) { d.bulkDamping = -2.0f; }, [](const FluidDef& d) { return d.bulkDamping >= 0; }},
        {"compressionViscosity", [](FluidDef& d) { d.compressionViscosity = std::numeric_limits<float>::infinity(); },
         [](const FluidDef& d) { return std::isfinite(d.compressionViscosity) && d.compressionViscosity >= 0; }},
        {"contactSkin", [](FluidDef& d) { d.contactSkin = -0.1f; }, [](const FluidDef& d) { return d.contactSkin >= 0; }},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        FluidDef def;
        c.apply(def);
        FluidSolver s(def);
        EXPECT_TRUE(c.ok(s.Def())) << c.what;
        EXPECT_TRUE(log.Count(c.what, engine::LogLevel::Warning) >= 1) << c.what << "\n" << log.Text();
        FillRows(s, std::min(s.Capacity(), 10));
        s.Step(kDt);  // still runs
    }
}

TEST(FluidSolver, FullSolverRefusesMoreAndReusesFreedIds) {
    FluidDef def;
    def.capacity = 3;
    FluidSolver s(def);
    int a = s.Add({0, 0}), b = s.Add({1, 0}), c = s.Add({2, 0});
    EXPECT_TRUE(s.Full());
    EXPECT_EQ(s.Add({3, 0}), -1);
    s.Remove(b);
    EXPECT_FALSE(s.Alive(b));
    s.Step(kDt);  // packed order changes; ids stay
    int d = s.Add({5, 5});
    EXPECT_EQ(d, b);
    EXPECT_EQ(s.Position(d), glm::vec2(5, 5));
    EXPECT_NEAR(s.Position(c).x, 2.0f, 1e-3f);
    EXPECT_NEAR(s.Position(a).x, 0.0f, 1e-3f);
    s.Remove(99);  // unknown ids are ignored
    s.Remove(-1);
    EXPECT_EQ(s.LiveCount(), 3);
}

TEST(FluidSolver, FloatingBodyIsHeldUpByTheLiquidAndPushesItAside) {
    // A narrow Box2D tank of liquid; a light box dropped on it must come to rest on the surface
    // instead of sinking to the floor, and the particles must give way around it.
    b2World world(b2Vec2(0, -9.81f));
    b2BodyDef bd;
    b2Body* tank = world.CreateBody(&bd);
    b2EdgeShape e;
    e.SetTwoSided({-1.5f, 0}, {1.5f, 0});
    tank->CreateFixture(&e, 0);
    e.SetTwoSided({-1.5f, 0}, {-1.5f, 6});
    tank->CreateFixture(&e, 0);
    e.SetTwoSided({1.5f, 0}, {1.5f, 6});
    tank->CreateFixture(&e, 0);

    FluidDef def;
    def.capacity = 300;
    FluidSolver s(def);
    for (int i = 0; i < 300; ++i) s.Add({-1.4f + 0.2f * float(i % 15), 0.1f + 0.2f * float(i / 15)});
    engine::Box2DFluidCoupling coupling(world);
    auto step = [&] {
        coupling.Gather(s, kDt);
        s.Step(kDt, coupling.Solids());
        coupling.Apply();
        world.Step(kDt, 8, 3);
    };
    for (int i = 0; i < 60; ++i) step();
    float surface = Surface(s);

    b2BodyDef boxDef;
    boxDef.type = b2_dynamicBody;
    boxDef.position.Set(0.0f, surface + 1.0f);
    b2Body* box = world.CreateBody(&boxDef);
    b2PolygonShape shape;
    shape.SetAsBox(0.3f, 0.2f);
    box->CreateFixture(&shape, 0.5f);  // half as dense as the liquid
    for (int i = 0; i < 150; ++i) step();

    EXPECT_GT(box->GetPosition().y, surface * 0.6f) << "the box sank (surface " << surface << ")";
    EXPECT_LT(box->GetPosition().y, surface + 0.5f) << "the box never reached the liquid";
    for (int k = 0; k < s.LiveCount(); ++k) {
        glm::vec2 p = s.LivePosition(k);
        EXPECT_FALSE(FluidShape::Box({box->GetPosition().x, box->GetPosition().y}, {0.3f, 0.2f}, box->GetAngle())
                         .Contains(p, 0.05f))
            << "particle inside the box at " << p.x << ", " << p.y;
    }
}

} // namespace
