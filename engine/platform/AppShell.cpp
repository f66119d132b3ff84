#include "engine/platform/AppShell.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/LogFile.h"
#include "engine/core/ManualClock.h"
#include "engine/core/RealClock.h"
#include "engine/core/Worker.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/platform/SdlEvents.h"
#include "engine/platform/WebPage.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/RichText.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {

SDL_LogPriority Priority(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return SDL_LOG_PRIORITY_INFO;
    case LogLevel::Warning: return SDL_LOG_PRIORITY_WARN;
    case LogLevel::Error: return SDL_LOG_PRIORITY_ERROR;
    }
    return SDL_LOG_PRIORITY_INFO;
}

// The wall time of `clock` (on the virtual clock: its epoch plus the time it has run).
std::string Stamp(const Clock& clock) {
    const std::time_t t = std::chrono::system_clock::to_time_t(clock.Wall());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

} // namespace

AppShell::AppShell(AppShellOptions options) : options_(std::move(options)) {}

// The order matters. The listener goes first because it captures `this`; the engine goes before
// the RenderSystem it points to, that before the renderer it refers to, and the window last of
// these. The file sink reads clock(), whose clock is a member and so still alive while this body
// runs.
AppShell::~AppShell() {
    if (listener_) SdlEvents::RemoveListener(listener_);
    engine_.reset();
    renderSystem_.reset();
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (sdlSink_) Log::RemoveSink(sdlSink_);
    if (fileSink_) Log::RemoveSink(fileSink_);
    // SDL counts subsystem starts, so video is stopped only if Init started it.
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Needs a clock made by Init: neither exists before that, nor after Init has refused the picture
// size.
Clock& AppShell::clock() const {
    if (manual_) return *manual_;
    return *real_;
}

bool AppShell::Init() {
    if (options_.width <= 0 || options_.height <= 0) {
        Log::Error(fmt::format("App: invalid picture size {}x{}", options_.width, options_.height));
        return false;
    }
    // The clock first: every log line carries its time.
    if (options_.virtualClock) manual_ = std::make_unique<ManualClock>();
    else real_ = std::make_unique<RealClock>();
    app_ = std::make_unique<DesktopApplication>();
    if (!options_.dataDir.empty()) app_->SetPersistentDataPath(options_.dataDir);
    const std::string data = app_->PersistentDataPath();

    // Logs first, so everything below is recorded. SDL_Log writes to stderr on a desktop, so
    // the core's own stderr line would only double it.
    {
        const auto logFile = std::filesystem::path(data) / "log.txt";
        auto out = std::make_shared<LogFile>(logFile.string());
        if (out->IsOpen()) {
            // Wall time, then the engine clock (what the JSON-lines records call "t"), so a line
            // lines up with the records.
            fileSink_ = Log::AddSink([out, this, failing = false](const LogLine& line) mutable {
                std::ostringstream text;
                text << Stamp(clock()) << ' ' << fmt::format("{:.3f}", clock().Seconds()) << " [" << LogLevelName(line.level)
                     << "] " << line.text;
                if (!line.context.empty()) text << "  (" << line.context << ")";
                std::string why;
                const bool ok = out->Write(text.str(), why);
                if (!ok && !failing)
                    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_ERROR,
                                   "App: cannot write the log file (%s); lines go to the system log only", why.c_str());
                failing = !ok;
            });
        } else {
            Log::Warning("App: cannot write " + logFile.string());
        }
    }
    ApplyLogFilter(options_);
    sdlSink_ = Log::AddSink([](const LogLine& line) {
        const SDL_LogPriority priority = line.notice ? SDL_LOG_PRIORITY_INFO : Priority(line.level);
        const int category = LogCategory(line.origin);
        // SDL filters by category and priority; skip the work for a line it would drop.
        if (priority < SDL_LogGetPriority(category)) return;
        SDL_LogMessage(category, priority, "%s", TerminalText(line).c_str());
    });
    Log::SetStderr(false);

    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("App: SDL events did not start: ") + SDL_GetError());
        return false;
    }
    if (!options_.headless) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Warning(std::string("App: no video (") + SDL_GetError() + "); running headless");
            options_.headless = true;
        } else {
            sdlVideo_ = true;
            window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                                       options_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (!window_) {
                Log::Warning(std::string("App: no window (") + SDL_GetError() + "); running headless");
                options_.headless = true;
            } else {
                SDL_SetWindowMinimumSize(window_, std::max(1, options_.width / 3), std::max(1, options_.height / 3));
                const bool cpu = options_.renderer == AppShellOptions::Backend::Cpu;
                renderer_ = Renderer::CreateForWindow(window_, false, cpu ? RenderBackend::Cpu : RenderBackend::Gpu);
                if (!renderer_) return false;
            }
        }
    }
    if (options_.headless && options_.renderer == AppShellOptions::Backend::Gpu) {
        // The card needs a window to draw for, even one never shown.
        if (!sdlVideo_ && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) sdlVideo_ = true;
        if (sdlVideo_)
            window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, options_.width,
                                       options_.height, SDL_WINDOW_HIDDEN);
        if (window_) renderer_ = Renderer::CreateForWindow(window_, false, RenderBackend::Gpu);
        if (!renderer_ || renderer_->Backend() != RenderBackend::Gpu) {
            Log::Warning(std::string("App: no GPU for a headless run (") + SDL_GetError() + "); drawing on the CPU");
            renderer_.reset();
            if (window_) SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
    }
    if (options_.headless && !renderer_) {
        renderer_ = Renderer::CreateHeadless(options_.width, options_.height);
        if (!renderer_) return false;
    }
    renderer_->SetThreads(options_.renderThreads);

    app_->SetLaunch(options_.launchUrls && !options_.headless);

    engine_ = std::make_unique<Engine>(clock(), app_.get());
    renderSystem_ = std::make_unique<RenderSystem>(*renderer_);
    renderSystem_->SetCaptureFolder(options_.captureDir.empty() ? data : options_.captureDir);
    engine_->AddSystem(renderSystem_.get());
    listener_ = SdlEvents::AddListener([this](const SDL_Event& e) { HandleEvent(e); });
    WebPage::Start();
    Log::Info(fmt::format("App: {} {}x{}, data folder {}", options_.headless ? "headless" : "window", renderer_->Width(),
                          renderer_->Height(), data));
    if (renderer_->Backend() == RenderBackend::Gpu)
        Log::Info(fmt::format("App: drawn by the gpu ({})", renderer_->DriverName()));
    else
        Log::Info(fmt::format("App: drawn by the cpu on {} thread(s)", renderer_->Threads()));
    return true;
}

