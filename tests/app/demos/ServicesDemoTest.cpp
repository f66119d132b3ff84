/*
 * Builds the services demo scene in a headless harness, runs it for eight seconds on the harness's
 * clock and then reads the outcome from three places: the written report, the captured log and the
 * analytics records. Preferences and service settings belong to the process rather than to the
 * harness, so they are cleared before the scene is built and set back at the end.
 */
#include "app/demos/ServicesDemo.h"
#include "framework/core/MainThreadQueue.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"

#include "engine/prefs/PlayerPrefs.h"

#include "support/SceneHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

// The start-up of the framework services end to end, on the stand-ins' default settings.
TEST(ServicesDemoScenario, HeadlessRunWritesTheReportEndsLoadingAndRecordsTheScreenViews) {
    engine::PlayerPrefs::DeleteAll();
    sdk::ServicesConfig::Reset();
    auto h = std::make_unique<testing_support::SceneHarness>(1.0 / 30.0);
    sdk::ServicesConfig::SetClock(&h->clock);
    sdk::ServicesConfig::SetDataDir(h->DataDir());
    sdk::ResetAllServices();

    app::BuildServicesScene(h->scene());
    h->RunSeconds(8);

    std::ifstream report(h->DataDir() + "/report.txt");
    std::string text((std::istreambuf_iterator<char>(report)), {});
    EXPECT_NE(text.find("Tilt & Sip build report"), std::string::npos);

    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==>Loading Done!<=="), 1);
    EXPECT_EQ(h->log.Count("Services demo: loading ended, conditions 11"), 1) << h->log.Text();
    EXPECT_EQ(h->log.Count("Init done all!"), 1);
    EXPECT_EQ(h->log.Count("Remote data loaded and ready"), 1);
    EXPECT_EQ(h->log.Count("error", engine::LogLevel::Error), 0);

    std::vector<nlohmann::json> views;
    std::ifstream in(h->DataDir() + "/analytics.jsonl");
    // One JSON object per line; a line that does not parse throws, which fails the test.
    for (std::string line; std::getline(in, line);) {
        auto record = nlohmann::json::parse(line);
        if (record["event"] == "screen_view_data") views.push_back(record);
    }
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]["params"]["id_screen"], "loading_end");
    EXPECT_EQ(views[1]["params"]["id_screen"], "lobby_start");
    EXPECT_GT(views[0]["t"].get<double>(), 0.4);  // after the fetch (0.1 s check + 0.3 s fetch) was activated

    sdk::ResetAllServices();
    ZOLT::MainThreadQueue::Drain();
    sdk::ResetAllServices();
    h.reset();
    // SetClock was given the address of a clock inside h, which has just been freed; null keeps a
    // later test from reaching it.
    sdk::ServicesConfig::SetClock(nullptr);
    sdk::ServicesConfig::SetDataDir("");
}

} // namespace
