// The game scene in the app shell, headless on the virtual clock, played by an input script:
// the home screen's Play, a drink chosen from the drink menu, its valve held, toppings dropped, finished, drunk upside down with gulps, the
// shake prompt, the refill, a second drink and the way back to the menu. Captures of each phase
// are left in the data folder.
#include "app/GameScene.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIRuntime.h"
#include "game/menus/MenuSelection.h"
#include "game/play/GameManager.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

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
    const auto captureDir = std::filesystem::temp_directory_path() / "tiltandsip-game-run";
    const auto dir = captureDir / ("data-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "script.txt") << kScript;
        // The toppings 0 to 4 are unlocked for this run by the remote configuration.
        std::ofstream(dir / "remote.json") << R"({"TOPING": "0,1,2,3,4", "Time_Inter": "20"})";
        nlohmann::json services = {{"remoteconfig", {{"source", (dir / "remote.json").string()}}}};
        std::ofstream(dir / "services.json") << services.dump();
    }
    engine::AppShellOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.dataDir = dir.string();
    options.captureDir = captureDir.string();
    engine::AppShell shell(options);
    ASSERT_TRUE(shell.Init());
    engine::LogCapture log;
    sdk::ServicesConfig::SetClock(&shell.clock());
    sdk::ServicesConfig::SetDataDir(dir.string());
    sdk::ServicesConfig::LoadFile((dir / "services.json").string());
    {
        engine::UIRuntime input(shell.engine(), shell.clock(), (dir / "script.txt").string());
        app::BuildGameScene(shell);
        auto* gm = game::GameManager::Instant();
        ASSERT_NE(gm, nullptr);

        // Phase captures, at script seconds.
        const std::map<double, std::string> captures = {
            {6.0, "1-menu.png"},     {17.5, "2-poured.png"},  {20.5, "3-toppings.png"}, {23.0, "4-title.png"},
            {28.5, "5-drinking.png"}, {35.5, "6-shake.png"},  {37.5, "7-refilled.png"}, {45.0, "8-menu.png"}};
        auto next = captures.begin();
        // Drawing is what costs: only the captured frames are drawn.
        auto& render = shell.renderSystem();
        shell.engine().RemoveSystem(&render);
        bool white = false, shakePrompt = false;
        while (next != captures.end()) {
            shell.RunFrame();
            // Frames of 1/30 s keep the run short; the game asks for 120 on its first frame.
            if (shell.app().TargetFrameRate() != 30) shell.app().SetTargetFrameRate(30);
            const double t = shell.engine().realtime;
            white = white || gm->CanChange();
            shakePrompt = shakePrompt || gm->isShowedShaked;
            if (t >= next->first) {
                shell.engine().AddSystem(&render);
                shell.RunFrame();
                EXPECT_FALSE(shell.CaptureNow(next->second).empty()) << next->second;
                shell.engine().RemoveSystem(&render);
                ++next;
            }
        }
        EXPECT_TRUE(white) << "the valves turned white when the cup was full";
        EXPECT_TRUE(shakePrompt);
        EXPECT_FALSE(gm->CanvasGame()->ActiveSelf()) << "back in the menu";
        auto* menu = game::MenuSelection::Instant();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->gameObject().ActiveSelf()) << "the back control shows the drink menu";
        EXPECT_TRUE(log.Contains("vorn ok show titl"));
        auto* audio = shell.engine().GetSystem<engine::AudioSystem>();
        ASSERT_NE(audio, nullptr);
        int gulps = 0;
        for (const auto& p : audio->PlayedClips()) gulps += p.clip == "human_swallow_gulp_drink";
        EXPECT_GE(gulps, 2);
        shell.engine().AddSystem(&render);
    }
    std::vector<nlohmann::json> records;
    std::ifstream in(dir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
        if (auto r = nlohmann::json::parse(line, nullptr, false); !r.is_discarded() && r["event"] == "session_play_data")
            records.push_back(r);
    ASSERT_EQ(records.size(), 1u) << "one record per drink";
    std::string keys;
    for (auto& [k, v] : records[0]["params"].items()) keys += k + " ";
    EXPECT_NE(keys.find("count_glass_cup_boba"), std::string::npos) << keys;
    EXPECT_NE(keys.find("count_topping_1"), std::string::npos) << keys;
    EXPECT_NE(keys.find("count_drink_drink_00"), std::string::npos) << keys;
    engine::PlayerPrefs::Close();
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
    sdk::ResetAllServices();
    sdk::ServicesConfig::Reset();
    sdk::ServicesConfig::SetClock(nullptr);
    sdk::ServicesConfig::SetDataDir("");
}

} // namespace
