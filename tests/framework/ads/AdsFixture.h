#pragma once
// A scene with the whole ad stack on the manual clock: the test ad network (both SDKs), the
// main-thread queue, the analytics wrapper with its configuration already activated, the facade
// and the mediator with test ad units. Ad events therefore go out in the order they are sent.
#include "engine/core/Worker.h"
#include "framework/ads/AdMHighFather_AppLovin.h"
#include "framework/ads/AdManager.h"
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/MainThreadQueue.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"
#include "sdk/mediation/TestMediationSdk.h"
#include "sdk/mobileads/AppStateRelay.h"
#include "sdk/mobileads/TestMobileAds.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

class AdsFixture : public ::testing::Test {
protected:
    static constexpr const char* kKey =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_abcdefghijklmnopqrstuvwx";

    /// Tests change the stand-ins' settings here before Start().
    sdk::TestMediationConfig maxConfig = [] {
        sdk::TestMediationConfig c;
        c.initLatencyMs = 1000;
        for (auto& f : c.formats) {
            f.latencyMs = 100;
            f.network = "TestNetwork";
        }
        c.formats[1].watchSeconds = 5;
        return c;
    }();
    sdk::TestMobileAdsConfig mobileConfig = [] {
        sdk::TestMobileAdsConfig c;
        c.initLatencyMs = 500;
        c.bannerLatencyMs = 100;
        c.nativeLatencyMs = 100;
        return c;
    }();

    void SetUp() override {
        sdk::ResetAllServices();
        sdk::ServicesConfig::Reset();
        sdk::ServicesConfig::SetClock(&h.clock);
        sdk::ServicesConfig::SetDataDir(h.DataDir());
    }

    /// Builds the scene, activates the remote configuration, then starts the mediator.
    void Start(bool initMediator = true) {
        max = std::make_unique<sdk::TestMediationSdk>(h.clock, maxConfig);
        mobile = std::make_unique<sdk::TestMobileAds>(h.clock, mobileConfig);
        sdk::IMediationSdk::SetCurrent(max.get());
        sdk::IMobileAds::SetCurrent(mobile.get());
        h.engine.AddSystem(max.get());
        h.engine.AddSystem(mobile.get());
        h.Create("MainThreadQueue")->AddComponent<ZOLT::MainThreadQueue>();
        h.Create("AppStateRelay")->AddComponent<sdk::AppStateRelay>();
        fb = h.Create("FireBase")->AddComponent<ZOLT::FireBaseManager>();
        fb->_adValue = "test-ad-value-token";
        facade = h.Create("AdManager")->AddComponent<ZOLT::AdManager>();
        auto* go = h.Create("Ads");
        m = go->AddComponent<ZOLT::AdMHighFather_AppLovin>();
        m->_MaxSdkKey = kKey;
        m->_BannerAdUnitID = "b0b0b0b0b0b0b0b0";
        m->_InterstitialAdUnitID = "1111111111111111";
        m->_RewardedAdUnitID = "2222222222222222";
        m->_OpenAdUnitIDs = openUnits;
        m->_mrecAdUnitId = mrecUnit;
        Configure();
        h.Frame();
        fb->Init(nullptr);
        h.RunSeconds(2.0);  // dependency check, fetch and activation
        ASSERT_TRUE(fb->isFetchDOne());
        mobile->AppStateNotifier().Subscribe([this](sdk::AppState s) {
            if (m && !m->IsDestroyed()) m->OnAppStateChanged(s);
        });
        if (initMediator) m->Init(nullptr);
    }
    /// Scene set-up that tests add before the first frame (panels, units...).
    virtual void Configure() {}

    void TearDown() override {
        if (max) h.engine.RemoveSystem(max.get());
        if (mobile) h.engine.RemoveSystem(mobile.get());
        sdk::IMediationSdk::SetCurrent(nullptr);
        sdk::IMobileAds::SetCurrent(nullptr);
        engine::Worker::WaitAllIdle(h.clock);
        sdk::ResetAllServices();
        sdk::ServicesConfig::Reset();
        sdk::ServicesConfig::SetClock(nullptr);
        sdk::ServicesConfig::SetDataDir("");
    }

    /// Runs frames of 0.1 s until `seconds` have passed.
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.1) h.Frame(0.1);
    }
    /// The SDK is ready and the formats have loaded.
    void StartAndLoad() {
        Start();
        Run(1.5);
    }

    /// Records of a JSON-lines file of the data folder.
    std::vector<nlohmann::json> Records(const std::string& file) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(h.DataDir() + "/" + file);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    /// "ad_format/ad_status/ad_action" of every "ad_event" in analytics.jsonl, in order.
    std::vector<std::string> AdEvents(const std::string& format = {}) const {
        std::vector<std::string> out;
        for (auto& r : Records("analytics.jsonl")) {
            if (r.value("event", "") != "ad_event") continue;
            const auto& p = r["params"];
            if (!format.empty() && p.value("ad_format", "") != format) continue;
            out.push_back(p.value("ad_format", "") + "/" + p.value("ad_status", "") + "/" + p.value("ad_action", ""));
        }
        return out;
    }
    int Count(const std::vector<std::string>& v, const std::string& s) const {
        return static_cast<int>(std::count(v.begin(), v.end(), s));
    }

    testing_support::SceneHarness h{0.1};
    std::unique_ptr<sdk::TestMediationSdk> max;
    std::unique_ptr<sdk::TestMobileAds> mobile;
    std::vector<std::string> openUnits{"0a0a0a0a0a0a0a0a"};
    std::string mrecUnit;
    ZOLT::FireBaseManager* fb = nullptr;
    ZOLT::AdManager* facade = nullptr;
    ZOLT::AdMHighFather_AppLovin* m = nullptr;
};
