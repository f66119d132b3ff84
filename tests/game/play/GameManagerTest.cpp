// Scenarios of the play loop on the scene harness: level start and end, the gauges and the white
// switch, tilt gravity, the automatic pour, the shake, the rating list and the play record.
#include "game/support/PlayFixture.h"

#include "engine/core/Engine.h"
#include "engine/liquid/LiquidSpawner.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/BuoyancyEffector2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/items/CupManager.h"
#include "game/items/TopingManager.h"
#include "game/content/ContentLibrary.h"
#include "game/menus/BuffetControler.h"
#include "game/play/GameManager.h"
#include "game/play/IdList.h"
#include "game/play/UIManager.h"
#include "game/pouring/ValveItem.h"

#include <glm/geometric.hpp>

using game::GameManager;
using game::GameMode;
using game::GameState;
using testing_support::PlayFixture;

namespace {

constexpr float kG = 9.81f;

TEST(TiltGravityTest, FollowsTheRoundedTilt) {
    struct Case { bool drinking; float ax, ay; glm::vec2 g; };
    // Expected vectors: the tilt x, rounded to one decimal, times 90 degrees, plus 90 for the
    // upright position. For 0.2 that is 108 degrees: cos gives -0.309 * -9.81 = 3.03 and sin gives
    // 0.951 * -9.81 = -9.33.
    const float c18 = std::cos(glm::radians(108.0f)) * -kG, s18 = std::sin(glm::radians(108.0f)) * -kG;
    const float c72 = std::cos(glm::radians(162.0f)) * -kG, s72 = std::sin(glm::radians(162.0f)) * -kG;
    // The rounding takes a half to the even digit: 0.25 becomes 0.2 but 0.75 becomes 0.8. Rounding
    // halves up would give 27 degrees instead of 18 in the third case.
    const Case cases[] = {
        {false, 0.7f, 0.9f, {0, -kG}},      // not drinking: plain gravity whatever the device does
        {true, 0.0f, -1.0f, {0, -kG}},      // upright
        {true, 0.25f, -0.9f, {c18, s18}},   // 0.25 rounds to 0.2: 18 degrees
        {true, 0.75f, -0.6f, {c72, s72}},   // 0.75 rounds to 0.8: 72 degrees
        {true, -1.0f, 0.0f, {-kG, 0}},      // fully left
        {true, 1.0f, 0.0f, {kG, 0}},        // fully right
        {true, 0.0f, 1.0f, {0, kG}},        // upside down: the liquid flows to the top
    };
    for (const auto& c : cases) {
        const glm::vec2 g = GameManager::TiltGravity(c.drinking, c.ax, c.ay);
        EXPECT_NEAR(g.x, c.g.x, 1e-4) << c.ax << "," << c.ay;
        EXPECT_NEAR(g.y, c.g.y, 1e-4) << c.ax << "," << c.ay;
    }
}

TEST(FirstStartDateTest, IsWrittenAndReadBackToTheSecond) {
    using namespace std::chrono;
    const auto t = sys_days{year{2026} / 12 / 23} + hours{1} + minutes{2} + seconds{3};
    // The 900 milliseconds are cut off, not rounded up to second 4.
    EXPECT_EQ(GameManager::FormatUtc(t + milliseconds{900}), "2026-12-23T01:02:03Z");
    EXPECT_EQ(GameManager::ParseUtc("2026-12-23T01:02:03Z"), t);
    // The text must match as a whole: a missing Z, a 13th month or anything after the Z is
    // refused, not repaired.
    for (const char* bad : {"", "yesterday", "12/23/2026 1:02:03 AM", "2026-12-23T01:02:03", "2026-13-01T00:00:00Z",
                            "2026-12-23T01:02:03Zjunk"})
        EXPECT_FALSE(GameManager::ParseUtc(bad)) << bad;
}

class GameManagerTest : public PlayFixture {
protected:
    /// The collapsible banner's timeline from a started scene with no level played yet, for a
    /// delay of `delay` seconds.
    void CollapsibleTimeline(int delay) {
        const int collapsible = ads->Count("banner_collapsible"), standard = ads->Count("banner");
        Idle(60);
        EXPECT_EQ(ads->Count("banner_collapsible"), collapsible) << "no level started yet";
        gm->InitLevel(Drink({red}));
        EXPECT_EQ(ads->Count("banner"), standard + 1);
        Idle(delay - 1);
        Run(0.9);
        EXPECT_EQ(ads->Count("banner_collapsible"), collapsible);
        const int destroyed = ads->Count("destroy_banner");
        Run(0.2);
        ASSERT_EQ(ads->Count("banner_collapsible"), collapsible + 1) << delay << " s after the first level start";
        EXPECT_EQ(ads->Count("destroy_banner"), destroyed + 1) << "the standard banner goes first";
        // Two more minutes in the level: nothing more happens while the banner is up.
        Idle(120);
        EXPECT_EQ(ads->Count("banner_collapsible"), collapsible + 1);
        // The counter is past the delay and BackMenu clears the flag: the very next frame,
        // already in the menu, shows the collapsible banner again.
        gm->BackMenu();
        EXPECT_EQ(ads->Count("destroy_banner"), destroyed + 2);
        EXPECT_EQ(ads->Count("banner_collapsible"), collapsible + 1);
        Run(0.02);
        EXPECT_EQ(ads->Count("banner_collapsible"), collapsible + 2) << "in the menu";
        // While that banner is up nothing more comes, in the menu or in the next level (which
        // asks for the standard banner) ...
        Idle(delay + 10);
        gm->InitLevel(nullptr);
        EXPECT_EQ(ads->Count("banner"), standard + 2);
        Idle(delay + 10);
        EXPECT_EQ(ads->Count("banner_collapsible"), collapsible + 2);
        // ... and leaving that level brings it back at once: the counter ran on meanwhile.
        gm->BackMenu();
        Run(0.02);
        EXPECT_EQ(ads->Count("banner_collapsible"), collapsible + 3);
    }
    /// A drink made in the test: colours, toppings and the first catalogue cup.
    std::shared_ptr<game::LevelData> Drink(std::vector<glm::vec4> colors, bool autoChange = true,
                                           std::vector<int> toppings = {}) {
        auto d = std::make_shared<game::LevelData>();
        d->ID = 99;
        d->previewPath = "Sprites/Drinks/drink_00";
        d->Colors = std::move(colors);
        d->IDTopings = std::move(toppings);
        d->autoChangeWater = autoChange;
        d->Cup = play.cups.at(0).cupTemplate;
        return d;
    }
    /// A static "liquid surface" on the liquid layer under gauge `index`, `height` above its area.
    void Surface(size_t index, float height) {
        auto* area = gm->_waterEffector.at(index).Get();
        auto* s = h.Create("Surface");
        s->layer = game::ContentLibrary::kLiquidLayer;
        const glm::vec3 at = area->transform().Position();
        s->transform().SetPosition({at.x, at.y + height - 0.5f, 0});
        s->AddComponent<engine::BoxCollider2D>()->size = {0.5f, 1.0f};
        surfaces.push_back(s);
    }
    void ClearSurfaces() {
        for (auto* s : surfaces) engine::Destroy(s);
        surfaces.clear();
    }
    std::vector<engine::GameObject*> surfaces;
    const glm::vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1.0f};
};

