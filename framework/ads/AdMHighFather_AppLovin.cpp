/*
 * Runs a game's ads through two SDKs: a mediation SDK (`max_`) for interstitial, rewarded,
 * app-open, banner and MREC ads, and a mobile-ads SDK (`mobile_`) for native ads and a separate
 * banner view. Awake picks the SDKs, Init subscribes and starts them, and the ready events set
 * flags that the loaded checks and the coroutine waits poll. From then on SDK events drive the
 * work: each handler reports to analytics, tells the caller stored in a callback slot and asks for
 * the next ad, after a growing delay when a load failed. Full-screen formats share `isShowingAD`.
 * Work that touches the mediator's state from an SDK thread goes through OnMain, and handlers kept
 * by the SDKs are wrapped in WhileAlive.
 */
#include "framework/ads/AdMHighFather_AppLovin.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "framework/ads/AdNativeObject.h"
#include "framework/ads/ItemAdTemplate.h"
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/Debug.h"
#include "framework/core/ErrorText.h"
#include "framework/core/Guarded.h"
#include "framework/core/MainThreadQueue.h"
#include "framework/core/ZOLT_Data.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/attribution/Attribution.h"
#include "sdk/network/Network.h"


#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace ZOLT {

namespace {

// Upper limit of the bounded waits, 240 s. WaitUntilReady counts it in steps, not by the clock: at
// 500 ms a step it is used up after 480 steps.
constexpr long long kWaitLimitMs = 240000;

using E = sdk::MaxEvent;
using M = AdMHighFather_AppLovin;

// The value indexes `_offAdPosition` and `_clickADCallback`, which have six slots (0 to 5). MRecs
// is 6 and would land past the end, so functions that accept a type from a caller check the range
// first.
int Idx(AD_TYPE t) { return static_cast<int>(t); }

std::string CodeName(const sdk::MaxAdEvent& e) { return sdk::MaxErrorCodeName(e.errorInfo.Code); }

/// Calls `cb(state)` when set; an exception is written as "Faild invoke <what>" and swallowed.
template <class Callback, class State>
bool Notify(const Callback& cb, State state, const char* what) {
    // Returns what Guarded returns. `cb` is a reference, so callers pass a temporary, either the
    // result of std::exchange or an explicit copy; the callable then stays alive even if it
    // overwrites the slot it came from.
    return Guarded(std::string("[Kestan3rdLib]==> Faild invoke ") + what + ", error: ", " <==", [&] {
        if (cb) cb(state);
    });
}

// An empty string counts as blank, because all_of is true for an empty range. The characters are
// taken as unsigned char since isspace is undefined for negative values.
bool Blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

} // namespace

// Doubles the delay with each failure, with the counter clamped to 0..6: 1 gives 2 s, 3 gives 8 s,
// and 6 or more gives 64 s. The callers raise their counter before asking, so a first failure
// waits 2 s and not 1 s.
double AdMHighFather_AppLovin::BackoffSeconds(int counter) { return std::pow(2.0, std::min(6, std::max(0, counter))); }

// Wraps a callable so that it does nothing once the mediator is gone; arguments are forwarded
// unchanged. The return type is deduced, so this definition has to stay above the first use.
template <class F>
auto AdMHighFather_AppLovin::WhileAlive(F f) {
    // Called from the SDKs' threads too: the strong pointer keeps the mediator while `f` runs.
    return [self = engine::Ref<AdMHighFather_AppLovin>(this), f = std::move(f)](auto&&... a) {
        if (auto keep = self.Lock()) f(std::forward<decltype(a)>(a)...);
    };
}

// Runs `job` after a delay whether or not the mediator's object is active; RetryInRoutine is the
// variant that needs an active object. The delay is cut to whole milliseconds, so 2.0 becomes
// 2000.
void AdMHighFather_AppLovin::RetryAfter(double seconds, std::function<void()> job) {
    const auto ms = static_cast<long long>(seconds * 1000);
    OnMain([this, ms, job = std::move(job)] {
        // The lambda captures nothing and gets its data as parameters, because a coroutine copies
        // parameters into its own frame. Captures would live in the temporary closure, which is
        // gone by the time the delay ends.
        [](long long delay, std::function<void()> j) -> engine::Task<void> {
            co_await engine::Delay(delay);
            // The job arrives wrapped in WhileAlive, so a mediator destroyed during the delay
            // turns this call into a no-op.
            j();
        }(ms, WhileAlive(job));
    });
}

// Runs `job` after a delay as a routine of this component. `skipped` is the warning written when
// the routine can't be started.
void AdMHighFather_AppLovin::RetryInRoutine(double seconds, std::string skipped, std::function<void()> job) {
    OnMain([this, seconds, skipped = std::move(skipped), job = std::move(job)] {
        // Checked when the retry is scheduled, not when it is due. On an inactive object the job
        // is dropped after the warning and not tried again from here.
        if (!gameObject().ActiveInHierarchy()) {
            Debug::LogWarning(skipped);
            return;
        }
        // As in RetryAfter, the values travel as parameters so that they live in the coroutine's
        // frame.
        StartCoroutine([](double s, std::function<void()> j) -> engine::Routine {
            co_await engine::WaitForSeconds(s);
            j();
        }(seconds, job));
    });
}

// Polls `ready` every `stepMs` and calls `onStep` before each pause. It returns false only when
// the mediator died while waiting. True means either that `ready` held or that the counter reached
// the limit, so it does not prove readiness. With a null `waitedMs` the wait has no limit.
engine::Task<bool> AdMHighFather_AppLovin::WaitUntilReady(std::function<bool()> ready, long long stepMs,
                                                          long long* waitedMs, std::function<void()> onStep) {
    // Taken before the first suspension: after a co_await `this` may already be destroyed, and
    // this reference is the only thing that can still be asked.
    engine::Ref<AdMHighFather_AppLovin> self(this);
    while (!ready() && (!waitedMs || *waitedMs < kWaitLimitMs)) {
        if (onStep) onStep();
        co_await engine::Delay(stepMs);
        if (!self) co_return false;
        // Updated only after the check above, since `waitedMs` may point at a field of the
        // mediator.
        if (waitedMs) *waitedMs += stepMs;
    }
    co_return true;
}

// Pointers given here win, because Awake fills in only those still null. Call it before Init,
// which subscribes to the SDKs and starts them through these pointers.
void AdMHighFather_AppLovin::UseSdks(sdk::IMediationSdk* mediation, sdk::IMobileAds* mobileAds) {
    max_ = mediation;
    mobile_ = mobileAds;
}

// Must run on the main thread, because the thread it runs on is recorded as the main one.
void AdMHighFather_AppLovin::Awake() {
    AdMHighFather::Awake();
    mainThread_ = std::this_thread::get_id();
    if (!max_) max_ = sdk::IMediationSdk::Get();
    if (!mobile_) mobile_ = sdk::IMobileAds::Get();
}

// On the main thread the job runs at once, inside this call; from another thread it is queued and
// runs later. Code after an OnMain call therefore can't assume either order. Only the queued job
// needs WhileAlive, as the mediator may be gone when its turn comes.
void AdMHighFather_AppLovin::OnMain(std::function<void()> job) {
    if (OnMainThread()) {
        job();
        return;
    }
    MainThreadQueue::AddJob(WhileAlive(std::move(job)));
}

// Takes plain integers and casts them to the analytics enums, so callers can use the short
// constants defined further down. Without a FireBaseManager the event is dropped silently. Callers
// pass "unknow" for a network or error they don't have.
void AdMHighFather_AppLovin::AdEvent(AD_TYPE type, int status, int action, const std::string& network,
                                     const std::string& unit, const std::string& error) {
    if (auto* fb = FireBaseManager::Instant())
        fb->LogADEvent(type, static_cast<AD_STATUS>(status), static_cast<AD_ACTION>(action), network, unit, error);
}

void AdMHighFather_AppLovin::ClickEvent(AD_TYPE type, const std::string& network) {
    if (auto* fb = FireBaseManager::Instant()) fb->LogEventClickAds(type, network);
}

// Does nothing when the reference is empty or holds something other than a Button, since the cast
// then gives null.
void AdMHighFather_AppLovin::SetRewardButtonInteractable(bool on) {
    if (auto* b = dynamic_cast<engine::Button*>(btnAdReward.Get())) b->interactable = on;
}

// --- start-up ------------------------------------------------------------------------------

