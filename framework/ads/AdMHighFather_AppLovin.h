#pragma once
// The one ad mediator: drives the mediation SDK (interstitial, rewarded, app-open, banner, MREC,
// revenue, debugger) and the mobile-ads SDK (native ads, the banner view, the app-state notifier).
#include "engine/core/Component.h"
#include "framework/ads/AdMHighFather.h"
#include "framework/core/IAppStateChange.h"
#include "sdk/mediation/IMediationSdk.h"
#include "sdk/mobileads/IMobileAds.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <thread>

namespace ZOLT {

/// The mediator of the game (registered under AdMHighFather's Singleton slot). Init starts both
/// SDKs and reports done at once; the formats come up when the mediation SDK reports ready.
///
/// Threads: the SDK-ready handlers and the mobile-ads completion run on the SDKs' worker threads
/// and set the ready flags with an atomic exchange; the asynchronous waits read them atomically.
/// Ad event handlers run where the SDKs deliver them (the main thread with the test network).
/// Whatever must touch the engine from a handler (delayed reloads, routines, asynchronous waits)
/// is handed to the main thread when the handler is not already on it.
///
/// The SDKs are IMediationSdk::Get() and IMobileAds::Get() unless set with UseSdks; with
/// none, Init logs an error and every ad request is answered as "not loaded".
class AdMHighFather_AppLovin : public AdMHighFather, public IAppStateChange {
    ENGINE_COMPONENT(AdMHighFather_AppLovin)
public:
    /// Copyable flag for the SDK ready state: written with an atomic exchange, read atomically.
    struct ReadyFlag {
        std::atomic<int32_t> value{0};
        ReadyFlag() = default;
        ReadyFlag(const ReadyFlag& o) : value(o.value.load()) {}
        ReadyFlag& operator=(const ReadyFlag& o) {
            value.store(o.value.load());
            return *this;
        }
        void Set(int32_t v) { value.exchange(v); }
        int32_t Read() const { return value.load(); }
    };

    std::string _mrecAdUnitId;
    sdk::MaxBannerPosition _bannerPosition = sdk::MaxBannerPosition::BottomCenter;
    int bannerRetryAttempt = 0;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int NativeAdRetryAttemp = 1;
    std::vector<int> AdOpenRetryAttemp;
    ReadyFlag _isSDKMaxInitDone;
    ReadyFlag _isSDKAdMobInitDone;
    ReadyFlag _isBannerInitDone;
    std::vector<bool> _isnativeKeepReload;
    bool _isClickedBanner = false;
    /// The button of the button form of ShowRewardVideo (an engine::Button).
    engine::Ref<engine::Component> btnAdReward;
    std::shared_ptr<sdk::IBannerView> _bannerView;

    sdk::MaxBannerPosition BannerPosition() const { return _bannerPosition; }

    /// Replaces the SDKs the mediator talks to (tests, the app). Call before Init.
    void UseSdks(sdk::IMediationSdk* mediation, sdk::IMobileAds* mobileAds);

    void Awake() override;
    unsigned FrameCalls() const override { return 0; }

    // AdMHighFather
    std::array<bool, kGatedAdTypes>& getOffAdPosition() override { return _offAdPosition; }
    void Init(std::function<void()> onInitDone) override;
    AdMHighFather& AssignClickCallBack(ClickCallback callback, AD_TYPE adType) override;
    AdMHighFather& setOffAdPosition(bool isOff, const std::vector<AD_TYPE>& aD_TYPE) override;
    void SetAdNativeKeepReload(int ID, bool isKeepReload) override;
    void InitializeBannerAdsAsync() override;
    void LoadNativeADsAsync(const std::vector<int>& IDs) override;
    void LoadNativeADsAsync(NativeLoadCallback callback, const std::vector<int>& indexes) override;
    void ShowMRECs() override;
    void HideMRECs() override;
    void ShowBanner(bool isCollapsible) override;
    void DestroyBanner() override;
    void ShowInterstitial(InterCallback callback, bool showNoAds) override;
    void ShowRewardVideo(RewardCallback callback, bool showNoAds) override;
    void ShowRewardVideo(RewardCallback callback, bool showNoAds, engine::Button* btnShowAd) override;
    void ShowAdOpen(int ID, bool isAdOpen, OpenCallback callback) override;
    void ShowAdOpen(OpenCallback callback) override;
    void ShowNativeAsync(int ID, NativeCallback callBack) override;
    void HideNativeAsync(int ID, NativeCallback callBack) override;
    bool InterstitialIsLoaded() override;
    bool VideoRewardIsLoaded() override;
    bool AdsOpenIsLoaded(int ID) override;
    bool NativeAdLoaded(int ID) override;
    bool CheckInternetConnection() override;
    engine::Task<void> ShowAdDebugger() override;