TEST_F(GameManagerTest, TheValvesTurnWhiteAtExactlySixAndAHalfOnBothGauges) {
    Start();
    gm->InitLevel(Drink({red, green}));
    struct Step { float g0, g2; bool white; };
    // The switch remembers its state. It turns on when both gauges reach 6.5 and off when both are
    // below: 6.6 and 6.4 leave the valves coloured at first, but white once 6.5 and 6.5 has been
    // reached.
    const Step steps[] = {{6.6f, 6.4f, false}, {6.5f, 6.5f, true}, {6.6f, 6.4f, true}, {6.4f, 6.4f, false}};
    for (const auto& s : steps) {
        ClearSurfaces();
        Surface(0, s.g0);
        Surface(2, s.g2);
        // Three frames give the physics time to see the new boxes, the gauges to measure and the
        // valves to take the colour.
        h.RunFrames(3);
        EXPECT_NEAR(gm->_waterEffector[0]->surfaceLevel, s.g0, 1e-4);
        EXPECT_NEAR(gm->_waterEffector[2]->surfaceLevel, s.g2, 1e-4);
        auto& valves = play.uiManager->_valveList;
        ASSERT_EQ(valves.size(), 2u);
        EXPECT_EQ(valves[0]->waterColor() == white, s.white) << s.g0 << "/" << s.g2;
        EXPECT_EQ(valves[1]->waterColor() == white, s.white) << s.g0 << "/" << s.g2;
    }
    EXPECT_TRUE(gm->CanChange());
    // A ray that hits nothing reads 0 for its area even though another still sees liquid.
    ClearSurfaces();
    Surface(0, 3.0f);
    h.RunFrames(2);
    EXPECT_GT(gm->_waterEffector[0]->surfaceLevel, 0.0f);
    EXPECT_EQ(gm->_waterEffector[2]->surfaceLevel, 0.0f);
}