void AdMHighFather_AppLovin::Init(std::function<void()> onInitDone) {
    // Covers an Init that runs before Awake; a thread already recorded is kept.
    if (mainThread_ == std::thread::id{}) mainThread_ = std::this_thread::get_id();
    Debug::Log(std::string("[Kestan3rdLib]==========><color=#00FF00>Ad start Init!</color><=========="));
    // The type needs its full qualification because the inherited field of the same name hides it
    // inside this class. The data is filled through a local pointer and published only after a
    // successful load, so readers see either complete data or null.
    auto data = std::make_shared<::ZOLT::ZOLT_Data>();
    if (::ZOLT::ZOLT_Data::Load(*data)) {
        ZOLT_Data = data;
    } else {
        ZOLT_Data = nullptr;
        Debug::LogError(std::string("[Kestan3rdLib]===>Can not find ZOLT data file!<===="));
    }
    // Without the asset the build is treated as a normal one with no native units.
    if (ZOLT_Data && ZOLT_Data->CHEAT_BUILD)
        setOffAdPosition(true, {AD_TYPE::banner, AD_TYPE::inter, AD_TYPE::reward, AD_TYPE::open, AD_TYPE::resume,
                                AD_TYPE::native});

    // One counter per app-open unit, sized before any SDK event can arrive. The app-open handlers
    // check an ID against this vector before using it.
    AdOpenRetryAttemp.assign(_OpenAdUnitIDs.size(), 0);
    if (max_) {
        // Subscribed before InitializeSdk, so the ready event can't fire with nobody listening.
        max_->SubscribeSdkInitialized(WhileAlive([this](const sdk::MaxSdkConfiguration&) { OnSdkReady(); }));
        max_->SetSdkKey(_MaxSdkKey);
        max_->InitializeSdk();
    } else {
        Debug::LogError(std::string("[Kestan3rdLib]==> No mediation SDK: interstitial, rewarded, app-open, banner and MREC ads stay off <=="));
    }

    {
        ::ZOLT::ZOLT_Data again;
        // Overwrites whatever native units the scene had set. If the asset can't be loaded the
        // list is empty, which makes the native arrays below empty too and puts every native ID
        // out of range.
        _NativeAdID = ::ZOLT::ZOLT_Data::Load(again) ? again.AppLovin_NativeAdIDs : std::vector<std::string>{};
    }
    // A panel set in the scene is kept; the template is loaded only when there is none, after its
    // type has been registered.
    if (!adNativeObject) {
        RegisterItemAdTemplate();
        if (auto* g = engine::Resources::LoadTemplate("item_ad")) adNativeObject = g->GetComponent<AdNativeObject>();
    }
    // The native arrays run in parallel: index i in `_NativeAdID`, `_nativeAd`, `_nativeADLoader`
    // and `_isnativeKeepReload` means native ID i. Resize them together.
    _nativeAd.assign(_NativeAdID.size(), nullptr);
    _isnativeKeepReload.assign(_NativeAdID.size(), false);
    _nativeADLoader.clear();
    for (size_t i = 0; i < _NativeAdID.size(); ++i) {
        _nativeADLoader.push_back(nullptr);
        // Reloading after a failure is on by default. SetAdNativeKeepReload has to be called after
        // Init, because this loop sets the flags again.
        _isnativeKeepReload[i] = true;
    }
    if (mobile_) {
        // The flag is set right in the SDK's callback, which lets the native waits go on, while
        // the banner view is created on the main thread.
        mobile_->Initialize(WhileAlive([this](const sdk::InitializationStatus&) {
            _isSDKAdMobInitDone.Set(1);
            OnMain([this] { CreateBannerView(); });
        }));
    } else {
        Debug::LogError(std::string("[Kestan3rdLib]==> No mobile-ads SDK: native ads and the banner view stay off <=="));
    }
    // Called when start-up has been requested, not when the SDKs are ready, and also when an SDK
    // is absent. The loaded checks can still answer false at this point.
    if (onInitDone) onInitDone();
}

void AdMHighFather_AppLovin::OnSdkReady() {
    Debug::Log(std::string("[Kestan3rdLib]==> MAX SDK Initialized <=="));
    // Set before the formats start: the loaded checks answer false, and the banner and debugger
    // waits keep polling, until this flag is up.
    _isSDKMaxInitDone.Set(1);
    // The formats touch the mediator's state and start waits: that work belongs on the main thread.
    OnMain([this] {
        // Started whatever the off flags say. App-open and resume ads share one SDK format but
        // have separate flags, and ShowAdOpen checks them for each request.
        InitAdOpen();
        if (!_mrecAdUnitId.empty()) InitMRECs();
        // The off flags are read here at start-up. A format that is off now gets no handlers and
        // no first load from this job, and setOffAdPosition later changes only the flag.
        if (!_offAdPosition[Idx(AD_TYPE::reward)]) InitializeRewardedAds();
        if (!_offAdPosition[Idx(AD_TYPE::inter)]) InitializeInterstitialAds();
        if (!_offAdPosition[Idx(AD_TYPE::banner)] && !_initBannerManually) InitializeBannerAdsAsync();
        max_->SetHasUserConsent(true);
    });
}

// Lets each format list its events in one table. RevenuePaid takes a detour through AttachRevenue,
// which adds the analytics event common to all formats.
void AdMHighFather_AppLovin::Subscribe(sdk::MaxFormat format, std::initializer_list<std::pair<sdk::MaxEvent, Handler>> handlers) {
    for (const auto& [event, handler] : handlers) {
        if (event == sdk::MaxEvent::RevenuePaid) AttachRevenue(format, handler);
        else Subscribe(format, event, handler);
    }
}

// The handler is copied into the subscription and gets the mediator as its first argument, so
// tables can name member functions directly. It runs on whatever thread the SDK raises the event
// on.
void AdMHighFather_AppLovin::Subscribe(sdk::MaxFormat format, sdk::MaxEvent event, Handler handler) {
    max_->Subscribe(format, event, WhileAlive([this, handler](const sdk::MaxAdEvent& e) { handler(*this, e); }));
}

// Starts a full-screen format once. `started` is the format's own flag; without it a second call
// would attach every handler again and each event would be reported twice.
void AdMHighFather_AppLovin::StartFullscreen(bool& started, const FullscreenFormat& f,
                                             std::initializer_list<std::pair<sdk::MaxEvent, Handler>> handlers) {
    if (started) return;
    started = true;
    // `f` is captured by reference and used long after this call returns. That works because the
    // formats passed in are the static objects kInterstitial and kRewarded; a local one would
    // dangle. The load comes after the subscriptions so that its result finds a handler.
    Subscribe(f.format, sdk::MaxEvent::LoadFailed, [&f](M& m, const sdk::MaxAdEvent& e) { m.FullscreenLoadFailed(f, e); });
    Subscribe(f.format, handlers);
    (this->*f.load)();
}

void AdMHighFather_AppLovin::AttachRevenue(sdk::MaxFormat format, Handler handler) {
    // Two subscribers end up on the same event: this one sends the analytics revenue event, and
    // the format's own handler then reports to attribution and logs the impression.
    max_->Subscribe(format, sdk::MaxEvent::RevenuePaid,
                    WhileAlive([this](const sdk::MaxAdEvent& e) { OnAdRevenuePaidEvent(e.adUnit, e.adInfo); }));
    Subscribe(format, sdk::MaxEvent::RevenuePaid, std::move(handler));
}

// Replaces the callback in the format's slot; an empty one clears it. MRecs has no slot and is
// only logged. Returns the mediator so that calls can be chained.
AdMHighFather& AdMHighFather_AppLovin::AssignClickCallBack(ClickCallback callback, AD_TYPE adType) {
    int i = Idx(adType);
    if (i < 0 || i >= kGatedAdTypes) {
        Debug::LogError(fmt::format("[Kestan3rdLib]==> AssignClickCallBack: {0} has no click slot <==", AD_TYPEName(adType)));
        return *this;
    }
    _clickADCallback[i] = std::move(callback);
    return *this;
}

// Only changes flags. Ads already loaded and handlers already attached stay as they are; the show
// functions look at the flag when they are called.
AdMHighFather& AdMHighFather_AppLovin::setOffAdPosition(bool isOff, const std::vector<AD_TYPE>& aD_TYPE) {
    for (AD_TYPE t : aD_TYPE) {
        int i = Idx(t);
        if (i < 0 || i >= kGatedAdTypes) {
            Debug::LogError(fmt::format("[Kestan3rdLib]==> setOffAdPosition: {0} has no off flag <==", AD_TYPEName(t)));
            // An invalid type is skipped, not fatal, so the other types in the list still take
            // effect.
            continue;
        }
        _offAdPosition[i] = isOff;
    }
    return *this;
}

// --- interstitial and rewarded --------------------------------------------------------------

const AdMHighFather_AppLovin::FullscreenFormat AdMHighFather_AppLovin::kInterstitial{
    AD_TYPE::inter, sdk::MaxFormat::Interstitial, "Interstitial", &M::interstitialRetryAttempt, &M::LoadInterstitial};
// Like the interstitial entry, this bundles type, SDK format, log name, retry counter and load
// function. The last two are member pointers, which lets one set of start, failure and show
// functions serve both formats. Keep the order in step with FullscreenFormat's fields.
const AdMHighFather_AppLovin::FullscreenFormat AdMHighFather_AppLovin::kRewarded{
    AD_TYPE::reward, sdk::MaxFormat::Rewarded, "Rewarded ad", &M::rewardedRetryAttempt, &M::LoadRewardedAd};

void AdMHighFather_AppLovin::InitializeInterstitialAds() {
    // LoadFailed is missing from the list on purpose: StartFullscreen attaches the shared failure
    // handler itself, and adding it here would schedule two retries for each failure.
    StartFullscreen(interStarted_, kInterstitial,
                    {{E::Loaded, &M::OnInterLoaded}, {E::DisplayFailed, &M::OnInterDisplayFailed}, {E::Displayed, &M::OnInterDisplayed},
                     {E::Clicked, &M::OnInterClicked}, {E::Hidden, &M::OnInterHidden}, {E::RevenuePaid, &M::OnInterRevenue}});
}

void AdMHighFather_AppLovin::InitializeRewardedAds() {
    StartFullscreen(rewardStarted_, kRewarded,
                    {{E::Loaded, &M::OnRewardLoaded}, {E::DisplayFailed, &M::OnRewardDisplayFailed},
                     {E::Displayed, &M::OnRewardDisplayed}, {E::Clicked, &M::OnRewardClicked}, {E::Hidden, &M::OnRewardHidden},
                     {E::ReceivedReward, &M::OnRewardReceived}, {E::RevenuePaid, &M::OnRewardRevenue}});
}

// Needs a non-null `max_`; here it is reached from SDK events and the retries they schedule. The
// load is reported before the request goes out, so analytics sees the request ahead of its
// outcome.
void AdMHighFather_AppLovin::LoadInterstitial() {
    Debug::Log(std::string("[Kestan3rdLib]==>Start load Interstitial ") + _InterstitialAdUnitID + " <==");
    AdEvent(AD_TYPE::inter, 0, 0, "unknow", _InterstitialAdUnitID, "unknow");
    max_->Load(sdk::MaxFormat::Interstitial, _InterstitialAdUnitID);
}

