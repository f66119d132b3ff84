/*
 * Drives the application shell without needing a real screen and checks what reaches the engine,
 * the log file, the terminal and the renderer. The fixture builds a shell on a virtual clock over
 * an emptied data folder; a test calls Init() first, then lets Run() use up the frame limit or
 * steps with RunFrame() and feeds in SDL events by hand. The terminal tests change SDL's log
 * settings, which belong to the whole process, and reset them when done. The closing test draws
 * one overlay through a window and through the headless path and compares the pixels.
 */
#include "engine/platform/AppShell.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ManualClock.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/platform/SdlEvents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Keeps the pause callbacks in order of arrival, so a test can check both how many came and which
// way each one went.
class PauseProbe : public Component {
    ENGINE_COMPONENT(PauseProbe)
public:
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

class AppShellTest : public ::testing::Test {
protected:
    AppShellTest() {
        // The process id keeps test binaries that run side by side apart. Tests within one process
        // share the name, so the folder is removed first.
        dir = fs::temp_directory_path() / ("tiltandsip-shell-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        AppShellOptions o;
        o.headless = true;
        o.virtualClock = true;
        o.width = 90;
        o.height = 160;
        o.dataDir = (dir / "data").string();
        // Run() stops by itself after this many frames, which the expected counts and times below
        // depend on.
        o.maxFrames = 5;
        shell = std::make_unique<AppShell>(o);
    }
    ~AppShellTest() override {
        // The shell is destroyed by hand because a member would outlive this body, and its log
        // lies in the folder about to be removed.
        shell.reset();
        fs::remove_all(dir);
    }
    static SDL_Event Ev(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        // The event is a union, so this also writes into events of other types; with the default 0
        // it only puts a zero over bytes already zeroed.
        e.window.event = windowEvent;
        return e;
    }
    // A log that cannot be opened reads as an empty string. The tests call this while the shell is
    // alive, so a line must reach the file without waiting for shutdown.
    std::string LogFile() {
        std::ifstream in(dir / "data" / "log.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir;
    std::unique_ptr<AppShell> shell;
};

TEST_F(AppShellTest, RunsHeadlessFramesOnTheVirtualClockAndLogsToAFile) {
    ASSERT_TRUE(shell->Init());
    EXPECT_TRUE(shell->renderer().Headless());
    EXPECT_EQ(shell->renderer().Width(), 90);
    EXPECT_EQ(shell->renderSystem().CaptureFolder(), (dir / "data").string());
    EXPECT_EQ(shell->Run(), 0);
    EXPECT_EQ(shell->engine().frameCount, 5);
    EXPECT_EQ(shell->renderSystem().FramesRendered(), 5);
    EXPECT_NEAR(shell->clock().Seconds(), 4.0 / 60.0, 1e-6);
    Log::Warning("a line for the file");
    const std::string log = LogFile();
    EXPECT_NE(log.find("[info] App: headless 90x160"), std::string::npos) << log;
    EXPECT_NE(log.find("[warning] a line for the file"), std::string::npos) << log;
    // After the wall time, the engine clock: 0 at start, four 1/60 s frames later at the end.
    EXPECT_NE(log.find(" 0.000 [info] App: headless 90x160"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0.067 [warning] a line for the file"), std::string::npos) << log;
    const std::string png = shell->CaptureNow("end.png");
    EXPECT_EQ(png, (dir / "data" / "end.png").string());
    EXPECT_TRUE(fs::exists(png));
}

TEST_F(AppShellTest, KeepsThePreviousLogAndStopsOnQuit) {
    fs::create_directories(dir / "data");
    // The temporary stream closes at the end of this statement, so the old log is complete on disk
    // before Init() moves it aside.
    std::ofstream(dir / "data" / "log.txt") << "previous run\n";
    ASSERT_TRUE(shell->Init());
    std::ifstream old(dir / "data" / "log.old.txt");
    std::string first;
    std::getline(old, first);
    EXPECT_EQ(first, "previous run");
    EXPECT_TRUE(shell->RunFrame());
    SdlEvents::Deliver(Ev(SDL_QUIT));
    EXPECT_FALSE(shell->RunFrame());
}

TEST_F(AppShellTest, BackgroundAndForegroundReachTheEngineOncePerChange) {
    ASSERT_TRUE(shell->Init());
    auto* probe = shell->engine().scene().CreateGameObject("probe")->AddComponent<PauseProbe>();
    shell->RunFrame();
    // Seven events make four calls: each background or foreground pair counts once, minimizing
    // pauses, the first restore resumes, and the second restore changes nothing.
    const SDL_Event sequence[] = {
        Ev(SDL_APP_WILLENTERBACKGROUND), Ev(SDL_APP_DIDENTERBACKGROUND), Ev(SDL_APP_WILLENTERFOREGROUND),
        Ev(SDL_APP_DIDENTERFOREGROUND), Ev(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED),
        Ev(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED), Ev(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED),
    };
    for (const auto& e : sequence) shell->HandleEvent(e);
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(shell->Backgrounded());
    EXPECT_FALSE(shell->engine().Paused());
}

TEST_F(AppShellTest, SleepTimeoutNeverKeepsTheScreenAwake) {
    ASSERT_TRUE(shell->Init());
    EXPECT_FALSE(shell->app().KeepingAwake());
    shell->app().SetSleepTimeout(Application::kNeverSleep);
    EXPECT_TRUE(shell->app().KeepingAwake());
    EXPECT_EQ(shell->app().SleepTimeout(), Application::kNeverSleep);
    // An ordinary timeout has to undo the never-sleep request, not just leave it standing.
    shell->app().SetSleepTimeout(30);
    EXPECT_FALSE(shell->app().KeepingAwake());
}

// What SDL's log prints (the terminal on a desktop), caught for the test's length.
struct TerminalCapture {
    struct Printed {
        int category;
        SDL_LogPriority priority;
        std::string text;
    };
    std::vector<Printed> printed;
    SDL_LogOutputFunction saved = nullptr;
    void* savedData = nullptr;
    TerminalCapture() {
        SDL_LogGetOutputFunction(&saved, &savedData);
        // SDL takes a plain function pointer, so the lambda captures nothing and gets this object
        // as user data. The object must therefore stay at its address until the destructor puts
        // the old function back.
        SDL_LogSetOutputFunction(
            [](void* self, int category, SDL_LogPriority priority, const char* text) {
                static_cast<TerminalCapture*>(self)->printed.push_back({category, priority, text});
            },
            this);
    }
    ~TerminalCapture() {
        SDL_LogSetOutputFunction(saved, savedData);
        SDL_LogResetPriorities();
    }
    bool Has(const std::string& part) const {
        for (const auto& p : printed)
            if (p.text.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(AppShellTest, TheTerminalShowsWarningsAndUpWithoutTagsWhileTheFileKeepsEveryLine) {
    // Installed before Init() to catch startup lines too. As a local it is gone before the fixture
    // destroys the shell, so SDL is not left with a pointer to a dead object.
    TerminalCapture terminal;
    ASSERT_TRUE(shell->Init());
    Log::Info("an info line");
    Log::Warning("a <color=#FF0000>red</color> warning");
    {
        // Holds only for this block: the error inside stays off the terminal but keeps its [error]
        // mark in the file, while the one after the block is printed.
        LogNotice notice;
        Log::Error("an error that reports no failure");
    }
    Log::Error("a real error");
    EXPECT_FALSE(terminal.Has("an info line"));
    EXPECT_FALSE(terminal.Has("App: headless")) << "the shell's own information stays out too";
    EXPECT_FALSE(terminal.Has("an error that reports no failure")) << "a notice counts as information";
    // These two are asserted because the loop below would pass on an empty list.
    ASSERT_TRUE(terminal.Has("a red warning"));
    ASSERT_TRUE(terminal.Has("a real error"));
    for (const auto& p : terminal.printed) {
        // This file is in tests/engine/platform: the shell's origin.
        EXPECT_EQ(p.category, AppShell::LogCategory(LogOrigin::App)) << p.text;
        EXPECT_EQ(p.priority, p.text == "a real error" ? SDL_LOG_PRIORITY_ERROR : SDL_LOG_PRIORITY_WARN) << p.text;
    }
    const std::string file = LogFile();
    for (const char* line : {"[info] an info line", "[warning] a <color=#FF0000>red</color> warning",
                             "[error] an error that reports no failure", "[error] a real error", "[info] App: headless"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
}

TEST(AppShellLogFilterTest, EachOriginIsACategoryWithTheThresholdAskedFor) {
    AppShellOptions o;
    o.logLevel = LogLevel::Info;
    o.logOrigins = {LogOrigin::Ads, LogOrigin::Game};
    AppShell::ApplyLogFilter(o);
    for (int i = 0; i < kLogOriginCount; ++i) {
        // The cast relies on the origins being numbered from 0 without gaps.
        const auto origin = static_cast<LogOrigin>(i);
        const bool picked = origin == LogOrigin::Ads || origin == LogOrigin::Game;
        // SDL_NUM_LOG_PRIORITIES lies above every real priority, so an origin that was not picked
        // is silent even for critical lines.
        EXPECT_EQ(SDL_LogGetPriority(AppShell::LogCategory(origin)),
                  picked ? SDL_LOG_PRIORITY_INFO : SDL_NUM_LOG_PRIORITIES)
            << LogOriginName(origin);
    }
    o.logLevel = LogLevel::Error;
    // An empty list means no restriction by origin: Console, silenced by the first filter, now
    // gets the Error threshold.
    o.logOrigins.clear();
    AppShell::ApplyLogFilter(o);
    EXPECT_EQ(SDL_LogGetPriority(AppShell::LogCategory(LogOrigin::Console)), SDL_LOG_PRIORITY_ERROR);
    // Distinct categories, above SDL's own.
    EXPECT_EQ(AppShell::LogCategory(LogOrigin::App), SDL_LOG_CATEGORY_CUSTOM);
    EXPECT_EQ(AppShell::LogCategory(LogOrigin::Console), SDL_LOG_CATEGORY_CUSTOM + kLogOriginCount - 1);
    // Only the color tags go; the bracketed time stays, and the third field follows in
    // parentheses.
    EXPECT_EQ(AppShell::TerminalText({LogLevel::Info, "<color=red>[1:02:03 PM] hi</color>", "Cup"}), "[1:02:03 PM] hi  (Cup)");
    SDL_LogResetPriorities();
}

TEST(AppShellOptionsTest, ABadSizeIsRefused) {
    LogCapture log;
    AppShellOptions o;
    o.headless = true;
    o.width = 0;
    AppShell shell(o);
    EXPECT_FALSE(shell.Init());
    EXPECT_TRUE(log.Contains("invalid picture size"));
    EXPECT_FALSE(shell.RunFrame());
}

} // namespace

namespace {

// The window path draws the same picture as the headless one (SDL's dummy video driver gives a
// window without a screen).
TEST(AppShellWindowTest, AWindowShowsTheSamePixelsAsHeadless) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // With any other driver this would open a real window or fail for lack of a screen.
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    auto picture = [](bool headless) {
        const fs::path dir = fs::temp_directory_path() / ("tiltandsip-win-" + std::to_string(::getpid()));
        AppShellOptions o;
        o.headless = headless;
        o.virtualClock = true;
        o.width = 120;
        o.height = 200;
        o.dataDir = dir.string();
        o.maxFrames = 2;
        // Declared outside the block so the pixels outlive the shell, which must be gone before
        // its folder is removed and the next run reuses the same path.
        PixelBuffer out;
        {
            AppShell shell(o);
            EXPECT_TRUE(shell.Init());
            EXPECT_EQ(shell.renderer().Headless(), headless);
            shell.renderSystem().AddOverlay(0, [](Renderer& r) {
                r.FillRect({10, 10, 50, 80}, {1, 0.5f, 0, 1});
                r.DrawText(TextRequest{"Tilt", 20}, {0, 100, 120, 40});
            });
            shell.Run();
            out = shell.renderer().ReadPixels();
        }
        fs::remove_all(dir);
        return out;
    };
    const PixelBuffer window = picture(false), headless = picture(true);
    ASSERT_EQ(window.width, 120);
    ASSERT_EQ(window.height, 200);
    EXPECT_TRUE(window.rgba == headless.rgba);
    // Guards against two pictures that are equal but both wrong. Row 150 of 200 lies about 50 from
    // the opposite edge, inside the rectangle's span from 10 to 90, so the drawing's y runs
    // against the row order.
    EXPECT_EQ(window.At(30, 150)[0], 255);
}

} // namespace
