// The one guard around calls that may throw: what is thrown becomes one error line built from
// it, from the caller's file, and goes no further; and the manual clock's wall time.
#include "engine/core/Guard.h"
#include "engine/core/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <typeinfo>
#include <vector>

using namespace engine;

namespace {

TEST(GuardTest, WhatIsThrownBecomesTheOneLineItsTextBuilds) {
    struct Case {
        const char* name;
        std::function<void()> call;
        bool returns;
        std::string line;   // "" when nothing is written
    };
    const std::string runtime = typeid(std::runtime_error).name();
    const Case cases[] = {
        {"returns", [] {}, true, ""},
        {"std::exception", [] { throw std::runtime_error("boom"); }, false, "job failed: " + runtime + ": boom / boom"},
        {"anything else", [] { throw 7; }, false, "job failed: unknown error / unknown error"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> written;
        int built = 0;
        const bool returned = Guard(
            c.call,
            [&](const Thrown& t) {
                ++built;
                return "job failed: " + t.Text() + " / " + t.Message();
            },
            [&](const std::string& line) { written.push_back(line); });
        EXPECT_EQ(returned, c.returns) << c.name;
        EXPECT_EQ(built, c.returns ? 0 : 1) << c.name << ": the text is built only for a throw";
        ASSERT_EQ(written.size(), c.line.empty() ? 0u : 1u) << c.name;
        if (!c.line.empty()) {
            EXPECT_EQ(written[0], c.line) << c.name;
        }
    }
}

TEST(GuardTest, TheLogLineIsAnErrorFromTheCallersFile) {
    LogCapture log;
    EXPECT_FALSE(Guard([] { throw std::logic_error("bad"); }, [](const Thrown& t) { return "step: " + t.Message(); }));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "step: bad");
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    // Written from tests/: the origin of a line from outside the layers.
    EXPECT_EQ(log.Lines()[0].origin, LogOriginOfSource(__FILE__));
}

TEST(ManualClockTest, TheWallTimeIsTheEpochPlusTheClocksTime) {
    using namespace std::chrono;
    ManualClock clock;
    const auto before = system_clock::now();
    const auto off = duration_cast<seconds>(clock.Wall() - before).count();
    EXPECT_TRUE(off > -5 && off < 5) << "the epoch is the system's time when the clock was made";
    const auto noon = sys_days{year{2026} / 12 / 23} + hours{12};
    clock.AdvanceSeconds(30);
    clock.SetWall(noon);
    EXPECT_EQ(clock.Wall(), noon);
    clock.AdvanceSeconds(90);
    EXPECT_EQ(clock.Wall(), noon + seconds(90));
}

} // namespace
