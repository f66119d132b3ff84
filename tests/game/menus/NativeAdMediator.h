#pragma once
// The recording mediator of the play tests, with native ads and the start-up ads under the
// test's control: which native ads count as loaded, whether an app-open ad and an interstitial
// are loaded, and the native show requests kept for the test to answer.
#include "game/support/FakeMediator.h"

#include "engine/core/Scene.h"

#include <map>
#include <utility>
#include <vector>

namespace testing_support {

class NativeAdMediator : public FakeMediator {
    ENGINE_COMPONENT(NativeAdMediator)
public:
    std::map<int, bool> nativeLoaded;
    bool openLoaded = false;
    bool interLoaded = false;
    /// Every ShowNativeAsync, in order; the test calls the callbacks when it wants.
    std::vector<std::pair<int, NativeCallback>> nativeShows;
    std::vector<std::vector<int>> nativeLoads;

    int NativeShows(int id) const {
        int n = 0;
        for (const auto& s : nativeShows) n += s.first == id;
        return n;
    }
    void AnswerNative(int id, ZOLT::AdNativeObject* panel) {
        for (auto& [shown, callback] : nativeShows)
            if (shown == id && callback) {
                auto c = std::move(callback);
                callback = nullptr;
                c(panel);
                return;
            }
    }

    bool NativeAdLoaded(int id) override { return nativeLoaded[id]; }
    void ShowNativeAsync(int id, NativeCallback callBack) override { nativeShows.emplace_back(id, std::move(callBack)); }
    void LoadNativeADsAsync(const std::vector<int>& ids) override { nativeLoads.push_back(ids); }
    bool AdsOpenIsLoaded(int) override { return openLoaded; }
    bool InterstitialIsLoaded() override { return interLoaded; }
    void ShowAdOpen(int, bool, OpenCallback callback) override {
        calls.push_back("open");
        if (callback) callback(0, ZOLT::OpenAdState::None);
    }
    void InitializeBannerAdsAsync() override { calls.push_back("banner_init"); }

    /// Takes the place of the fixture's mediator (which is destroyed) as the scene's one mediator.
    static NativeAdMediator* Replace(engine::Scene& scene, FakeMediator*& current) {
        if (current) engine::Destroy(&current->gameObject());
        auto* m = scene.CreateGameObject("NativeMediator")->AddComponent<NativeAdMediator>();
        current = m;
        return m;
    }
};

} // namespace testing_support
