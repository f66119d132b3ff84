#include "game/menus/CustomLib.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "framework/ads/AdManager.h"
#include "framework/core/CONSTANT.h"
#include "framework/core/Callback.h"
#include "framework/core/Debug.h"
#include "framework/core/LoadingManager.h"
#include "framework/core/Observer.h"
#include "game/audio/SoundManager.h"
#include "game/menus/MenuSelection.h"

namespace game {

void CustomLib::Awake() {
    if (auto* observer = ZOLT::Observer::Instant())
        observer->Subcribe(ZOLT::CONSTANT::LAN_1ST, ZOLT::Callback::Bind(this, &CustomLib::OnLanguage));
}

void CustomLib::OnDestroy() {
    // The bus outlives nothing in particular: a notice after this object is gone must not reach it.
    if (auto* observer = ZOLT::Observer::_instant.Get())
        observer->UnSubcribe(ZOLT::CONSTANT::LAN_1ST, ZOLT::Callback::Bind(this, &CustomLib::OnLanguage));
}

void CustomLib::Start() {
    auto* loading = ZOLT::LoadingManager::Instant();
    if (!loading) return;
    engine::Ref<CustomLib> self(this);
    loading
        ->DoneConditionSelf(0,
                            [] {
                                auto* ads = ZOLT::AdManager::Instant();
                                return ads && ads->AdsOpenIsLoaded(0);
                            })
        ->DoneConditionSelf(3,
                            [] {
                                auto* ads = ZOLT::AdManager::Instant();
                                return ads && ads->InterstitialIsLoaded();
                            })
        ->SetMaxTimeLoading(5)
        ->Init(4, [self](const std::vector<bool>&) {
            if (self) self->OnLoadingDone();
        });
}

void CustomLib::OnLoadingDone() {
    if (auto* ads = ZOLT::AdManager::Instant())
        ads->ShowAdOpen(0, true, [](int, ZOLT::OpenAdState) {
            if (auto* facade = ZOLT::AdManager::Instant()) facade->InitializeBannerAdsAsync();
        });
    if (auto* menu = MenuSelection::Instant()) menu->Init();
    StartCoroutine(HideMenuLater());
}

engine::Routine CustomLib::HideMenuLater() {
    co_await engine::WaitForSeconds(kHideMenuAfter);
    SetActiveFalse();
}

void CustomLib::SetActiveFalse() {
    if (auto* menu = MenuSelection::Instant()) menu->gameObject().SetActive(false);
}

void CustomLib::OnLanguage(const std::any& value) {
    ZOLT::Debug::Log("[Kestan3rdLib]===> Observer Lan rêcive! <====");
    const bool* chosenBefore = std::any_cast<bool>(&value);
    if (!chosenBefore) {
        ZOLT::Debug::LogError(std::string("[Kestan3rdLib]===> LAN_1ST came without a bool: no native ads are "
                                          "loaded and conditions 1 and 2 wait for the loading time-out <===="));
        return;
    }
    auto* ads = ZOLT::AdManager::Instant();
    auto* loading = ZOLT::LoadingManager::Instant();
    if (*chosenBefore) {
        if (ads) ads->LoadNativeADsAsync({3, 2});
        if (loading) loading->DoneCondition(1, 2);
        return;
    }
    if (!ads) return;
    ads->LoadNativeADsAsync({0, 1, 2, 3});
    ads->ShowNativeAsync(0, [](ZOLT::AdNativeObject*) {
        if (auto* lm = ZOLT::LoadingManager::Instant()) lm->DoneCondition(1);
    });
    ads->ShowNativeAsync(1, [](ZOLT::AdNativeObject*) {
        if (auto* lm = ZOLT::LoadingManager::Instant()) lm->DoneCondition(2);
    });
}

bool CustomLib::IsPointerOverUIObject() {
    auto* events = engine::EventSystem::current();
    if (!events) return false;
    events->RaycastAll(glm::vec2(engine::Input::MousePosition()), hits_);
    return !hits_.empty();
}

void CustomLib::Update() {
    if (!engine::Input::GetMouseButtonDown(0) || !IsPointerOverUIObject()) return;
    if (auto* sounds = SoundManager::Instant()) sounds->PlaySound("btn_click", false);
}

} // namespace game