TEST_F(GameManagerTest, ADrinkWithoutAutoChangeNeverTurnsWhite) {
    Start();
    gm->InitLevel(Drink({red}, false));
    // Both gauges are well above 6.5, so the drink's own setting is all that keeps the valve red.
    Surface(0, 8.0f);
    Surface(2, 8.0f);
    h.RunFrames(5);
    EXPECT_EQ(play.uiManager->_valveList.at(0)->waterColor(), red);
    EXPECT_FALSE(gm->CanChange());
}

TEST_F(GameManagerTest, LevelStartAppendsColoursAndBackMenuClearsTheLevel) {
    Start();
    gm->InitLevel(Drink({red, green}));
    // Null starts the previous drink again: its 2 colours join the 2 already there.
    gm->InitLevel(nullptr);
    EXPECT_EQ(gm->colorList.size(), 4u);   // only BackMenu and Replay empty the list
    EXPECT_EQ(gm->_countTimePlay, 2);
    EXPECT_TRUE(gm->CanvasGame()->ActiveSelf());
    // Liquid is put in so that the gauge has something to lose; after BackMenu no frame runs
    // before it is read, so the 0 comes from BackMenu itself.
    Surface(0, 5.0f);
    h.RunFrames(2);
    gm->BackMenu();
    EXPECT_TRUE(gm->colorList.empty());
    EXPECT_FALSE(gm->CanvasGame()->ActiveSelf());
    EXPECT_EQ(gm->_gameState, GameState::Stop);
    EXPECT_EQ(gm->_waterEffector[0]->surfaceLevel, 0.0f);
    EXPECT_NE(play.cupManager->CurrentCup(), nullptr);   // the cup stays
    for (auto& v : play.uiManager->_valveList) EXPECT_FALSE(v->gameObject().ActiveSelf());
}

