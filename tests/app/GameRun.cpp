/*
 * Plays the whole game inside a test, on a virtual clock and in a temporary data folder. The
 * constructor writes the script and the remote values; Start writes the services file, creates the
 * shell, points the process-wide services at this run's clock and folder, and builds the scene
 * last. RunUntil and Capture then step frames and need a Start that succeeded. Stop takes the
 * shared state down again, which lets Restart begin anew on the same folder.
 */
#include "GameRun.h"

#include "app/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderSystem.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <fstream>

namespace app_test {

GameRun::GameRun(const std::string& name, const std::string& script, const std::string& remoteJson,
                 const std::filesystem::path& captureDir)
    : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))),
      captureDir_(captureDir.empty() ? dir_ : captureDir) {
    // Preferences or records left in a folder of the same name would change the new run.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::create_directories(captureDir_);
    std::ofstream(dir_ / "script.txt") << script;
    std::ofstream(dir_ / "remote.json") << remoteJson;
    services_ = {{"remoteconfig", {{"source", (dir_ / "remote.json").string()}}}};
}

bool GameRun::Restart(const std::string& script) {
    Stop();
    std::ofstream(dir_ / "script.txt", std::ios::trunc) << script;
    return Start();
}

// A merge patch joins nested objects key by key, and a null value removes its key.
void GameRun::AddServices(const nlohmann::json& sections) { services_.merge_patch(sections); }

bool GameRun::Start() {
    std::ofstream(dir_ / "services.json", std::ios::trunc) << services_.dump();
    engine::AppShellOptions options;
    options.headless = !window;
    options.renderer = renderer;
    options.virtualClock = true;
    options.dataDir = dir_.string();
    options.captureDir = captureDir_.string();
    shell_ = std::make_unique<engine::AppShell>(options);
    if (!shell_->Init()) {
        ADD_FAILURE() << "the app shell did not start";
        return false;
    }
    sdk::ServicesConfig::SetClock(&shell_->clock());
    sdk::ServicesConfig::SetDataDir(dir_.string());
    sdk::ServicesConfig::LoadFile((dir_ / "services.json").string());
    input_ = std::make_unique<engine::UIRuntime>(shell_->engine(), shell_->clock(), (dir_ / "script.txt").string());
    app::BuildGameScene(*shell_);
    // Drawing is what costs: only the captured frames are drawn.
    shell_->engine().RemoveSystem(&shell_->renderSystem());
    // Tells Stop to put the renderer back, which it must not do after a Start that failed before
    // this point.
    renderRemoved_ = true;
    return true;
}

double GameRun::Now() { return shell_->engine().realtime; }

void GameRun::RunUntil(double seconds) {
    // The last frame may end slightly past the target, and a time already reached runs no frame.
    while (Now() < seconds) {
        shell_->RunFrame();
        // Frames of 1/30 s keep the run short; the game asks for 120 on its first frame.
        if (shell_->app().TargetFrameRate() != 30) shell_->app().SetTargetFrameRate(30);
    }
}

std::string GameRun::Capture(const std::string& file) {
    auto& render = shell_->renderSystem();
    shell_->engine().AddSystem(&render);
    // The game moves on by this frame too, so a capture advances the clock.
    shell_->RunFrame();
    const std::string path = shell_->CaptureNow(file);
    shell_->engine().RemoveSystem(&render);
    return path;
}

void GameRun::Stop() {
    if (shell_ && renderRemoved_) shell_->engine().AddSystem(&shell_->renderSystem());
    renderRemoved_ = false;
    // The input and the services' clock both refer to the shell, so they are let go before it is
    // destroyed.
    input_.reset();
    engine::PlayerPrefs::Close();
    sdk::ResetAllServices();
    sdk::ServicesConfig::Reset();
    sdk::ServicesConfig::SetClock(nullptr);
    sdk::ServicesConfig::SetDataDir("");
    shell_.reset();
}

GameRun::~GameRun() {
    Stop();
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir_);
}

} // namespace app_test
