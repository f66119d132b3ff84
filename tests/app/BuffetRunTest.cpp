// Buffet mode played the way a player plays it, headless by an input script: the home screen's
// Buffet control, a cup, pouring until next shows, the dispenser's pearls, a straw, the
// character drinking, replay, and the buffet's home control back to the home screen. Captures of
// each phase are left in tiltandsip-buffet-run/ in the temporary folder.
#include "GameRun.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/items/CupManager.h"
#include "game/items/StrawManager.h"
#include "game/items/TopingManager.h"
#include "engine/liquid/LiquidSpawner.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/MenuBuffet.h"
#include "game/menus/MenuSelection.h"
#include "game/play/AnimDrink.h"
#include "game/play/GameManager.h"
#include "game/scene/PlayScene.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/BuoyancyEffector2D.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

// Drives one scripted run of the game and checks its state at chosen moments between the script's
// taps. The script gives times in seconds on the run's own clock, and the test advances that clock
// with RunUntil, so every checkpoint time is tied to a script line: moving a tap means moving the
// checks around it. State carries over from one phase to the next, from cup to pour, pearls,
// straw, drinking, replay and home, so an early step that goes wrong usually makes the later
// expectations fail too.
const char* kScript = R"(# buffet: cup, pour, pearls, straw, drink, replay, home
5.4   tap   492,912      # closes the app-open ad that follows the loading
5.6   tap   "Buffet"
6.6   tap   "BuffetTile"   # the first cup
7.8   tap   "Next"
9.0   hold  "Valve 0" 12
21.5  tap   "Next"
23.0  tap   "BuffetTile"   # pearls, through the dispenser
25.8  tap   "Next"
27.2  tap   "BuffetTile"   # the first straw
28.0  tap   "Next"         # reads DRINK
32.0  tap   "Replay"       # a mode switch: its paced interstitial comes up
33.0  tap   492,912      # closes it
34.0  tap   "Home"
)";

