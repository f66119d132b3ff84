#include "app/GameProgram.h"

#include "app/demos/AdsDemo.h"
#include "app/AttractRun.h"
#include "app/DrinkSheet.h"
#ifndef TS_NO_DEV_CONSOLE
#include "app/DevConsole.h"
#endif
#include "app/GameScene.h"
#include "app/demos/LiquidDemo.h"
#include "app/demos/RenderDemo.h"
#include "app/demos/ServicesDemo.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIRuntime.h"
#include "game/play/GameRandom.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

namespace app {
namespace {

namespace fs = std::filesystem;
using SceneBuilder = std::function<void(engine::AppShell&, const CommandLine&)>;

const std::vector<std::pair<std::string, SceneBuilder>>& Demos() {
    static const std::vector<std::pair<std::string, SceneBuilder>> demos = {
        {"game", [](engine::AppShell& shell, const CommandLine& cl) { BuildGameScene(shell, GameSceneOptions{cl.dev}); }},
        {"render", [](engine::AppShell& shell, const CommandLine&) { BuildRenderDemo(shell); }},
        {"ads", [](engine::AppShell& shell, const CommandLine&) { BuildAdsDemo(shell); }},
        {"services", [](engine::AppShell& shell, const CommandLine&) { BuildServicesDemo(shell); }},
        {"sheet", [](engine::AppShell& shell, const CommandLine&) { BuildDrinkSheet(shell); }},
        {"liquid", [](engine::AppShell& shell, const CommandLine&) { BuildLiquidDemo(shell); }},
    };
    return demos;
}

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
    return true;  // a web page always has its canvas
#endif
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// "" when `path` is a regular file we can read of at most `maxBytes`.
std::string CheckFile(const std::string& what, const std::string& path, std::uintmax_t maxBytes) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return fmt::format("{} '{}' does not exist", what, path);
    if (!fs::is_regular_file(status)) return fmt::format("{} '{}' is not a file (a folder or a device)", what, path);
    const auto size = fs::file_size(path, ec);
    if (!ec && size > maxBytes)
        return fmt::format("{} '{}' is {} bytes, more than the {} allowed", what, path, size, maxBytes);
    std::ifstream in(path, std::ios::binary);
    if (!in) return fmt::format("{} '{}' cannot be read ({})", what, path, std::strerror(errno));
    return {};
}

std::string Today() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

// The services and records of one run are process-wide: set up for the shell, cleared after it,
// so a run leaves nothing behind for the next one in the same process.
struct ServicesOfRun {
    explicit ServicesOfRun(engine::AppShell& shell, const std::string& servicesFile) {
        sdk::ServicesConfig::SetClock(&shell.clock());
        sdk::ServicesConfig::SetDataDir(shell.app().PersistentDataPath());
        if (!servicesFile.empty()) sdk::ServicesConfig::LoadFile(servicesFile);
    }
    ~ServicesOfRun() {
        engine::PlayerPrefs::Close();
        sdk::ResetAllServices();
        sdk::ServicesConfig::Reset();
        sdk::ServicesConfig::SetClock(nullptr);
        sdk::ServicesConfig::SetDataDir("");
        engine::Screen::SetSizeWithoutRenderer(0, 0);
        game::GameRandom::ClearFixedSeed();
    }
};

} // namespace

std::vector<std::string> DemoNames() {
    std::vector<std::string> names;
    for (const auto& d : Demos()) names.push_back(d.first);
    return names;
}

std::string CheckInputs(const CommandLine& cl) {
    if (!cl.scriptFile.empty())
        if (auto why = CheckFile("input script", cl.scriptFile, engine::ScriptedInput::kMaxScriptBytes); !why.empty())
            return why;
    if (!cl.servicesFile.empty())
        if (auto why = CheckFile("services file", cl.servicesFile, engine::ScriptedInput::kMaxScriptBytes); !why.empty())
            return why;
    if (!cl.dataDir.empty()) {
        std::error_code ec;
        const auto status = fs::status(cl.dataDir, ec);
        if (fs::exists(status) && !fs::is_directory(status))
            return fmt::format("data folder '{}' is not a folder", cl.dataDir);
        if (!fs::exists(status) && !fs::create_directories(cl.dataDir, ec) && ec)
            return fmt::format("data folder '{}' cannot be made ({})", cl.dataDir, ec.message());
        if (::access(cl.dataDir.c_str(), R_OK | W_OK | X_OK) != 0)
            return fmt::format("data folder '{}' cannot be read and written ({})", cl.dataDir, std::strerror(errno));
    }
    if (!cl.recordFile.empty()) {
        const fs::path parent = fs::absolute(fs::path(cl.recordFile)).parent_path();
        std::error_code ec;
        if (!fs::is_directory(parent, ec)) return fmt::format("recording '{}': its folder does not exist", cl.recordFile);
        if (fs::is_directory(cl.recordFile, ec)) return fmt::format("recording '{}' is a folder", cl.recordFile);
    }
    return {};
}

