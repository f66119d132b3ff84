// App-open and resume ads, the start-up of the mediator and its bad input.
#include "AdsFixture.h"

#include "engine/resources/Resources.h"
#include "sdk/network/Network.h"

#include <filesystem>
#include <fstream>

using ZOLT::OpenAdState;

namespace {

class AppOpenTest : public AdsFixture {};

// Tests call Start(false) first, which creates the mediator `m` but does not initialise it, and
// then InitWithData, so that each can choose the data the mediator starts from.
class StartupTest : public AdsFixture {
protected:
    /// Points the packaged resources at a folder holding `zoltData` (none when empty) for Init.
    void InitWithData(const std::string& zoltData) {
        const std::string root = h.DataDir() + "/assets";
        std::filesystem::create_directories(root);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before Init reads it. With empty data the folder exists but the file does not.
        if (!zoltData.empty()) std::ofstream(root + "/ZOLT_Data.json") << zoltData;
        const std::string saved = engine::Resources::Root();
        // The root is changed just around Init, which reads the data before it returns; the tests
        // check the native IDs straight afterwards.
        engine::Resources::SetRoot(root);
        m->Init([this] { ++initDone; });
        engine::Resources::SetRoot(saved == root ? "" : saved);
    }
    void TearDown() override {
        // The root is set through a static call and would carry over into the next test.
        engine::Resources::SetRoot("");
        AdsFixture::TearDown();
    }
    int initDone = 0;
};

} // namespace