// Works through the script in order, stopping shortly before a tap to see the settled result of
// the previous one. ASSERT guards the pointers that later phases dereference, while EXPECT lets
// the run go on so one failure still leaves the remaining captures and checks.
TEST(BuffetRunTest, ACupPouredToppedStrawedDrunkReplayedAndLeft) {
    const auto captureDir = std::filesystem::temp_directory_path() / "tiltandsip-buffet-run";
    // Time_Inter keeps the paced interstitials out of the way of the script.
    app_test::GameRun run("tiltandsip-buffet-run/data", kScript,
                          R"({"CUPBUFFET": "0", "TOPPINGBUFFET": "0", "STRAW": "0", "Time_Inter": "1000"})", captureDir);
    ASSERT_TRUE(run.Start());
    auto* home = run.shell().engine().scene().Find("HomeScreen");
    ASSERT_NE(home, nullptr);
    // Falls between the tap at 5.4 and the Buffet tap at 5.6, the short window in which the home
    // screen is uncovered and still active.
    run.RunUntil(5.5);
    EXPECT_TRUE(home->ActiveSelf()) << "the game opens on the home screen";
    EXPECT_FALSE(game::MenuSelection::Instant()->gameObject().ActiveSelf()) << "built, then put away";

    auto* buffet = game::BuffetControler::Instant();
    ASSERT_NE(buffet, nullptr);
    auto* menu = buffet->MenuBuffet();
    ASSERT_NE(menu, nullptr);
    auto* gm = game::GameManager::Instant();
    run.RunUntil(7.5);
    EXPECT_FALSE(home->ActiveSelf());
    EXPECT_EQ(gm->GameMode(), game::GameMode::Buffet);
    EXPECT_EQ(menu->IdStep(), 0);
    EXPECT_NE(game::CupManager::Instant()->CurrentCup(), nullptr) << "the cup is on the table";
    EXPECT_FALSE(run.Capture("1-cup.png").empty());

    // Next shows once the settled drink (measured from the particles, not by the gauge rays)
    // stands at 7 on both gauges, and stays.
    auto* liquid = engine::LiquidWorld::Get();
    ASSERT_NE(liquid, nullptr);
    // Measures the drink's height above the cup floor near a given x by scanning the live
    // particles, and gives 0 when no particle qualifies. Only particles less than 0.15 to either
    // side count, and the top is the particle's centre plus its radius.
    auto surfaceAt = [&](float x) {
        const auto& s = liquid->Solver();
        float top = 0.0f;
        for (int k = 0; k < s.LiveCount(); ++k) {
            const glm::vec2 p = s.LivePosition(k);
            if (std::abs(p.x - x) >= 0.15f) continue;
            int near = 0;
            // Compares squared distances, so 0.09 means neighbours closer than 0.3. The search
            // stops at the third neighbour, since more would not change the answer.
            for (int j = 0; j < s.LiveCount() && near < 3; ++j)
                if (j != k && glm::dot(s.LivePosition(j) - p, s.LivePosition(j) - p) < 0.09f) ++near;
            // A particle with fewer than three close neighbours is a falling drop or a splash;
            // counting it would put the surface too high.
            if (near >= 3) top = std::max(top, p.y + s.Def().particleRadius - game::PlayScene::kCupFloorY);
        }
        return top;
    };
    // Just before the valve is held at 9.0, so the cup is still empty on the pouring step.
    run.RunUntil(8.9);
    ASSERT_EQ(menu->IdStep(), 1);
    EXPECT_FALSE(menu->btnNext->gameObject().ActiveSelf()) << "the empty cup shows no next";
    double shownAt = -1.0;
    float settled0 = 0.0f, settled2 = 0.0f;
    bool hidAgain = false;
    // Advances in tiny steps so that a brief disappearance of the button is noticed, and ends
    // before the script taps Next at 21.5, which would change the step.
    while (run.Now() < 21.4) {
        run.RunUntil(run.Now() + 0.001);
        const bool shown = menu->btnNext->gameObject().ActiveSelf();
        // Taken only at the first showing: the levels must be high enough at the moment the button
        // appears, not merely by the end of the pour.
        if (shown && shownAt < 0.0) {
            shownAt = run.Now();
            settled0 = surfaceAt(gm->_waterEffector.at(0)->transform().Position().x);
            settled2 = surfaceAt(gm->_waterEffector.at(2)->transform().Position().x);
        }
        // Latches, so a button that vanishes and returns still fails the check below.
        hidAgain = hidAgain || (shownAt >= 0.0 && !shown);
    }
    std::printf("buffet: next shown at %.2f s on a settled %.2f / %.2f\n", shownAt, settled0, settled2);
    EXPECT_GE(shownAt, 0.0);
    // Allows a quarter unit below the level of 7. Both levels start at 0, so they also fail if the
    // button never showed.
    EXPECT_GE(settled0, 6.75f);
    EXPECT_GE(settled2, 6.75f);
    EXPECT_FALSE(hidAgain) << "next vanished again while the drink settled";

    run.RunUntil(21.4);
    EXPECT_EQ(menu->IdStep(), 1);
    EXPECT_TRUE(menu->btnNext->gameObject().ActiveSelf()) << "poured to level 7";
    EXPECT_FALSE(run.Capture("2-poured.png").empty());

    // One second after the pearls are tapped at 23.0, while they are still dropping; the check at
    // 25.7 comes just before the next tap needs clicks accepted again.
    run.RunUntil(24.0);
    EXPECT_EQ(menu->IdStep(), 2);
    EXPECT_FALSE(menu->isCanClick) << "the dispenser is dropping the pearls";
    EXPECT_FALSE(run.Capture("3-dispenser.png").empty());
    run.RunUntil(25.7);
    EXPECT_TRUE(menu->isCanClick);
    EXPECT_EQ(gm->_gameState, game::GameState::Playing) << "the first pearl has landed";

    run.RunUntil(27.9);
    EXPECT_EQ(menu->IdStep(), 3);
    EXPECT_NE(game::StrawManager::Instant()->_currentStraw.Get(), nullptr);
    EXPECT_EQ(menu->NextLabel(), game::MenuBuffet::DRINK);
    EXPECT_FALSE(run.Capture("4-straw.png").empty());

    run.RunUntil(29.5);
    EXPECT_EQ(menu->IdStep(), 4);
    EXPECT_EQ(game::CupManager::Instant()->CurrentCup(), nullptr) << "the real cup made way for the held copy";
    // The held copy is a filled drink: the pour's colour under its glass and the pearls inside
    // it, following the hand with the cup; the straw's copy stands on its own anchor, in its
    // fixed place, behind the glass.
    {
        auto* held = game::CupManager::Instant()->CupAnim();
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->ActiveInHierarchy());
        const int glassOrder =
            held->transform().GetChild(0)->gameObject().GetComponent<engine::SpriteRenderer>()->sortingOrder;
        int liquids = 0, toppings = 0, straws = 0;
        // Sorts the held cup's active sprites by name. Whatever is neither liquid nor straw counts
        // as a topping, so a new kind of child would be counted there as well.
        for (engine::Transform* c : held->transform().Children()) {
            auto* sr = c->gameObject().GetComponent<engine::SpriteRenderer>();
            // The glass (its first child) and its outline ("Front") are the glass itself.
            if (!sr || !c->gameObject().ActiveSelf() || c->GetSiblingIndex() == 0 || c->gameObject().name == "Front")
                continue;
            EXPECT_LT(sr->sortingOrder, glassOrder) << c->gameObject().name << " is inside the glass";
            if (c->gameObject().name == "HeldLiquid") {
                ++liquids;
                // The sum of the three channels rejects a black or nearly black sprite, such as
                // one whose colour was never set.
                EXPECT_GT(sr->color.r + sr->color.g + sr->color.b, 0.5f) << "a drink's colour";
            } else if (c->gameObject().name == game::StrawManager::Instant()->_strawAnim->name) {
                ++straws;   // not here
            } else {
                ++toppings;
            }
        }
        EXPECT_GE(liquids, 1);
        EXPECT_EQ(straws, 0) << "the straw's copy is not moved into the held glass";
        auto* straw = game::StrawManager::Instant()->StrawAnim();
        ASSERT_NE(straw, nullptr);
        EXPECT_TRUE(straw->ActiveInHierarchy()) << "held with the cup";
        EXPECT_EQ(straw->transform().Parent(), &game::BuffetControler::Instant()->animDrink->straw->transform());
        EXPECT_EQ(straw->transform().LocalScale(), glm::vec3(0.7f));
        EXPECT_EQ(straw->transform().LocalPosition(), glm::vec3(0.5f, 3.0f, 0.0f));
        const int strawOrder = straw->GetComponent<engine::SpriteRenderer>()->sortingOrder;
        EXPECT_EQ(strawOrder, -2);
        EXPECT_LT(strawOrder, glassOrder) << "behind the glass";
        EXPECT_GE(toppings, 1) << "the pearls are in the held glass";
    }
    EXPECT_FALSE(run.Capture("5-drinking.png").empty());
    // Just before the Replay tap at 32.0, so the cleanup seen here comes from the drinking phase
    // and not from replay.
    run.RunUntil(31.9);
    EXPECT_TRUE(menu->replay->gameObject().ActiveSelf()) << "replay once the character has drunk";
    EXPECT_TRUE(buffet->listItem.empty()) << "the held copies are gone";
    // The drinking animation's clear event took the model away: toppings, straw and liquid.
    auto activeToppings = [] {
        int n = 0;
        // Empty slots and inactive objects add nothing, so the list itself may keep entries after
        // a clear.
        for (const auto& t : game::TopingManager::Instant()->_spawnedToping) n += t && t->ActiveSelf();
        return n;
    };
    EXPECT_EQ(activeToppings(), 0);
    EXPECT_EQ(game::StrawManager::Instant()->_currentStraw.Get(), nullptr);
    EXPECT_EQ(gm->_waterSpawner->ActiveCount(), 0);
    EXPECT_FALSE(run.Capture("6-done.png").empty());

    run.RunUntil(32.9);
    EXPECT_EQ(menu->IdStep(), 0) << "replay starts again at the cup";
    EXPECT_FALSE(menu->replay->gameObject().ActiveSelf()) << "replay has done its job";
    // The item list must match the first step's data in size, which shows it was refilled for the
    // cups and not left with the straws.
    EXPECT_EQ(menu->_itemList.size(), menu->DataPick.at(0)->listItem.size());
    EXPECT_TRUE(buffet->listItem.empty()) << "Replay clears the buffet's items";
    EXPECT_EQ(activeToppings(), 0);
    run.RunUntil(34.5);
    EXPECT_TRUE(home->ActiveSelf()) << "the buffet's home control comes back to the home screen";
    EXPECT_EQ(gm->GameMode(), game::GameMode::Play);
    EXPECT_FALSE(menu->gameObject().ActiveSelf());
}

} // namespace
