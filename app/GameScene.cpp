#include "app/GameScene.h"

#include "app/HomeScreen.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/resources/Resources.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/ads/AdMHighFather_AppLovin.h"
#include "framework/ads/AdManager.h"
#include "framework/ads/AdNativeObject.h"
#include "framework/ads/ItemAdTemplate.h"
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/LoadingManager.h"
#include "framework/core/MainThreadQueue.h"
#include "framework/core/MasterLib.h"
#include "framework/core/Observer.h"
#include "framework/core/ZOLT3rdLib.h"
#include "framework/core/ZOLT_Data.h"
#include "framework/localisation/LanguageManager.h"
#include "framework/rating/RateController.h"
#include "game/audio/SoundManager.h"
#include "sdk/mediation/AdOverlay.h"
#include "sdk/mediation/TestMediationSdk.h"
#include "sdk/mobileads/AppStateRelay.h"
#include "sdk/mobileads/TestMobileAds.h"
#include "game/menus/AdPopUpMoving.h"
#include "game/menus/CustomLib.h"
#include "game/menus/DrinkMenuBuilder.h"
#include "game/menus/MenuSelection.h"
#include "game/menus/screenshot.h"
#include "game/play/GameManager.h"
#include "game/play/PlayScene.h"
#include "game/play/UiBuild.h"

#include <memory>
#include <vector>

