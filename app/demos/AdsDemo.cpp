#include "app/demos/AdsDemo.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/ads/AdMHighFather_AppLovin.h"
#include "framework/ads/AdManager.h"
#include "framework/ads/ItemAdTemplate.h"
#include "framework/ads/NoAdPopup.h"
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/MainThreadQueue.h"
#include "framework/core/ZOLT_Data.h"
#include "sdk/mediation/AdOverlay.h"
#include "sdk/mediation/TestMediationSdk.h"
#include "sdk/mobileads/AppStateRelay.h"
#include "sdk/mobileads/TestMobileAds.h"

#include <memory>

namespace app {
namespace {

/// The demo's stand-ins and their overlay, owned by the shell's engine (they end after its scene).
struct Stack {
    sdk::TestMediationSdk* max = nullptr;
    sdk::TestMobileAds* mobile = nullptr;
    sdk::AdOverlay* overlay = nullptr;
};
// One instance for the process, filled by BuildAdsDemo. The director uses its pointers without
// null checks, so the build has to run first.
Stack& TheStack() {
    static Stack s;
    return s;
}

/// Walks through the formats on a timeline and captures each.
class AdsDirector : public engine::Component {
    ENGINE_COMPONENT(AdsDirector)
public:
    engine::Ref<ZOLT::AdMHighFather_AppLovin> mediator;
    engine::Ref<ZOLT::FireBaseManager> firebase;
    engine::Ref<engine::GameObject> canvas;

    void Start() override { StartCoroutine(Run()); }
    unsigned FrameCalls() const override { return 0; }

private:
    // Asks for the picture, which is taken when the frame is drawn. Callers yield a frame before
    // they press or hide anything, or the image would show the later state.
    static void Capture(const char* name) {
        if (auto* rs = engine::RenderSystem::Get()) rs->CaptureScreenshot(name);
        engine::Log::Info(std::string("Ads demo: capture ") + name);
    }
    // Presses the middle of the close button. The rectangle is computed from the same width and
    // height that go to Press, so both work on one layout; 540 by 960 is used when there is no
    // render system.
    static bool PressClose() {
        auto& s = TheStack();
        auto* rs = engine::RenderSystem::Get();
        const int w = rs ? rs->renderer().Width() : 540, h = rs ? rs->renderer().Height() : 960;
        const engine::Rect r = sdk::AdOverlay::CloseRect(w, h);
        return s.overlay->Press(r.x + r.width / 2, r.y + r.height / 2, w, h);
    }

    static bool PressCentre() {
        auto& s = TheStack();
        auto* rs = engine::RenderSystem::Get();
        const int w = rs ? rs->renderer().Width() : 540, h = rs ? rs->renderer().Height() : 960;
        return s.overlay->Press(w / 2.0f, h / 2.0f, w, h);
    }

