#pragma once
// The one door of the game to advertising.
#include "framework/ads/AD_TYPE.h"
#include "framework/ads/AdCallbacks.h"
#include "framework/ads/InterVideoState.h"
#include "framework/ads/OpenAdState.h"
#include "framework/ads/RewardVideoState.h"
#include "framework/core/Singleton.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
}

namespace ZOLT {

class AdNativeObject;

/// Facade over the current mediator (`AdMHighFather`): the game asks for every ad here, never
/// an SDK. Most operations forward to the mediator with the same arguments; the facade adds the
/// rewarded-ad analytics ("on_ad_reward_click", "on_ad_reward_complete") tagged with the current
/// screen name and reward name, and records every interstitial, rewarded and app-open state it
/// hands to a caller in ads.jsonl (AdCallbackRecord). Main thread only. Every operation except
/// NativeAdLoaded needs a mediator in the scene; without one it logs an error and does nothing
/// (answers false).
/// Setter-style operations return the facade so calls chain.
class AdManager : public Singleton<AdManager>, public AdCallbacks {
    ENGINE_COMPONENT(AdManager)
public:

    std::string _screenName = "none";
    std::string _rewardName = "none";

    /// First frame: registers a no-op reward click callback (one "on_ad_reward_click" per run).
    void Start() override;
    unsigned FrameCalls() const override { return 0; }

    const std::string& ScreenName() const { return _screenName; }
    /// The mediator's live off flags (empty when there is no mediator).
    std::array<bool, kGatedAdTypes>* offAdPositions();

    AdManager& AssignClickCallBack(ClickCallback callback, AD_TYPE adType);
    AdManager& setOffAdPosition(bool isOff, const std::vector<AD_TYPE>& aD_TYPE);
    AdManager& SetAdNativeKeepReload(int ID, bool isKeepReload);
    void InitializeBannerAdsAsync();
    void LoadNativeADsAsync(const std::vector<int>& IDs);
    void LoadNativeADsAsync(NativeLoadCallback callback, const std::vector<int>& indexes);
    void ShowMRECs();
    void HideMRECs();
    void ShowBanner(bool isCollapsible);
    /// No effect: the collapsible banner is asked for with ShowBanner(true).
    void ShowBannerCollapsible();
    void DestroyBanner();
    void ShowInterstitial(InterCallback callback, bool showNoAds);
    /// Chains `callback` (when given) with the facade's close logger.
    void ShowRewardVideo(RewardCallback callback, bool showNoAds);
    /// As the two-argument form; the button is not passed on.
    void ShowRewardVideo(RewardCallback callback, bool showNoAds, engine::Button* btnShowAd);
    bool IsShowAd();
    /// Sets the reward name, then as the two-argument form.
    void ShowRewardVideo(RewardCallback callback, bool showNoAds, const std::string& rewardName);
    void ShowAdOpen(int ID, bool isAdOpen, OpenCallback callback);
    void ShowAdOpen(OpenCallback callback);
    void ShowNativeAsync(int ID, NativeCallback callBack);
    void HideNativeAsync(int ID, NativeCallback callBack);
    /// Hides native IDs 2 and 3 (the drink menu's panels), in that order.
    void HideMenuSelectionNativeAds();
    bool InterstitialIsLoaded();
    bool VideoRewardIsLoaded();
    bool AdsOpenIsLoaded(int ID);
    /// False when the scene has no mediator.
    bool NativeAdLoaded(int ID);
    void SetScreenName(const std::string& screenName) { _screenName = screenName; }
    void SetRewardName(const std::string& rewardName) { _rewardName = rewardName; }

private:
    void LogEventRewardClose(RewardVideoState state);
    class AdMHighFather* Mediator(const char* op);
};

} // namespace ZOLT
