// One drink from pouring to the refill, with the real physics and liquid: pour, drop a topping
// that floats, finish, drink upside down, wait for the shake prompt, shake, drink again.
#include "game/support/PlayFixture.h"

#include "engine/core/Engine.h"
#include "engine/liquid/LiquidSpawner.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/Physics2D.h"
#include "game/items/TopingManager.h"
#include "game/play/GameManager.h"
#include "game/play/GameRandom.h"
#include "game/play/UIManager.h"
#include "game/pouring/ValveItem.h"

using testing_support::PlayFixture;

namespace {

class DrinkScenarioTest : public PlayFixture {
protected:
    int Liquid() { return static_cast<int>(h.scene().FindGameObjectsWithTag("Metaball_liquid").size()); }
    float Gauge(size_t i) { return gm->_waterEffector.at(i)->surfaceLevel; }
};

TEST_F(DrinkScenarioTest, PourFloatDrinkShakeAndDrinkAgain) {
    game::GameRandom::Seed(11);   // the refill's positions and colours are drawn
    Start();
    auto level = play.Level(0);
    ASSERT_NE(level, nullptr);
    gm->InitLevel(level);
    h.Frame();
    auto* valve = play.uiManager->_valveList.at(0).Get();
    valve->Press();
    EXPECT_TRUE(gm->isSpawningWater());
    EXPECT_FALSE(gm->_hand->ActiveSelf());
    Run(2.5);
    valve->Release();
    EXPECT_FALSE(gm->isSpawningWater());
    Run(1.5);
    const int poured = Liquid();
    EXPECT_GT(poured, 100);
    EXPECT_GT(Gauge(1), 0.3f) << "the middle gauge sees the liquid";

    play.topingManager->SpawToping(1);   // ice: lighter than the liquid
    Run(2.0);
    ASSERT_EQ(gm->savedToping.size(), 1u);
    const float iceY = gm->savedToping[0]->transform().Position().y;
    EXPECT_GT(iceY, game::PlayScene::kCupFloorY + 0.3f) << "the ice floats";
    EXPECT_LT(iceY, game::PlayScene::kCupFloorY + Gauge(1) + 1.5f);

    // Finish: the title, then drinking upside down until the cup is empty.
    gm->HideUIForDrink();
    gm->ShowTitlToDrink();
    EXPECT_TRUE(h.log.Contains("vorn water drop: " + std::to_string(Liquid())));
    Run(4.1);
    ASSERT_TRUE(gm->isStartDrink);
    input.SetAcceleration({0, 1, 0});
    Run(4.0);
    EXPECT_EQ(Liquid(), 0) << "drunk";
    EXPECT_GT(h.log.Count("human_swallow_gulp_drink") + static_cast<int>(audio != nullptr), 0);
    ASSERT_EQ(AnalyticsLines("session_play_data").size(), 1u);
    EXPECT_TRUE(gm->Session_item.empty());

    Run(3.2);
    ASSERT_TRUE(gm->isShowedShaked) << "empty for three seconds: shake prompt";
    input.SetAcceleration({4, -1, 0});
    h.Frame();
    EXPECT_FALSE(gm->isShowedShaked);
    input.SetAcceleration({0, -1, 0});
    Run(2.0);
    // The saved particles come back all at once in a small square; a few splash out of the cup.
    EXPECT_GT(Liquid(), static_cast<int>(gm->savedWaterDrop.size()) / 2);
    EXPECT_GT(Gauge(1), 0.3f) << "the same drink is back in the cup";

    input.SetAcceleration({0, 1, 0});
    Run(4.0);
    EXPECT_EQ(Liquid(), 0);
    EXPECT_EQ(AnalyticsLines("session_play_data").size(), 1u) << "one event per drink";
}

} // namespace
