/*
 * Feeds argument lists to CommandLine::Parse and checks the plain result it hands back: filled
 * fields on success, or a message in its error field on failure. The list holds the arguments
 * alone, without a program name. Failing cases look for a fragment of the message, so the words
 * around it may change while the quoted option or value must stay. The tests share no state and
 * can run in any order.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

using app::CommandLine;

namespace {

// Both spellings of a value are mixed on purpose: "--data-dir d" takes the next word,
// "--services=s.json" carries its own.
TEST(CommandLine, ReadsEveryOption) {
    const auto c = CommandLine::Parse({"--headless", "--data-dir", "d", "--services=s.json", "--script", "p.txt",
                                       "--capture", "caps", "--virtual-clock", "--frames", "30", "--seconds=2.5",
                                       "--demo", "render", "--renderer", "gpu", "--size=1080x2400", "--dev"});
    EXPECT_EQ(c.error, "");
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.dataDir, "d");
    EXPECT_EQ(c.servicesFile, "s.json");
    EXPECT_EQ(c.scriptFile, "p.txt");
    EXPECT_EQ(c.captureDir, "caps");
    EXPECT_TRUE(c.virtualClock);
    EXPECT_EQ(c.frames, 30);
    EXPECT_DOUBLE_EQ(c.seconds, 2.5);
    EXPECT_EQ(c.demo, "render");
    EXPECT_TRUE(c.dev);
    EXPECT_EQ(c.renderer, "gpu");
    EXPECT_EQ(c.width, 1080);
    EXPECT_EQ(c.height, 2400);
    EXPECT_FALSE(c.help);
    const auto d = CommandLine::Parse(std::vector<std::string>{});
    EXPECT_FALSE(d.headless);
    // -1 lies outside the accepted range, which starts at 1, so an unset frame count can be told
    // from a given one.
    EXPECT_EQ(d.frames, -1);
    EXPECT_FALSE(d.dev);
    EXPECT_TRUE(CommandLine::Parse({"--help"}).help);
}

TEST(CommandLine, BadArgumentsAreNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // A following word that starts with two dashes is not taken as a value, so "--data-dir
    // --headless" lacks one, while "-1" is read and then fails its range. "5x" shows that a number
    // with trailing letters is refused, and 4294967296 is one past the largest 32-bit seed.
    const std::vector<Case> cases = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "not 'ten'"},
        {{"--frames", "0"}, "at least 1"},
        {{"--frames", "5x"}, "not '5x'"},
        {{"--seconds", "-1"}, "above 0, not '-1'"},
        {{"--seconds", "nan"}, "above 0"},
        {{"--data-dir", "--headless"}, "--data-dir needs a value"},
        {{"--data-dir="}, "--data-dir needs a value"},
        {{"--headless=yes"}, "takes no value"},
        {{"--dev=1"}, "--dev takes no value"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"game.txt"}, "unknown option 'game.txt'"},
        {{"--renderer", "vulkan"}, "cpu or gpu, not 'vulkan'"},
        {{"--size", "1080"}, "WIDTHxHEIGHT"},
        {{"--size", "1080x"}, "WIDTHxHEIGHT"},
        {{"--size", "8x2400"}, "16 to 8192"},
        {{"--size", "1080x99999"}, "16 to 8192"},
        {{"--size", "-5x100"}, "WIDTHxHEIGHT"},
        {{"--log-level", "debug"}, "info, warning or error, not 'debug'"},
        {{"--log-origin", "ads,adz"}, "not 'adz'"},
        {{"--log-origin", "ads,"}, "not ''"},
        {{"-v=1"}, "unknown option '-v=1'"},
        {{"--seed", "-3"}, "0 to 4294967295, not '-3'"},
        {{"--seed", "4294967296"}, "0 to 4294967295"},
        {{"--record", "a.txt", "--script", "b.txt"}, "cannot be used with --script"},
        {{"--attract", "--demo", "render"}, "cannot be used with --script, --record or --demo"},
    };
    for (const auto& c : cases) {
        const auto r = CommandLine::Parse(c.args);
        // An empty error fails here too, since no expected fragment is empty.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.args[0] << ": " << r.error;
    }
    EXPECT_NE(CommandLine::Usage({"render", "liquid"}).find("render, liquid"), std::string::npos);
}

// The terminal's threshold and origins, recording and the attract run.
TEST(CommandLine, ReadsTheLogRecordAndAttractOptions) {
    const auto plain = CommandLine::Parse(std::vector<std::string>{});
    EXPECT_EQ(plain.logLevel, engine::LogLevel::Warning);
    EXPECT_TRUE(plain.logOrigins.empty());
    // The seed's range starts at 0, so -1 can stand for "not given".
    EXPECT_EQ(plain.seed, -1);
    EXPECT_EQ(CommandLine::Parse({"-v"}).logLevel, engine::LogLevel::Info);
    EXPECT_EQ(CommandLine::Parse({"--verbose"}).logLevel, engine::LogLevel::Info);
    EXPECT_EQ(CommandLine::Parse({"--log-level=error"}).logLevel, engine::LogLevel::Error);
    const auto picked = CommandLine::Parse({"--log-origin", "ads,Analytics,game", "--record", "p.txt", "--seed", "7"});
    EXPECT_EQ(picked.error, "");
    // Names match in lower case and capitalised alike: "ads" and "Analytics" are both accepted.
    EXPECT_EQ(picked.logOrigins,
              (std::vector<engine::LogOrigin>{engine::LogOrigin::Ads, engine::LogOrigin::Analytics, engine::LogOrigin::Game}));
    EXPECT_EQ(picked.recordFile, "p.txt");
    EXPECT_EQ(picked.seed, 7);
    EXPECT_TRUE(CommandLine::Parse({"--attract"}).attract);
}

} // namespace
