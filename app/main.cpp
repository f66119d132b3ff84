// Tilt & Sip: the command line, the app shell and the scene to run.
#include "app/AdsDemo.h"
#include "app/DrinkSheet.h"
#include "app/CommandLine.h"
#include "app/DevConsole.h"
#include "app/GameScene.h"
#include "app/LiquidDemo.h"
#include "app/RenderDemo.h"
#include "app/ServicesDemo.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UIRuntime.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sysexits.h>

namespace {

/// The exit status of a game that did not start because another one uses its data folder
/// (EX_TEMPFAIL: try again once the other one has closed).
constexpr int kExitDataFolderInUse = EX_TEMPFAIL;

using SceneBuilder = std::function<void(engine::AppShell&)>;

// Scenes --demo can pick; the first one is what runs without --demo.
const std::vector<std::pair<std::string, SceneBuilder>>& Demos() {
    static const std::vector<std::pair<std::string, SceneBuilder>> demos = {
        {"game", [](engine::AppShell& shell) { app::BuildGameScene(shell); }},
        {"render", app::BuildRenderDemo},
        {"ads", app::BuildAdsDemo},
        {"services", app::BuildServicesDemo},
        {"liquid", app::BuildLiquidDemo},
        {"sheet", app::BuildDrinkSheet},
    };
    return demos;
}

std::vector<std::string> DemoNames() {
    std::vector<std::string> names;
    for (const auto& d : Demos()) names.push_back(d.first);
    return names;
}

bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

} // namespace

int main(int argc, char** argv) {
    app::CommandLine cl = app::CommandLine::Parse(argc, argv);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "tiltandsip: %s\n\n%s", cl.error.c_str(), app::CommandLine::Usage(DemoNames()).c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(app::CommandLine::Usage(DemoNames()).c_str(), stdout);
        return 0;
    }
    const SceneBuilder* build = nullptr;
    const std::string demo = cl.demo.empty() ? Demos().front().first : cl.demo;
    for (const auto& d : Demos())
        if (d.first == demo) build = &d.second;
    if (!build) {
        std::string names;
        for (const auto& n : DemoNames()) names += " " + n;
        std::fprintf(stderr, "tiltandsip: unknown demo '%s' (known:%s)\n", demo.c_str(), names.c_str());
        return 2;
    }

    engine::AppShellOptions options;
    options.headless = cl.headless;
    const bool autoHeadless = !cl.headless && !HasDisplay();
    if (autoHeadless) options.headless = true;
    options.dataDir = cl.dataDir;
    options.captureDir = cl.captureDir;
    options.virtualClock = cl.virtualClock;
    options.maxFrames = cl.frames;
    options.maxSeconds = cl.seconds;
    // Headless without limits would never end: run a few seconds and leave a picture behind.
    // With the console a headless run goes on until it is stopped.
    if (options.headless && cl.frames < 0 && cl.seconds < 0 && cl.consolePort == 0) options.maxSeconds = 3.0;
    options.launchUrls = true;
    if (cl.renderer == "cpu") options.renderer = engine::AppShellOptions::Backend::Cpu;
    if (cl.renderer == "gpu") options.renderer = engine::AppShellOptions::Backend::Gpu;
    if (cl.width > 0) {
        options.width = cl.width;
        options.height = cl.height;
    }

    engine::AppShell shell(options);
    // The stand-ins' workers sleep on the shell's clock: stop them before the shell goes.
    struct StopServices { ~StopServices() { sdk::ResetAllServices(); } } stopServices;
    if (!shell.Init()) {
        std::fprintf(stderr, "tiltandsip: the app could not start; see the log above\n");
        return 1;
    }
    if (autoHeadless) engine::Log::Info("App: no display found, running headless");
    sdk::ServicesConfig::SetClock(&shell.clock());
    sdk::ServicesConfig::SetDataDir(shell.app().PersistentDataPath());
    if (!cl.servicesFile.empty()) sdk::ServicesConfig::LoadFile(cl.servicesFile);

    // Live input, or the --script replay, and the UI overlay.
    engine::UIRuntime input(shell.engine(), shell.clock(), cl.scriptFile);
    if (demo == "game") app::BuildGameScene(shell, app::GameSceneOptions{cl.dev});
    else (*build)(shell);
    // Two games on one data folder would each overwrite what the other earned: the second one
    // does not start.
    if (engine::PlayerPrefs::HeldByAnotherProcess()) {
        std::fprintf(stderr,
                     "tiltandsip: the data folder '%s' is in use by another running game; close that one first, "
                     "or start this one with another --data-dir\n",
                     shell.app().PersistentDataPath().c_str());
        return kExitDataFolderInUse;
    }
    // The developer console watches the scene just built; it goes before the shell does.
    std::unique_ptr<app::DevConsole> console;
    if (cl.consolePort > 0) {
        console = std::make_unique<app::DevConsole>(shell);
        if (!console->Start(cl.consolePort)) return 1;
        shell.engine().AddSystem(console.get());
    }
    struct RemoveConsole {
        engine::AppShell& shell;
        std::unique_ptr<app::DevConsole>& console;
        ~RemoveConsole() {
            if (console) shell.engine().RemoveSystem(console.get());
        }
    } removeConsole{shell, console};
    const int rc = shell.Run();
    if (shell.options().headless || !cl.captureDir.empty()) {
        const std::string path = shell.CaptureNow("capture.png");
        if (path.empty()) return 1;
        std::printf("Capture: %s\n", path.c_str());
    }
    return rc;
}
