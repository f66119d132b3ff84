/*
 * Passes the game's ad requests on to the mediator found at the moment of each call; no pointer to
 * it is kept in between. Interstitial, rewarded and app-open requests go out with a wrapped
 * callback, so a state coming back is recorded first and then handed to the caller, while native
 * callbacks pass through unwrapped. The rewarded path adds a last step that reports a close to
 * analytics. Both analytics events read the shared screen and reward names at the moment they are
 * sent, so the names must be set before that.
 */
#include "framework/ads/AdManager.h"

#include "engine/core/Ref.h"
#include "framework/ads/AdCallbackRecord.h"
#include "framework/ads/AdMHighFather.h"
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/Debug.h"

namespace ZOLT {

// The op text names the calling operation and is used just for the error message. A null result
// has already been logged here, so callers simply skip their work. A query polled without a
// mediator therefore logs once per poll.
AdMHighFather* AdManager::Mediator(const char* op) {
    auto* m = AdMHighFather::Instant();
    if (!m) Debug::LogError(std::string("[Kestan3rdLib]==> AdManager.") + op + ": no ad mediator in the scene <==");
    return m;
}

void AdManager::Start() {
    AssignClickCallBack([] {}, AD_TYPE::reward);
}

// The pointer leads into the mediator's own array, so a write through it changes the live flags,
// and it must not be kept beyond the mediator's life.
std::array<bool, kGatedAdTypes>* AdManager::offAdPositions() {
    auto* m = Mediator("offAdPositions");
    return m ? &m->getOffAdPosition() : nullptr;
}

AdManager& AdManager::AssignClickCallBack(ClickCallback callback, AD_TYPE adType) {
    if (auto* m = Mediator("AssignClickCallBack")) m->AssignClickCallBack(std::move(callback), adType);
    // Sending the event never disturbs the caller.
    try {
        // The event is sent on each call, whatever adType is and also when no mediator was found.
        if (auto* fb = FireBaseManager::Instant())
            fb->LogEventWithParameterAsync("on_ad_reward_click", ParamTable{{"id_screen", _screenName}, {"id_reward", _rewardName}});
    } catch (...) {
    }
    return *this;
}

AdManager& AdManager::setOffAdPosition(bool isOff, const std::vector<AD_TYPE>& aD_TYPE) {
    if (auto* m = Mediator("setOffAdPosition")) m->setOffAdPosition(isOff, aD_TYPE);
    return *this;
}

AdManager& AdManager::SetAdNativeKeepReload(int ID, bool isKeepReload) {
    if (auto* m = Mediator("SetAdNativeKeepReload")) m->SetAdNativeKeepReload(ID, isKeepReload);
    return *this;
}

void AdManager::InitializeBannerAdsAsync() {
    if (auto* m = Mediator("InitializeBannerAdsAsync")) m->InitializeBannerAdsAsync();
}

void AdManager::LoadNativeADsAsync(const std::vector<int>& IDs) {
    if (auto* m = Mediator("LoadNativeADsAsync")) m->LoadNativeADsAsync(IDs);
}

void AdManager::LoadNativeADsAsync(NativeLoadCallback callback, const std::vector<int>& indexes) {
    if (auto* m = Mediator("LoadNativeADsAsync")) m->LoadNativeADsAsync(std::move(callback), indexes);
}

void AdManager::ShowMRECs() {
    if (auto* m = Mediator("ShowMRECs")) m->ShowMRECs();
}

void AdManager::HideMRECs() {
    if (auto* m = Mediator("HideMRECs")) m->HideMRECs();
}

void AdManager::ShowBanner(bool isCollapsible) {
    if (auto* m = Mediator("ShowBanner")) m->ShowBanner(isCollapsible);
}

void AdManager::ShowBannerCollapsible() {}

void AdManager::DestroyBanner() {
    if (auto* m = Mediator("DestroyBanner")) m->DestroyBanner();
}

void AdManager::ShowInterstitial(InterCallback callback, bool showNoAds) {
    // Every state is recorded before the caller hears it, also for a caller without a callback.
    if (auto* m = Mediator("ShowInterstitial"))
        m->ShowInterstitial(
            [callback = std::move(callback)](InterVideoState state) {
                AdCallbackRecord::Append(AD_TYPE::inter, InterVideoStateName(state));
                if (callback) callback(state);
            },
            showNoAds);
}

void AdManager::ShowRewardVideo(RewardCallback callback, bool showNoAds) {
    auto* m = Mediator("ShowRewardVideo");
    if (!m) return;
    // The caller's part first; when it throws, this invocation's close logger does not run.
    m->ShowRewardVideo(
        [self = engine::Ref<AdManager>(this), callback = std::move(callback)](RewardVideoState state) {
            AdCallbackRecord::Append(AD_TYPE::reward, RewardVideoStateName(state));
            if (callback) callback(state);
            if (auto keep = self.Lock()) keep->LogEventRewardClose(state);
        },
        showNoAds);
}

void AdManager::ShowRewardVideo(RewardCallback callback, bool showNoAds, engine::Button*) {
    ShowRewardVideo(std::move(callback), showNoAds);
}

bool AdManager::IsShowAd() {
    auto* m = Mediator("IsShowAd");
    return m && m->isShowingAD;
}

void AdManager::ShowRewardVideo(RewardCallback callback, bool showNoAds, const std::string& rewardName) {
    // The name stays set for later requests: after a call with "coins", a two-argument call still
    // reports "coins" until the name is changed.
    _rewardName = rewardName;
    ShowRewardVideo(std::move(callback), showNoAds);
}

namespace {
// Shared by both ShowAdOpen forms. The position is fixed when the request is made, while the id
// arrives with each state. An empty callback is allowed: its states are still recorded.
AdManager::OpenCallback RecordedOpen(AD_TYPE position, AdManager::OpenCallback callback) {
    return [position, callback = std::move(callback)](int id, OpenAdState state) {
        AdCallbackRecord::Append(position, OpenAdStateName(state), id);
        if (callback) callback(id, state);
    };
}
} // namespace

void AdManager::ShowAdOpen(int ID, bool isAdOpen, OpenCallback callback) {
    // The flag chooses the recorded position, true giving open and false giving resume, and is
    // also passed on unchanged.
    if (auto* m = Mediator("ShowAdOpen"))
        m->ShowAdOpen(ID, isAdOpen, RecordedOpen(isAdOpen ? AD_TYPE::open : AD_TYPE::resume, std::move(callback)));
}

void AdManager::ShowAdOpen(OpenCallback callback) {
    if (auto* m = Mediator("ShowAdOpen")) m->ShowAdOpen(RecordedOpen(AD_TYPE::resume, std::move(callback)));
}

void AdManager::ShowNativeAsync(int ID, NativeCallback callBack) {
    if (auto* m = Mediator("ShowNativeAsync")) m->ShowNativeAsync(ID, std::move(callBack));
}

void AdManager::HideNativeAsync(int ID, NativeCallback callBack) {
    if (auto* m = Mediator("HideNativeAsync")) m->HideNativeAsync(ID, std::move(callBack));
}

void AdManager::HideMenuSelectionNativeAds() {
    HideNativeAsync(2, nullptr);
    HideNativeAsync(3, nullptr);
}

bool AdManager::InterstitialIsLoaded() {
    auto* m = Mediator("InterstitialIsLoaded");
    return m && m->InterstitialIsLoaded();
}

bool AdManager::VideoRewardIsLoaded() {
    auto* m = Mediator("VideoRewardIsLoaded");
    return m && m->VideoRewardIsLoaded();
}

bool AdManager::AdsOpenIsLoaded(int ID) {
    auto* m = Mediator("AdsOpenIsLoaded");
    return m && m->AdsOpenIsLoaded(ID);
}

bool AdManager::NativeAdLoaded(int ID) {
    // Looks the mediator up directly instead of through Mediator, so asking without one answers
    // false and logs no error.
    auto* m = AdMHighFather::Instant();
    return m && m->NativeAdLoaded(ID);
}

// Called for each rewarded state, but lets just Closed through. A reward name changed while the ad
// was showing is the one reported. Exceptions from analytics end here and do not reach the code
// that delivers the state.
void AdManager::LogEventRewardClose(RewardVideoState state) {
    if (state != RewardVideoState::Closed) return;
    try {
        if (auto* fb = FireBaseManager::Instant())
            fb->LogEventWithParameterAsync("on_ad_reward_complete",
                                           ParamTable{{"id_screen", _screenName}, {"id_reward", _rewardName}});
    } catch (...) {
    }
}

} // namespace ZOLT