namespace app {

namespace {

/// The notice the ad facade shows when no ad is ready: it rises from the middle of the screen
/// and fades out.
engine::GameObject* BuildNoAdNotice(engine::GameObject& canvas) {
    engine::Scene& scene = *canvas.scene();
    auto* notice = game::UiBuild::Node(scene, "NoAdNotice", &canvas);
    game::UiBuild::Rect(notice, {0.5f, 0.5f}, {0, -200}, {760, 170});
    game::UiBuild::ImageOf(notice, "Sprites/UI/panel")->raycastTarget = false;
    auto* label = game::UiBuild::Node(scene, "NoAdText", notice);
    game::UiBuild::Rect(label, {0.5f, 0.5f}, {0, -10}, {700, 110});
    game::UiBuild::Label(label, "No ad right now, try again soon", 44);
    notice->AddComponent<game::AdPopUpMoving>();
    notice->SetActive(false);
    return notice;
}

} // namespace

void BuildGameScene(engine::AppShell& shell) {
    engine::Engine& e = shell.engine();
    // The engine owns the scene's systems and ends them after the scene. Input and the UI
    // system come with the app (UIRuntime).
    e.Emplace<engine::PhysicsWorld>();
    e.Emplace<engine::TweenSystem>();
    e.Emplace<engine::AudioSystem>();
    e.Emplace<engine::LiquidWorld>();
    // The ad SDK stand-ins, configured by the "mediation" and "mobileads" sections of the
    // services file; the overlay draws their ads above the game and takes their presses.
    auto& mediation = e.Adopt(sdk::TestMediationSdk::FromServices());
    auto& mobileAds = e.Adopt(sdk::TestMobileAds::FromServices());
    e.Emplace<sdk::AdOverlay>(&mediation, &mobileAds).Attach(shell.renderSystem());

    engine::PlayerPrefs::Open(shell.app().PersistentDataPath() + "/prefs.sqlite");
    engine::Scene& scene = e.scene();
    scene.CreateGameObject("MainThreadQueue")->AddComponent<ZOLT::MainThreadQueue>();
    // Background and foreground reach the mobile-ads SDK, so the resume-ad rules apply in play.
    scene.CreateGameObject("AppStateRelay")->AddComponent<sdk::AppStateRelay>();
    // The framework root starts its child libraries (analytics and remote configuration, then
    // the ad mediator) on its first frame.
    auto* rootObject = scene.CreateGameObject("ZOLT3rdLib");
    auto* root = rootObject->AddComponent<ZOLT::ZOLT3rdLib>();
    auto* master = scene.CreateGameObject("MasterLib", &rootObject->transform());
    master->AddComponent<ZOLT::MasterLib>();
    auto* firebase = scene.CreateGameObject("FireBaseManager", &master->transform());
    firebase->AddComponent<ZOLT::FireBaseManager>();
    auto* mediator = scene.CreateGameObject("AdMediator", &master->transform());
    auto* ads = mediator->AddComponent<ZOLT::AdMHighFather_AppLovin>();
    ads->UseSdks(&mediation, &mobileAds);
    // The SDK key and the ad units are build configuration, read from the ZOLT_Data asset.
    if (ZOLT::ZOLT_Data data; ZOLT::ZOLT_Data::Load(data)) {
        ads->_MaxSdkKey = data.AppLovin_SDK_Key;
        ads->_BannerAdUnitID = data.AppLovin_BannerID;
        ads->_InterstitialAdUnitID = data.AppLovin_InterID;
        ads->_RewardedAdUnitID = data.AppLovin_RewardID;
        ads->_OpenAdUnitIDs = data.AppLovin_ADOpenIDs;
    }
    // Native ads 2 and 3 are drawn in the drink menu's two ad tiles; 0 and 1 on the home screen
    // while the game loads (a first launch shows them there and loading waits for them).
    ZOLT::RegisterItemAdTemplate();
    ads->_adNativePanel.assign(4, nullptr);
    auto nativePanel = [&](int id, engine::Transform* parent) -> engine::GameObject* {
        auto* tmpl = engine::Resources::LoadTemplate("item_ad");
        auto* copy = tmpl ? engine::Instantiate(tmpl, parent) : nullptr;
        if (!copy) return nullptr;
        copy->name = "NativeAd " + std::to_string(id);
        copy->SetActive(false);
        ads->_adNativePanel[static_cast<size_t>(id)] = copy->GetComponent<ZOLT::AdNativeObject>();
        return copy;
    };
    for (int id : {2, 3}) nativePanel(id, &mediator->transform());
    root->_childLibs = {firebase, mediator};
    scene.CreateGameObject("AdManager")->AddComponent<ZOLT::AdManager>();
    scene.CreateGameObject("SoundManager")->AddComponent<game::SoundManager>();
    {
        // The loading screen's progress bar: the game shows no loading picture of its own.
        auto* bar = scene.CreateGameObject("LoadingBar");
        bar->AddComponent<engine::RectTransform>();
        auto* slider = bar->AddComponent<engine::Slider>();
        slider->SetMaxValue(100);
        slider->interactable = false;
        auto* loading = scene.CreateGameObject("LoadingManager")->AddComponent<ZOLT::LoadingManager>();
        loading->_loading = slider;
        loading->_loadingPopUp = bar;
    }
    // The event bus and the languages: "LAN_1ST" tells the scene's start which native ads to load.
    scene.CreateGameObject("Observer")->AddComponent<ZOLT::Observer>();
    scene.CreateGameObject("LanguageManager")->AddComponent<ZOLT::LanguageManager>();
    // The scene's start: loading conditions, the app-open ad, the drink menu after loading.
    scene.CreateGameObject("CustomLib")->AddComponent<game::CustomLib>();
    scene.CreateGameObject("Screenshot")->AddComponent<game::screenshot>();
    game::PlayScene play = game::PlayScene::Build();
    auto drinkMenu = game::DrinkMenuBuilder::Build(*play.canvas, play.levels);
    auto* home = HomeScreen::Build(play, *drinkMenu.menu, *drinkMenu.home);
    if (home && home->loading) {
        // Above and below the "Loading..." label; they go with it once loading is done.
        auto* slots = scene.CreateGameObject("LoadingAds", &home->loading->transform());
        game::UiBuild::Fill(slots);
        slots->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::ScreenSpaceCamera;
        for (auto [id, y] : {std::pair{0, 300.0f}, std::pair{1, -300.0f}})
            if (auto* panel = nativePanel(id, &slots->transform()))
                if (auto* rect = panel->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({0, y});
    }
    ads->_popUpNoAd = BuildNoAdNotice(play.canvas->gameObject());
    engine::Log::Info("Game scene: " + std::to_string(play.levels.size()) + " drinks, " +
                      std::to_string(play.cups.size()) + " cups");
}

} // namespace app