int RunProgram(const CommandLine& cl, const ProgramHooks& hooks) {
    const std::string demo = cl.demo.empty() ? Demos().front().first : cl.demo;
    const SceneBuilder* build = nullptr;
    for (const auto& d : Demos())
        if (d.first == demo) build = &d.second;
    if (!build) {
        std::string names;
        for (const auto& n : DemoNames()) names += " " + n;
        std::fprintf(stderr, "tiltandsip: unknown demo '%s' (known:%s)\n", demo.c_str(), names.c_str());
        return kExitUsage;
    }
    if (auto why = CheckInputs(cl); !why.empty()) {
        std::fprintf(stderr, "tiltandsip: %s\n", why.c_str());
        return kExitUsage;
    }
    const bool autoHeadless = !cl.headless && !HasDisplay();
    const bool headless = cl.headless || autoHeadless;
    if (!cl.recordFile.empty() && headless) {
        std::fprintf(stderr, "tiltandsip: --record records a play in a window; %s\n",
                     autoHeadless ? "there is no display" : "--headless has none");
        return kExitUsage;
    }
    // Headless with nothing else to do: the game plays itself and leaves a contact sheet.
    const bool attract = cl.attract || (headless && cl.demo.empty() && cl.scriptFile.empty() && cl.frames < 0 &&
                                        cl.seconds < 0 && cl.consolePort == 0);

    engine::AppShellOptions options;
    options.headless = headless || attract;
    options.dataDir = cl.dataDir;
    options.captureDir = cl.captureDir;
    options.virtualClock = cl.virtualClock || attract || !cl.recordFile.empty();
    // A recorded play is paced for the person playing it, on the virtual clock's frame times.
    options.paceVirtualClock = !cl.recordFile.empty();
    options.maxFrames = cl.frames;
    options.maxSeconds = cl.seconds;
    options.launchUrls = true;
    options.logLevel = cl.logLevel;
    options.logOrigins = cl.logOrigins;
    if (cl.renderer == "cpu") options.renderer = engine::AppShellOptions::Backend::Cpu;
    if (cl.renderer == "gpu") options.renderer = engine::AppShellOptions::Backend::Gpu;
    if (cl.width > 0) {
        options.width = cl.width;
        options.height = cl.height;
    }
    std::string attractScript;
    if (attract) {
        const fs::path base = fs::temp_directory_path() / "tiltandsip-attract";
        std::error_code ec;
        if (cl.dataDir.empty()) {
            // A fresh data folder every time: the run starts as a first start does.
            fs::remove_all(base / "data", ec);
            options.dataDir = (base / "data").string();
        }
        if (cl.captureDir.empty()) options.captureDir = base.string();
        fs::create_directories(options.dataDir, ec);
        attractScript = (fs::path(options.dataDir) / "attract-script.txt").string();
        std::ofstream(attractScript, std::ios::trunc) << AttractRun::Script();
        std::printf("No display: the game plays a drink by itself (a few seconds)...\n");
        std::fflush(stdout);
    }
    // A scripted headless run without limits plays the script out; other headless runs without
    // limits would never end: a few seconds leave a picture behind. With the console a headless
    // run goes on until it is stopped.
    const bool scriptDecidesEnd = headless && !attract && !cl.scriptFile.empty() && cl.frames < 0 && cl.seconds < 0;
    if (headless && !attract && !scriptDecidesEnd && cl.frames < 0 && cl.seconds < 0 && cl.consolePort == 0)
        options.maxSeconds = 3.0;

    engine::AppShell shell(options);
    if (!shell.Init()) {
        std::fprintf(stderr, "tiltandsip: the app could not start; see the log above\n");
        return kExitFailed;
    }
    if (autoHeadless) engine::Log::Info("App: no display found, running headless");
    // The stand-ins' workers sleep on the shell's clock: they stop before the shell goes.
    ServicesOfRun services(shell, cl.servicesFile);

    // On the virtual clock the game's draws start from one seed, so the run is the same every
    // time: a recording and its replay draw the same numbers.
    const bool seeded = cl.seed >= 0 || shell.manualClock();
    const unsigned seed = cl.seed >= 0 ? static_cast<unsigned>(cl.seed) : 1u;
    if (seeded) game::GameRandom::SetFixedSeed(seed);

    // Live input, the --script replay or the --record recorder, and the UI overlay.
    std::vector<std::string> header;
    if (!cl.recordFile.empty()) {
        header = {
            fmt::format("Input recorded by tiltandsip --record on {}: {}x{}, on the virtual clock.", Today(),
                        options.width, options.height),
            fmt::format("At the start the data folder {}.",
                        fs::exists(fs::path(shell.app().PersistentDataPath()) / "prefs.sqlite")
                            ? "held a preference store: replay with a copy of the folder as it was then"
                            : "was new: replay with a new one"),
            fmt::format("Replay: tiltandsip --headless --virtual-clock --size {}x{}{}{} --data-dir NEW_FOLDER --script "
                        "THIS_FILE",
                        options.width, options.height, seed != 1 ? fmt::format(" --seed {}", seed) : "",
                        cl.servicesFile.empty() ? "" : " --services " + cl.servicesFile),
        };
    }
    engine::UIRuntime input(shell.engine(), shell.clock(), attract ? attractScript : cl.scriptFile, cl.recordFile, header);
    if (auto* recorder = input.recorder())
        shell.SetBackgroundHandler([recorder](bool background) { recorder->SetBackground(background); });
    (*build)(shell, cl);
    // Two games on one data folder would each overwrite what the other earned: the second one
    // does not start.
    if (engine::PlayerPrefs::HeldByAnotherProcess()) {
        std::fprintf(stderr,
                     "tiltandsip: the data folder '%s' is in use by another running game; close that one first, "
                     "or start this one with another --data-dir\n",
                     shell.app().PersistentDataPath().c_str());
        return kExitDataFolderInUse;
    }

    if (attract) {
        const std::string sheet = AttractRun::Play(
            shell, (fs::path(shell.renderSystem().CaptureFolder()) / "contact-sheet.png").string(),
            [&](const AttractRun::Shot& shot) {
                if (hooks.onAttractShot) hooks.onAttractShot(shell, shot.label);
            });
        shell.SetBackgroundHandler({});
        if (sheet.empty()) {
            std::fprintf(stderr, "tiltandsip: the contact sheet could not be written; see log.txt in %s\n",
                         shell.app().PersistentDataPath().c_str());
            return kExitFailed;
        }
        std::printf("Contact sheet: %s\n", sheet.c_str());
        return kExitOk;
    }

#ifndef TS_NO_DEV_CONSOLE
    // The developer console watches the scene just built; it goes before the shell does.
    std::unique_ptr<DevConsole> console;
    if (cl.consolePort > 0) {
        console = std::make_unique<DevConsole>(shell);
        if (!console->Start(cl.consolePort)) return kExitFailed;
        shell.engine().AddSystem(console.get());
        std::printf("Console: http://127.0.0.1:%d/\n", cl.consolePort);
        std::fflush(stdout);
    }
    struct RemoveConsole {
        engine::AppShell& shell;
        std::unique_ptr<DevConsole>& console;
        ~RemoveConsole() {
            if (console) shell.engine().RemoveSystem(console.get());
        }
    } removeConsole{shell, console};
#endif

#ifdef __EMSCRIPTEN__
    // A page must give each frame back to the browser: the shell hands the frames to the
    // browser's animation frames and does not return (a loop here would freeze the page).
    return shell.Run();
#endif

    // A played-out script: one more second after its last command has ended.
    double scriptEnd = -1;
    long long frame = 0;
    int rc = kExitOk;
    for (;;) {
        if (hooks.beforeFrame) hooks.beforeFrame(shell, frame);
        ++frame;
        if (!shell.RunFrame()) break;
        if (scriptDecidesEnd && input.script()) {
            if (!input.script()->Finished()) scriptEnd = -1;
            else if (scriptEnd < 0) scriptEnd = input.script()->ScriptTime();
            else if (input.script()->ScriptTime() >= scriptEnd + 1.0) break;
        }
    }
    engine::Log::Info(fmt::format("App: stopped after {} frames, {:.2f} s", frame, shell.clock().Seconds()));
    shell.SetBackgroundHandler({});
    if (shell.options().headless || !cl.captureDir.empty()) {
        const std::string path = shell.CaptureNow("capture.png");
        if (path.empty()) {
            std::fprintf(stderr, "tiltandsip: the capture could not be written into %s\n",
                         shell.renderSystem().CaptureFolder().c_str());
            return kExitFailed;
        }
        std::printf("Capture: %s\n", path.c_str());
    }
    if (auto* recorder = input.recorder()) std::printf("Recording: %s\n", recorder->Path().c_str());
    return rc;
}

} // namespace app