void AdMHighFather_AppLovin::LoadRewardedAd() {
    Debug::Log(std::string("[Kestan3rdLib]==> Load reward Ad ") + _RewardedAdUnitID + " ! <==");
    AdEvent(AD_TYPE::reward, 0, 0, "unknow", _RewardedAdUnitID, "unknow");
    max_->Load(sdk::MaxFormat::Rewarded, _RewardedAdUnitID);
}

namespace {
// AD_STATUS / AD_ACTION values used below, spelled out once.
constexpr int kInit = 0, kFail = 1, kSuccess = 2;
constexpr int kLoad = 0, kShow = 3, kClick = 9, kImpression = 10;
} // namespace

void AdMHighFather_AppLovin::OnInterLoaded(const sdk::MaxAdEvent& e) {
    Debug::Log(std::string("[Kestan3rdLib]==> Interstitial loaded <=="));
    AdEvent(AD_TYPE::inter, kSuccess, kLoad, e.adInfo.NetworkName, e.adUnit, "unknow");
    // Ends the run of failures: the next failed load waits 2 s again.
    interstitialRetryAttempt = 0;
}

// Shared load failure of both full-screen formats. Retries go on without a limit: failures in a
// row wait 2, 4, 8, 16, 32 and then 64 s each time, until a successful load resets the counter.
void AdMHighFather_AppLovin::FullscreenLoadFailed(const FullscreenFormat& f, const sdk::MaxAdEvent& e) {
    const std::string code = CodeName(e);
    Debug::LogError(std::string("[Kestan3rdLib]==> ") + f.name + " failed to load with error code: " + code + " <==");
    AdEvent(f.type, kFail, kLoad, "unknow", e.adUnit, code);
    // Raises the counter that belongs to this format, reached through its member pointer, so
    // interstitial failures don't slow down rewarded ads.
    const int attempt = ++(this->*f.attempt);
    RetryAfter(BackoffSeconds(attempt), [this, load = f.load] { (this->*load)(); });
}

// Reloads at once, without back-off and without touching the retry counter: the ad had loaded,
// only showing it failed. The caller's callback and `isShowingAD` are left to the format's own
// handler.
void AdMHighFather_AppLovin::FullscreenDisplayFailed(const FullscreenFormat& f, const sdk::MaxAdEvent& e) {
    const std::string code = CodeName(e);
    Debug::LogError(std::string("[Kestan3rdLib]==> ") + f.name + " failed to display with error code: " + code + " <==");
    AdEvent(f.type, kFail, kShow, e.adInfo.NetworkName, e.adUnit, code);
    (this->*f.load)();
}

void AdMHighFather_AppLovin::OnInterDisplayFailed(const sdk::MaxAdEvent& e) {
    FullscreenDisplayFailed(kInterstitial, e);
    // Forget the callback before calling it, so a request made from inside it is kept.
    Notify(std::exchange(_callbackInter, nullptr), InterVideoState::None, "callback inter");
    isShowingAD = false;
}

void AdMHighFather_AppLovin::OnInterDisplayed(const sdk::MaxAdEvent& e) {
    Debug::Log(std::string("[Kestan3rdLib]==> Interstitial show! <=="));
    if (_callbackInter) _callbackInter(InterVideoState::Open);  // unguarded
    AdEvent(AD_TYPE::inter, kSuccess, kShow, e.adInfo.NetworkName, e.adInfo.AdUnitIdentifier, "unknow");
}

void AdMHighFather_AppLovin::OnInterClicked(const sdk::MaxAdEvent& e) {
    Debug::Log(std::string("[Kestan3rdLib]==> Inter ad clicked <=="));
    ClickEvent(AD_TYPE::inter, e.adInfo.NetworkName);
    // Both callables are copied first, because either may replace its slot while it runs. They
    // share one guard, so if the first throws the second is not called.
    auto cb = _callbackInter;
    auto click = _clickADCallback[Idx(AD_TYPE::inter)];
    Guarded(std::string("[Kestan3rdLib]==> Faild invoke click inter callback, error: "), " <==", [&] {
        if (cb) cb(InterVideoState::Click);
        if (click) click();
    });
}

void AdMHighFather_AppLovin::OnInterHidden(const sdk::MaxAdEvent&) {
    Debug::Log(std::string("[Kestan3rdLib]==> Interstitial dismissed <=="));
    Notify(std::exchange(_callbackInter, nullptr), InterVideoState::Closed, "callback inter");
    // A full-screen ad can be shown once, so the next one is requested as soon as this one is
    // closed.
    LoadInterstitial();
    isShowingAD = false;
}

void AdMHighFather_AppLovin::OnRewardLoaded(const sdk::MaxAdEvent& e) {
    AdEvent(AD_TYPE::reward, kSuccess, kLoad, e.adInfo.NetworkName, e.adUnit, "unknow");
    rewardedRetryAttempt = 0;
}

void AdMHighFather_AppLovin::OnRewardDisplayFailed(const sdk::MaxAdEvent& e) {
    FullscreenDisplayFailed(kRewarded, e);
    Notify(std::exchange(_callbackReward, nullptr), RewardVideoState::None, "callback reward");
    isShowingAD = false;
    if (btnAdReward) SetRewardButtonInteractable(true);  // the ad never showed: the button works again
}

void AdMHighFather_AppLovin::OnRewardDisplayed(const sdk::MaxAdEvent& e) {
    Debug::Log(std::string("[Kestan3rdLib]==> Reward display success! <=="));
    AdEvent(AD_TYPE::reward, kSuccess, kShow, e.adInfo.NetworkName, e.adUnit, "unknow");
    // Passes a copy and leaves the slot filled, since the same caller is still to be told Watched
    // and Closed.
    Notify(RewardCallback(_callbackReward), RewardVideoState::Open, "callback display reward");
}

void AdMHighFather_AppLovin::OnRewardClicked(const sdk::MaxAdEvent&) {
    Debug::Log(std::string("[Kestan3rdLib]==> Reward clicked! <=="));
    // Same copying as for the interstitial, but here the click slot is called before the ad's own
    // callback.
    auto click = _clickADCallback[Idx(AD_TYPE::reward)];
    auto cb = _callbackReward;
    Guarded(std::string("[Kestan3rdLib]==> Faild invoke reward click callback, error: "), " <==", [&] {
        if (click) click();
        if (cb) cb(RewardVideoState::Click);
    });
}

void AdMHighFather_AppLovin::OnRewardHidden(const sdk::MaxAdEvent&) {
    LoadRewardedAd();
    // Cleared before the callback runs, because ShowRewardVideo drops requests while the flag is
    // up. A callback that asks for another ad on Closed can therefore get one.
    isShowingAD = false;
    // Closed is the last state for this request. The slot is emptied before the call, so a
    // callback stored by a new request from inside it is kept.
    auto cb = std::exchange(_callbackReward, nullptr);
    Guarded(std::string("[Kestan3rdLib]==> Faild invoke callback reward, error: "), " <==", [&] {
        if (cb) cb(RewardVideoState::Closed);
        if (btnAdReward) SetRewardButtonInteractable(true);
    });
    Debug::Log(std::string("[Kestan3rdLib]==> Reward closed! <=="));
}

void AdMHighFather_AppLovin::OnRewardReceived(const sdk::MaxAdEvent&) {
    // The slot stays filled here: the reward is reported while the request is still open, and
    // OnRewardHidden ends it.
    Notify(RewardCallback(_callbackReward), RewardVideoState::Watched, "callback reward");
    Debug::Log(std::string("[Kestan3rdLib]==> Reward recived!! <=="));
}

// Common end of the interstitial and rewarded requests. `loaded` must come from the format's
// loaded check, which also proves that `max_` is set. `slot` is the callback field that the event
// handlers read later.
template <class Callback, class State>
void AdMHighFather_AppLovin::ShowFullscreen(const FullscreenFormat& f, const std::string& unit, bool loaded, Callback& slot,
                                            Callback callback, State none, const char* what, bool showNoAds) {
    if (loaded) {
        // Stored before Show, so an event raised during that call already finds its receiver.
        slot = std::move(callback);
        isShowingAD = true;
        max_->Show(f.format, unit);
        return;
    }
    // Without a loaded ad the caller is answered at once and `slot` is left alone, so the callback
    // of an ad still on screen isn't lost.
    Notify(callback, none, what);
    if (_popUpNoAd && showNoAds) _popUpNoAd->SetActive(true);
}

void AdMHighFather_AppLovin::ShowInterstitial(InterCallback callback, bool showNoAds) {
    // A format that is switched off answers None directly and never opens the no-ad popup.
    if (_offAdPosition[Idx(AD_TYPE::inter)]) {
        if (callback) callback(InterVideoState::None);  // unguarded
        return;
    }
    ShowFullscreen(kInterstitial, _InterstitialAdUnitID, InterstitialIsLoaded(), _callbackInter, std::move(callback),
                   InterVideoState::None, "callback inter", showNoAds);
}

void AdMHighFather_AppLovin::ShowRewardVideo(RewardCallback callback, bool showNoAds) {
    if (_offAdPosition[Idx(AD_TYPE::reward)]) {
        // With rewarded ads off the player gets the reward, where the interstitial answers None.
        // No Open or Closed follows, so the caller must not wait for Closed.
        if (callback) callback(RewardVideoState::Watched);  // unguarded: the reward without an ad
        return;
    }
    // While another full-screen ad is up the request is dropped and `callback` is not called at
    // all.
    if (isShowingAD) return;
    ShowFullscreen(kRewarded, _RewardedAdUnitID, VideoRewardIsLoaded(), _callbackReward, std::move(callback),
                   RewardVideoState::None, "callback reward", showNoAds);
}