// The network goes down after the ad has loaded, so a ready ad is not enough. The answer arrives
// inside ShowAdOpen: no frame runs before it is checked.
TEST_F(AppOpenTest, NoNetworkAnswersNoneEvenWithALoadedAd) {
    StartAndLoad();
    ASSERT_TRUE(facade->AdsOpenIsLoaded(0));
    sdk::network::Network::Get().SetOnline(false);
    std::vector<std::pair<int, OpenAdState>> seen;
    facade->ShowAdOpen(0, true, [&](int id, OpenAdState s) { seen.emplace_back(id, s); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(0, OpenAdState::None));
    EXPECT_EQ(max->CallCount("Show(appOpen"), 0);
}

TEST_F(AppOpenTest, OpenAdIsShownDismissedAndReloadedAtOnce) {
    StartAndLoad();
    std::vector<OpenAdState> seen;
    facade->ShowAdOpen(0, true, [&](int id, OpenAdState s) {
        EXPECT_EQ(id, 0);
        seen.push_back(s);
    });
    Run(0.2);
    ASSERT_TRUE(max->CloseAd());
    // Taken after the close but before the next frame, so the reload is not yet in the count. The
    // shortened call text matches app-open units of any ID.
    const int loads = max->CallCount("Load(appOpen");
    Run(0.1);
    EXPECT_EQ(seen, (std::vector<OpenAdState>{OpenAdState::Open, OpenAdState::Closed}));
    EXPECT_EQ(max->CallCount("Load(appOpen"), loads + 1) << "reloaded without waiting";
    // Has to be read before the reload succeeds, because a successful load sets the counter back
    // to 0.
    EXPECT_EQ(m->AdOpenRetryAttemp[0], 1) << "a dismissal raises the counter";
    EXPECT_FALSE(m->isShowingAD);
}

TEST_F(AppOpenTest, LoadFailuresPerIdBackOffTwoThenFourSecondsAndASuccessResets) {
    maxConfig.formats[2].fillRate = 0;
    maxConfig.formats[2].latencyMs = 0;
    Start();
    Run(1.1);
    const char* load = "Load(appOpen,0a0a0a0a0a0a0a0a)";
    ASSERT_EQ(max->CallCount(load), 1);
    Run(1.8);
    EXPECT_EQ(max->CallCount(load), 1);
    Run(0.3);
    EXPECT_EQ(max->CallCount(load), 2);
    Run(3.7);
    EXPECT_EQ(max->CallCount(load), 2);
    // Start has already handed maxConfig to the SDK, so a later change goes through Config(). It
    // comes before the third attempt, which then succeeds.
    max->Config().formats[2].fillRate = 1;
    Run(0.4);
    EXPECT_EQ(max->CallCount(load), 3);
    Run(0.2);
    EXPECT_EQ(m->AdOpenRetryAttemp[0], 0);
}

TEST_F(AppOpenTest, EmptyUnitListNeverCallsBackAndForegroundDoesNothing) {
    openUnits.clear();
    StartAndLoad();
    int calls = 0;
    // Without an ID and with no units there is nothing to pick, and the callback stays silent; an
    // explicit ID outside the list is answered with None at once.
    facade->ShowAdOpen([&](int, OpenAdState) { ++calls; });
    m->OnAppStateChanged(sdk::AppState::Foreground);
    Run(0.5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(max->CallCount("Load(appOpen"), 0);
    // An ID outside the list answers None instead of reaching the SDK.
    facade->ShowAdOpen(3, true, [&](int id, OpenAdState s) {
        EXPECT_EQ(id, 3);
        EXPECT_EQ(s, OpenAdState::None);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(AppOpenTest, EventsOfAnUnknownUnitAreLoggedAndReportedOnly) {
    StartAndLoad();
    max->Config().formats[2].fillRate = 0;
    // Loads through the SDK directly, past the mediator, which gets the failure event for a unit
    // missing from its list. Its own unit has loaded before the fill rate drops to 0.
    max->Load(sdk::MaxFormat::AppOpen, "ffffffffffffffff");
    Run(0.3);
    EXPECT_EQ(m->AdOpenRetryAttemp, std::vector<int>{0});
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]==> Load ad open/resume failed, code: NoFill <=="));
    // Far longer than the first retry delays of two and four seconds, so a scheduled reload would
    // show up.
    Run(70);
    EXPECT_EQ(max->CallCount("Load(appOpen,ffffffffffffffff)"), 1) << "no reload for a unit the mediator does not know";
}

// Coming back to the foreground reports Interupt to the interstitial's callback but does not end
// the ad: Closed still follows when it is closed. Only then does a foreground event show the
// resume ad.
TEST_F(AppOpenTest, ForegroundWhileAnInterstitialShowsInterruptsItAndShowsNoResumeAd) {
    StartAndLoad();
    std::vector<ZOLT::InterVideoState> seen;
    m->ShowInterstitial([&](ZOLT::InterVideoState s) { seen.push_back(s); }, false);
    Run(0.2);
    m->OnAppStateChanged(sdk::AppState::Background);
    m->OnAppStateChanged(sdk::AppState::Foreground);
    EXPECT_EQ(seen.back(), ZOLT::InterVideoState::Interupt);
    EXPECT_EQ(max->CallCount("Show(appOpen"), 0);
    max->CloseAd();
    Run(0.2);
    EXPECT_EQ(seen.back(), ZOLT::InterVideoState::Closed);
    m->OnAppStateChanged(sdk::AppState::Foreground);
    EXPECT_EQ(max->CallCount("Show(appOpen,0a0a0a0a0a0a0a0a"), 1) << "the resume ad once nothing shows";
}

TEST_F(AppOpenTest, TheResumeAdIsTheLastAppOpenUnitWhichTheStartDoesNotLoad) {
    openUnits = {"0a0a0a0a0a0a0a0a", "0b0b0b0b0b0b0b0b"};
    StartAndLoad();
    EXPECT_EQ(max->CallCount("Load(appOpen,0b0b0b0b0b0b0b0b)"), 0) << "only ID 0 is loaded at start";
    ASSERT_TRUE(facade->AdsOpenIsLoaded(0));
    m->OnAppStateChanged(sdk::AppState::Background);
    m->OnAppStateChanged(sdk::AppState::Foreground);
    Run(0.2);
    EXPECT_EQ(max->CallCount("Show(appOpen"), 0) << "the resume unit has no ad yet; the open ad's is not taken";
    // The start loads ID 0 only, so the resume unit, ID 1, needs this explicit load before a
    // foreground event can show it.
    m->LoadAdOpen(1);
    Run(0.3);
    m->OnAppStateChanged(sdk::AppState::Foreground);
    Run(0.2);
    EXPECT_EQ(max->CallCount("Show(appOpen,0b0b0b0b0b0b0b0b"), 1);
    EXPECT_EQ(max->CallCount("Show(appOpen,0a0a0a0a0a0a0a0a"), 0);
    ASSERT_TRUE(max->CloseAd());
    Run(0.3);   // reloaded at once
    std::vector<std::pair<int, OpenAdState>> seen;
    facade->ShowAdOpen([&](int id, OpenAdState s) { seen.emplace_back(id, s); });
    Run(0.2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(1, OpenAdState::Open)) << "ShowAdOpen(callback) takes the last ID too";
    EXPECT_EQ(max->CallCount("Show(appOpen,0b0b0b0b0b0b0b0b"), 2);
}

TEST_F(StartupTest, StartsBothSdksReportsDoneAtOnceAndBringsTheFormatsUpOnReady) {
    Start(false);
    InitWithData(R"({"AppLovin_NativeAdIDs": ["n0", "n1"]})");
    EXPECT_EQ(initDone, 1) << "done before either SDK is ready";
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]==========><color=#00FF00>Ad start Init!</color><=========="));
    EXPECT_EQ(m->_NativeAdID, (std::vector<std::string>{"n0", "n1"}));
    EXPECT_EQ(m->_nativeADLoader.size(), 2u);
    EXPECT_EQ(m->_isnativeKeepReload, (std::vector<bool>{true, true}));
    EXPECT_EQ(m->_isSDKMaxInitDone.Read(), 0);
    // Past both start-up delays, 500 ms for the mobile ads SDK and 1000 ms for MAX.
    Run(1.2);
    EXPECT_EQ(m->_isSDKMaxInitDone.Read(), 1);
    EXPECT_EQ(m->_isSDKAdMobInitDone.Read(), 1);
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]==> MAX SDK Initialized <=="));
    // Order of the start: app-open, rewarded, interstitial, consent; the banner's creation step is
    // handed to the main-thread queue by its wait, so it comes after.
    auto calls = max->Calls();
    auto at = [&](const std::string& prefix) {
        // Gives the position of the first call with that prefix; a call that was not made yields
        // the size of the list and so ranks after all the others.
        return std::find_if(calls.begin(), calls.end(), [&](auto& c) { return c.rfind(prefix, 0) == 0; }) - calls.begin();
    };
    EXPECT_LT(at("Load(appOpen"), at("Load(rewarded"));
    EXPECT_LT(at("Load(rewarded"), at("Load(interstitial"));
    EXPECT_LT(at("Load(interstitial"), at("SetHasUserConsent(true)"));
    EXPECT_LT(at("SetHasUserConsent(true)"), at("CreateBanner("));
    EXPECT_EQ(max->CallCount("SetSdkKey("), 1);
    for (auto& c : calls) EXPECT_EQ(c.find(kKey), std::string::npos) << "the SDK key never appears in the clear";
}

TEST_F(StartupTest, CheatBuildSwitchesEveryPositionOffAndNoFullScreenAdEverLoads) {
    Start(false);
    InitWithData(R"({"CHEAT_BUILD": true})");
    Run(2.0);
    for (int i = 0; i < ZOLT::kGatedAdTypes; ++i) EXPECT_TRUE(m->_offAdPosition[i]) << i;
    EXPECT_EQ(max->CallCount("Load(interstitial"), 0);
    EXPECT_EQ(max->CallCount("Load(rewarded"), 0);
    EXPECT_EQ(max->CallCount("CreateBanner("), 0);
    // Both states start from a value other than the expected one, so a callback that never ran
    // would fail the test. The reward is granted without an ad, while the interstitial answers
    // None.
    ZOLT::RewardVideoState reward = ZOLT::RewardVideoState::None;
    facade->ShowRewardVideo([&](ZOLT::RewardVideoState s) { reward = s; }, true);
    EXPECT_EQ(reward, ZOLT::RewardVideoState::Watched);
    ZOLT::InterVideoState inter = ZOLT::InterVideoState::Open;
    facade->ShowInterstitial([&](ZOLT::InterVideoState s) { inter = s; }, true);
    EXPECT_EQ(inter, ZOLT::InterVideoState::None);
    Run(1.5);
    for (auto& r : Records("analytics.jsonl"))
        EXPECT_NE(r["event"], "on_ad_reward_complete") << "an answer without an ad is no completed rewarded ad";
}

TEST_F(StartupTest, MissingDataAssetIsLoggedAndStartGoesOnAsANormalBuildWithoutNativeAds) {
    Start(false);
    InitWithData("");
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===>Can not find ZOLT data file!<===="));
    EXPECT_EQ(initDone, 1);
    EXPECT_TRUE(m->_NativeAdID.empty());
    EXPECT_TRUE(m->_nativeAd.empty());
    Run(1.5);
    EXPECT_TRUE(m->InterstitialIsLoaded());
    int calls = 0;
    // With no native units, ID 0 is already out of range: the request is logged and its callback
    // is not called, unlike an app-open ID outside the list.
    facade->LoadNativeADsAsync([&](int, bool) { ++calls; }, {0});
    Run(0.5);
    EXPECT_TRUE(h.log.Contains("===> Native ID 0 is out of range (0 native ad units) <===="));
    EXPECT_FALSE(facade->NativeAdLoaded(0));
    EXPECT_EQ(calls, 0);
}

TEST_F(StartupTest, FacadeWithoutMediatorAnswersFalseAndLogs) {
    Start(false);
    engine::Destroy(&m->gameObject());
    // The frame lets the destruction go through before the facade is asked.
    h.Frame();
    // The fixture's app-state subscription tests this pointer, so it must not be left pointing at
    // the destroyed mediator.
    m = nullptr;
    EXPECT_FALSE(facade->NativeAdLoaded(0));
    EXPECT_FALSE(facade->InterstitialIsLoaded());
    facade->ShowInterstitial(nullptr, false);
    EXPECT_TRUE(h.log.Contains("AdManager.ShowInterstitial: no ad mediator in the scene"));
}

// The callback reports success even though no panel can show the ad. Three seconds is many times
// the 100 ms load time, so a repeated request would raise the count above one.
TEST_F(StartupTest, NativeAdWithoutAPanelIsKeptAndNotRequestedAgainAndAgain) {
    Start();  // the packaged data: four native units, and this scene has no panels
    int calls = 0;
    facade->LoadNativeADsAsync([&](int id, bool ok) {
        EXPECT_EQ(id, 0);
        EXPECT_TRUE(ok);
        ++calls;
    }, {0});
    Run(3.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(facade->NativeAdLoaded(0));
    EXPECT_EQ(mobile->CallCount("LoadNative("), 1);
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===> item ad native ID 0 doesnt exist! "));
}
