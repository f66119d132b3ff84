/*
 * Runs the start of the game scene, from the loading conditions to the hidden drink menu.
 * Conditions 0 and 3 are questions put to the ad manager, while 1 and 2 are marked through
 * MarkConditions after the language notice reaches OnLanguage. The callback given to Init leads to
 * OnLoadingDone, which builds the menu and then hides it. Callbacks hold a Ref to the component or
 * look the singletons up again, so a late one finds null and does nothing.
 */
#include "game/menus/CustomLib.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "framework/ads/AdManager.h"
#include "framework/core/CONSTANT.h"
#include "framework/core/Debug.h"
#include "framework/core/LoadingManager.h"
#include "framework/core/Observer.h"
#include "game/audio/SoundManager.h"
#include "game/menus/MenuSelection.h"

namespace game {

namespace {

constexpr float kMaxLoadingSeconds = 5;
constexpr double kHideMenuAfter = 0.1;

ZOLT::AdManager* Ads() { return ZOLT::AdManager::Instant(); }

// Does nothing without a LoadingManager, so an ad callback may arrive after the loading screen is
// gone.
void MarkConditions(std::vector<int> ids) {
    if (auto* loading = ZOLT::LoadingManager::Instant()) loading->DoneCondition(ids);
}

} // namespace

void CustomLib::Awake() {
    engine::Ref<CustomLib> self(this);
    // The bus outlives nothing in particular: the listener checks that this component is alive.
    languageListener_ = ZOLT::Callback([self](const std::any& value) {
        if (auto* lib = self.Get()) lib->OnLanguage(value);
    });
    if (auto* observer = ZOLT::Observer::Instant()) observer->Subcribe(ZOLT::CONSTANT::LAN_1ST, languageListener_);
    else ZOLT::Debug::LogError(std::string("CustomLib: no Observer in the scene, the language notice cannot arrive"));
}

// Hands back the same Callback that Awake subscribed, which is why it is kept in a field. With no
// observer left there is nothing to undo.
void CustomLib::OnDestroy() {
    if (auto* observer = ZOLT::Observer::_instant.Get()) observer->UnSubcribe(ZOLT::CONSTANT::LAN_1ST, languageListener_);
}

void CustomLib::Start() {
    auto* loading = ZOLT::LoadingManager::Instant();
    if (!loading) {
        ZOLT::Debug::LogError(std::string("CustomLib: no LoadingManager in the scene, the drink menu is never built"));
        return;
    }
    // The ad manager is looked up on each call, not captured, so one that appears later is still
    // found. Without one the answer is false and the time limit has to end the wait.
    loading->DoneConditionSelf(0, [] {
        auto* ads = Ads();
        return ads && ads->AdsOpenIsLoaded(0);
    });
    loading->DoneConditionSelf(3, [] {
        auto* ads = Ads();
        return ads && ads->InterstitialIsLoaded();
    });
    engine::Ref<CustomLib> self(this);
    // The list of met conditions is ignored: OnLoadingDone takes the same steps whether loading
    // ended by conditions or by time.
    loading->SetMaxTimeLoading(kMaxLoadingSeconds)->Init(4, [self](const std::vector<bool>&) {
        if (auto* lib = self.Get()) lib->OnLoadingDone();
    });
}

void CustomLib::OnLoadingDone() {
    if (auto* ads = Ads())
        ads->ShowAdOpen(0, true, [](int, ZOLT::OpenAdState) {
            if (auto* again = Ads()) again->InitializeBannerAdsAsync();
        });
    // Not tied to the ad branch above, so the menu is built even with no ad manager.
    if (auto* menu = MenuSelection::Instant()) menu->Init();
    // The delay needs a coroutine, which is started only while this object is active in the
    // hierarchy; otherwise the menu is hidden within this call.
    if (gameObject().ActiveInHierarchy()) StartCoroutine(SetActiveFalseLater(kHideMenuAfter));
    else SetActiveFalse();
}

engine::Routine CustomLib::SetActiveFalseLater(double seconds) {
    co_await engine::WaitForSeconds(seconds);
    SetActiveFalse();
}

void CustomLib::SetActiveFalse() {
    if (auto* menu = MenuSelection::Instant()) menu->gameObject().SetActive(false);
}

void CustomLib::OnLanguage(const std::any& value) {
    ZOLT::Debug::Log(std::string("[Kestan3rdLib]===> Observer Lan rêcive! <===="));
    // The pointer form of any_cast yields null for a wrong type instead of throwing, so an odd
    // notice ends in a log line.
    const bool* chosenBefore = std::any_cast<bool>(&value);
    if (!chosenBefore) {
        ZOLT::Debug::LogError(std::string("CustomLib: the language notice carries no true/false value, ignored"));
        return;
    }
    auto* ads = Ads();
    if (*chosenBefore) {
        if (ads) ads->LoadNativeADsAsync({3, 2});
        // Marked even when there is no ad manager, so a later launch does not wait for native ads.
        MarkConditions({1, 2});
        return;
    }
    if (!ads) return;
    ads->LoadNativeADsAsync({0, 1, 2, 3});
    // The numbers are shifted by one: native place 0 marks condition 1 and native place 1 marks
    // condition 2.
    ads->ShowNativeAsync(0, [](ZOLT::AdNativeObject*) { MarkConditions({1}); });
    ads->ShowNativeAsync(1, [](ZOLT::AdNativeObject*) { MarkConditions({2}); });
}

bool CustomLib::IsPointerOverUIObject() const {
    auto* events = engine::EventSystem::Get();
    if (!events) return false;
    return !events->RaycastAll(glm::vec2(engine::Input::MousePosition())).empty();
}

void CustomLib::Update() {
    // The press is tested first, so the raycast through the UI runs only on frames where the
    // button goes down.
    if (!engine::Input::GetMouseButtonDown(0) || !IsPointerOverUIObject()) return;
    if (auto* sound = SoundManager::Instant()) sound->PlaySound("btn_click", false);
}

} // namespace game