    // Locals live in the coroutine frame and so survive the waits. The time limits add up the
    // requested waits instead of reading a clock, and a limit that runs out does not stop the
    // sequence: the next step goes ahead regardless.
    engine::Routine Run() {
        auto& s = TheStack();
        auto* ads = ZOLT::AdManager::Instant();
        firebase->Init(nullptr);
        co_await engine::WaitForSeconds(2.0);
        mediator->Init([] { engine::Log::Info("Ads demo: mediator started"); });
        double waited = 0;
        // Waits until both an interstitial and a rewarded ad are ready, for at most forty rounds
        // of 0.5 seconds.
        while (!(ads->InterstitialIsLoaded() && ads->VideoRewardIsLoaded()) && waited < 20) {
            co_await engine::WaitForSeconds(0.5);
            waited += 0.5;
        }
        ads->SetScreenName("ads_demo");

        // 1 interstitial
        ads->ShowInterstitial([](ZOLT::InterVideoState st) {
            engine::Log::Info(std::string("Ads demo: interstitial ") + ZOLT::InterVideoStateName(st));
        }, false);
        co_await engine::WaitForSeconds(0.5);
        Capture("ads_1_interstitial.png");
        co_await engine::NextFrame();
        PressCentre();  // a click leaves for the "browser" and comes back
        // Milliseconds to seconds, plus half a second so that the return is over before the close
        // press: a clickAwayMs of 1500 would give 2.0.
        co_await engine::WaitForSeconds(s.max->Config().clickAwayMs / 1000.0 + 0.5);
        PressClose();
        co_await engine::WaitForSeconds(1.0);

        // 2 rewarded, watched to the end
        bool watched = false;
        ads->ShowRewardVideo([&watched](ZOLT::RewardVideoState st) {
            engine::Log::Info(std::string("Ads demo: rewarded ") + ZOLT::RewardVideoStateName(st));
            if (st == ZOLT::RewardVideoState::Watched) watched = true;
        }, true, std::string("demo_cup"));
        co_await engine::WaitForSeconds(1.0);
        Capture("ads_2_rewarded_countdown.png");
        co_await engine::NextFrame();  // the capture is taken when this frame is drawn
        waited = 0;
        while (!watched && waited < 30) {
            co_await engine::WaitForSeconds(0.25);
            waited += 0.25;
        }
        co_await engine::WaitForSeconds(0.3);
        Capture("ads_3_rewarded_watched.png");
        co_await engine::NextFrame();
        PressClose();
        co_await engine::WaitForSeconds(1.0);

        // 3 banner, then the collapsible one
        ads->ShowBanner(false);
        co_await engine::WaitForSeconds(1.0);
        Capture("ads_4_banner.png");
        co_await engine::NextFrame();  // the capture is taken when this frame is drawn
        s.mobile->ClickBanner();  // back from a banner click: no resume ad
        co_await engine::WaitForSeconds(s.mobile->Config().clickAwayMs / 1000.0 + 0.5);
        // The plain banner is removed first, so the next picture shows the collapsible one on its
        // own.
        ads->DestroyBanner();
        ads->ShowBanner(true);
        co_await engine::WaitForSeconds(1.0);
        Capture("ads_5_banner_collapsible.png");
        co_await engine::NextFrame();  // the capture is taken when this frame is drawn
        // Added to the second already waited, this outlasts the collapse. The picture before it
        // needs collapseAfterMs to be longer than that second, or it would already show the
        // collapsed banner.
        co_await engine::WaitForSeconds(s.mobile->Config().collapseAfterMs / 1000.0 + 0.5);
        Capture("ads_6_banner_collapsed.png");
        co_await engine::NextFrame();  // the capture is taken when this frame is drawn

        // 4 MREC
        ads->ShowMRECs();
        co_await engine::WaitForSeconds(1.0);
        Capture("ads_7_mrec.png");
        co_await engine::NextFrame();  // the capture is taken when this frame is drawn
        ads->HideMRECs();

        // 5 native panels, placed on the game's canvas
        ads->LoadNativeADsAsync({0, 1});
        // A local copy for the callbacks to capture by value: they then do not depend on the
        // director, and the Ref tests false once the canvas is gone.
        engine::Ref<engine::GameObject> parent = canvas;
        for (int id : {0, 1})
            ads->ShowNativeAsync(id, [parent, id](ZOLT::AdNativeObject* panel) {
                if (!parent) return;
                panel->transform().SetParent(&parent->transform(), false);
                if (auto* rt = panel->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition({0, id == 0 ? 420.f : 120.f});
            });
        co_await engine::WaitForSeconds(2.0);
        Capture("ads_8_native.png");
        co_await engine::NextFrame();  // the capture is taken when this frame is drawn
        ads->HideNativeAsync(0, nullptr);
        ads->HideNativeAsync(1, nullptr);

        // 6 the debugger
        mediator->ShowAdDebugger();
        co_await engine::WaitForSeconds(1.0);
        Capture("ads_9_debugger.png");
        co_await engine::NextFrame();  // the capture is taken when this frame is drawn
        s.max->CloseDebugger();

        co_await engine::WaitForSeconds(2.0);  // the last analytics events go out
        engine::Log::Info("Ads demo: done");
        engine::Engine::Get()->app().Quit();
    }
};

} // namespace

void BuildAdsDemo(engine::AppShell& shell) {
    auto& s = TheStack();
    auto& eng = shell.engine();
    // Input and the UI system come with the app (UIRuntime).
    s.max = &eng.Adopt(sdk::TestMediationSdk::FromServices());
    s.mobile = &eng.Adopt(sdk::TestMobileAds::FromServices());
    // Made current before any of the scene objects below exist, so a component that looks up its
    // SDK while being created finds these.
    sdk::IMediationSdk::SetCurrent(s.max);
    sdk::IMobileAds::SetCurrent(s.mobile);
    s.overlay = &eng.Emplace<sdk::AdOverlay>(s.max, s.mobile);
    s.overlay->Attach(shell.renderSystem());

    auto& scene = eng.scene();
    auto* cam = scene.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    scene.CreateGameObject("MainThreadQueue")->AddComponent<ZOLT::MainThreadQueue>();
    scene.CreateGameObject("AppStateRelay")->AddComponent<sdk::AppStateRelay>();
    auto* fb = scene.CreateGameObject("FireBaseManager")->AddComponent<ZOLT::FireBaseManager>();
    scene.CreateGameObject("AdManager")->AddComponent<ZOLT::AdManager>();

    auto* canvasObj = scene.CreateGameObject("Canvas");
    canvasObj->AddComponent<engine::RectTransform>();
    canvasObj->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::ScreenSpaceCamera;

    auto* mObj = scene.CreateGameObject("AdMHighFather");
    auto* m = mObj->AddComponent<ZOLT::AdMHighFather_AppLovin>();
    ZOLT::ZOLT_Data data;
    // Without the asset the scene is still built and the director still runs, but the ids read
    // from it stay unset and no native panels are made.
    if (ZOLT::ZOLT_Data::Load(data)) {
        m->_MaxSdkKey = data.AppLovin_SDK_Key;
        m->_BannerAdUnitID = data.AppLovin_BannerID;
        m->_InterstitialAdUnitID = data.AppLovin_InterID;
        m->_RewardedAdUnitID = data.AppLovin_RewardID;
        m->_OpenAdUnitIDs = data.AppLovin_ADOpenIDs;
        fb->_adValue = data.EventsToken_AdValue;
        for (size_t i = 0; i < data.AppLovin_NativeAdIDs.size(); ++i) {
            // Comes before the lookup by name. A missing template or copy is skipped without a
            // message, which leaves fewer panels than ids.
            ZOLT::RegisterItemAdTemplate();
            if (auto* tmpl = engine::Resources::LoadTemplate("item_ad"))
                if (auto* copy = engine::Instantiate(tmpl, &mObj->transform()))
                    m->_adNativePanel.push_back(copy->GetComponent<ZOLT::AdNativeObject>());
        }
    } else {
        engine::Log::Error("Ads demo: no ZOLT_Data asset; the mediator has no ad units");
    }
    m->_mrecAdUnitId = "mrec-unit-1";
    m->_popUpNoAd = ZOLT::NoAdPopup::Build(&canvasObj->transform());
    s.mobile->AppStateNotifier().Subscribe([ref = engine::Ref<ZOLT::AdMHighFather_AppLovin>(m)](sdk::AppState st) {
        if (ref) ref->OnAppStateChanged(st);
    });

    auto* director = scene.CreateGameObject("AdsDirector")->AddComponent<AdsDirector>();
    // These must be set before Start runs, since Run uses firebase at once and the mediator two
    // seconds later.
    director->mediator = m;
    director->firebase = fb;
    director->canvas = canvasObj;
}

} // namespace app