TEST_F(GameManagerTest, DrinkModePoursEachOfThreeColoursForHalfASecond) {
    Start();
    // The mode comes before the level, because InitLevel starts the pour when the mode is Drink.
    gm->SetGameMode(static_cast<int>(GameMode::Drink));
    gm->InitLevel(Drink({red, green, blue}, false));   // no white switch while the stream falls
    struct Probe { double at; bool spawning; glm::vec4 color; };
    // Times are counted from the previous probe: the checks fall at 0.24, 0.74, 1.24 and 1.74
    // seconds, near the middle of each half second. At 1.74 the pour is over and the last colour
    // stays set.
    const Probe probes[] = {{0.24, true, red}, {0.5, true, green}, {0.5, true, blue}, {0.5, false, blue}};
    for (const auto& p : probes) {
        Run(p.at);
        EXPECT_EQ(gm->isSpawningWater(), p.spawning) << p.at;
        EXPECT_EQ(play.spawner->FillColor(), p.color);
        EXPECT_EQ(play.spawner->StrokeColor(), glm::vec4(p.color.r, p.color.g, p.color.b, 0.85f));
    }
}

TEST_F(GameManagerTest, LeavingDuringTheAutomaticPourStopsItForGood) {
    Start();
    gm->SetGameMode(static_cast<int>(GameMode::Drink));
    gm->InitLevel(Drink({red, green, blue}, false));
    // Into the second colour, which began at 0.5.
    Run(0.6);
    ASSERT_TRUE(gm->isSpawningWater());
    gm->BackMenu();
    EXPECT_FALSE(gm->isSpawningWater());
    // Longer than the 0.9 seconds the pour had left, so a step still waiting would have opened the
    // third valve.
    Run(2.0);
    EXPECT_FALSE(gm->isSpawningWater());
    EXPECT_EQ(play.spawner->FillColor(), green);   // the third valve never opened
}

TEST_F(GameManagerTest, ShakeAtExactlyThreeDoesNothingAndAboveRefills) {
    Start();
    gm->InitLevel(Drink({red}));
    auto* topping = h.Create("SavedTopping");
    topping->SetActive(false);
    // The refill brings back what is in this list: the topping is activated and put at the origin.
    gm->savedToping.emplace_back(topping);
    gm->isStartDrink = true;
    gm->ShowShake(true);
    // The object shown and hidden is the parent of Shake.
    auto* prompt = &gm->Shake->transform().Parent()->gameObject();
    ASSERT_TRUE(prompt->ActiveSelf());
    // The limit itself is not a shake: 3.0 leaves prompt and topping alone, 3.01 sets off the
    // refill.
    input.SetAcceleration({3.0f, 0.0f, 0.0f});
    h.RunFrames(3);
    EXPECT_TRUE(gm->isShowedShaked);
    EXPECT_FALSE(topping->ActiveSelf());
    input.SetAcceleration({3.01f, 0.0f, 0.0f});
    h.Frame();
    EXPECT_FALSE(gm->isShowedShaked);
    EXPECT_FALSE(prompt->ActiveSelf());
    EXPECT_TRUE(topping->ActiveSelf());
    EXPECT_EQ(topping->transform().Position(), glm::vec3(0.0f));
}

TEST_F(GameManagerTest, EmptyCupTimeAddsUpToTheShakePrompt) {
    Start();
    gm->InitLevel(Drink({red}));
    gm->isStartDrink = true;
    input.SetAcceleration({0, -1, 0});
    Run(2.0);   // empty for 2 s
    Surface(0, 2.0f);
    Run(1.0);   // liquid flows back: the counter keeps its 2 s
    EXPECT_FALSE(gm->isShowedShaked);
    ClearSurfaces();
    // The earlier 2 seconds and these 1.1 pass the 3-second limit together; 1.1 alone would not,
    // so the counter was not reset.
    Run(1.1);
    EXPECT_TRUE(gm->isShowedShaked);
    EXPECT_TRUE(gm->Shake->transform().Parent()->gameObject().ActiveSelf());
}

