/*
 * Stands in for a real ad mediator without showing anything. Banner, interstitial and rewarded
 * requests add a word to one list, and the interstitial and rewarded callbacks run before the call
 * returns, so a scenario never waits for an ad to close. Interstitial, rewarded and open ads
 * report as loaded, native ads do not. Callbacks given to the open-ad and native-ad methods are
 * dropped, so code that waits for one will not continue.
 */
#pragma once
// A mediator that records what the game asks of the ad facade and answers rewarded videos with a
// chosen state, so play-loop scenarios can count interstitials and banners.
#include "framework/ads/AdMHighFather.h"
#include "framework/ads/AdNativeObject.h"

#include <string>
#include <vector>

namespace testing_support {

class FakeMediator : public ZOLT::AdMHighFather {
    ENGINE_COMPONENT(FakeMediator)
public:
    /// One entry per call: "inter", "reward", "banner", "banner_collapsible", "destroy_banner".
    std::vector<std::string> calls;
    /// What a rewarded video reports to its caller.
    ZOLT::RewardVideoState rewardAnswer = ZOLT::RewardVideoState::Watched;

    int Count(const std::string& what) const {
        int n = 0;
        // The comparison adds 0 or 1 and needs the whole word: "banner" does not count
        // "banner_collapsible" entries.
        for (const auto& c : calls) n += c == what;
        return n;
    }

    void Init(std::function<void()> onDone) override {
        if (onDone) onDone();
    }
    // Returns a reference to the inherited array, so a caller's changes to it persist.
    std::array<bool, ZOLT::kGatedAdTypes>& getOffAdPosition() override { return _offAdPosition; }
    AdMHighFather& AssignClickCallBack(ClickCallback, ZOLT::AD_TYPE) override { return *this; }
    AdMHighFather& setOffAdPosition(bool, const std::vector<ZOLT::AD_TYPE>&) override { return *this; }
    void SetAdNativeKeepReload(int, bool) override {}
    void InitializeBannerAdsAsync() override {}
    void LoadNativeADsAsync(const std::vector<int>&) override {}
    void LoadNativeADsAsync(NativeLoadCallback, const std::vector<int>&) override {}
    void ShowMRECs() override {}
    void HideMRECs() override {}
    void ShowBanner(bool isCollapsible) override { calls.push_back(isCollapsible ? "banner_collapsible" : "banner"); }
    void DestroyBanner() override { calls.push_back("destroy_banner"); }
    void ShowInterstitial(InterCallback callback, bool) override {
        // Recorded before the callback runs, so an ad requested from inside the callback is listed
        // after this one.
        calls.push_back("inter");
        if (callback) callback(ZOLT::InterVideoState::None);
    }
    void ShowRewardVideo(RewardCallback callback, bool) override {
        calls.push_back("reward");
        if (callback) callback(rewardAnswer);
    }
    void ShowRewardVideo(RewardCallback callback, bool showNoAds, engine::Button*) override {
        // Forwarding leaves the recording to the other overload, so a request made with a button
        // still counts as one "reward".
        ShowRewardVideo(std::move(callback), showNoAds);
    }
    void ShowAdOpen(int, bool, OpenCallback) override {}
    void ShowAdOpen(OpenCallback) override {}
    void ShowNativeAsync(int, NativeCallback) override {}
    void HideNativeAsync(int, NativeCallback) override {}
    bool InterstitialIsLoaded() override { return true; }
    bool VideoRewardIsLoaded() override { return true; }
    bool AdsOpenIsLoaded(int) override { return true; }
    bool NativeAdLoaded(int) override { return false; }
    bool CheckInternetConnection() override { return true; }
    engine::Task<void> ShowAdDebugger() override { co_return; }
    unsigned FrameCalls() const override { return 0; }
};

} // namespace testing_support