int AppShell::LogCategory(LogOrigin origin) { return SDL_LOG_CATEGORY_CUSTOM + static_cast<int>(origin); }

void AppShell::ApplyLogFilter(const AppShellOptions& options) {
    for (int i = 0; i < kLogOriginCount; ++i) {
        const auto origin = static_cast<LogOrigin>(i);
        const bool shown = options.logOrigins.empty() || std::find(options.logOrigins.begin(), options.logOrigins.end(),
                                                                   origin) != options.logOrigins.end();
        // Above every priority there is: nothing of an origin left out gets through.
        const auto priority = shown ? Priority(options.logLevel) : SDL_NUM_LOG_PRIORITIES;
        SDL_LogSetPriority(LogCategory(origin), priority);
    }
}

std::string AppShell::TerminalText(const LogLine& line) {
    std::string text = RichText::StripTags(line.text);
    if (!line.context.empty()) text += "  (" + line.context + ")";
    return text;
}

SDL_Window* AppShell::window() const { return window_; }

void AppShell::SetBackground(bool background) {
    if (background == backgrounded_) return;
    backgrounded_ = background;
    if (backgroundHandler_) {
        backgroundHandler_(background);
        return;
    }
    Log::Info(background ? "App: to the background" : "App: back to the foreground");
    engine_->SetPaused(background);
}

