#pragma once
// The program around the engine: window or headless picture, frame pacing, app life cycle, logs.
#include "engine/core/Clock.h"
#include "engine/core/Log.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace engine {

class DesktopApplication;
class Engine;
class ManualClock;
class RealClock;
class Renderer;
class RenderSystem;

struct AppShellOptions {
    /// No window: the picture is drawn in memory only (the same pixels as in a window).
    bool headless = false;
    /// Logical size of the portrait picture (a window's size in points; its drawable may have
    /// more pixels on a high-DPI display, and those are what is drawn).
    int width = 540;
    int height = 960;
    /// Who draws: by default the GPU in a window and the CPU reference headless. A headless run
    /// asked for the GPU draws into a hidden window.
    enum class Backend { Default, Cpu, Gpu };
    Backend renderer = Backend::Default;
    /// Threads of the CPU backend, the main thread included (0: every core).
    int renderThreads = 0;
    std::string title = "Tilt & Sip";
    /// Run on a manual clock advanced by one frame period per frame, as fast as the CPU allows.
    bool virtualClock = false;
    /// Persistent data folder (created); empty: the platform's preference path.
    std::string dataDir;
    /// Folder for PNG captures; empty: the data folder.
    std::string captureDir;
    /// Stop after this many frames / seconds of clock time (negative: no limit).
    long long maxFrames = -1;
    double maxSeconds = -1;
    /// Open URLs with the system (window runs).
    bool launchUrls = false;
    /// The platform log (the terminal on a desktop) shows lines from this level up, and only
    /// those of `logOrigins` (empty: every origin). Notices count as information there, and
    /// rich-text tags are left out. log.txt keeps every line as written, whatever these say.
    LogLevel logLevel = LogLevel::Warning;
    std::vector<LogOrigin> logOrigins;
    /// A virtual clock whose frames are still paced on the real clock (a window played by a
    /// person on the virtual clock's frame times, as --record does).
    bool paceVirtualClock = false;
};

/// Owns SDL's video set-up, the window (when there is one), the renderer and its
/// RenderSystem, the clock, the Application and the Engine. It drains SDL events each frame
/// (quit, window resize, minimise/restore and the app's background/foreground changes become
/// Engine::SetPaused, once per change), paces frames at Application::TargetFrameRate() on the
/// real clock, keeps the screen awake while the sleep time-out is kNeverSleep, and adds two log
/// sinks: SDL_Log (logcat on Android; each origin its own SDL log category, filtered as the
/// options say) and log.txt in the data folder (every line; the previous run's file is kept as
/// log.old.txt). One shell per process.
class AppShell {
public:
    explicit AppShell(AppShellOptions options);
    ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    /// Sets everything up; false with an error line when SDL, the window or the renderer fails.
    bool Init();

    Engine& engine() const { return *engine_; }
    Renderer& renderer() const { return *renderer_; }
    RenderSystem& renderSystem() const { return *renderSystem_; }
    DesktopApplication& app() const { return *app_; }
    Clock& clock() const;
    /// The manual clock in virtual-clock runs, nullptr otherwise.
    ManualClock* manualClock() const { return manual_.get(); }
    const AppShellOptions& options() const { return options_; }
    /// The window, or nullptr headless.
    SDL_Window* window() const;

    /// The end of loading, once the scene is built: starts it (Engine::StartFirstFrame), so the
    /// first frame is an ordinary one. Does nothing once a frame has run.
    void StartFirstFrame();
    /// One frame: events, Engine::Frame, pacing. False once the run should end (quit asked,
    /// the window closed, a limit reached).
    bool RunFrame();
    /// Frames until RunFrame says stop. Returns the process exit code (0).
    int Run();
    /// Writes a PNG capture of the last frame into the capture folder; returns its path (empty on
    /// failure).
    std::string CaptureNow(const std::string& fileName = "capture.png");

    /// The paused state the shell last delivered (background or minimised).
    bool Backgrounded() const { return backgrounded_; }
    /// Feeds one SDL event through the shell's own handling (tests; SdlEvents does it normally).
    void HandleEvent(const SDL_Event& e);
    /// Set, the app's trips to the background and back (minimise, restore, the app events) go
    /// to `handler` instead of pausing the engine at once: a recorder turns them into script
    /// lines that its player then plays. Backgrounded() still follows them.
    void SetBackgroundHandler(std::function<void(bool background)> handler) { backgroundHandler_ = std::move(handler); }

    /// The SDL log category of an origin's lines.
    static int LogCategory(LogOrigin origin);
    /// Sets SDL's log priorities of the origins' categories as `options` ask.
    static void ApplyLogFilter(const AppShellOptions& options);
    /// What the platform log shows of `line`: its text without rich-text tags, and its context.
    static std::string TerminalText(const LogLine& line);

private:
    void SetBackground(bool background);
    void Pace();

    AppShellOptions options_;
    std::unique_ptr<RealClock> real_;
    std::unique_ptr<ManualClock> manual_;
    std::unique_ptr<DesktopApplication> app_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<RenderSystem> renderSystem_;
    std::unique_ptr<Engine> engine_;
    SDL_Window* window_ = nullptr;
    int listener_ = 0;
    int sdlSink_ = 0, fileSink_ = 0;
    bool quit_ = false;
    bool backgrounded_ = false;
    bool sdlVideo_ = false;
    std::function<void(bool)> backgroundHandler_;
    long long frames_ = 0;
    Clock::Duration nextFrame_{};
};

} // namespace engine
