// A play in a real window (under Xvfb in CI), recorded with --record from SDL events as a player
// makes them — clicks, a held valve, keys that turn and shake the phone, a developer capture, a
// trip to the background, closing the window — and replayed headless with --script: the same
// frames bit for bit and the same records.
#include "app/CommandLine.h"
#include "app/GameProgram.h"
#include "engine/platform/AppShell.h"
#include "engine/ui/UILocator.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads the bytes unchanged, so comparing two results compares the files exactly. A file that
// cannot be opened gives an empty string.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The framework's lines of log.txt with their engine-clock time, without the wall time (the
// shell's own lines name the folders and the window, which differ between the runs).
std::vector<std::string> FrameworkLines(const fs::path& log) {
    std::vector<std::string> out;
    std::istringstream in(Read(log));
    for (std::string line; std::getline(in, line);) {
        const auto level = line.find(" [");
        if (level == std::string::npos || line.find("[Kestan3rdLib]") == std::string::npos) continue;
        // The engine time is the word just before the first " [". From "wall 3.20 [I]
        // [Kestan3rdLib] ready" the text after the last space before 3.20 is kept: "3.20 [I]
        // [Kestan3rdLib] ready". With no such space, npos + 1 wraps to 0 and the whole line is
        // kept.
        const auto clock = line.rfind(' ', level - 1);
        // The remote configuration names the wall time of its fetch.
        static const std::regex wall(R"(last fetch time [^)]*)");
        // The match stops short of the next closing parenthesis, so the rest of the line is still
        // compared.
        out.push_back(std::regex_replace(line.substr(clock + 1), wall, "last fetch time (wall clock)"));
    }
    return out;
}

// A timed list of inputs that serves as the program's hook before each frame. Steps push SDL
// events into the queue instead of calling the game, so the play passes through the same event
// handling as a real player's and can be recorded there.
struct Player {
    struct Step {
        double at;
        std::function<void(engine::AppShell&)> act;
        bool done = false;
    };
    std::vector<Step> steps;
    // An ASSERT returns from this function alone: a failed push marks the test as failed, but the
    // step that called it goes on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static Uint32 Window(engine::AppShell& shell) { return SDL_GetWindowID(shell.window()); }
    // A screen point (lower-left origin) as the window's coordinates.
    static void Button(engine::AppShell& shell, Uint32 type, glm::vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = Window(shell);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(p.x);
        // SDL counts y downwards from the top and the game upwards from the bottom, so the point
        // is flipped within the window's height of 960: (492, 912) becomes (492, 48).
        e.button.y = 960 - static_cast<int>(p.y);
        Push(e);
    }
    static void Motion(engine::AppShell& shell, glm::vec2 p) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = Window(shell);
        e.motion.x = static_cast<int>(p.x);
        e.motion.y = 960 - static_cast<int>(p.y);
        Push(e);
    }
    static void Key(engine::AppShell& shell, Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = Window(shell);
        e.key.keysym.sym = k;
        Push(e);
    }
    static void WindowEvent(engine::AppShell& shell, Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = Window(shell);
        e.window.event = what;
        Push(e);
    }
    // Queues a press at `at` and its release 0.1 s later. `where` is asked when the press is due,
    // because the button may not exist while the play is being laid out. The two steps share
    // `point`, so the release lands where the press did even if the button has moved or gone by
    // then.
    void Click(double at, std::function<std::optional<glm::vec2>()> where) {
        auto point = std::make_shared<glm::vec2>(0.0f);
        steps.push_back({at, [where, point](engine::AppShell& shell) {
                             const auto p = where();
                             ASSERT_TRUE(p.has_value()) << "nothing to click";
                             *point = *p;
                             Motion(shell, *p);
                             Button(shell, SDL_MOUSEBUTTONDOWN, *p);
                         }});
        steps.push_back({at + 0.1, [point](engine::AppShell& shell) { Button(shell, SDL_MOUSEBUTTONUP, *point); }});
    }
    void At(double at, std::function<void(engine::AppShell&)> act) { steps.push_back({at, std::move(act)}); }
    void operator()(engine::AppShell& shell, long long) {
        // Each step runs once, in the first frame whose clock has reached its time. Steps due in
        // the same frame run in the order they were added, not sorted by time. A step must not add
        // others, since that could invalidate this loop.
        for (auto& s : steps)
            if (!s.done && shell.clock().Seconds() >= s.at) {
                s.done = true;
                s.act(shell);
            }
    }
};

// Defers the lookup until the click is due. The pointer itself is captured, so the name must
// outlive the play, as a literal does.
std::function<std::optional<glm::vec2>()> Named(const char* name) {
    return [name] { return engine::UILocator::ScreenPointOf(name); };
}