TEST_F(GameManagerTest, UpsideDownWhileDrinkingZeroesTheGauges) {
    Start();
    gm->InitLevel(Drink({red}));
    gm->isStartDrink = true;
    Surface(0, 3.0f);
    h.RunFrames(2);
    EXPECT_FALSE(gm->IsEmptyCup());
    input.SetAcceleration({0, 1, 0});
    h.Frame();   // the input of this frame is now the device upside down
    // The physics step is called by hand so the gauges can be read after it and before the next
    // frame measures the surface again.
    gm->FixedUpdate();
    EXPECT_GT(engine::Physics2D::Gravity().y, 0.0f);
    EXPECT_TRUE(gm->IsEmptyCup());   // until the next surface measurement
    h.Frame();
    EXPECT_FALSE(gm->IsEmptyCup());
}

TEST_F(GameManagerTest, BuffetGravityIgnoresTheTiltOutsideThePouringStep) {
    Start();
    play.OpenBuffet();
    h.Frame();
    ASSERT_EQ(gm->GameMode(), game::GameMode::Buffet);
    // Gravity is set to a known downward value; the tilt below would turn it to (-9.81, 0).
    engine::Physics2D::SetGravity({0.0f, -9.81f});
    // With the drinking flag up, the tilt rule would turn gravity sideways: the buffet's guard
    // keeps the physics step away from it at the cup step.
    gm->isStartDrink = true;
    input.SetAcceleration({-1, 0, 0});
    h.Frame();
    gm->FixedUpdate();
    EXPECT_NEAR(engine::Physics2D::Gravity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(engine::Physics2D::Gravity().y, -9.81f, 1e-4f);
    gm->isStartDrink = false;
}

TEST_F(GameManagerTest, ReplayClearsTheBuffetCopiesTheValvesAndTheGauges) {
    Start();
    gm->InitLevel(Drink({red, green}));
    // A bare object stands for a held item; being in the list is what gets it destroyed.
    auto* copy = h.Create("HeldCopy");
    play.buffet->listItem.emplace_back(copy);
    Surface(0, 3.0f);
    h.RunFrames(2);
    ASSERT_GT(gm->_waterEffector.at(0)->surfaceLevel, 0.0f);
    gm->Replay();
    EXPECT_TRUE(play.buffet->listItem.empty());
    EXPECT_TRUE(copy->IsDestroyed()) << "the held copies go";
    EXPECT_TRUE(gm->colorList.empty());
    EXPECT_FALSE(gm->CanvasGame()->ActiveSelf());
    EXPECT_EQ(gm->_waterEffector.at(0)->surfaceLevel, 0.0f);
    for (auto& valve : play.uiManager->_valveList) EXPECT_FALSE(valve->gameObject().ActiveSelf());
}

TEST_F(GameManagerTest, LevelRateOpensTheRatingOnTheFirstAndThirdLevels) {
    remote["Level_Rate"] = "1,3";
    Start();
    EXPECT_FALSE(ratePopup->ActiveSelf());
    std::vector<bool> asked;
    for (int i = 0; i < 3; ++i) {
        // After the first round null repeats the same drink and still counts as a level, so the
        // rounds are levels 1, 2 and 3.
        gm->InitLevel(i == 0 ? Drink({red}) : nullptr);
        gm->BackMenu();
        asked.push_back(ratePopup->ActiveSelf());
        ratePopup->SetActive(false);   // the player closes it
    }
    EXPECT_EQ(asked, (std::vector<bool>{true, false, true}));
    // Blanks and a plus sign are accepted, while "x" and the empty entry are dropped rather than
    // read as 0; that is why level 0 is not found.
    gm->_levelShowRate = game::IdList::Split("x, 2,,+4");
    EXPECT_TRUE(gm->CheckLevelRating(2));
    EXPECT_TRUE(gm->CheckLevelRating(4));
    EXPECT_FALSE(gm->CheckLevelRating(0));
}

TEST_F(GameManagerTest, BackGameRateZeroAsksOnTheVeryFirstStartOnly) {
    remote["Back_Game_Rate"] = "x,0";
    // The preferences live in a file here, so the start counter is still there after Restart. It
    // has to be open before the first start.
    engine::PlayerPrefs::Open(h.DataDir() + "/prefs.sqlite");
    Start();
    EXPECT_TRUE(ratePopup->ActiveSelf());
    ratePopup->SetActive(false);
    Restart();   // start number 1: not listed
    EXPECT_FALSE(ratePopup->ActiveSelf());
}

TEST_F(GameManagerTest, TheStartCounterCountsFromZero) {
    Start();
    EXPECT_EQ(gm->StartNumber(), 0);
    // The default of -1 tells a stored 0 from a value that was never written.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TIME_PLAY", -1), 0);
    EXPECT_EQ(h.engine.app().TargetFrameRate(), 120);
}

TEST_F(GameManagerTest, ModeSwitchInterstitialAtMostOncePerTwentySeconds) {
    Start();
    LoadingDone();
    gm->SetGameMode(0);
    Idle(5);
    gm->SetGameMode(1);
    EXPECT_EQ(ads->Count("inter"), 0);
    // With the 5 seconds before, this makes 21, past the limit of 20.
    Idle(16);
    gm->SetGameMode(2);
    EXPECT_EQ(ads->Count("inter"), 1);
    EXPECT_EQ(gm->counter_interAds_home, 0.0f);
    gm->SetGameMode(7);   // not a mode: refused, nothing changes
    EXPECT_EQ(gm->GameMode(), GameMode::Buffet);
    EXPECT_TRUE(h.log.Contains("is not a game mode"));
}

TEST_F(GameManagerTest, TwoItemTapsFiveSecondsApartShowOneInterstitial) {
    remote["Time_Inter"] = "20";
    Start();
    gm->showiInterSequance();
    EXPECT_EQ(ads->Count("inter"), 0);   // loading not done yet
    LoadingDone();
    // Twenty seconds is the remote wait; the extra 0.1 makes sure the countdown has run out.
    Idle(20);
    Run(0.1);
    gm->showiInterSequance();
    Idle(5);
    gm->showiInterSequance();
    EXPECT_EQ(ads->Count("inter"), 1);
    Idle(15);
    Run(0.1);
    gm->InitLevel(Drink({red}));
    play.uiManager->_valveList.at(0)->Press();   // pouring: no interstitial, countdown untouched
    // A tap while pouring must not use up the wait: the same tap after the release shows the ad
    // and starts the 20 again.
    const float before = gm->_interTimeCountDown;
    gm->showiInterSequance();
    EXPECT_EQ(ads->Count("inter"), 1);
    EXPECT_EQ(gm->_interTimeCountDown, before);
    play.uiManager->_valveList.at(0)->Release();
    gm->showiInterSequance();
    EXPECT_EQ(ads->Count("inter"), 2);
    EXPECT_EQ(gm->_interTimeCountDown, 20.0f);
}

TEST_F(GameManagerTest, CollapsibleBannerTimeline) {
    remote["ads_collapsible"] = "45";
    Start();
    CollapsibleTimeline(45);
    EXPECT_TRUE(h.log.Contains("get value remote ads banner collapsibale 45"));
}

TEST_F(GameManagerTest, CollapsibleBannerDelayIsTheRemoteValueOr45) {
    // Without the remote key the built-in delay holds; a remote value replaces it.
    Start();
    CollapsibleTimeline(45);
    remote["ads_collapsible"] = "20";
    Restart();
    CollapsibleTimeline(20);
}

TEST_F(GameManagerTest, PlayRecordSendsOneSessionEventPerDrink) {
    Start();
    gm->InitLevel(Drink({red}));
    auto* toppings = play.topingManager;
    toppings->SpawToping(4);
    toppings->SpawToping(4);
    EXPECT_EQ(gm->_gameState, GameState::Playing);
    EXPECT_TRUE(gm->Session_item.count("count_topping_4"));
    EXPECT_TRUE(gm->Session_item.count("count_glass_" + play.cups.at(0).name));
    // Two taps on topping 4 share one key, so there are two entries: that topping and the glass.
    EXPECT_EQ(gm->Session_item.size(), 2u);
    // Drinking with the phone on its side and nothing left in the cup.
    gm->isStartDrink = true;
    input.SetAcceleration({-1, 0, 0});
    // The event is sent and the record emptied within these 1.3 seconds; the longer run after it
    // shows that no second event follows.
    Run(1.3);
    EXPECT_TRUE(gm->Session_item.empty());
    Run(3.0);
    const auto lines = AnalyticsLines("session_play_data");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("count_glass_" + play.cups.at(0).name), std::string::npos);
    EXPECT_NE(lines[0].find("count_topping_4"), std::string::npos);
    // The drink is named after its picture file, drink_00, not after its ID 99.
    EXPECT_NE(lines[0].find("count_drink_drink_00"), std::string::npos);
}