    // IAppStateChange
    void OnAppStateChanged(sdk::AppState state) override;

    /// Loads app-open ID `ID` unless its ad is already there.
    void LoadAdOpen(int ID);

private:
    // start-up
    void OnSdkReady();
    void InitAdOpen();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitMRECs();
    void CreateBannerView();
    void ManuallyLoadBanner(bool isCollapsible);
    void DestroyBannerView();
    engine::Task<void> InitializeBannerWait();
    void CreateMediationBanner();
    // full-screen
    void LoadInterstitial();
    void LoadRewardedAd();
    /// A mediation event handler: a member function, or a lambda given the mediator.
    using Handler = std::function<void(AdMHighFather_AppLovin&, const sdk::MaxAdEvent&)>;
    /// Subscribes each handler while this mediator is alive; RevenuePaid also feeds the revenue events.
    void Subscribe(sdk::MaxFormat format, std::initializer_list<std::pair<sdk::MaxEvent, Handler>> handlers);
    void Subscribe(sdk::MaxFormat format, sdk::MaxEvent event, Handler handler);
    void AttachRevenue(sdk::MaxFormat format, Handler handler);
    /// What the interstitial and the rewarded format share.
    struct FullscreenFormat {
        AD_TYPE type;
        sdk::MaxFormat format;
        const char* name;                            // in log lines
        int AdMHighFather_AppLovin::*attempt;        // failed loads since the last success
        void (AdMHighFather_AppLovin::*load)();
    };
    static const FullscreenFormat kInterstitial, kRewarded;
    /// Subscribes a full-screen format's handlers (a failed load retries on the back-off) and loads
    /// its first ad, once.
    void StartFullscreen(bool& started, const FullscreenFormat& f, std::initializer_list<std::pair<sdk::MaxEvent, Handler>> handlers);
    void OnInterLoaded(const sdk::MaxAdEvent& e);
    void OnInterDisplayFailed(const sdk::MaxAdEvent& e);
    void OnInterDisplayed(const sdk::MaxAdEvent& e);
    void OnInterClicked(const sdk::MaxAdEvent& e);
    void OnInterHidden(const sdk::MaxAdEvent& e);
    void OnInterRevenue(const sdk::MaxAdEvent& e);
    void OnRewardLoaded(const sdk::MaxAdEvent& e);
    void OnRewardDisplayFailed(const sdk::MaxAdEvent& e);
    void OnRewardDisplayed(const sdk::MaxAdEvent& e);
    void OnRewardClicked(const sdk::MaxAdEvent& e);
    void OnRewardHidden(const sdk::MaxAdEvent& e);
    void OnRewardReceived(const sdk::MaxAdEvent& e);
    void OnRewardRevenue(const sdk::MaxAdEvent& e);
    // app-open
    void OnOpenLoaded(const sdk::MaxAdEvent& e);
    void OnOpenLoadFailed(const sdk::MaxAdEvent& e);
    void OnOpenDisplayFailed(const sdk::MaxAdEvent& e);
    void OnOpenDisplayed(const sdk::MaxAdEvent& e);
    void OnOpenClicked(const sdk::MaxAdEvent& e);
    void OnOpenHidden(const sdk::MaxAdEvent& e);
    void OnOpenRevenue(const sdk::MaxAdEvent& e);
    int OpenIdOf(const std::string& adUnit) const;
    /// Tells the app-open callback that ad `id` ended with `state` (forgotten unless it threw) and
    /// counts the attempt.
    void EndOpenAd(int id, OpenAdState state);
    /// Logs an app-open success event (`action` an AD_ACTION value); the ad's ID, or -1.
    int OpenAdSucceeded(const char* logText, int action, const sdk::MaxAdEvent& e);
    // banners and MREC
    void OnBannerLoaded(const sdk::MaxAdEvent& e);
    void OnBannerLoadFailed(const sdk::MaxAdEvent& e);
    void OnBannerClicked(const sdk::MaxAdEvent& e);
    void OnBannerRevenue(const sdk::MaxAdEvent& e);
    void OnMRecLoaded(const sdk::MaxAdEvent& e);
    void OnMRecLoadFailed(const sdk::MaxAdEvent& e);
    void OnMRecClicked(const sdk::MaxAdEvent& e);
    void OnMRecRevenue(const sdk::MaxAdEvent& e);
    void OnMRecExpanded(const sdk::MaxAdEvent& e);
    void OnMRecCollapsed(const sdk::MaxAdEvent& e);
    void HandleOnAdLoaded(std::weak_ptr<sdk::IBannerView> view);
    void HandleOnAdFailedToLoad(std::weak_ptr<sdk::IBannerView> view, const sdk::LoadAdError& error);
    void HandleOnAdOpening(std::weak_ptr<sdk::IBannerView> view);
    void HandleOnPaidEvent(std::weak_ptr<sdk::IBannerView> view, const sdk::AdValue& value);
    void InvokeBannerClick();
    // revenue
    void OnAdRevenuePaidEvent(const std::string& adUnitId, const sdk::MaxAdInfo& adInfo);
    void OnAdRevenuePaidEvent(const sdk::AdValue& adValue, const std::string& adPlacement, const std::string& adNetWork,
                              const std::string& adUnitID);
    void TrackAdRevenue(const sdk::MaxAdInfo& adInfo);
    void TrackAdRevenue(const sdk::AdValue& adValue, const std::string& adPlacement, const std::string& adNetWork,
                        const std::string& adUnitID);
    void RevenueEvent(AD_TYPE type, const char* logText, const sdk::MaxAdEvent& e);
    // native
    engine::Task<void> LoadNativeTask(NativeLoadCallback callback, std::vector<int> indexes);
    std::shared_ptr<sdk::IAdLoader> RequestNativeAd(const std::string& AdID);
    void HandleNativeAdLoaded(sdk::IAdLoader* sender, std::shared_ptr<sdk::INativeAd> ad);
    void HandleAdFailedToLoad(sdk::IAdLoader* sender, const sdk::LoadAdError& error);
    /// Raises the shared native counter and re-requests `id` after 2^min(6, counter) seconds
    /// while its keep-reload flag is on (a failed load, or a loaded ad its panel refused).
    void ReloadNativeLater(int id);
    void HandleNativeAdClicked(sdk::IAdLoader* sender);
    bool CreateNativeAd(int adNativeID);
    engine::Task<void> ShowNativeTask(int ID, NativeCallback callBack);
    engine::Task<void> HideNativeTask(int ID, NativeCallback callBack);
    // helpers
    void AdEvent(AD_TYPE type, int status, int action, const std::string& network, const std::string& unit,
                 const std::string& error);
    void ClickEvent(AD_TYPE type, const std::string& network);
    void SetRewardButtonInteractable(bool on);
    /// Runs `job` now on the main thread, else hands it to the main-thread queue.
    void OnMain(std::function<void()> job);
    bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }
    /// Wraps `f` so it runs only while this mediator is alive (the SDKs outlive it).
    template <class F>
    auto WhileAlive(F f);
    /// A full-screen format failed to load: logs it and loads again after the back-off.
    void FullscreenLoadFailed(const FullscreenFormat& f, const sdk::MaxAdEvent& e);
    /// Runs `job` on the main thread after `seconds` of clock time, while this mediator is alive.
    void RetryAfter(double seconds, std::function<void()> job);
    /// A full-screen format failed to display: logs it and loads the next one.
    void FullscreenDisplayFailed(const FullscreenFormat& f, const sdk::MaxAdEvent& e);
    /// Shows the loaded ad of `f`, its callback kept in `slot`; else answers `none` at once and
    /// offers the no-ads popup when asked.
    template <class Callback, class State>
    void ShowFullscreen(const FullscreenFormat& f, const std::string& unit, bool loaded, Callback& slot, Callback callback,
                        State none, const char* what, bool showNoAds);
    /// Runs `job` after `seconds` of game time in a routine of this mediator; an inactive
    /// mediator writes `skipped` instead.
    void RetryInRoutine(double seconds, std::string skipped, std::function<void()> job);
    /// Waits in steps of `stepMs` until `ready()` holds or `*waitedMs` reaches the wait limit
    /// (no limit when null), calling `onStep` before each step. False when the mediator went away.
    engine::Task<bool> WaitUntilReady(std::function<bool()> ready, long long stepMs, long long* waitedMs,
                                      std::function<void()> onStep);
    static double BackoffSeconds(int counter);

    sdk::IMediationSdk* max_ = nullptr;
    sdk::IMobileAds* mobile_ = nullptr;
    std::thread::id mainThread_{};
    bool interStarted_ = false, rewardStarted_ = false, openStarted_ = false, mrecStarted_ = false;
    /// The mediation banner's handlers are attached by the first creation step only: the SDK
    /// keeps every handler, so each later call would report every impression and click again.
    bool bannerHandlersAttached_ = false;
    long long debuggerWaitMs_ = 0;
    long long bannerWaitMs_ = 0;
    long long nativeShowWaitMs_ = 0;
    bool lastBannerCollapsible_ = false;
};

} // namespace ZOLT
