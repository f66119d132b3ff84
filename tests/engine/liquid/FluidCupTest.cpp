// The fluid in the benchmark's reference cup: how high N particles stand once settled (against
// what their volume fills in that cup) and how calm they are after the benchmark's 200 settle
// steps.
#include "engine/liquid/Box2DFluidCoupling.h"
#include "engine/liquid/FluidSolver.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <glm/geometric.hpp>
#include <cstdio>

namespace {

constexpr float kDt = 0.02f;

// The reference cup of bench/liquid_bench.cpp: floor (-3, 0)-(3, 0), walls leaning out to
// x = +-3.5 at y = 10.
struct Cup {
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::unique_ptr<engine::FluidSolver> fluid;
    engine::Box2DFluidCoupling coupling{world};

    explicit Cup(int n) {
        b2BodyDef bd;
        b2Body* cup = world.CreateBody(&bd);
        b2EdgeShape e;
        e.SetTwoSided({-3.0f, 0.0f}, {3.0f, 0.0f});
        cup->CreateFixture(&e, 0.0f);
        e.SetTwoSided({-3.0f, 0.0f}, {-3.5f, 10.0f});
        cup->CreateFixture(&e, 0.0f);
        e.SetTwoSided({3.0f, 0.0f}, {3.5f, 10.0f});
        cup->CreateFixture(&e, 0.0f);
        engine::FluidDef def;
        def.capacity = n;
        fluid = std::make_unique<engine::FluidSolver>(def);
        for (int i = 0; i < n; ++i) fluid->Add({-2.5f + 0.2f * float(i % 25), 0.2f + 0.2f * float(i / 25)});
    }
    void Step() {
        coupling.Gather(*fluid, kDt);
        fluid->Step(kDt, coupling.Solids());
        coupling.Apply();
        world.Step(kDt, 8, 3);
    }
    static float HalfWidth(float y) { return 3.0f + 0.05f * y; }
    bool InCup(glm::vec2 p) const { return p.y > -0.5f && p.y < 10.0f && std::abs(p.x) < HalfWidth(p.y); }
    /// The surface: the top of the particles in the middle two units of the cup.
    float Level() const {
        std::vector<float> ys;
        for (int k = 0; k < fluid->LiveCount(); ++k)
            if (std::abs(fluid->LivePosition(k).x) < 1.0f) ys.push_back(fluid->LivePosition(k).y);
        std::sort(ys.begin(), ys.end());
        return ys.empty() ? 0.0f : ys[ys.size() - 1 - ys.size() / 50] + fluid->Def().particleRadius;
    }
    /// The height N particles of area restSpacing^2 fill in the cup: 6H + H^2 / 20 = N s^2.
    float VolumeLevel() const {
        const float s = fluid->Def().restSpacing, a = float(fluid->LiveCount()) * s * s;
        return (-6.0f + std::sqrt(36.0f + 4.0f * a / 20.0f)) * 10.0f;
    }
};

class FluidCupTest : public ::testing::TestWithParam<int> {};

TEST_P(FluidCupTest, IsCalmAfterTheSettleStepsAndFillsWhatItsVolumeFills) {
    Cup cup(GetParam());
    for (int i = 0; i < 200; ++i) cup.Step();
    // The speeds after the settle steps, of the particles in the cup. 2,000 particles overflow
    // it; those that leave it within the next second are overflowing, not settling.
    std::vector<std::pair<int, float>> speeds;
    for (int k = 0; k < cup.fluid->LiveCount(); ++k)
        if (cup.InCup(cup.fluid->LivePosition(k)))
            speeds.push_back({cup.fluid->LiveId(k), glm::length(cup.fluid->LiveVelocity(k))});
    for (int i = 0; i < 50; ++i) cup.Step();
    float calm = 0.0f;
    for (const auto& [id, speed] : speeds)
        if (cup.InCup(cup.fluid->Position(id))) calm = std::max(calm, speed);
    for (int i = 0; i < 250; ++i) cup.Step();
    const float level = cup.Level(), volume = cup.VolumeLevel();
    RecordProperty("max_speed", std::to_string(calm));
    RecordProperty("level", std::to_string(level));
    std::printf("N %d: fastest after 200 steps %.3f units/s; level %.2f for a volume level of %.2f (%.1f%%)\n",
                GetParam(), calm, level, volume, 100.0f * (level - volume) / volume);
    EXPECT_LT(calm, 1.0f) << "after 200 settle steps";
    if (volume < 9.5f) {   // (2,000 overflow the cup)
        EXPECT_NEAR(level, volume, 0.1f * volume);
    }
}

INSTANTIATE_TEST_SUITE_P(Particles, FluidCupTest, ::testing::Values(250, 1000, 2000));

} // namespace