void AdMHighFather_AppLovin::ShowRewardVideo(RewardCallback callback, bool showNoAds, engine::Button* btnShowAd) {
    btnAdReward = btnShowAd;
    if (btnAdReward) SetRewardButtonInteractable(false);
    // Read before the request because the request may change the flag. Was false and is now true:
    // the ad is showing and its Hidden event re-enables the button. False both times: already
    // answered. Was true: the request was dropped.
    const bool wasShowing = isShowingAD;
    ShowRewardVideo(std::move(callback), showNoAds);
    // Answered at once (no ad loaded, or the position is off): nothing will re-enable the button
    // later, so it is given back now. A request dropped because another ad shows keeps it
    // disabled until that ad is hidden.
    if (!wasShowing && !isShowingAD && btnAdReward) SetRewardButtonInteractable(true);
}

bool AdMHighFather_AppLovin::InterstitialIsLoaded() {
    // The order matters: the SDK is asked about the unit only after it exists and has reported
    // ready.
    return max_ && _isSDKMaxInitDone.Read() == 1 && max_->IsReady(sdk::MaxFormat::Interstitial, _InterstitialAdUnitID);
}

bool AdMHighFather_AppLovin::VideoRewardIsLoaded() {
    return max_ && _isSDKMaxInitDone.Read() == 1 && max_->IsReady(sdk::MaxFormat::Rewarded, _RewardedAdUnitID);
}

// --- app-open ------------------------------------------------------------------------------

void AdMHighFather_AppLovin::InitAdOpen() {
    // The handlers serve all app-open units at once, so they may be attached only once.
    if (openStarted_) return;
    openStarted_ = true;
    Debug::Log(std::string("[Kestan3rdLib]==> Ad open/resume init! <=="));
    Subscribe(sdk::MaxFormat::AppOpen, {{E::Loaded, &M::OnOpenLoaded}, {E::LoadFailed, &M::OnOpenLoadFailed},
                                        {E::DisplayFailed, &M::OnOpenDisplayFailed}, {E::Displayed, &M::OnOpenDisplayed},
                                        {E::Clicked, &M::OnOpenClicked}, {E::Hidden, &M::OnOpenHidden}, {E::RevenuePaid, &M::OnOpenRevenue}});
    // Only the unit with ID 0 is requested at start-up; with an empty list there is nothing to
    // load.
    if (!_OpenAdUnitIDs.empty()) LoadAdOpen(0);
}

void AdMHighFather_AppLovin::LoadAdOpen(int ID) {
    if (ID < 0 || ID >= static_cast<int>(_OpenAdUnitIDs.size())) {
        Debug::LogError(fmt::format("[Kestan3rdLib]==> LoadAdOpen: no app-open ad unit with ID {0} <==", ID));
        return;
    }
    const std::string& unit = _OpenAdUnitIDs[ID];
    Debug::Log(std::string("[Kestan3rdLib]==> Start load ad open/resume! ID:") + unit + " <==");
    AdEvent(AD_TYPE::open, kInit, kLoad, "unknow", unit, "unknow");
    // A unit that already holds a ready ad is not requested again.
    if (max_ && !max_->IsReady(sdk::MaxFormat::AppOpen, unit)) max_->Load(sdk::MaxFormat::AppOpen, unit);
}

// SDK events carry the unit's text, while callers and counters use its index: with units {a, b,
// c}, "c" gives 2. An unknown unit gives -1, which every caller must check; if a unit is listed
// twice the first index wins.
int AdMHighFather_AppLovin::OpenIdOf(const std::string& adUnit) const {
    auto it = std::find(_OpenAdUnitIDs.begin(), _OpenAdUnitIDs.end(), adUnit);
    return it == _OpenAdUnitIDs.end() ? -1 : static_cast<int>(it - _OpenAdUnitIDs.begin());
}

void AdMHighFather_AppLovin::OnOpenLoaded(const sdk::MaxAdEvent& e) {
    Debug::Log(std::string("[Kestan3rdLib]==>Load ad open/resume success! <=="));
    AdEvent(AD_TYPE::open, kSuccess, kLoad, e.adInfo.NetworkName, e.adInfo.AdUnitIdentifier, "unknow");
    int id = OpenIdOf(e.adUnit);
    // The ID comes from `_OpenAdUnitIDs`, but the counters were sized once at Init. The second
    // test covers a list that has grown since then.
    if (id >= 0 && id < static_cast<int>(AdOpenRetryAttemp.size())) AdOpenRetryAttemp[id] = 0;
}

void AdMHighFather_AppLovin::OnOpenLoadFailed(const sdk::MaxAdEvent& e) {
    const std::string code = CodeName(e);
    Debug::LogError(std::string("[Kestan3rdLib]==> Load ad open/resume failed, code: ") + code + " <==");
    AdEvent(AD_TYPE::open, kFail, kLoad, "unknow", e.adUnit, code);
    int id = OpenIdOf(e.adUnit);
    if (id < 0 || id >= static_cast<int>(AdOpenRetryAttemp.size())) return;
    ++AdOpenRetryAttemp[id];
    // Uses the unit's own counter, so each app-open ID backs off separately: its first failure
    // waits 2 s, its second 4 s. If the mediator is inactive the reload is skipped with a warning.
    RetryInRoutine(BackoffSeconds(AdOpenRetryAttemp[id]),
                   fmt::format("[Kestan3rdLib]==> Ad open/resume reload of ID {0} skipped: the mediator is inactive <==", id),
                   [this, id] { LoadAdOpen(id); });
}

// Reports the final state of an app-open ad. `id` must already be checked, because the counter is
// indexed without a test. The slot is emptied only if Guarded returns true. The raised counter
// stays until the next successful load sets it to 0.
void AdMHighFather_AppLovin::EndOpenAd(int id, OpenAdState state) {
    auto cb = _callbackOpenAD;
    if (Guarded(std::string("[Kestan3rdLib]==>Callback ad open error: "), "<==", [&] {
            if (cb) cb(id, state);
        }))
        _callbackOpenAD = nullptr;
    ++AdOpenRetryAttemp[id];
}

void AdMHighFather_AppLovin::OnOpenDisplayFailed(const sdk::MaxAdEvent& e) {
    const std::string code = CodeName(e);
    Debug::LogError(std::string("[Kestan3rdLib]==> Show ad open/resume failed, code: ") + code + " <==");
    AdEvent(AD_TYPE::open, kFail, kShow, e.adInfo.NetworkName, e.adUnit, code);
    int id = OpenIdOf(e.adUnit);
    if (id < 0 || id >= static_cast<int>(AdOpenRetryAttemp.size())) return;
    // Has to run before the delay is worked out, since it raises the counter. Starting from 0 the
    // counter becomes 1 and the reload waits 2 s.
    EndOpenAd(id, OpenAdState::None);
    isShowingAD = false;
    RetryInRoutine(BackoffSeconds(AdOpenRetryAttemp[id]),
                   fmt::format("[Kestan3rdLib]==> Ad open/resume reload of ID {0} skipped: the mediator is inactive <==", id),
                   [this, id] { LoadAdOpen(id); });
}

// Common start of the displayed and clicked handlers: logs, reports, then maps the unit to its ID.
// On -1 the handlers stop, as they have no ID to give the caller.
int AdMHighFather_AppLovin::OpenAdSucceeded(const char* logText, int action, const sdk::MaxAdEvent& e) {
    Debug::Log(logText);
    AdEvent(AD_TYPE::open, kSuccess, action, e.adInfo.NetworkName, e.adUnit, "unknow");
    return OpenIdOf(e.adUnit);
}

void AdMHighFather_AppLovin::OnOpenDisplayed(const sdk::MaxAdEvent& e) {
    const int id = OpenAdSucceeded("[Kestan3rdLib]==> Show ad open/resume success! <==", kShow, e);
    if (id < 0) return;
    auto cb = _callbackOpenAD;
    if (cb)
        Guarded(std::string("[Kestan3rdLib]==>Callback click ad open error: "), "<==", [&] { cb(id, OpenAdState::Open); });
}

void AdMHighFather_AppLovin::OnOpenClicked(const sdk::MaxAdEvent& e) {
    const int id = OpenAdSucceeded("[Kestan3rdLib]==>Click open/resume success! <==", kClick, e);
    if (id < 0) return;
    auto cb = _callbackOpenAD;
    auto click = _clickADCallback[Idx(AD_TYPE::open)];
    Guarded(std::string("[Kestan3rdLib]==>Callback click ad open error: "), "<==", [&] {
        if (cb) cb(id, OpenAdState::Click);
        if (click) click();
    });
}

void AdMHighFather_AppLovin::OnOpenHidden(const sdk::MaxAdEvent& e) {
    Debug::Log(std::string("[Kestan3rdLib]==> Ad open/resume close! <=="));
    // Cleared before the unit is looked up, so even an event for an unknown unit ends the showing
    // state. The callback may then ask for another full-screen ad.
    isShowingAD = false;
    int id = OpenIdOf(e.adUnit);
    if (id < 0 || id >= static_cast<int>(AdOpenRetryAttemp.size())) return;
    EndOpenAd(id, OpenAdState::Closed);
    LoadAdOpen(id);
}

