// The liquid against Box2D rigid circles in the reference cup, and the metaball picture.
//
// Reference cup: a static body with the edges (-3, 0)-(3, 0), (-3, 0)-(-3.5, 10) and
// (3, 0)-(3.5, 10); N particles of radius 0.1 placed 25 to a row from (-2.5, 0.2) at spacing 0.2;
// gravity (0, -9.81); steps of 0.02 s; 200 steps to settle before timing. One iteration is one
// step. Compare BM_Fluid/N with BM_Box2DCircles/N (8 velocity, 3 position iterations);
// BM_Fluid runs 250 to 16,000 particles (a capacity far past the game's 3,000; most overflow).
#include "engine/liquid/Box2DFluidCoupling.h"
#include "engine/liquid/FluidSolver.h"
#include "engine/liquid/MetaballRasterizer.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kDt = 0.02f;
constexpr int kSettleSteps = 200;

void AddCup(b2World& world) {
    b2BodyDef bd;
    b2Body* cup = world.CreateBody(&bd);
    b2EdgeShape e;
    e.SetTwoSided({-3.0f, 0.0f}, {3.0f, 0.0f});
    cup->CreateFixture(&e, 0.0f);
    e.SetTwoSided({-3.0f, 0.0f}, {-3.5f, 10.0f});
    cup->CreateFixture(&e, 0.0f);
    e.SetTwoSided({3.0f, 0.0f}, {3.5f, 10.0f});
    cup->CreateFixture(&e, 0.0f);
}

b2Vec2 Start(int i) { return {-2.5f + 0.2f * float(i % 25), 0.2f + 0.2f * float(i / 25)}; }

struct FluidCup {
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::unique_ptr<engine::FluidSolver> fluid;
    engine::Box2DFluidCoupling coupling{world};

    explicit FluidCup(int n) {
        AddCup(world);
        engine::FluidDef def;
        def.capacity = n;
        fluid = std::make_unique<engine::FluidSolver>(def);
        for (int i = 0; i < n; ++i) fluid->Add({Start(i).x, Start(i).y});
    }
    void Step() {
        coupling.Gather(*fluid, kDt);
        fluid->Step(kDt, coupling.Solids());
        coupling.Apply();
        world.Step(kDt, 8, 3);
    }
};

void BM_Fluid(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    FluidCup cup(n);
    for (int i = 0; i < kSettleSteps; ++i) cup.Step();
    for (auto _ : state) cup.Step();
    state.counters["particles"] = cup.fluid->LiveCount();
    state.counters["pairs_per_particle"] = double(cup.fluid->PairCount()) / cup.fluid->LiveCount();
    // The volume kept: where the liquid's surface stands (the top of the particles in the middle
    // two units, less a few splashes) against the height their rest volume fills in the cup
    // (6 H + H^2 / 20 = N restSpacing^2). Only while the cup holds them all.
    const float s = cup.fluid->Def().restSpacing;
    const float fills = (-6.0f + std::sqrt(36.0f + 4.0f * float(n) * s * s / 20.0f)) * 10.0f;
    if (fills < 9.5f && cup.fluid->LiveCount() > 0) {
        std::vector<float> ys;
        for (int k = 0; k < cup.fluid->LiveCount(); ++k)
            if (std::abs(cup.fluid->LivePosition(k).x) < 1.0f) ys.push_back(cup.fluid->LivePosition(k).y);
        std::sort(ys.begin(), ys.end());
        const float level = ys[ys.size() - 1 - ys.size() / 50] + cup.fluid->Def().particleRadius;
        state.counters["volume_kept"] = level / fills;
    }
    state.counters["ns_per_particle"] = benchmark::Counter(
        double(n) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Box2DCircles(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    b2World world(b2Vec2(0.0f, -9.81f));
    AddCup(world);
    b2CircleShape circle;
    circle.m_radius = 0.1f;
    for (int i = 0; i < n; ++i) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = Start(i);
        world.CreateBody(&bd)->CreateFixture(&circle, 1.0f);
    }
    for (int i = 0; i < kSettleSteps; ++i) world.Step(kDt, 8, 3);
    for (auto _ : state) world.Step(kDt, 8, 3);
    state.counters["ns_per_particle"] = benchmark::Counter(
        double(n) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MetaballFrame(benchmark::State& state) {
    // 2,000 particles settled in the reference cup, drawn into a 540 x 960 picture that shows
    // 10.8 x 19.2 world units around the cup.
    FluidCup cup(2000);
    for (int i = 0; i < kSettleSteps; ++i) cup.Step();
    std::vector<engine::MetaballParticle> particles;
    for (int k = 0; k < cup.fluid->LiveCount(); ++k) {
        float t = float(k % 3) / 2.0f;
        particles.push_back({cup.fluid->LivePosition(k), {1.0f - t, 0.4f, t, 1.0f}, {0.2f, 0.1f, 0.1f, 0.85f}});
    }
    engine::MetaballRasterizer raster;
    engine::PixelBuffer frame(540, 960);
    for (auto _ : state) {
        raster.Rasterize(frame, particles.data(), static_cast<int>(particles.size()), {-5.4f, -4.0f},
                         {10.8f, 19.2f});
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    state.counters["particles"] = static_cast<double>(particles.size());
}

} // namespace

BENCHMARK(BM_Fluid)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DCircles)->Arg(250)->Arg(1000)->Arg(4000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MetaballFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
