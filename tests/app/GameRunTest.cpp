// The game scene in the app shell, headless on the virtual clock, played by an input script:
// the home screen's Play, a drink chosen from the drink menu, its valve held, toppings dropped,
// finished, drunk upside down with gulps, the shake prompt, the refill, a second drink and the
// way back to the menu. Captures of each phase are left in tiltandsip-game-run/ in the
// temporary folder.
#include "GameRun.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/liquid/LiquidSpawner.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/items/CupManager.h"
#include "game/items/TopingManager.h"
#include "game/menus/MenuSelection.h"
#include "game/play/GameManager.h"
#include "game/content/LevelData.h"
#include "game/content/ContentLibrary.h"
#include "game/scene/PlayScene.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

/// How much the look of the inside of the empty cup on the table varies: the picture with the
/// cup against the picture without it, over the middle of its body (clear of the walls and the
/// glass's shine). The glass's tint shifts everything behind it alike; anything drawn in there
/// (a stray print, a picture of a topping) shows as a spread of the shift, per channel.
int EmptyCupSpread(app_test::GameRun& run, engine::GameObject& cup, const std::string& file) {
    if (run.Capture(file).empty()) return 1000;
    const engine::PixelBuffer with = run.shell().renderer().ReadPixels();
    cup.SetActive(false);
    run.Capture("without-" + file);
    const engine::PixelBuffer without = run.shell().renderer().ReadPixels();
    cup.SetActive(true);
    auto* camera = engine::Camera::Get();
    if (!camera || with.Empty() || without.Empty()) return 1000;
    const float floor = game::PlayScene::kCupFloorY;
    const glm::vec2 lo = camera->WorldToScreen({-0.7f, floor + 1.0f, 0}, float(with.width), float(with.height));
    const glm::vec2 hi = camera->WorldToScreen({0.7f, floor + 6.5f, 0}, float(with.width), float(with.height));
    int low[3] = {255, 255, 255}, high[3] = {-255, -255, -255};
    for (int y = int(lo.y); y <= int(hi.y); ++y)
        for (int x = int(lo.x); x <= int(hi.x); ++x) {
            const std::uint8_t* a = with.At(x, with.height - 1 - y);   // rows from the top
            const std::uint8_t* b = without.At(x, without.height - 1 - y);
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], int(a[c]) - int(b[c]));
                high[c] = std::max(high[c], int(a[c]) - int(b[c]));
            }
        }
    return std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
}

const char* kScript = R"(# one drink, drunk twice
5.4   tap   492,912   # closes the app-open ad that follows the loading
5.6   tap   "Play"
6.2   tap   "Drink 0"
7.0   hold  "Valve 0" 11
18.5  tap   "Topping 1"
18.8  tap   "Topping 1"
19.1  tap   "Topping 3"
21    tap   "Finish"
26.5  tilt  180 0.5
31    tilt  0
36    shake 0.5
38    tilt  180 0.5
42.5  tilt  0
43.5  tap   "Back"
)";