// Runs the program twice in one process, each time with its own data and capture folders, so that
// the replay neither starts from the first run's saved state nor overwrites its files.
TEST(RecordReplay, AWindowedPlayRecordedFromSdlEventsReplaysHeadlessToTheSameFramesAndRecords) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    const fs::path dir = fs::temp_directory_path() / ("tiltandsip-record-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string recording = (dir / "play.txt").string();

    Player player;
    player.Click(5.4, [] { return std::optional<glm::vec2>(glm::vec2(492, 912)); });  // the app-open ad's close
    player.Click(6.0, Named("Play"));
    player.Click(6.8, Named("Drink 0"));
    // The valve is held from 7.6 to 9.6 while the pointer is dragged away at 8.5, so the release
    // comes at a different point from the press.
    player.At(7.6, [](engine::AppShell& shell) {
        const auto valve = engine::UILocator::ScreenPointOf("Valve 0");
        ASSERT_TRUE(valve.has_value());
        Player::Motion(shell, *valve);
        Player::Button(shell, SDL_MOUSEBUTTONDOWN, *valve);
    });
    player.At(8.5, [](engine::AppShell& shell) { Player::Motion(shell, {200, 700}); });
    player.At(9.6, [](engine::AppShell& shell) { Player::Button(shell, SDL_MOUSEBUTTONUP, {200, 700}); });
    // Space is pressed here and again at 12.5, one on each side of the trip to the background;
    // these make the two developer captures counted below.
    player.At(10.0, [](engine::AppShell& shell) { Player::Key(shell, SDL_KEYDOWN, SDLK_SPACE); });
    player.At(10.05, [](engine::AppShell& shell) { Player::Key(shell, SDL_KEYUP, SDLK_SPACE); });
    player.At(10.5, [](engine::AppShell& shell) { Player::Key(shell, SDL_KEYDOWN, SDLK_LEFT); });
    player.At(11.0, [](engine::AppShell& shell) { Player::Key(shell, SDL_KEYUP, SDLK_LEFT); });
    player.At(11.2, [](engine::AppShell& shell) { Player::Key(shell, SDL_KEYDOWN, SDLK_s); });
    player.At(11.25, [](engine::AppShell& shell) { Player::Key(shell, SDL_KEYUP, SDLK_s); });
    player.At(11.5, [](engine::AppShell& shell) { Player::WindowEvent(shell, SDL_WINDOWEVENT_MINIMIZED); });
    player.At(12.0, [](engine::AppShell& shell) { Player::WindowEvent(shell, SDL_WINDOWEVENT_RESTORED); });
    player.At(12.5, [](engine::AppShell& shell) { Player::Key(shell, SDL_KEYDOWN, SDLK_SPACE); });
    player.At(12.55, [](engine::AppShell& shell) { Player::Key(shell, SDL_KEYUP, SDLK_SPACE); });
    // The windowed run's arguments set no end to it, so this event closes it and has to stay the
    // last step.
    player.At(13.0, [](engine::AppShell&) {
        SDL_Event e{};
        e.type = SDL_QUIT;
        Player::Push(e);
    });

    // The program's output is captured and thrown away to keep it out of the test's own. The
    // capture has to be ended before the next run can start another. The lambda returns a value,
    // so it can use EXPECT but not ASSERT.
    auto run = [&](std::vector<std::string> args, const app::ProgramHooks& hooks) {
        const app::CommandLine cl = app::CommandLine::Parse(args);
        EXPECT_EQ(cl.error, "");
        testing::internal::CaptureStdout();
        const int rc = app::RunProgram(cl, hooks);
        testing::internal::GetCapturedStdout();
        return rc;
    };
    app::ProgramHooks hooks;
    // Passed by reference, so that the `done` flags set during the run are those checked
    // afterwards; a copy would leave them all false here.
    hooks.beforeFrame = std::ref(player);
    // A window is drawn by the GPU by default and a headless run by the CPU. Asking for the CPU
    // here gives both runs the same renderer, without which the pictures could not be expected to
    // match bit for bit.
    ASSERT_EQ(run({"--record", recording, "--renderer", "cpu", "--data-dir", (dir / "window").string(), "--capture",
                   (dir / "window-caps").string()},
                  hooks),
              app::kExitOk);
    for (const auto& s : player.steps) EXPECT_TRUE(s.done) << "the play ran to its step at " << s.at;

    const std::string script = Read(recording);
    // An input missing from the recording is named here along with the whole script, before it
    // shows up as a differing picture or record.
    for (const char* part : {"# Input recorded by tiltandsip --record", " press ", " release ", " move ",
                             " keydown Space", " keydown LeftArrow", " tilt -", " shake 0.5", " background",
                             " foreground", " quit"})
        EXPECT_NE(script.find(part), std::string::npos) << part << " in\n" << script;

    // The hooks are empty, so none of the player's steps run again and the input comes from the
    // script.
    ASSERT_EQ(run({"--headless", "--virtual-clock", "--script", recording, "--data-dir", (dir / "replay").string(),
                   "--capture", (dir / "replay-caps").string()},
                  {}),
              app::kExitOk);

    // The same pictures: the developer captures during the play and the last frame.
    std::vector<std::string> shots;
    for (const auto& e : fs::directory_iterator(dir / "window-caps")) shots.push_back(e.path().filename().string());
    EXPECT_EQ(shots.size(), 3u) << "two developer captures and the last frame";
    for (const auto& name : shots) {
        ASSERT_TRUE(fs::exists(dir / "replay-caps" / name)) << name;
        // Compared inside EXPECT_TRUE, so a mismatch prints the file's name and not the bytes of
        // two images.
        EXPECT_TRUE(Read(dir / "window-caps" / name) == Read(dir / "replay-caps" / name)) << name << " differs";
    }
    // The same records.
    for (const char* name : {"analytics.jsonl", "ads.jsonl", "attribution.jsonl"}) {
        const std::string played = Read(dir / "window" / name);
        // Two files that are both missing would read as equal empty strings, so the first must
        // hold something.
        EXPECT_FALSE(played.empty()) << name;
        EXPECT_EQ(played, Read(dir / "replay" / name)) << name;
    }
    const auto framework = FrameworkLines(dir / "window" / "log.txt");
    // Guards the comparison below against two empty lists, which would match without showing
    // anything.
    EXPECT_GT(framework.size(), 20u);
    EXPECT_EQ(framework, FrameworkLines(dir / "replay" / "log.txt"));
    EXPECT_NE(Read(dir / "window" / "analytics.jsonl").find("on_game_out_focus"), std::string::npos)
        << "the trip to the background reached the game";
    // After a failure the folder stays, with the recording, pictures and logs of both runs to look
    // into.
    if (!testing::Test::HasFailure()) fs::remove_all(dir);
}

} // namespace