void AppShell::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: quit_ = true; break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: SetBackground(true); break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND: SetBackground(false); break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: SetBackground(true); break;
        case SDL_WINDOWEVENT_RESTORED: SetBackground(false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (renderer_) renderer_->RefreshSize();
            break;
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        default: break;
        }
        break;
    default: break;
    }
}

void AppShell::Pace() {
    int fps = app_->TargetFrameRate();
    if (fps <= 0) fps = 60;
    const auto period = std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(1.0 / fps));
    if (manual_ && !options_.paceVirtualClock) return;
#ifdef __EMSCRIPTEN__
    // The browser calls each frame at its own display rate; waiting here would only freeze the page.
    (void)period;
    return;
#endif
    if (!real_) real_ = std::make_unique<RealClock>();
    const auto now = real_->Now();
    nextFrame_ += period;
    if (nextFrame_ < now - period) nextFrame_ = now;  // fell behind: do not rush to catch up
    if (nextFrame_ > now) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame_ - now).count();
        if (wait > 0) SDL_Delay(static_cast<Uint32>(wait));
    }
}

void AppShell::StartFirstFrame() {
    if (!engine_ || frames_ > 0) return;
    engine_->StartFirstFrame();
    // The scene's picture made and thrown away: what its first drawings make (text laid out and
    // rasterised, the textures' first reads, the kept background) is made here, not in the
    // first frames. (The GPU backend draws at once: its frame is left to the first frame.)
    if (renderer().Backend() != RenderBackend::Cpu) return;
    for (int i = 0; i < 2; ++i) {
        renderSystem_->DrawScene(*engine_, renderer());
        renderer().Flush();
    }
}

bool AppShell::RunFrame() {
    if (!engine_) return false;
    // Where there are no threads, the workers' due jobs run here, before the frame.
    Worker::RunDueJobs();
    SdlEvents::Pump();
    if (manual_) {
        int fps = app_->TargetFrameRate();
        if (fps <= 0) fps = 60;
        if (frames_ > 0) {
            manual_->AdvanceSeconds(1.0 / fps);
            // The stand-ins' jobs that have come due finish before the frame, so a virtual-clock
            // run is the same run every time (a recording and its replay).
            Worker::WaitAllIdle(*manual_, std::chrono::milliseconds(250));
        }
    }
    engine_->Frame();
    if (++frames_ == 1) WebPage::FirstFrame();
    if (quit_ || app_->QuitRequested()) return false;
    if (options_.maxFrames >= 0 && frames_ >= options_.maxFrames) return false;
    if (options_.maxSeconds >= 0 && clock().Seconds() >= options_.maxSeconds) return false;
    Pace();
    return true;
}

int AppShell::Run() {
    if (!engine_) return 1;
    if (!manual_ || options_.paceVirtualClock) {
        if (!real_) real_ = std::make_unique<RealClock>();
        nextFrame_ = real_->Now();
    }
#ifdef __EMSCRIPTEN__
    // A page must hand control back to the browser after each frame: the browser calls the
    // frames from here on (on its animation frames) and this call never returns, so the objects
    // of the caller's scope stay as they are.
    emscripten_set_main_loop_arg(
        [](void* self) {
            auto* shell = static_cast<AppShell*>(self);
            if (shell->RunFrame()) return;
            emscripten_cancel_main_loop();
            Log::Info(fmt::format("App: stopped after {} frames, {:.2f} s", shell->frames_, shell->clock().Seconds()));
        },
        this, 0, 1);
#endif
    while (RunFrame()) {
    }
    Log::Info(fmt::format("App: stopped after {} frames, {:.2f} s", frames_, clock().Seconds()));
    return 0;
}

std::string AppShell::CaptureNow(const std::string& fileName) {
    if (!engine_) return {};
    return renderSystem_->CaptureNow(*engine_, fileName);
}

} // namespace engine
