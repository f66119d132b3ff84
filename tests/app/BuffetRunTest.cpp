// Buffet mode reached the way a player reaches it: the home screen's Buffet control, a cup tile,
// Next, and the buffet's home control back to the home screen — headless, by an input script.
#include "app/GameScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRuntime.h"
#include "game/menus/BuffetControler.h"
#include "game/menus/MenuBuffet.h"
#include "game/menus/MenuSelection.h"
#include "game/play/GameManager.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

const char* kScript = R"(# buffet: a cup, next, home
5.4   tap   492,912      # closes the app-open ad that follows the loading
5.6   tap   "Buffet"
6.6   tap   "BuffetTile"
7.8   tap   "Next"
)";

TEST(BuffetRunTest, TheHomeScreenOpensBuffetModeAndItsHomeControlComesBack) {
    const auto dir = std::filesystem::temp_directory_path() / ("tiltandsip-buffet-run-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "script.txt") << kScript;
        std::ofstream(dir / "remote.json") << R"({"CUPBUFFET": "0,1,2,3"})";
        nlohmann::json services = {{"remoteconfig", {{"source", (dir / "remote.json").string()}}}};
        std::ofstream(dir / "services.json") << services.dump();
    }
    engine::AppShellOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.dataDir = dir.string();
    options.captureDir = dir.string();
    engine::AppShell shell(options);
    ASSERT_TRUE(shell.Init());
    sdk::ServicesConfig::SetClock(&shell.clock());
    sdk::ServicesConfig::SetDataDir(dir.string());
    sdk::ServicesConfig::LoadFile((dir / "services.json").string());
    {
        engine::UIRuntime input(shell.engine(), shell.clock(), (dir / "script.txt").string());
        app::BuildGameScene(shell);
        auto& render = shell.renderSystem();
        shell.engine().RemoveSystem(&render);
        auto* home = shell.engine().scene().Find("HomeScreen");
        ASSERT_NE(home, nullptr);
        auto run = [&](double until) {
            while (shell.engine().realtime < until) {
                shell.RunFrame();
                if (shell.app().TargetFrameRate() != 30) shell.app().SetTargetFrameRate(30);
            }
        };
        run(5.5);
        EXPECT_TRUE(home->ActiveSelf()) << "the game opens on the home screen";
        EXPECT_FALSE(game::MenuSelection::Instant()->gameObject().ActiveSelf()) << "built, then put away";
        run(6.2);
        auto* buffet = game::BuffetControler::Instant();
        ASSERT_NE(buffet, nullptr);
        ASSERT_NE(buffet->MenuBuffet(), nullptr);
        EXPECT_FALSE(home->ActiveSelf());
        EXPECT_EQ(game::GameManager::Instant()->GameMode(), game::GameMode::Buffet);
        EXPECT_EQ(buffet->MenuBuffet()->IdStep(), 0);
        run(8.5);
        EXPECT_EQ(buffet->MenuBuffet()->IdStep(), 1) << "Next after a cup moves on to pouring";
        buffet->MenuBuffet()->btnHome->GetComponent<engine::Button>()->Press();
        shell.RunFrame();
        EXPECT_TRUE(home->ActiveSelf()) << "the buffet's home control comes back to the home screen";
        EXPECT_EQ(game::GameManager::Instant()->GameMode(), game::GameMode::Play);
        shell.engine().AddSystem(&render);
    }
    engine::PlayerPrefs::Close();
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
    sdk::ResetAllServices();
    sdk::ServicesConfig::Reset();
    sdk::ServicesConfig::SetClock(nullptr);
    sdk::ServicesConfig::SetDataDir("");
}

} // namespace
