#pragma once
// A scene harness whose SDK stand-ins sleep on the harness clock and write into its data folder,
// with fresh stand-ins and an empty main-thread queue around each test.
#include "framework/core/MainThreadQueue.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

class ServicesScene : public ::testing::Test {
protected:
    void SetUp() override { Restart(0.05); }
    void TearDown() override {
        Shutdown();
        sdk::ServicesConfig::Reset();
    }

    /// A fresh harness with frames of `frame` seconds; the services file is kept.
    void Restart(double frame) {
        Shutdown();
        h = std::make_unique<testing_support::SceneHarness>(frame);
        sdk::ServicesConfig::SetClock(&h->clock);
        sdk::ServicesConfig::SetDataDir(h->DataDir());
    }
    void Configure(const std::string& json) {
        ASSERT_TRUE(sdk::ServicesConfig::LoadText(json));
        sdk::ResetAllServices();
    }
    /// Records of the analytics stand-in, read back from the data folder.
    std::vector<nlohmann::json> Analytics() const { return ReadLines("analytics.jsonl"); }
    std::vector<nlohmann::json> ReadLines(const std::string& name) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(h->DataDir() + "/" + name);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (auto& r : Analytics()) names.push_back(r["event"]);
        return names;
    }

    std::unique_ptr<testing_support::SceneHarness> h;

private:
    void Shutdown() {
        // Join the workers, run what they handed over while the fixture still lives, and drop the
        // stand-ins those jobs may have created, all before the harness clock goes.
        sdk::ResetAllServices();
        ZOLT::MainThreadQueue::Drain();
        sdk::ResetAllServices();
        h.reset();
        sdk::ServicesConfig::SetClock(nullptr);
        sdk::ServicesConfig::SetDataDir("");
    }
};
