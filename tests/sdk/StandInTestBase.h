#pragma once
// Shared set-up of the stand-in tests: a manual clock the workers sleep on, a fresh data folder,
// and fresh stand-ins before and after each test.
#include "engine/core/Log.h"
#include "engine/core/ManualClock.h"
#include "engine/core/Worker.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class StandInTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tiltandsip-sdk-XXXXXX").string();
        dir = mkdtemp(tmpl.data()) ? tmpl : std::filesystem::temp_directory_path().string();
        sdk::ResetAllServices();
        sdk::ServicesConfig::Reset();
        sdk::ServicesConfig::SetClock(&clock);
        sdk::ServicesConfig::SetDataDir(dir);
        engine::Log::SetStderr(std::getenv("TS_TEST_VERBOSE") != nullptr);
    }
    void TearDown() override {
        sdk::ResetAllServices();
        sdk::ServicesConfig::Reset();
        sdk::ServicesConfig::SetClock(nullptr);
        sdk::ServicesConfig::SetDataDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    /// Moves the clock and lets every worker finish what came due.
    void Advance(double seconds) {
        clock.AdvanceSeconds(seconds);
        ASSERT_TRUE(engine::Worker::WaitAllIdle(clock));
    }
    void Configure(const std::string& json) { ASSERT_TRUE(sdk::ServicesConfig::LoadText(json)); }

    engine::ManualClock clock;
    engine::LogCapture log;
    std::string dir;
};
