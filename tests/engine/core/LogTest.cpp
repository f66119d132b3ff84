// Every log line carries its origin, worked out from the file that wrote it, and lines written
// under a LogNotice are marked as notices; the text and the level stay as written.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <thread>

using namespace engine;

namespace {

// The paths take the forms __FILE__ can have: absolute, relative, with backslashes, or a bare file
// name. The folder inside a layer can narrow the origin, so framework/ads gives Ads while
// framework/core stays Framework. In app/ the file's own name counts as well: DevConsole.cpp gives
// Console and main.cpp gives App, where GameScene.cpp gives Game.
TEST(LogOriginTest, TheFolderOfTheWritingFileGivesTheOrigin) {
    const struct {
        const char* file;
        LogOrigin origin;
    } cases[] = {
        {"/src/ts/engine/liquid/FluidSolver.cpp", LogOrigin::Engine},
        {"../../../engine/platform/AppShell.cpp", LogOrigin::App},
        {"/src/ts/framework/core/Debug.h", LogOrigin::Framework},
        {"/src/ts/framework/localisation/LanguageManager.cpp", LogOrigin::Framework},
        {"/src/ts/framework/ads/AdManager.cpp", LogOrigin::Ads},
        {"/src/ts/sdk/mediation/TestMediationSdk.cpp", LogOrigin::Ads},
        {"/src/ts/sdk/mobileads/TestMobileAds.cpp", LogOrigin::Ads},
        {"/src/ts/framework/analytics/FireBaseManager.cpp", LogOrigin::Analytics},
        {"/src/ts/sdk/remoteconfig/LocalRemoteConfig.cpp", LogOrigin::Analytics},
        {"/src/ts/sdk/attribution/LocalAttribution.cpp", LogOrigin::Analytics},
        {"/src/ts/sdk/review/LocalReview.cpp", LogOrigin::Sdk},
        {"/src/ts/sdk/common/ServicesConfig.cpp", LogOrigin::Sdk},
        {"/src/ts/game/play/GameManager.cpp", LogOrigin::Game},
        {"/src/ts/app/GameScene.cpp", LogOrigin::Game},
        {"/src/ts/app/DevConsole.cpp", LogOrigin::Console},
        {"/src/ts/app/main.cpp", LogOrigin::App},
        {"/src/ts/app/CommandLine.cpp", LogOrigin::App},
        {"C:\\src\\ts\\framework\\ads\\AdManager.cpp", LogOrigin::Ads},
        // A checkout in a folder named like a layer: the nearest layer counts, and the other top
        // folders end the search.
        {"/home/game/ts/engine/core/Scene.cpp", LogOrigin::Engine},
        {"/home/game/ts/tools/soak/main.cpp", LogOrigin::App},
        {"/home/game/ts/tests/support/SceneHarness.cpp", LogOrigin::App},
        {"/home/app/ts/tests/framework/ads/AdManagerTest.cpp", LogOrigin::Ads},
        {"Somewhere.cpp", LogOrigin::App},
        {"", LogOrigin::App},
    };
    for (const auto& c : cases) EXPECT_EQ(LogOriginOfSource(c.file), c.origin) << c.file;
}

TEST(LogOriginTest, NamesAndLevelsReadBack) {
    // Walks the enum by number, which relies on its values running from 0 to kLogOriginCount - 1
    // without gaps. An origin added without a name that reads back to it fails here.
    for (int i = 0; i < kLogOriginCount; ++i) {
        const auto origin = static_cast<LogOrigin>(i);
        EXPECT_EQ(ParseLogOrigin(LogOriginName(origin)), origin);
    }
    // Letter case does not matter when reading, and a word that is not known gives an empty result
    // instead of a default origin, so a caller can tell a typing error from a choice.
    EXPECT_EQ(ParseLogOrigin("ADS"), LogOrigin::Ads);
    EXPECT_FALSE(ParseLogOrigin("adz"));
    EXPECT_FALSE(ParseLogOrigin(""));
    EXPECT_EQ(ParseLogLevel("Warning"), LogLevel::Warning);
    EXPECT_EQ(ParseLogLevel("info"), LogLevel::Info);
    EXPECT_EQ(ParseLogLevel("error"), LogLevel::Error);
    EXPECT_FALSE(ParseLogLevel("debug"));
}

TEST(LogOriginTest, ALineCarriesTheOriginOfItsCallerAndNoticesOnlyOnTheirThread) {
    LogCapture log;
    Log::Error("written here");
    {
        // Marks lines for as long as it is in scope; the closing brace ends it, which is why the
        // warning further down is a plain line again.
        LogNotice notice;
        Log::Error("a notice at error level");
        // Joined inside the block for two reasons: the line is written while this thread's notice
        // is still open, and it is certain to be the third of the four.
        std::thread([] { Log::Error("another thread's error"); }).join();
    }
    Log::Warning("after the notice");
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 4u);
    // This file sits in tests/engine/core: the engine's origin.
    EXPECT_EQ(lines[0].origin, LogOrigin::Engine);
    EXPECT_FALSE(lines[0].notice);
    EXPECT_EQ(lines[1].text, "a notice at error level");
    EXPECT_EQ(lines[1].level, LogLevel::Error);
    EXPECT_TRUE(lines[1].notice);
    EXPECT_FALSE(lines[2].notice) << "a notice belongs to the thread that opened it";
    EXPECT_FALSE(lines[3].notice);
}

} // namespace