void AdMHighFather_AppLovin::ShowAdOpen(int ID, bool isAdOpen, OpenCallback callback) {
    // `isAdOpen` only chooses which off flag applies; the ad unit is chosen by `ID` alone.
    const AD_TYPE position = isAdOpen ? AD_TYPE::open : AD_TYPE::resume;
    if (_offAdPosition[Idx(position)]) {
        if (callback) callback(ID, OpenAdState::None);  // unguarded
        return;
    }
    if (isShowingAD) return;
    // AdsOpenIsLoaded also rejects an ID outside the list, which is what makes the index in the
    // Show call valid.
    if (CheckInternetConnection() && AdsOpenIsLoaded(ID)) {
        isShowingAD = true;
        max_->Show(sdk::MaxFormat::AppOpen, _OpenAdUnitIDs[ID]);
        _callbackOpenAD = std::move(callback);
        return;
    }
    Guarded(std::string("[Kestan3rdLib]==> Faild invoke callback adopen/resume, error: "), " <==", [&] {
        if (callback) callback(ID, OpenAdState::None);
    });
}

// Shows the resume ad, the last entry in the list: with three units that is ID 2. With no units it
// returns without calling the callback.
void AdMHighFather_AppLovin::ShowAdOpen(OpenCallback callback) {
    if (_OpenAdUnitIDs.empty()) return;
    ShowAdOpen(static_cast<int>(_OpenAdUnitIDs.size()) - 1, false, std::move(callback));
}

bool AdMHighFather_AppLovin::AdsOpenIsLoaded(int ID) {
    if (!max_ || _isSDKMaxInitDone.Read() != 1) return false;
    if (ID < 0 || ID >= static_cast<int>(_OpenAdUnitIDs.size())) return false;
    return max_->IsReady(sdk::MaxFormat::AppOpen, _OpenAdUnitIDs[ID]);
}

bool AdMHighFather_AppLovin::CheckInternetConnection() { return sdk::network::Network::Get().Online(); }

void AdMHighFather_AppLovin::OnAppStateChanged(sdk::AppState state) {
    if (state != sdk::AppState::Foreground) return;
    if (_OpenAdUnitIDs.empty()) return;
    // A banner click takes the user out of the app, and coming back should not bring up a resume
    // ad. The flag covers one return only and is cleared here, so the next return behaves as
    // usual.
    if (_isClickedBanner) {
        _isClickedBanner = false;
        return;
    }
    const int last = static_cast<int>(_OpenAdUnitIDs.size()) - 1;
    if (!isShowingAD) {
        // Nobody waits for this ad, so there is no callback; if it is off or not loaded, nothing
        // happens.
        ShowAdOpen(last, false, nullptr);
        return;
    }
    // A full-screen ad is marked as showing: tell its holders, unguarded; nothing is forgotten.
    if (_callbackInter) _callbackInter(InterVideoState::Interupt);
    if (_callbackReward) _callbackReward(RewardVideoState::Interupt);
    if (btnAdReward) SetRewardButtonInteractable(true);
    if (_callbackOpenAD) _callbackOpenAD(last, OpenAdState::None);
}

// --- banners and MREC ------------------------------------------------------------------------

void AdMHighFather_AppLovin::CreateBannerView() {
    Debug::Log("Creating banner view");
    if (_bannerView) DestroyBannerView();
    if (!mobile_) return;
    _bannerView = mobile_->CreateBannerView(_BannerAdUnitID, sdk::BannerAdSize::Banner(), sdk::BannerAdPosition::Bottom);
    // The handlers are stored in the view itself, so a shared pointer in them would keep the view
    // alive forever. The weak one also lets a delayed retry find out whether its view still
    // exists.
    std::weak_ptr<sdk::IBannerView> view = _bannerView;
    _bannerView->OnBannerAdLoaded(WhileAlive([this, view] { HandleOnAdLoaded(view); }));
    _bannerView->OnBannerAdLoadFailed(WhileAlive([this, view](const sdk::LoadAdError& e) { HandleOnAdFailedToLoad(view, e); }));
    _bannerView->OnAdFullScreenContentOpened(WhileAlive([this, view] { HandleOnAdOpening(view); }));
    _bannerView->OnAdPaid(WhileAlive([this, view](const sdk::AdValue& v) { HandleOnPaidEvent(view, v); }));
}

void AdMHighFather_AppLovin::ShowBanner(bool isCollapsible) { ManuallyLoadBanner(isCollapsible); }

void AdMHighFather_AppLovin::ManuallyLoadBanner(bool isCollapsible) {
    // Creates the view on demand. It stays null without a mobile-ads SDK, hence the second test.
    if (!_bannerView) CreateBannerView();
    if (!_bannerView) return;
    sdk::AdRequest request;
    if (isCollapsible) request.AddExtra("collapsible", "bottom");
    Debug::Log("Loading banner ad.");
    // Remembered for the retry after a failed load, and set before LoadAd so that a failure
    // reported during the call reads the right value.
    lastBannerCollapsible_ = isCollapsible;
    _bannerView->LoadAd(request);
}

void AdMHighFather_AppLovin::DestroyBanner() { DestroyBannerView(); }

void AdMHighFather_AppLovin::DestroyBannerView() {
    if (!_bannerView) return;
    Debug::Log("Destroying banner view.");
    // Destroyed before the pointer is dropped. Handlers and retries hold weak pointers only, so
    // they don't bring the view back.
    _bannerView->Destroy();
    _bannerView = nullptr;
}

void AdMHighFather_AppLovin::HandleOnAdLoaded(std::weak_ptr<sdk::IBannerView> view) {
    auto v = view.lock();
    // The view may have been released before its event is handled; the network is then reported as
    // "unknow".
    const std::string network = v ? v->GetResponseInfo().MediationAdapterClassName : "unknow";
    Debug::Log("banner HandleOnAdLoaded");
    Debug::Log(std::string("[Kestan3rdLib]==> Banner ad loaded ") + _BannerAdUnitID + " <==");
    AdEvent(AD_TYPE::banner, kSuccess, kLoad, network, _BannerAdUnitID, "unknow");
}

void AdMHighFather_AppLovin::HandleOnAdFailedToLoad(std::weak_ptr<sdk::IBannerView> view, const sdk::LoadAdError& error) {
    const std::string code = std::to_string(error.code);
    Debug::LogError(std::string("[Kestan3rdLib]==>Banner ad failed to load with error code: ") + code + " <==");
    AdEvent(AD_TYPE::banner, kFail, kLoad, "unknow", _BannerAdUnitID, code);
    ++bannerRetryAttempt;
    // Fixed at the time of failure. If a collapsible banner fails and a plain one is requested
    // during the delay, the retry still asks for the collapsible one.
    const bool collapsible = lastBannerCollapsible_;
    RetryAfter(BackoffSeconds(bannerRetryAttempt), [this, view, collapsible] {
        // Retry only into the view that failed; a view destroyed meanwhile stays gone.
        auto v = view.lock();
        if (!v || v != _bannerView) return;
        Debug::Log("Loading banner ad.");
        sdk::AdRequest request;
        if (collapsible) request.AddExtra("collapsible", "bottom");
        v->LoadAd(request);
    });
}

// Opening full-screen content is treated as the banner click. It reports the click, calls the
// game's slot and raises the flag that stops the resume ad on the way back.
void AdMHighFather_AppLovin::HandleOnAdOpening(std::weak_ptr<sdk::IBannerView> view) {
    auto v = view.lock();
    const std::string network = v ? v->GetResponseInfo().MediationAdapterClassName : "unknow";
    Debug::Log(std::string("[Kestan3rdLib]==> Banner ad clicked <=="));
    ClickEvent(AD_TYPE::banner, network);
    InvokeBannerClick();
    _isClickedBanner = true;
}

// Shared by the banner view and the mediation banner, so both reach the same click slot. The
// callback is copied because it may assign a new one while running.
void AdMHighFather_AppLovin::InvokeBannerClick() {
    auto click = _clickADCallback[Idx(AD_TYPE::banner)];
    Guarded(std::string("[Kestan3rdLib]==> invoke banner click callback error: "), " <==", [&] {
        if (click) click();
    });
}

// The wait is a coroutine that reads the mediator's state, so it is started on the main thread.
void AdMHighFather_AppLovin::InitializeBannerAdsAsync() {
    OnMain([this] { InitializeBannerWait(); });
}

namespace {
void LogWaitingForMax() { Debug::LogWarning(std::string("[Kestan3rdLib]==>Waiting Max SDK init done!<==")); }
} // namespace

engine::Task<void> AdMHighFather_AppLovin::InitializeBannerWait() {
    // False means that the mediator is gone, so nothing of it may be touched. The wait is limited
    // to 240 s, counted in `bannerWaitMs_`.
    if (!co_await WaitUntilReady([this] { return _isSDKMaxInitDone.Read() != 0; }, 500, &bannerWaitMs_, LogWaitingForMax))
        co_return;
    MainThreadQueue::AddJob(WhileAlive([this] { CreateMediationBanner(); }));
}

void AdMHighFather_AppLovin::CreateMediationBanner() {
    // Checked again because the wait may have lasted minutes, during which the banner could have
    // been switched off. A blank unit ID also ends it here.
    if (_offAdPosition[Idx(AD_TYPE::banner)] || Blank(_BannerAdUnitID) || !max_) return;
    Debug::Log(std::string("[Kestan3rdLib]==> Init banner <=="));
    AdEvent(AD_TYPE::banner, kInit, kLoad, "unknow", _BannerAdUnitID, "unknow");
    // The exchange lets only the first call attach the handlers, though the banner itself may be
    // created again. They are attached before CreateBanner so that no early event is missed.
    if (!std::exchange(bannerHandlersAttached_, true))
        Subscribe(sdk::MaxFormat::Banner, {{E::Loaded, &M::OnBannerLoaded}, {E::LoadFailed, &M::OnBannerLoadFailed},
                                           {E::Clicked, &M::OnBannerClicked}, {E::RevenuePaid, &M::OnBannerRevenue}});
    max_->CreateBanner(_BannerAdUnitID, _bannerPosition);
    max_->SetBannerExtraParameter(_BannerAdUnitID, "adaptive_banner", "false");
    max_->SetBannerBackgroundColor(_BannerAdUnitID, 1, 1, 1, 0);
    _isBannerInitDone.Set(1);
}

