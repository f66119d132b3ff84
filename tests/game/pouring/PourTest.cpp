// Pouring in the real play scene, for every drink of the catalogue and each of its valves: the
// stream falls from the tap, the drink settles flat, and the gauges read the settled drink.
#include "game/support/PlayFixture.h"

#include "engine/core/Engine.h"
#include "engine/liquid/LiquidSpawner.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/play/GameManager.h"
#include "game/play/GameRandom.h"
#include "engine/render/Camera.h"
#include "game/play/UIManager.h"
#include "game/content/LevelData.h"
#include "game/scene/PlayScene.h"
#include "game/pouring/ValveItem.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

using testing_support::PlayFixture;

namespace {

struct Case {
    int drink;
    int valve;
};

class PourTest : public PlayFixture, public ::testing::WithParamInterface<Case> {
protected:
    static constexpr float kFloor = game::PlayScene::kCupFloorY;
    /// Every cup's inner walls stand further out than this at the height of a poured drink.
    static constexpr float kInside = 2.4f;
    float GaugeX(size_t i) { return gm->_waterEffector.at(i)->transform().Position().x; }
    /// A particle of the drink's body, not a droplet: at least three others within 0.3.
    bool InBody(int k) {
        const auto& s = liquid->Solver();
        const glm::vec2 p = s.LivePosition(k);
        int near = 0;
        for (int j = 0; j < s.LiveCount() && near < 3; ++j)
            if (j != k && glm::dot(s.LivePosition(j) - p, s.LivePosition(j) - p) < 0.09f) ++near;
        return near >= 3;
    }
    /// The surface above the cup floor at x, from the particles: the top of the highest particle
    /// of the body within 0.15 of x (0 with none).
    float SurfaceAt(float x) {
        const auto& s = liquid->Solver();
        float top = 0.0f;
        for (int k = 0; k < s.LiveCount(); ++k) {
            const glm::vec2 p = s.LivePosition(k);
            const float h = p.y + s.Def().particleRadius - kFloor;
            if (std::abs(p.x - x) < 0.15f && h > top && InBody(k)) top = h;
        }
        return top;
    }
    /// The drink's level: the median of the surface across the middle of the cup.
    float Level() {
        std::vector<float> tops;
        for (float x = -1.6f; x <= 1.61f; x += 0.4f) tops.push_back(SurfaceAt(x));
        std::sort(tops.begin(), tops.end());
        return tops[tops.size() / 2];
    }
};

TEST_P(PourTest, TheStreamFallsAndTheValvesTurnWhiteOnTheSettledDrink) {
    const Case c = GetParam();
    Start();
    auto level = play.Level(c.drink);
    ASSERT_NE(level, nullptr);
    gm->InitLevel(level);
    h.Frame();
    ASSERT_LT(size_t(c.valve), play.uiManager->_valveList.size());
    auto* valve = play.uiManager->_valveList.at(c.valve).Get();
    valve->Press();
    h.Frame();
    const glm::vec3 tap = play.spawner->transform().Position();
    const float outlet = play.spawner->width;
    const auto& s = liquid->Solver();
    const float g0x = GaugeX(0), g2x = GaugeX(2);
    float highest = -1e9f, widest = 0.0f, overRead = 0.0f;
    float whiteAt = -1.0f, settled0 = 0.0f, settled2 = 0.0f;
    for (float t = 0; t < 14.0f; t += 0.1f) {
        Run(0.1);
        // 1. Nothing above the outlet; the stream halfway down no wider than twice the outlet.
        const float half = (tap.y + kFloor + SurfaceAt(tap.x)) / 2.0f;
        float lo = 1e9f, hi = -1e9f;
        for (int k = 0; k < s.LiveCount(); ++k) {
            const glm::vec2 p = s.LivePosition(k);
            highest = std::max(highest, p.y - tap.y);
            if (std::abs(p.y - half) < 0.2f) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
        }
        if (hi >= lo) widest = std::max(widest, hi - lo);
        // The gauges read the drink below them, never the stream or its splash.
        overRead = std::max({overRead, gm->_waterEffector.at(0)->surfaceLevel - SurfaceAt(g0x),
                             gm->_waterEffector.at(2)->surfaceLevel - SurfaceAt(g2x)});
        // 2. White only on a settled drink of 6.25 at both gauges.
        if (gm->canChange) {
            whiteAt = t;
            settled0 = SurfaceAt(g0x);
            settled2 = SurfaceAt(g2x);
            break;
        }
        if (!level->autoChangeWater && SurfaceAt(g0x) >= 6.6f && SurfaceAt(g2x) >= 6.6f) break;
    }
    valve->Release();
    Run(1.0);
    const float settled = Level();
    float above = 0.0f;
    // Inside the glass: a near-brim drink may spill, and its spill runs off over the rim in view.
    for (int k = 0; k < s.LiveCount(); ++k) {
        const glm::vec2 p = s.LivePosition(k);
        if (p.y > kFloor && std::abs(p.x) < kInside) above = std::max(above, p.y + s.Def().particleRadius - kFloor - settled);
    }
    std::printf("drink %d valve %d: tap (%.2f, %.2f); highest %.2f from the outlet; stream %.2f wide for an "
                "outlet of %.2f; white at %.1f s on a settled %.2f / %.2f; 1 s after: level %.2f, highest "
                "particle %.2f above it; the gauges read at most %.2f over the drink\n",
                c.drink, c.valve, tap.x, tap.y, highest, widest, outlet, whiteAt, settled0, settled2, settled, above,
                overRead);
    EXPECT_LE(highest, 0.01f) << "a particle rose above the tap";
    EXPECT_LE(widest, 2.0f * outlet) << "the stream spreads";
    // A ray meets the highest particle at its x, so a ripple or a splash may read a little high
    // (up to about 0.4 over the catalogue); one meeting the stream read six units over.
    EXPECT_LE(overRead, 1.0f) << "a gauge read the stream instead of the drink";
    if (level->autoChangeWater) {
        ASSERT_GE(whiteAt, 0.0f) << "the valves never turned white";
        EXPECT_GE(settled0, 6.25f);
        EXPECT_GE(settled2, 6.25f);
    } else {
        EXPECT_FALSE(gm->canChange);
    }
    EXPECT_GT(settled, 6.0f);
    // A second after the tap closes the surface still sways a little: the crest of that sway
    // lies 0.3 to 0.35 over the median level in a drink or two of the catalogue, depending on
    // the smallest change to the scene; a splash or a heap stands far higher.
    EXPECT_LE(above, 0.35f) << "a particle stands above the settled surface";
}

std::vector<Case> AllCases() {
    std::vector<Case> out;
    // The catalogue's drinks and their valves (tests/game/content/ContentLibraryTest checks the
    // catalogue itself).
    const int valves[] = {1, 1, 1, 2, 2, 2, 2, 1, 2, 2};
    for (int d = 0; d < 10; ++d)
        for (int v = 0; v < valves[d]; ++v) out.push_back({d, v});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryDrinkAndValve, PourTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return fmt::format("drink{}_valve{}", info.param.drink, info.param.valve); });