TEST(GameRunTest, AScriptedDrinkFromTheMenuBackToTheMenu) {
    // Captures go to a fixed folder for a look afterwards; the run's data folder is its own.
    // The toppings 0 to 4 are unlocked for this run by the remote configuration.
    const auto captureDir = std::filesystem::temp_directory_path() / "tiltandsip-game-run";
    app_test::GameRun run("tiltandsip-game-run/data", kScript, R"({"TOPING": "0,1,2,3,4", "Time_Inter": "20"})",
                          captureDir);
    ASSERT_TRUE(run.Start());
    auto* gm = game::GameManager::Instant();
    ASSERT_NE(gm, nullptr);

    // Phase captures, at script seconds.
    const std::map<double, std::string> captures = {
        {6.0, "1-menu.png"},     {6.5, "1b-empty-cup.png"}, {17.5, "2-poured.png"},  {20.5, "3-toppings.png"}, {23.0, "4-title.png"},
        {28.5, "5-drinking.png"}, {35.5, "6-shake.png"},  {37.5, "7-refilled.png"}, {45.0, "8-menu.png"}};
    bool white = false, whiteFlow = false, shakePrompt = false, pourAfterRelease = false;
    int toppingsLeft = -1;
    double drinkingFrom = -1;
    auto pourSounding = [&run] {
        for (auto* source : run.shell().engine().scene().FindObjectsOfType<engine::AudioSource>())
            if (source->isPlaying() && source->clip && source->clip->name() == "water_pour") return true;
        return false;
    };
    for (const auto& [at, file] : captures) {
        while (run.Now() < at) {
            run.RunUntil(run.Now() + 0.001);
            white = white || gm->CanChange();
            // The flow still running when the cup is full turns white.
            whiteFlow = whiteFlow || (gm->CanChange() && gm->isSpawningWater() &&
                                      gm->_waterSpawner->FillColor() == glm::vec4(1.0f));
            // Upside down, the drinking trigger takes the toppings with the liquid.
            if (run.Now() > 30.8 && run.Now() < 30.9) {
                toppingsLeft = 0;
                for (const auto& t : game::TopingManager::Instant()->_spawnedToping) toppingsLeft += t && t->ActiveSelf();
            }
            shakePrompt = shakePrompt || gm->isShowedShaked;
            if (drinkingFrom < 0 && gm->isStartDrink) drinkingFrom = run.Now();
            // The valve is let go at 18 s: its pour sound stops with the flow.
            if (run.Now() > 18.2 && run.Now() < 26.0) pourAfterRelease = pourAfterRelease || pourSounding();
        }
        EXPECT_FALSE(run.Capture(file).empty()) << file;
        if (file == "1b-empty-cup.png") {
            // Every cup, put on the table empty, shows nothing inside but the scene behind its
            // glass; then the level's own cup again.
            auto* cups = game::CupManager::Instant();
            ASSERT_NE(cups, nullptr);
            ASSERT_NE(cups->CurrentCup(), nullptr) << "drink 0 placed its cup";
            const std::string levelCup = cups->CurrentCup()->name;
            const auto record = gm->Session_item;   // the look is not a cup the player used
            engine::GameObject* levelTemplate = nullptr;
            for (const auto& entry : game::ContentLibrary::LoadCups()) {
                cups->ChangeCup(entry.cupTemplate, false);
                run.shell().RunFrame();
                ASSERT_NE(cups->CurrentCup(), nullptr) << entry.name;
                EXPECT_LE(EmptyCupSpread(run, *cups->CurrentCup(), "1b-empty-" + entry.name + ".png"), 12)
                    << "something is drawn inside the empty " << entry.name;
                if (entry.name == levelCup) levelTemplate = entry.cupTemplate;
            }
            ASSERT_NE(levelTemplate, nullptr);
            cups->ChangeCup(levelTemplate, false);
            gm->Session_item = record;
        }
        if (file == "2-poured.png") {
            // The drink seen through the glass is the drink's own colour: a patch low in the cup,
            // clear of the stream and of the glass's shine.
            const engine::PixelBuffer px = run.shell().renderer().ReadPixels();
            auto* camera = engine::Camera::Get();
            ASSERT_NE(camera, nullptr);
            const glm::vec2 at = camera->WorldToScreen({1.0f, game::PlayScene::kCupFloorY + 1.5f, 0.0f},
                                                       float(px.width), float(px.height));
            glm::vec3 sum(0.0f);
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const std::uint8_t* p = px.At(int(at.x) + dx, px.height - 1 - int(at.y) + dy);  // rows from the top
                    sum += glm::vec3(p[0], p[1], p[2]);
                }
            const glm::vec3 seen = sum / 49.0f, poured = glm::vec3(gm->_currentData->Colors.at(0)) * 255.0f;
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(seen[c], poured[c], 8.0f) << "channel " << c;
        }
    }
    EXPECT_TRUE(white) << "the valves turned white when the cup was full";
    EXPECT_TRUE(shakePrompt);
    EXPECT_TRUE(whiteFlow) << "the running flow turned white";
    EXPECT_EQ(toppingsLeft, 0) << "the trigger consumed the toppings";
    EXPECT_FALSE(pourAfterRelease) << "the pour sound stops with the flow";
    EXPECT_GE(drinkingFrom, 25.0) << "drinking starts when the 4 s title after Finish (21 s) is over";
    EXPECT_LT(drinkingFrom, 25.3);
    EXPECT_FALSE(gm->CanvasGame()->ActiveSelf()) << "back in the menu";
    auto* menu = game::MenuSelection::Instant();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->gameObject().ActiveSelf()) << "the back control shows the drink menu";
    EXPECT_TRUE(run.log.Contains("vorn ok show titl"));
    auto* audio = run.shell().engine().GetSystem<engine::AudioSystem>();
    ASSERT_NE(audio, nullptr);
    // Gulps only while the phone is tilted (26.5 to 31 s and 38 to 42.5 s, one gulp period late).
    int gulps = 0;
    for (const auto& p : audio->PlayedClips()) {
        if (p.clip != "human_swallow_gulp_drink") continue;
        ++gulps;
        EXPECT_TRUE((p.time >= 26.5 && p.time <= 31.7) || (p.time >= 38.0 && p.time <= 43.2)) << "gulp at " << p.time;
    }
    EXPECT_GE(gulps, 2);

    std::vector<nlohmann::json> records;
    std::ifstream in(run.dir() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
        if (auto r = nlohmann::json::parse(line, nullptr, false); !r.is_discarded() && r["event"] == "session_play_data")
            records.push_back(r);
    ASSERT_EQ(records.size(), 1u) << "one record per drink";
    std::string keys;
    for (auto& [k, v] : records[0]["params"].items()) keys += k + " ";
    EXPECT_NE(keys.find("count_glass_cup_boba"), std::string::npos) << keys;
    EXPECT_NE(keys.find("count_topping_1"), std::string::npos) << keys;
    EXPECT_NE(keys.find("count_drink_drink_00"), std::string::npos) << keys;
}

} // namespace