void AdMHighFather_AppLovin::OnBannerLoaded(const sdk::MaxAdEvent& e) {
    Debug::Log(std::string("[Kestan3rdLib]==> Banner ad loaded ") + e.adUnit + " <==");
    // Refreshing starts once an ad has arrived, not when the banner is created.
    max_->StartBannerAutoRefresh(_BannerAdUnitID);
    AdEvent(AD_TYPE::banner, kSuccess, kLoad, e.adInfo.NetworkName, e.adUnit, "unknow");
}

void AdMHighFather_AppLovin::OnBannerLoadFailed(const sdk::MaxAdEvent& e) {
    const std::string code = CodeName(e);
    Debug::LogError(std::string("[Kestan3rdLib]==>Banner ad failed to load with error code: ") + code + " <==");
    AdEvent(AD_TYPE::banner, kFail, kLoad, "unknow", e.adUnit, code);
    ++bannerRetryAttempt;
    // The unit is copied because the event object is only borrowed for this call, while the retry
    // runs seconds later.
    RetryAfter(BackoffSeconds(bannerRetryAttempt), [this, unit = e.adUnit] {
        if (max_) max_->LoadBanner(unit);
    });
}

void AdMHighFather_AppLovin::OnBannerClicked(const sdk::MaxAdEvent& e) {
    Debug::Log(std::string("[Kestan3rdLib]==> Banner ad clicked <=="));
    ClickEvent(AD_TYPE::banner, e.adInfo.NetworkName);
    InvokeBannerClick();
    // Read by OnAppStateChanged, which then skips the resume ad once.
    _isClickedBanner = true;
}

void AdMHighFather_AppLovin::InitMRECs() {
    // Keeps a second call from creating the ad and attaching its handlers again.
    if (mrecStarted_) return;
    mrecStarted_ = true;
    Debug::Log(std::string("[Kestan3rdLib]==> Init MRECs banner <=="));
    max_->CreateMRec(_mrecAdUnitId, sdk::MaxBannerPosition::BottomCenter);
    Subscribe(sdk::MaxFormat::MRec, {{E::Loaded, &M::OnMRecLoaded}, {E::LoadFailed, &M::OnMRecLoadFailed},
                                     {E::Clicked, &M::OnMRecClicked}, {E::RevenuePaid, &M::OnMRecRevenue},
                                     {E::Expanded, &M::OnMRecExpanded}, {E::Collapsed, &M::OnMRecCollapsed}});
}

void AdMHighFather_AppLovin::OnMRecLoaded(const sdk::MaxAdEvent& e) {
    max_->StartMRecAutoRefresh(e.adUnit);
    Debug::Log(std::string("[Kestan3rdLib]==> MRECs Banner ad loaded ") + e.adUnit + " <==");
}

void AdMHighFather_AppLovin::OnMRecLoadFailed(const sdk::MaxAdEvent& e) {
    // Only logged: unlike the other formats, a failed MREC load schedules no reload here.
    Debug::LogError(std::string("[Kestan3rdLib]==> MRECs Banner ad failed to load ") + e.adUnit + ", error code: " + CodeName(e) + " <==");
}

// MRecs lies outside the six gated types, so there is no click slot to call and the click is only
// logged.
void AdMHighFather_AppLovin::OnMRecClicked(const sdk::MaxAdEvent& e) {
    Debug::Log(std::string("[Kestan3rdLib]==> MRECs Banner ad click ") + e.adUnit + " <==");
}

void AdMHighFather_AppLovin::OnMRecExpanded(const sdk::MaxAdEvent&) {}
void AdMHighFather_AppLovin::OnMRecCollapsed(const sdk::MaxAdEvent&) {}

void AdMHighFather_AppLovin::ShowMRECs() {
    Debug::LogWarning(std::string("[Kestan3rdLib]==>MRecs show call!<=="));
    if (max_) max_->ShowMRec(_mrecAdUnitId);
}

void AdMHighFather_AppLovin::HideMRECs() {
    Debug::LogWarning(std::string("[Kestan3rdLib]==>MRecs hide call!<=="));
    if (max_) max_->HideMRec(_mrecAdUnitId);
}

// --- revenue -------------------------------------------------------------------------------

void AdMHighFather_AppLovin::OnAdRevenuePaidEvent(const std::string& adUnitId, const sdk::MaxAdInfo& adInfo) {
    (void)adUnitId;
    // Texts and the value as a real number, in one event.
    sdk::analytics::Analytics::Get().LogEvent(
        _paid_ad_revenue, std::vector<sdk::analytics::Parameter>{{"ad_platform", std::string("AppLovin")},
                                                                  {"ad_source", adInfo.NetworkName},
                                                                  {"ad_unit_name", adInfo.AdUnitIdentifier},
                                                                  {"ad_format", adInfo.AdFormat},
                                                                  {"value", adInfo.Revenue},
                                                                  {"currency", std::string("USD")}});
}

// The same event for ads of the mobile-ads SDK, whose values come in millionths of the currency
// unit. Unlike the mediation variant it sends no "ad_platform".
void AdMHighFather_AppLovin::OnAdRevenuePaidEvent(const sdk::AdValue& adValue, const std::string& adPlacement,
                                                  const std::string& adNetWork, const std::string& adUnitID) {
    // The division is done on doubles so that small amounts survive: 2500 becomes 0.0025, where
    // integer division would give 0.
    const double value = static_cast<double>(adValue.Value) / 1000000.0;
    sdk::analytics::Analytics::Get().LogEvent(
        _paid_ad_revenue, std::vector<sdk::analytics::Parameter>{{"ad_source", adNetWork},
                                                                  {"ad_unit_name", adUnitID},
                                                                  {"ad_format", adPlacement},
                                                                  {"value", value},
                                                                  {"currency", std::string("USD")}});
}

// Sends one payment to attribution and its amount to FireBaseManager. The analytics revenue event
// is separate and comes from OnAdRevenuePaidEvent.
void AdMHighFather_AppLovin::TrackAdRevenue(const sdk::MaxAdInfo& adInfo) {
    sdk::attribution::AdRevenue record("applovin_max_sdk");
    record.revenue = adInfo.Revenue;
    record.currency = "USD";
    record.network = adInfo.NetworkName;
    record.adUnit = adInfo.AdUnitIdentifier;
    record.placement = adInfo.Placement;
    sdk::attribution::Attribution::Get().TrackAdRevenue(record);
    if (auto* fb = FireBaseManager::Instant()) fb->LogAdValueAdjust(adInfo.Revenue);
}

void AdMHighFather_AppLovin::TrackAdRevenue(const sdk::AdValue& adValue, const std::string& adPlacement,
                                            const std::string& adNetWork, const std::string& adUnitID) {
    // Converted once from millionths, so attribution and FireBaseManager get the same number:
    // 1500000 becomes 1.5.
    const double value = static_cast<double>(adValue.Value) / 1000000.0;
    sdk::attribution::AdRevenue record("applovin_max_sdk");
    record.revenue = value;
    record.currency = "USD";
    record.network = adNetWork;
    record.adUnit = adUnitID;
    record.placement = adPlacement;
    sdk::attribution::Attribution::Get().TrackAdRevenue(record);
    if (auto* fb = FireBaseManager::Instant()) fb->LogAdValueAdjust(value);
}

// Second half of a mediation payment: attribution and the impression status. AttachRevenue has
// already arranged the analytics revenue event, so sending it here too would count the payment
// twice.
void AdMHighFather_AppLovin::RevenueEvent(AD_TYPE type, const char* logText, const sdk::MaxAdEvent& e) {
    Debug::Log(logText);
    TrackAdRevenue(e.adInfo);
    AdEvent(type, kSuccess, kImpression, e.adInfo.NetworkName, e.adUnit, "unknow");
}

void AdMHighFather_AppLovin::OnBannerRevenue(const sdk::MaxAdEvent& e) {
    RevenueEvent(AD_TYPE::banner, "[Kestan3rdLib]==> Banner ad revenue paid <==", e);
}
void AdMHighFather_AppLovin::OnMRecRevenue(const sdk::MaxAdEvent& e) {
    RevenueEvent(AD_TYPE::MRecs, "[Kestan3rdLib]==> MRECs banner revenue paid <==", e);
}
void AdMHighFather_AppLovin::OnInterRevenue(const sdk::MaxAdEvent& e) {
    RevenueEvent(AD_TYPE::inter, "[Kestan3rdLib]==> Interstitial revenue paid <==", e);
}
void AdMHighFather_AppLovin::OnRewardRevenue(const sdk::MaxAdEvent& e) {
    RevenueEvent(AD_TYPE::reward, "[Kestan3rdLib]==> Reward paid event! <==", e);
}
void AdMHighFather_AppLovin::OnOpenRevenue(const sdk::MaxAdEvent& e) {
    RevenueEvent(AD_TYPE::open, "[Kestan3rdLib]==> Ad open/resume paid event! <==", e);
}

// The banner view doesn't pass through AttachRevenue, so this handler makes all three reports
// itself. "Banner" goes to attribution as the placement and "banner" to analytics as the ad
// format; the spelling differs between the two.
void AdMHighFather_AppLovin::HandleOnPaidEvent(std::weak_ptr<sdk::IBannerView> view, const sdk::AdValue& value) {
    Debug::Log(std::string("[Kestan3rdLib]==> Banner ad revenue paid <=="));
    const std::string unit = _BannerAdUnitID;
    auto v = view.lock();
    const std::string network = v ? v->GetResponseInfo().MediationAdapterClassName : "unknow";
    TrackAdRevenue(value, "Banner", network, unit);
    AdEvent(AD_TYPE::banner, kSuccess, kImpression, network, unit, "unknow");
    OnAdRevenuePaidEvent(value, "banner", network, unit);
}

