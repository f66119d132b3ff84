#pragma once
// A recording mediator for the menus: which native ads count as loaded, whether an app-open ad and
// an interstitial are ready, and native shows that wait until the test delivers them.
#include "game/support/FakeMediator.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

class MenuMediator : public FakeMediator {
    ENGINE_COMPONENT(MenuMediator)
public:
    std::set<int> nativeLoaded;
    bool openLoaded = true;
    bool interLoaded = true;
    /// Every LoadNativeADsAsync call, in order.
    std::vector<std::vector<int>> nativeLoads;
    /// Callers waiting for a native ad to be shown, by native ID.
    std::map<int, NativeCallback> pendingShows;

    bool NativeAdLoaded(int id) override { return nativeLoaded.count(id) > 0; }
    bool AdsOpenIsLoaded(int) override { return openLoaded; }
    bool InterstitialIsLoaded() override { return interLoaded; }
    void LoadNativeADsAsync(const std::vector<int>& ids) override { nativeLoads.push_back(ids); }
    void InitializeBannerAdsAsync() override { calls.push_back("banner_init"); }
    void ShowAdOpen(int id, bool, OpenCallback callback) override {
        calls.push_back("open_" + std::to_string(id));
        if (callback) callback(id, ZOLT::OpenAdState::Closed);
    }
    void ShowNativeAsync(int id, NativeCallback callback) override {
        calls.push_back("native_show_" + std::to_string(id));
        pendingShows[id] = std::move(callback);
    }
    /// As the real mediator: the panel is handed to the caller, hidden and taken back.
    void HideNativeAsync(int id, NativeCallback callback) override {
        calls.push_back("native_hide_" + std::to_string(id));
        ZOLT::AdNativeObject* panel = Panel(id);
        if (callback) callback(panel);
        panel->gameObject().SetActive(false);
        panel->transform().SetParent(&transform());
    }

    /// Shows native `id` as the mediator does once the ad is there: the panel is activated and
    /// handed to the caller that asked for it. Returns the panel.
    ZOLT::AdNativeObject* DeliverNative(int id) {
        ZOLT::AdNativeObject* panel = Panel(id);
        auto it = pendingShows.find(id);
        if (it == pendingShows.end()) return panel;
        NativeCallback callback = std::move(it->second);
        pendingShows.erase(it);
        panel->gameObject().SetActive(true);
        if (callback) callback(panel);
        return panel;
    }

    /// The panel of native `id`, made on first use (inactive, under the mediator).
    ZOLT::AdNativeObject* Panel(int id) {
        auto& ref = panels_[id];
        if (!ref) {
            auto* g = engine::GameObject::Create("Native " + std::to_string(id), &transform());
            g->SetActive(false);
            g->AddComponent<engine::RectTransform>()->SetSizeDelta({500, 240});
            ref = g->AddComponent<ZOLT::AdNativeObject>();
        }
        return ref.Get();
    }

private:
    std::map<int, engine::Ref<ZOLT::AdNativeObject>> panels_;
};

} // namespace testing_support
