// The refill after a shake, played by an input script: a drink poured, topped, finished, drunk
// upside down, then shaken. The saved drink pours back out of its heap as liquid, most of it
// within a second and a half, all of it (none left waiting unseen) within four, and once it has
// settled no drop stays on the rim or in the air beside the cup.
// Captures are left in tiltandsip-refill-run/ in the temporary folder.
#include "GameRun.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/liquid/LiquidParticle.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "game/items/CupManager.h"
#include "game/play/GameManager.h"
#include "game/scene/PlayScene.h"

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const char* kScript = R"(# one drink, drunk upside down and shaken back
5.4   tap   492,912     # closes the app-open ad that follows the loading
5.6   tap   "Play"
6.2   tap   "Drink 0"
7.0   hold  "Valve 0" 11
18.5  tap   "Topping 1"
21    tap   "Finish"
26.5  tilt  180 0.5
31    tilt  0
36    shake 0.5
)";

TEST(RefillRunTest, TheShakenDrinkPoursBackAsLiquidAndLeavesNoDropBehind) {
    const auto captureDir = std::filesystem::temp_directory_path() / "tiltandsip-refill-run";
    app_test::GameRun run("tiltandsip-refill-run/data", kScript, R"({"TOPING": "0,1,2,3,4", "Time_Inter": "200"})",
                          captureDir);
    ASSERT_TRUE(run.Start());
    auto* gm = game::GameManager::Instant();
    ASSERT_NE(gm, nullptr);
    double shaken = -1;
    bool prompted = false;
    while (run.Now() < 40.0 && shaken < 0) {
        run.RunUntil(run.Now() + 0.05);
        prompted = prompted || gm->isShowedShaked;
        if (prompted && !gm->isShowedShaked) shaken = run.Now();
    }
    ASSERT_GT(shaken, 0) << "the shake closed the prompt and poured the drink back";
    auto& scene = run.shell().engine().scene();
    auto waiting = [&] {
        int n = 0, all = 0;
        for (auto* g : scene.FindGameObjectsWithTag("Metaball_liquid")) {
            auto* p = g->GetComponent<engine::LiquidParticle>();
            if (!p || !g->ActiveInHierarchy()) continue;
            ++all;
            n += !p->Simulated();
        }
        return std::make_pair(n, all);
    };
    run.RunUntil(shaken + 0.2);
    const auto [heldAtFirst, saved] = waiting();
    EXPECT_GT(heldAtFirst, 50) << "the drink comes back as a heap that pours out, not all at once";
    run.RunUntil(shaken + 1.5);
    run.Capture("1-pouring-back.png");
    EXPECT_LT(waiting().first, saved / 2) << "most of the drink still waits in its heap 1.5 s after the shake";
    // Settled: all of it back in the cup, nothing beside the glass or over its rim at rest.
    run.RunUntil(shaken + 4.0);
    run.Capture("2-refilled.png");
    EXPECT_EQ(waiting().first, 0) << "part of the drink still waits, unseen, 4 s after the shake";
    EXPECT_EQ(waiting().second, saved) << "the drink poured back into the cup";
    auto* cup = game::CupManager::Instant() ? game::CupManager::Instant()->CurrentCup() : nullptr;
    ASSERT_NE(cup, nullptr);
    float rim = -1e9f, outer = 0.0f;
    for (auto* wall : cup->GetComponents<engine::PolygonCollider2D>())
        for (glm::vec2 p : wall->points) {
            const glm::vec3 at = cup->transform().TransformPoint({p, 0.0f});
            rim = std::max(rim, at.y);
            outer = std::max(outer, std::abs(at.x));
        }
    const auto& fluid = run.shell().engine().GetSystem<engine::LiquidWorld>()->Solver();
    int astray = 0;
    for (int k = 0; k < fluid.LiveCount(); ++k) {
        const glm::vec2 p = fluid.LivePosition(k);
        const bool still = glm::length(fluid.LiveVelocity(k)) < 0.25f;
        astray += still && (std::abs(p.x) > outer - 0.35f || p.y > rim) && p.y > game::PlayScene::kCupFloorY;
    }
    EXPECT_EQ(astray, 0) << "drops rest on the rim or hang beside the cup after the refill";
}

} // namespace