TEST_F(GameManagerTest, APointerReleasedOutsideTheValveStillStopsTheFlow) {
    Start();
    gm->InitLevel(Drink({red, green}));
    h.RunFrames(2);
    auto* valve = play.uiManager->_valveList.at(1).Get();
    // Real pointer input is used here rather than Press(), as the release has to miss the valve.
    const glm::vec2 at = valve->GetComponent<engine::RectTransform>()->WorldRect().center();
    input.Press(at);
    h.Frame();
    ASSERT_TRUE(gm->isSpawningWater());
    EXPECT_EQ(play.spawner->FillColor(), green);
    EXPECT_EQ(gm->itemSelect.Get(), valve);
    EXPECT_FALSE(gm->_hand->ActiveSelf()) << "no pointer indicator while pouring";
    // The spawner sits under the pressed valve, in the world.
    const glm::vec3 world = play.camera->ScreenToWorldPoint({at.x, at.y, 0});
    EXPECT_NEAR(play.spawner->transform().Position().x, world.x, 1e-3);
    // Far from the valve: the flow must stop because the pointer is up, wherever that happens.
    input.Release({20, 20});
    h.Frame();
    EXPECT_FALSE(gm->isSpawningWater());
    // Held on an empty part of the screen, the indicator follows the pointer.
    input.Press({270, 400});
    h.Frame();
    EXPECT_TRUE(gm->_hand->ActiveSelf());
    const glm::vec3 hand = play.camera->ScreenToWorldPoint({270, 400, 0});
    EXPECT_NEAR(gm->_hand->transform().Position().y, hand.y, 1e-3);
    input.Release({270, 400});
    h.Frame();
    EXPECT_FALSE(gm->_hand->ActiveSelf());
}

