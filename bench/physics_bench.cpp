// Cost of the rigid-body layer in a play scene, to keep it a small share of the frame budget.
//   BM_PhysicsStep/N: one fixed step of a cup (three edges) holding N settled toppings (boxes and
//     circles, every fourth under a buoyancy area), with the scene sync, buoyancy and trigger
//     delivery included (real time per step).
//   BM_Raycast: the three downward surface rays a frame casts into that cup with 100 toppings.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ManualClock.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

#include <benchmark/benchmark.h>

namespace {

struct CupScene {
    engine::ManualClock clock;
    engine::Engine eng{clock};
    engine::PhysicsWorld world;

    explicit CupScene(int toppings) {
        engine::Log::SetStderr(false);
        eng.AddSystem(&world);
        auto* cup = eng.scene().CreateGameObject("Cup");
        cup->AddComponent<engine::EdgeCollider2D>()->points = {{-3.5f, 10}, {-3, 0}, {3, 0}, {3.5f, 10}};
        for (float x : {-2.0f, 0.0f, 2.0f}) {
            auto* water = eng.scene().CreateGameObject("Water");
            water->transform().SetPosition({x, 0, 0});
            auto* area = water->AddComponent<engine::BoxCollider2D>();
            area->isTrigger = true;
            area->size = {2, 10};
            area->offset = {0, 5};
            auto* e = water->AddComponent<engine::BuoyancyEffector2D>();
            e->surfaceLevel = 3;
            e->density = 1;
        }
        for (int i = 0; i < toppings; ++i) {
            auto* t = eng.scene().CreateGameObject("Topping");
            t->transform().SetPosition({-2.5f + 0.5f * static_cast<float>(i % 10), 0.5f + 0.5f * static_cast<float>(i / 10), 0});
            t->transform().SetLocalScale({0.6f, 0.6f, 1});
            if (i % 2) t->AddComponent<engine::CircleCollider2D>()->radius = 0.3f;
            else t->AddComponent<engine::BoxCollider2D>()->size = {0.6f, 0.6f};
            t->AddComponent<engine::Rigidbody2D>()->mass = i % 4 ? 2.0f : 0.05f;
        }
        for (int i = 0; i < 200; ++i) Step();
    }
    void Step() {
        clock.Advance(std::chrono::milliseconds(20));
        eng.Frame();
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    CupScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.world.FixedStep(scene.eng, 0.02f);
        scene.world.AfterFixedStep(scene.eng);
    }
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(100)->Arg(300)->UseRealTime();

void BM_Raycast(benchmark::State& state) {
    CupScene scene(100);
    for (auto _ : state)
        for (float x : {-2.0f, 0.0f, 2.0f})
            benchmark::DoNotOptimize(engine::Physics2D::Raycast({x, 12}, {0, -1}, 1000, engine::Physics2D::kAllLayers));
}
BENCHMARK(BM_Raycast)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