engine::Task<void> AdMHighFather_AppLovin::ShowAdDebugger() {
    // Has its own wait counter, apart from the banner's. When the 240 s are used up the debugger
    // is opened anyway.
    if (!co_await WaitUntilReady([this] { return _isSDKMaxInitDone.Read() != 0; }, 500, &debuggerWaitMs_, LogWaitingForMax))
        co_return;
    MainThreadQueue::AddJob(WhileAlive([this] {
        if (max_) max_->ShowMediationDebugger();
    }));
}

// --- native --------------------------------------------------------------------------------

void AdMHighFather_AppLovin::SetAdNativeKeepReload(int ID, bool isKeepReload) {
    // An ID out of range is ignored. The flag is read when a retry comes due, so turning it off
    // also stops a reload that is already waiting.
    if (ID >= 0 && ID < static_cast<int>(_isnativeKeepReload.size())) _isnativeKeepReload[ID] = isKeepReload;
}

void AdMHighFather_AppLovin::LoadNativeADsAsync(const std::vector<int>& IDs) {
    LoadNativeADsAsync([](int, bool) {}, IDs);
}

void AdMHighFather_AppLovin::LoadNativeADsAsync(NativeLoadCallback callback, const std::vector<int>& indexes) {
    LoadNativeTask(std::move(callback), indexes);
}

// Both parameters are taken by value: the coroutine outlives the call that started it, and a
// reference to the caller's list would dangle after the first suspension.
engine::Task<void> AdMHighFather_AppLovin::LoadNativeTask(NativeLoadCallback callback, std::vector<int> indexes) {
    Debug::Log(fmt::format("[Kestan3rdLib]===> Call Load ANtive for {0} <====", indexes.size()));
    // The null counter makes this wait endless: if the mobile-ads SDK never reports ready, the
    // request never starts.
    if (!co_await WaitUntilReady([this] { return _isSDKAdMobInitDone.Read() != 0; }, 50, nullptr,
                                 [] { Debug::Log(std::string("[Kestan3rdLib]===> Wait Admob Init done! <====")); }))
        co_return;
    MainThreadQueue::AddJob(WhileAlive([this, callback = std::move(callback), indexes] {
        if (callback) {
            // A new callback is chained behind the earlier ones and does not replace them. Each
            // callback stays for all later loads and hears about every native ID, not only those
            // it was passed with, so receivers should check the ID.
            auto previous = std::move(_callbackLoadNativeAd);
            _callbackLoadNativeAd = [previous, callback](int id, bool ok) {
                if (previous) previous(id, ok);
                callback(id, ok);
            };
        }
        for (int id : indexes) {
            if (id < 0 || id >= static_cast<int>(_NativeAdID.size()) || id >= static_cast<int>(_nativeADLoader.size())) {
                Debug::LogError(fmt::format("[Kestan3rdLib]===> Native ID {0} is out of range ({1} native ad units) <====", id,
                                            _NativeAdID.size()));
                // One bad ID doesn't stop the others in the list.
                continue;
            }
            _nativeADLoader[id] = RequestNativeAd(_NativeAdID[id]);
        }
    }));
}

// Creates a loader for one unit and starts it. The caller has to store the result in the
// `_nativeADLoader` slot of the native ID, because HandleNativeAdLoaded recognises an ad's slot by
// that pointer. Returns null without a mobile-ads SDK.
std::shared_ptr<sdk::IAdLoader> AdMHighFather_AppLovin::RequestNativeAd(const std::string& AdID) {
    Debug::Log(std::string("[Kestan3rdLib]===>Start load Native ") + AdID + " <====");
    AdEvent(AD_TYPE::native, kInit, kLoad, "ADMOB", AdID, "unknow");
    if (!mobile_) return nullptr;
    auto loader = mobile_->CreateAdLoader(AdID);
    loader->OnNativeAdLoaded(WhileAlive([this](sdk::IAdLoader* sender, std::shared_ptr<sdk::INativeAd> ad) {
        HandleNativeAdLoaded(sender, std::move(ad));
    }));
    loader->OnAdFailedToLoad(WhileAlive([this](sdk::IAdLoader* sender, const sdk::LoadAdError& error) {
        HandleAdFailedToLoad(sender, error);
    }));
    loader->OnNativeAdImpression(WhileAlive([](sdk::IAdLoader*) {
        Debug::Log(std::string("[Kestan3rdLib]===> Handle ad native impression! "));
    }));
    loader->OnNativeAdClicked(WhileAlive([this](sdk::IAdLoader* sender) { HandleNativeAdClicked(sender); }));
    // Comes last, once every handler is attached, so no answer is missed.
    loader->LoadAd(sdk::AdRequest{});
    return loader;
}

void AdMHighFather_AppLovin::HandleNativeAdLoaded(sdk::IAdLoader* sender, std::shared_ptr<sdk::INativeAd> ad) {
    Debug::Log(std::string("[Kestan3rdLib]===> Native ad loaded."));
    // The slot is found by comparing loader pointers. A loader that has been replaced by a newer
    // request matches no slot, and its ad is then discarded with an error line.
    int id = -1;
    for (size_t i = 0; i < _nativeADLoader.size(); ++i)
        if (_nativeADLoader[i].get() == sender) {
            id = static_cast<int>(i);
            break;
        }
    if (id < 0) {
        Debug::LogError(fmt::format("[Kestan3rdLib]===> HandleAdLoaded cant find ID _{0}_ from sender", sender ? sender->AdUnitId() : ""));
        return;
    }
    if (id >= static_cast<int>(_NativeAdID.size()) || id >= static_cast<int>(_nativeAd.size())) return;
    const std::string unit = _NativeAdID[id];
    if (_nativeADLoader[id]->AdUnitId() != unit) {
        Debug::LogError(fmt::format("[Kestan3rdLib]===> adloaderID {0} doesnt == senderID {1}", _nativeADLoader[id]->AdUnitId(),
                                    sender->AdUnitId()));
        return;
    }
    // Stored before the panel is filled, since CreateNativeAd reads the ad from this slot, and
    // ShowNativeTask and HideNativeTask wait for it to be set.
    _nativeAd[id] = std::move(ad);
    const bool hasPanel = id < static_cast<int>(_adNativePanel.size()) && _adNativePanel[id];
    if (!hasPanel) {
        // Nothing to fill: re-requesting would only fail the same way, as fast as ads arrive.
        Debug::LogError(fmt::format("[Kestan3rdLib]===> item ad native ID {0} doesnt exist! ", id));
    } else if (!CreateNativeAd(id)) {
        // Re-requested after the natives' back-off, not at once: an ad the panel refuses would
        // otherwise be asked for again as fast as the network delivers it.
        ReloadNativeLater(id);
        AdEvent(AD_TYPE::native, kFail, kShow, "ADMOB", unit, "unknow");
    } else {
        AdEvent(AD_TYPE::native, kInit, kShow, "ADMOB", unit, "unknow");
    }
    // Reports the load, not the display: true is sent even if the ID has no panel or the panel
    // refused the ad.
    if (_callbackLoadNativeAd) _callbackLoadNativeAd(id, true);  // unguarded
    AdEvent(AD_TYPE::native, kSuccess, kLoad, "ADMOB", unit, "unknow");
}

void AdMHighFather_AppLovin::HandleAdFailedToLoad(sdk::IAdLoader* sender, const sdk::LoadAdError& error) {
    const std::string unit = sender ? sender->AdUnitId() : "";
    Debug::LogError(std::string("[Kestan3rdLib]===> NativeAd load Fail! error: ") + error.message);
    AdEvent(AD_TYPE::native, kFail, kLoad, "ADMOB", unit, std::to_string(error.code));
    // Here the slot is found by unit text, so if one unit is listed twice the failure goes to the
    // first ID that has it.
    auto it = std::find(_NativeAdID.begin(), _NativeAdID.end(), unit);
    if (it == _NativeAdID.end()) {
        Debug::LogError(fmt::format("[Kestan3rdLib]===> HandleAdFailedToLoad cant find ID _{0}_ from sender", unit));
        return;
    }
    const int id = static_cast<int>(it - _NativeAdID.begin());
    if (_callbackLoadNativeAd) _callbackLoadNativeAd(id, false);  // unguarded
    ReloadNativeLater(id);
}

void AdMHighFather_AppLovin::ReloadNativeLater(int id) {
    // One counter serves all native IDs, so failures add up across them: if ID 0 fails twice (2 s,
    // 4 s), a first failure of ID 1 waits 8 s.
    ++NativeAdRetryAttemp;
    RetryInRoutine(BackoffSeconds(NativeAdRetryAttemp),
                   fmt::format("[Kestan3rdLib]===> Native {0} reload skipped: the mediator is inactive <====", id), [this, id] {
                       // Tested when the delay is over, so a change of the reload flag during the
                       // wait counts.
                       if (id < static_cast<int>(_isnativeKeepReload.size()) && _isnativeKeepReload[id] &&
                           id < static_cast<int>(_nativeADLoader.size()))
                           _nativeADLoader[id] = RequestNativeAd(_NativeAdID[id]);
                       else
                           Debug::Log(std::string("[Kestan3rdLib]===> Native stop reload."));
                   });
}

void AdMHighFather_AppLovin::HandleNativeAdClicked(sdk::IAdLoader*) {
    Debug::Log(std::string("[Kestan3rdLib]===> Handle ad native clicked! "));
    ClickEvent(AD_TYPE::native, "ADMOB");
    auto click = _clickADCallback[Idx(AD_TYPE::native)];
    engine::Guard(
        [&] {
            if (click) click();
        },
        [](const engine::Thrown& t) {
            return "[Kestan3rdLib]==> Faild invoke click inter callback, error: " + t.Message() + " <==";
        },
        [](const std::string& line) { Debug::LogError(line); });
}