TEST_F(PlayFixture, TheGlassIsDrawnBehindTheDrinkAndItsOutlineOverIt) {
    // The glass's tinted inside would wash the drink's colour out if it were drawn over it (in
    // the game run's capture drink 0 reads (200, 159, 122), its colour exactly).
    Start();
    for (const auto& cup : play.cups) {
        engine::GameObject* glass = cup.cupTemplate;
        ASSERT_NE(glass, nullptr) << cup.name;
        ASSERT_GT(glass->transform().ChildCount(), 0u);
        auto* sr = glass->transform().GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>();
        ASSERT_NE(sr, nullptr);
        EXPECT_LT(sr->sortingOrder, liquid->Def().sortingOrder) << cup.name;
        // Its outline is drawn over the drink, which reaches into the walls' line.
        engine::SpriteRenderer* front = nullptr;
        for (engine::Transform* c : glass->transform().Children())
            if (c->gameObject().name == "Front") front = c->gameObject().GetComponent<engine::SpriteRenderer>();
        ASSERT_NE(front, nullptr) << cup.name;
        ASSERT_NE(front->sprite, nullptr) << cup.name;
        EXPECT_GT(front->sortingOrder, liquid->Def().sortingOrder) << cup.name;
    }
}

TEST_F(PlayFixture, TheShakeRefillFallsBackIntoTheCup) {
    // The refill drops the saved particles all at once into a square of 2 x 1 units at the
    // world's origin, far tighter than they rest: they must spread into the cup, not burst out.
    game::GameRandom::Seed(5);
    Start();
    gm->InitLevel(play.Level(2));
    h.Frame();
    auto* valve = play.uiManager->_valveList.at(0).Get();
    valve->Press();
    Run(6.0);
    valve->Release();
    Run(1.0);
    gm->SaveWaterDrop();
    const size_t saved = gm->savedWaterDrop.size();
    ASSERT_GT(saved, 300u);
    for (auto& drop : gm->savedWaterDrop) drop->SetActive(false);   // drunk
    Run(0.5);
    gm->SpawnSavedWater();
    const auto& s = liquid->Solver();
    const float top = play.camera->transform().Position().y + game::PlayScene::kCameraSize;
    float highest = -1e9f;
    for (int f = 0; f < 150; ++f) {
        Run(0.02);
        for (int k = 0; k < s.LiveCount(); ++k) highest = std::max(highest, s.LivePosition(k).y);
    }
    int inCup = 0;
    const float rim = game::PlayScene::kCupFloorY + 9.0f;   // the tall glass
    for (int k = 0; k < s.LiveCount(); ++k) inCup += s.LivePosition(k).y < rim && s.LivePosition(k).y > game::PlayScene::kCupFloorY;
    std::printf("refill: %zu particles, the highest reached y %.2f (screen top %.2f), %d in the cup after 3 s\n", saved,
                highest, top, inCup);
    // It rises less than two units above the rim, far below the top of the screen; a few
    // of the outermost particles spill over the rim (about 6%).
    EXPECT_LT(highest, rim + 2.0f) << "the refill burst out of the cup";
    EXPECT_GE(inCup, static_cast<int>(saved) * 90 / 100);
}

} // namespace