TEST_F(GameManagerTest, DisablingTheValvesWhileOneIsHeldStopsTheFlowAtOnce) {
    Start();
    gm->InitLevel(Drink({red}));
    play.uiManager->_valveList.at(0)->Press();
    ASSERT_TRUE(gm->isSpawningWater());
    // No release comes first, so disabling must stop the flow itself; it is checked without a
    // frame in between.
    play.uiManager->DisableValvle();
    EXPECT_FALSE(gm->isSpawningWater());
    EXPECT_FALSE(play.uiManager->_valveList.at(0)->gameObject().ActiveSelf());
}

TEST_F(GameManagerTest, UnknownCupAndMissingDrinkAreRefusedWithALogLine) {
    Start();
    // With no earlier drink to repeat, null is refused and no level is counted.
    gm->InitLevel(nullptr);
    EXPECT_TRUE(h.log.Contains("nothing started"));
    EXPECT_EQ(gm->_countTimePlay, 0);
    auto d = Drink({red});
    d->Cup = nullptr;
    gm->InitLevel(d);
    EXPECT_TRUE(h.log.Contains("ChangeCup failed"));
    EXPECT_EQ(gm->_countTimePlay, 1);   // the level runs without a cup
    EXPECT_EQ(play.uiManager->_valveList.size(), 1u);
}

} // namespace