// Fills the panel of one native ID from its stored ad. Each asset is put on the panel and then its
// view object is registered with the ad. An asset the ad lacks is no failure; a refused
// registration ends the work with false and leaves the assets placed so far as they are.
bool AdMHighFather_AppLovin::CreateNativeAd(int adNativeID) {
    Debug::Log(std::string("[Kestan3rdLib]===>set object native ") + std::to_string(adNativeID) + " <===");
    if (adNativeID < 0 || adNativeID >= static_cast<int>(_adNativePanel.size()) || !_adNativePanel[adNativeID]) {
        Debug::LogError(fmt::format("[Kestan3rdLib]===> item ad native ID {0} doesnt exist! ", adNativeID));
        return false;
    }
    AdNativeObject* panel = _adNativePanel[adNativeID].Get();
    const auto& ad = _nativeAd[adNativeID];
    if (!ad) return false;
    using A = AdNativeObject::Asset;
    // Always returns false, so a failing step can report and leave in one statement. It sends the
    // position of the asset that failed.
    auto report = [](const char* position) {
        if (auto* fb = FireBaseManager::Instant()) fb->LogEventWithParameterAsync("Native_show_fail", ParamTable{{"position", std::string(position)}});
        return false;
    };
    // 1 images
    auto images = ad->GetImageTextures();
    if (!images.empty()) ad->RegisterImageGameObjects(panel->setAdBG(images));
    // 2 icon
    if (auto icon = ad->GetIconTexture()) {
        panel->SetAssetImage(A::Icon, icon);
        if (!ad->RegisterIconImageGameObject(panel->ViewObject(A::Icon))) {
            Debug::LogError(std::string("[Kestan3rdLib]===> Native Ad register adIcon error <===="));
            return false;
        }
    } else {
        panel->HideAsset(A::Icon);
    }
    // 3 headline, 4 the ad-choices logo, 5..9 call to action, advertiser, body, price, store
    struct TextAsset {
        A asset;
        // The getter and the registration are member pointers, so the text assets differ only in
        // table data and share the code of `placeText`.
        std::string (sdk::INativeAd::*get)() const;
        bool (sdk::INativeAd::*attach)(engine::GameObject*);
        const char* failure;   // "[...] Native Ad register <failure><===="
        const char* position;  // the "position" of "Native_show_fail"
        bool hideWhenAbsent;   // an absent call to action leaves the label as it is
        bool hideOnFailure;
    };
    using N = sdk::INativeAd;
    // Kept apart from the other texts because the ad-choices logo is placed between the headline
    // and the call to action.
    static const TextAsset kHeadline{A::Headline, &N::GetHeadlineText, &N::RegisterHeadlineTextGameObject,
                                     "adHeadline error ", "adHeadline", true, false};
    // The array order is the order of placing, and the first failure stops it: if the body is
    // refused, price and store are not touched.
    static const TextAsset kTexts[] = {
        {A::CallToAction, &N::GetCallToActionText, &N::RegisterCallToActionGameObject, "CTA error ", "CTA", false, false},
        {A::Advertiser, &N::GetAdvertiserText, &N::RegisterAdvertiserTextGameObject, "advertise text error!", "advertise", true, false},
        {A::Body, &N::GetBodyText, &N::RegisterBodyTextGameObject, "body text error!", "body", true, false},
        {A::Price, &N::GetPrice, &N::RegisterPriceGameObject, "price text error!", "price", true, true},
        {A::Store, &N::GetStore, &N::RegisterStoreGameObject, "store text error!", "store", true, true},
    };
    // Returns true when the ad has no such text. An ad without a price hides the price field and
    // goes on to the store, while a missing call to action keeps the label the panel already had.
    auto placeText = [&](const TextAsset& t) {
        const std::string text = ((*ad).*t.get)();
        if (text.empty()) {
            if (t.hideWhenAbsent) panel->HideAsset(t.asset);
            return true;
        }
        panel->SetAssetText(t.asset, text);
        if (((*ad).*t.attach)(panel->ViewObject(t.asset))) return true;
        Debug::LogError(std::string("[Kestan3rdLib]===> Native Ad register ") + t.failure + "<====");
        // Only price and store are hidden after a refused registration; the other texts stay
        // visible. The result is false in both cases.
        if (t.hideOnFailure) panel->HideAsset(t.asset);
        return report(t.position);
    };
    if (!placeText(kHeadline)) return false;
    if (auto logo = ad->GetAdChoicesLogoTexture()) {
        panel->SetAssetImage(A::AdChoices, logo);
        if (!ad->RegisterAdChoicesLogoGameObject(panel->ViewObject(A::AdChoices))) {
            Debug::LogError(std::string("[Kestan3rdLib]===> Native Ad register adChoiceIcon error <===="));
            return report("adChoiceIcon");
        }
    } else {
        panel->HideAsset(A::AdChoices);
    }
    for (const TextAsset& t : kTexts)
        if (!placeText(t)) return false;
    return true;
}

// True once an ad has arrived for this ID, even if its panel refused it or doesn't exist.
bool AdMHighFather_AppLovin::NativeAdLoaded(int ID) {
    if (_isSDKAdMobInitDone.Read() != 1) return false;
    return ID >= 0 && ID < static_cast<int>(_nativeAd.size()) && _nativeAd[ID] != nullptr;
}

void AdMHighFather_AppLovin::ShowNativeAsync(int ID, NativeCallback callBack) { ShowNativeTask(ID, std::move(callBack)); }

void AdMHighFather_AppLovin::HideNativeAsync(int ID, NativeCallback callBack) { HideNativeTask(ID, std::move(callBack)); }

// Shows the panel of a native ID once the SDK is ready and an ad has come in. Every co_await lets
// other code run, so the lists and the panel are tested again after each wait.
engine::Task<void> AdMHighFather_AppLovin::ShowNativeTask(int ID, NativeCallback callBack) {
    const bool noPanel = ID < 0 || ID >= static_cast<int>(_adNativePanel.size());
    {
        // Written at error level either way; "False" (the ID has its panel) reports no failure,
        // so the terminal shows it as information.
        std::optional<engine::LogNotice> notice;
        if (!noPanel) notice.emplace();
        Debug::LogError(fmt::format("[Kestan3rdLib]===>Native {0} show called {1} <====", ID, noPanel ? "True" : "False"));
    }
    if (noPanel) co_return;
    if (!co_await WaitUntilReady([this] { return _isSDKAdMobInitDone.Read() != 0; }, 50, nullptr,
                                 [] { Debug::Log(std::string("[Kestan3rdLib]===> Wait Admob Init done then show native <====")); }))
        co_return;
    // The off flag is read only after the SDK wait, so switching native ads off during the wait
    // still prevents the panel from showing.
    if (_offAdPosition[Idx(AD_TYPE::native)] || ID >= static_cast<int>(_adNativePanel.size()) ||
        ID >= static_cast<int>(_nativeAd.size()) || !_adNativePanel[ID])
        co_return;
    if (!co_await WaitUntilReady([this, ID] { return _nativeAd[ID] != nullptr; }, 500, &nativeShowWaitMs_, [ID] {
            Debug::Log(fmt::format("[Kestan3rdLib]===> Wait native Ad-{0} done then show native <====", ID));
        }))
        co_return;
    // Looked up again because the panel may have been destroyed, or the list changed, while the ad
    // was awaited.
    AdNativeObject* panel = ID < static_cast<int>(_adNativePanel.size()) ? _adNativePanel[ID].Get() : nullptr;
    if (!panel) co_return;
    // Activated before the callback, so the game receives a panel that is already on.
    panel->gameObject().SetActive(true);
    Guarded(std::string("[Kestan3rdLib]===>Error on callback show native! error: "), "<====", [&] {
        if (callBack) callBack(panel);
    });
    // Goes through the reference again, not the raw pointer, as the callback may have destroyed
    // the panel. Fitting comes last so that it takes in any change the callback made to the panel.
    if (_adNativePanel[ID]) _adNativePanel[ID]->FitCollider();
}

// Hides a panel and takes it back under the mediator. A request for an ID without a panel is
// logged and dropped, and the callback is not called.
engine::Task<void> AdMHighFather_AppLovin::HideNativeTask(int ID, NativeCallback callBack) {
    if (ID < 0 || ID >= static_cast<int>(_adNativePanel.size()) || !_adNativePanel[ID]) {
        Debug::LogError(fmt::format("[Kestan3rdLib]===> item ad native ID {0} doesnt exist! ", ID));
        co_return;
    }
    // A local counter, so every hide request has its own limit of 240 s.
    long long waited = 0;
    // An ID with a panel but no ad slot counts as ready, which both avoids a pointless wait and
    // keeps the index in range.
    if (!co_await WaitUntilReady([this, ID] { return ID >= static_cast<int>(_nativeAd.size()) || _nativeAd[ID]; }, 500,
                                 &waited, nullptr))
        co_return;
    AdNativeObject* panel = _adNativePanel[ID].Get();
    if (!panel) co_return;
    Guarded(std::string("[Kestan3rdLib]===>Error on callback show native! error: "), "<====", [&] {
        if (callBack) callBack(panel);
    });
    // The callback may have destroyed the panel, so the reference is tested before the raw pointer
    // is used again.
    if (!_adNativePanel[ID]) co_return;
    panel->gameObject().SetActive(false);
    // The game may have moved the panel into its own hierarchy while it was shown. Under the
    // mediator it no longer depends on that parent and is there for the next show.
    panel->transform().SetParent(&transform());
}

} // namespace ZOLT
