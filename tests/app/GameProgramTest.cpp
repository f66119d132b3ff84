// The program as the command line runs it: its exit codes, the attract run a first start
// without a display plays, and the services demo's screen.
#include "app/CommandLine.h"
#include "app/GameProgram.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UILocator.h"
#include "game/menus/MenuSelection.h"
#include "game/play/GameManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder. The process number in its name keeps test programs that run at
// the same time apart, and a failed test leaves its folder behind to be looked at.
struct ProgramTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("tiltandsip-program-" + std::to_string(::getpid()));
    ProgramTest() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~ProgramTest() override {
        if (!HasFailure()) fs::remove_all(dir);
    }
    // Runs the program inside the test process. The arguments have to satisfy the parser, so a
    // nonzero exit code here comes from RunProgram and not from a misspelt option.
    static int Run(const std::vector<std::string>& args, const app::ProgramHooks& hooks = {}) {
        const app::CommandLine cl = app::CommandLine::Parse(args);
        EXPECT_EQ(cl.error, "");
        return app::RunProgram(cl, hooks);
    }
    // A file that cannot be opened gives an empty string, so a search for expected text then fails
    // without a check of its own.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ProgramTest, InputsThatCannotBeUsedEndTheRunWithExitCode2BeforeAnythingRuns) {
    std::ofstream(dir / "a-file") << "not a folder";
    fs::create_directories(dir / "a-folder");
    std::ofstream(dir / "script.txt") << "0.1 tap 1,1\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"a missing script", {"--script", (dir / "missing.txt").string()}},
        {"a script that is a folder", {"--script", (dir / "a-folder").string()}},
        {"a missing services file", {"--services", (dir / "missing.json").string()}},
        {"a services file that is a folder", {"--services", (dir / "a-folder").string()}},
        {"a data folder that is a file", {"--data-dir", (dir / "a-file").string()}},
        {"a data folder that cannot be made", {"--data-dir", (dir / "a-file" / "data").string()}},
        {"a recording in a missing folder", {"--record", (dir / "missing" / "play.txt").string()}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--frames", "2"};
        // The data folder cases bring their own folder; the others get one inside the test's
        // folder, so no run falls back on a default place.
        if (c.args[0] != "--data-dir") args.insert(args.end(), {"--data-dir", (dir / "data").string()});
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(args), app::kExitUsage) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        // Counting line ends proves that the user gets a single line, not a message followed by a
        // trace or a usage text.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": one line, not " << err;
        EXPECT_EQ(err.rfind("tiltandsip: ", 0), 0u) << err;
        // The cases share this folder, so a log written by any one of them would also fail those
        // after it.
        EXPECT_FALSE(fs::exists(dir / "data" / "log.txt")) << c.what << ": nothing ran";
    }
    if (::geteuid() != 0) {
        // Root reads and writes everything; anyone else is stopped by a folder without rights.
        fs::create_directories(dir / "locked");
        fs::permissions(dir / "locked", fs::perms::none);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run({"--headless", "--frames", "2", "--data-dir", (dir / "locked").string()}), app::kExitUsage);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be read and written"), std::string::npos);
        // The rights are given back so that the destructor can remove the folder.
        fs::permissions(dir / "locked", fs::perms::owner_all);
    }
    // Recording needs a window.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run({"--headless", "--record", (dir / "play.txt").string(), "--data-dir", (dir / "data").string()}),
              app::kExitUsage);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--record records a play in a window"), std::string::npos);
    // The refusal comes before the recording is opened: not even an empty file is left.
    EXPECT_FALSE(fs::exists(dir / "play.txt"));
}

TEST_F(ProgramTest, ACaptureThatCannotBeWrittenEndsWithExitCode1AndAWrittenOneWith0) {
    std::ofstream(dir / "a-file") << "not a folder";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The capture folder would lie below a regular file, which no user can create, root included.
    // The arguments themselves are usable, so the result is kExitFailed and not kExitUsage.
    EXPECT_EQ(Run({"--headless", "--virtual-clock", "--frames", "3", "--data-dir", (dir / "data").string(), "--capture",
                   (dir / "a-file" / "caps").string()}),
              app::kExitFailed);
    // The text is not needed, but the capture has to be ended: googletest allows one capture of
    // stdout at a time, and another starts below.
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the capture could not be written"), std::string::npos);

    testing::internal::CaptureStdout();
    EXPECT_EQ(Run({"--headless", "--virtual-clock", "--frames", "3", "--data-dir", (dir / "data").string(), "--capture",
                   (dir / "caps").string()}),
              app::kExitOk);
    // Compared as a whole, so anything else printed to stdout by a successful run fails the test.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Capture: " + (dir / "caps" / "capture.png").string() + "\n");
    EXPECT_TRUE(fs::exists(dir / "caps" / "capture.png"));
}

