#pragma once
// The contract every ad mediator fulfils.
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "framework/ads/AD_TYPE.h"
#include "framework/ads/AdCallbacks.h"
#include "framework/ads/AdNativeObject.h"
#include "framework/ads/InterVideoState.h"
#include "framework/ads/OpenAdState.h"
#include "framework/ads/RewardVideoState.h"
#include "framework/core/IChildLib.h"
#include "framework/core/Singleton.h"
#include "sdk/mobileads/IAdLoader.h"
#include "sdk/mobileads/INativeAd.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
}

namespace ZOLT {

class AdNativeObject;
struct ZOLT_Data;

/// Abstract mediator: which formats exist, how a format is switched off (`_offAdPosition`, per
/// AD_TYPE open..native), how callbacks report states and when an ad counts as loaded. The one
/// concrete mediator is AdMHighFather_AppLovin; it is registered under this class's Singleton
/// slot. The fields are scene settings; the ad unit identifiers and the SDK key come from
/// configuration (none is built in). Callbacks are optional everywhere; an empty one is skipped.
class AdMHighFather : public Singleton<AdMHighFather>, public IChildLib, public AdCallbacks {
public:

    /// True from handing a full-screen ad to the SDK until it is dismissed or fails to display.
    bool isShowingAD = false;
    bool _isBannerAutoShow = false;
    /// When true the mediation banner is created only through InitializeBannerAdsAsync.
    bool _initBannerManually = false;
    bool _isBannerCurrentlyAllow = false;
    std::array<bool, kGatedAdTypes> _offAdPosition{};
    /// The no-ad popup, activated when a full-screen ad asked for with showNoAds is not loaded.
    engine::Ref<engine::GameObject> _popUpNoAd;
    std::shared_ptr<const ::ZOLT::ZOLT_Data> ZOLT_Data;
    std::string _paid_ad_revenue = "paid_ad_impression_value";
    std::string _MaxSdkKey;
    std::string _BannerAdUnitID;
    std::string _InterstitialAdUnitID;
    std::string _RewardedAdUnitID;
    /// App-open units; the index is the app-open ID, the last entry is the resume ad.
    std::vector<std::string> _OpenAdUnitIDs;
    /// Native units; the index is the native ID. Replaced from ZOLT_Data at Init.
    std::vector<std::string> _NativeAdID;
    /// One panel per native ID.
    std::vector<engine::Ref<AdNativeObject>> _adNativePanel;
    engine::Ref<AdNativeObject> adNativeObject;
    std::vector<std::shared_ptr<sdk::INativeAd>> _nativeAd;
    std::vector<std::shared_ptr<sdk::IAdLoader>> _nativeADLoader;
    InterCallback _callbackInter;
    RewardCallback _callbackReward;
    OpenCallback _callbackOpenAD;
    NativeLoadCallback _callbackLoadNativeAd;
    std::array<ClickCallback, kGatedAdTypes> _clickADCallback{};

    bool isAdBanner() const { return _isBannerCurrentlyAllow; }

    virtual std::array<bool, kGatedAdTypes>& getOffAdPosition() = 0;
    void Init(std::function<void()> onInitDone) override = 0;
    virtual AdMHighFather& AssignClickCallBack(ClickCallback callback, AD_TYPE adType) = 0;
    virtual AdMHighFather& setOffAdPosition(bool isOff, const std::vector<AD_TYPE>& aD_TYPE) = 0;
    virtual void SetAdNativeKeepReload(int ID, bool isKeepReload) = 0;
    virtual void InitializeBannerAdsAsync() = 0;
    virtual void LoadNativeADsAsync(const std::vector<int>& IDs) = 0;
    virtual void LoadNativeADsAsync(NativeLoadCallback callback, const std::vector<int>& indexes) = 0;
    virtual void ShowMRECs() = 0;
    virtual void HideMRECs() = 0;
    virtual void ShowBanner(bool isCollapsible) = 0;
    virtual void DestroyBanner() = 0;
    virtual void ShowInterstitial(InterCallback callback, bool showNoAds) = 0;
    virtual void ShowRewardVideo(RewardCallback callback, bool showNoAds) = 0;
    virtual void ShowRewardVideo(RewardCallback callback, bool showNoAds, engine::Button* btnShowAd) = 0;
    virtual void ShowAdOpen(int ID, bool isAdOpen, OpenCallback callback) = 0;
    virtual void ShowAdOpen(OpenCallback callback) = 0;
    virtual void ShowNativeAsync(int ID, NativeCallback callBack) = 0;
    virtual void HideNativeAsync(int ID, NativeCallback callBack) = 0;
    virtual bool InterstitialIsLoaded() = 0;
    virtual bool VideoRewardIsLoaded() = 0;
    virtual bool AdsOpenIsLoaded(int ID) = 0;
    virtual bool NativeAdLoaded(int ID) = 0;
    virtual bool CheckInternetConnection() = 0;
    /// Opens the mediation SDK's debugger once the SDK is ready, or after 240 s at the latest.
    virtual engine::Task<void> ShowAdDebugger() = 0;
};

} // namespace ZOLT
