// A cup poured past its rim, played by an input script: the drink spills over the rim and runs
// down the outside of the glass to the table, and once the tap is closed and the drink has
// settled nothing stands above the rim and no drop rests on the rim's corners or beside the cup.
// Captures are left in tiltandsip-overfill-run/ in the temporary folder.
#include "GameRun.h"

#include "engine/core/Engine.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "game/items/CupManager.h"
#include "game/scene/PlayScene.h"

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// The cup's walls as the liquid meets them, in the world: the rim (the walls' highest point),
/// the outer corners of the rim, and the walls' outer faces at rim and floor height.
struct CupWalls {
    float rim = -1e9f;
    float outerTop = 0.0f;                 ///< |x| of the outer face at the rim's outer corners
    /// The rim's outer corners, where a drop running off the rim could cling to the glass.
    std::vector<glm::vec2> corners;
};

CupWalls WallsOf(engine::GameObject& cup) {
    CupWalls w;
    const float floor = game::PlayScene::kCupFloorY;
    std::vector<glm::vec2> points;
    for (auto* wall : cup.GetComponents<engine::PolygonCollider2D>())
        for (glm::vec2 p : wall->points) {
            const glm::vec3 at = cup.transform().TransformPoint({p, 0.0f});
            points.emplace_back(at.x, at.y);
            w.rim = std::max(w.rim, at.y);
        }
    for (glm::vec2 p : points)
        if (p.y > (floor + w.rim) / 2.0f) w.outerTop = std::max(w.outerTop, std::abs(p.x));
    for (glm::vec2 p : points)
        if (p.y > (floor + w.rim) / 2.0f && std::abs(p.x) > w.outerTop - 0.01f) w.corners.push_back(p);
    return w;
}

const char* kScript = R"(# a cup poured past its rim, then left alone
5.4   tap   492,912     # closes the app-open ad that follows the loading
5.6   tap   "Play"
6.2   tap   "Drink 0"
7.0   hold  "Valve 0" 15
)";

TEST(OverfillRunTest, APourPastTheRimSpillsDownTheOutsideAndLeavesNothingOnTheRim) {
    const auto captureDir = std::filesystem::temp_directory_path() / "tiltandsip-overfill-run";
    app_test::GameRun run("tiltandsip-overfill-run/data", kScript, R"({"Time_Inter": "200"})", captureDir);
    ASSERT_TRUE(run.Start());
    run.RunUntil(7.5);
    auto* cups = game::CupManager::Instant();
    ASSERT_NE(cups, nullptr);
    ASSERT_NE(cups->CurrentCup(), nullptr) << "drink 0 placed its cup";
    const CupWalls walls = WallsOf(*cups->CurrentCup());
    ASSERT_GT(walls.corners.size(), 1u);
    auto* liquid = run.shell().engine().GetSystem<engine::LiquidWorld>();
    ASSERT_NE(liquid, nullptr);
    const auto& fluid = liquid->Solver();
    const float r = fluid.Def().particleRadius, floor = game::PlayScene::kCupFloorY;

    // While the tap runs on (until 22 s), what leaves the rim runs down beside the glass: drops
    // seen outside the walls in the lower half of the cup, on their way to the table.
    int mostDownTheOutside = 0;
    while (run.Now() < 22.0) {
        run.RunUntil(run.Now() + 0.1);
        int down = 0;
        for (int k = 0; k < fluid.LiveCount(); ++k) {
            const glm::vec2 p = fluid.LivePosition(k);
            down += std::abs(p.x) > walls.outerTop - 0.6f && p.y < floor + (walls.rim - floor) / 2.0f && p.y > floor;
        }
        mostDownTheOutside = std::max(mostDownTheOutside, down);
        if (std::abs(run.Now() - 18.0) < 0.05) run.Capture("1-spilling.png");
    }
    EXPECT_GE(mostDownTheOutside, 10) << "the spill runs down the outside of the glass to the table";

    // Settled, 10 s after the tap closed.
    run.RunUntil(32.0);
    run.Capture("2-settled.png");
    ASSERT_GT(fluid.LiveCount(), 500) << "the cup is still full";
    int above = 0, onCorner = 0, hanging = 0;
    float highest = -1e9f;
    for (int k = 0; k < fluid.LiveCount(); ++k) {
        const glm::vec2 p = fluid.LivePosition(k), v = fluid.LiveVelocity(k);
        const bool still = glm::length(v) < 0.25f;
        highest = std::max(highest, p.y);
        // The drink's top row may stand over the rim, as a brim-full glass's meniscus does
        // (a row of particles resting in the dips of the row under it); a particle wholly
        // above that row is a heap.
        above += p.y - r > walls.rim + r;
        // Resting against a corner of the rim.
        for (glm::vec2 c : walls.corners)
            if (still && glm::length(p - c) < r + 0.06f && p.y > c.y - r) {
                ++onCorner;
                break;
            }
        // At rest outside the glass, above the table: hanging on the outside or in the air.
        hanging += still && std::abs(p.x) > walls.outerTop + 0.02f && p.y > floor;
    }
    EXPECT_EQ(above, 0) << "particles above the rim; the highest stands at " << highest - walls.rim
                        << " over it";
    EXPECT_EQ(onCorner, 0) << "drops rest on the rim's corners";
    EXPECT_EQ(hanging, 0) << "drops rest outside the glass or in the air";
}

} // namespace