TEST_F(ProgramTest, AHeadlessScriptWithoutLimitsPlaysOutToItsQuitOrASecondAfterItsEnd) {
    // The first script stops at its quit, at 4 s. The second has none: its last step is at 0.2 s
    // and one second more gives 1.2 s. The patterns leave the hundredths open, since a run ends on
    // a frame and not at an exact time.
    const struct {
        const char* script;
        const char* stopped;
    } cases[] = {
        {"0.5 tap 270,480\n4 quit\n", R"(App: stopped after \d+ frames, 4\.0\d s)"},
        {"0.2 tap 270,480\n", R"(App: stopped after \d+ frames, 1\.2\d s)"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "script.txt", std::ios::trunc) << c.script;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Run({"--headless", "--virtual-clock", "--script", (dir / "script.txt").string(), "--data-dir",
                       (dir / "data").string()}),
                  app::kExitOk);
        testing::internal::GetCapturedStdout();
        // Both cases use the same data folder, but their stop times differ, so a line from the
        // first run could not satisfy the second pattern.
        const std::string log = Read(dir / "data" / "log.txt");
        EXPECT_TRUE(std::regex_search(log, std::regex(c.stopped))) << c.script << "\n" << log;
    }
}

TEST_F(ProgramTest, TheServicesDemoEndsOnItsStatusScreen) {
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run({"--demo", "services", "--headless", "--virtual-clock", "--seconds", "8", "--data-dir",
                   (dir / "data").string(), "--capture", (dir / "caps").string()}),
              app::kExitOk);
    testing::internal::GetCapturedStdout();
    const engine::PixelBuffer px = engine::LoadImagePixels((dir / "caps" / "capture.png").string());
    ASSERT_FALSE(px.Empty());
    // Lines of light text on the dark background: the title and five status lines.
    int light = 0;
    // Light pixels are grouped into bands 24 pixels high, so y = 50 falls in band 2. Counting
    // bands tells text spread over several lines from one bright block; a line may touch two
    // bands, hence a lower bound.
    std::set<int> rowsWithText;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            if (px.At(x, y)[0] > 200 && px.At(x, y)[1] > 200) {
                ++light;
                rowsWithText.insert(y / 24);
            }
    EXPECT_GT(light, 2000);
    EXPECT_GE(rowsWithText.size(), 6u);
    EXPECT_NE(Read(dir / "data" / "log.txt").find("Services demo: loading ended, conditions 11"), std::string::npos);
}

TEST_F(ProgramTest, TheAttractRunPlaysADrinkAndLeavesALabelledContactSheet) {
    std::map<std::string, bool> seen;
    app::ProgramHooks hooks;
    // Called during the run with the label of a shot, when the game's state can still be compared
    // with it. The outcome is stored and checked after the run. A failed ASSERT leaves just this
    // function, and the label is then missing from seen, so the count fails as well.
    hooks.onAttractShot = [&](engine::AppShell&, const std::string& label) {
        auto* gm = game::GameManager::Instant();
        auto* menu = game::MenuSelection::Instant();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(menu, nullptr);
        const bool menuShown = menu->gameObject().ActiveSelf();
        // Seven labels are tied to a state of the game; for example, "Loading" holds as long as
        // the Play button cannot be found on the screen. Other labels pass as they are and matter
        // for the count.
        bool ok = false;
        if (label == "Loading") ok = !engine::UILocator::ScreenPointOf("Play");
        else if (label == "Home") ok = engine::UILocator::ScreenPointOf("Play").has_value() && !menuShown;
        else if (label == "Drink menu") ok = menuShown && engine::UILocator::ScreenPointOf("Drink 0").has_value();
        else if (label == "Poured") ok = gm->CanChange();
        else if (label == "Drinking") ok = gm->isStartDrink;
        else if (label == "Shake to refill") ok = gm->isShowedShaked;
        else if (label == "Back to the menu") ok = menuShown && !gm->CanvasGame()->ActiveSelf();
        else ok = true;
        seen[label] = ok;
    };
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run({"--attract", "--data-dir", (dir / "data").string(), "--capture", (dir / "caps").string()}, hooks),
              app::kExitOk);
    const std::string out = testing::internal::GetCapturedStdout();
    const fs::path sheet = dir / "caps" / "contact-sheet.png";
    EXPECT_NE(out.find("Contact sheet: " + sheet.string() + "\n"), std::string::npos) << out;
    // The map keeps one entry per label, so twelve means twelve different labels, not twelve
    // calls.
    EXPECT_EQ(seen.size(), 12u);
    for (const auto& [label, ok] : seen) EXPECT_TRUE(ok) << label;
    // Twelve frames of 180 x 320 with their labels, four to a row, under the title.
    const engine::PixelBuffer px = engine::LoadImagePixels(sheet.string());
    // A margin of 10 and four columns of 180 + 10 give 770.
    EXPECT_EQ(px.width, 10 + 4 * 190);
    // The title takes 44 and a margin 10; three rows of 320 for the frame, 30 for the label and 10
    // for the gap add 1080, which gives 1134.
    EXPECT_EQ(px.height, 44 + 10 + 3 * (320 + 30 + 10));
    // The script it played is left in the data folder.
    EXPECT_NE(Read(dir / "data" / "attract-script.txt").find("hold  \"Valve 0\" 11"), std::string::npos);
}

} // namespace
