#include "app/GameScene.h"

#include "app/BackKey.h"
#include "app/CameraButtonLook.h"
#include "game/scene/GamePopups.h"
#include "app/GameServices.h"
#include "app/NoticePlace.h"
#include "game/scene/HomeScreen.h"
#include "game/scene/SettingsScreen.h"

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
#include "sdk/mobileads/TestMobileAds.h"
#include "sdk/common/ServicesConfig.h"
#include "game/play/CameraRenderer.h"
#include "game/menus/AdPopUpMoving.h"
#include "game/menus/CustomLib.h"
#include "game/content/ContentLibrary.h"
#include "game/scene/DrinkMenuBuilder.h"
#include "game/menus/MenuBuffet.h"
#include "game/menus/MenuSelection.h"
#include "game/devtools/screenshot.h"
#include "game/play/GameManager.h"
#include "game/scene/PlayScene.h"
#include "game/scene/UiBuild.h"

#include <memory>
#include <vector>

namespace app {

namespace {

/// How far the no-ad notice rises while it fades (NoticePlace says where it rests).
constexpr float kNoAdRise = 60;

/// The notice the ad facade shows when no ad is ready: a toast that rises a little and fades
/// out, in a free band of the screen beneath (NoticePlace), under every title and clear of the cup.
engine::GameObject* BuildNoAdNotice(engine::GameObject& canvas, engine::GameObject* playScreen) {
    engine::Scene& scene = *canvas.scene();
    // Where the notice rests when it shows (AdPopUpMoving puts it at its parent's centre): made
    // at the top centre of the screen, then placed.
    auto* place = game::UiBuild::Node(scene, "NoAdPlace", &canvas);
    game::UiBuild::Rect(place, {0.5f, 1.0f}, {0, 0}, {0, 0});
    auto* notice = game::UiBuild::Node(scene, "NoAdNotice", place);
    game::UiBuild::Rect(notice, {0.5f, 0.5f}, {0, -kNoAdRise}, {720, 120});
    game::UiBuild::ImageOf(notice, "Sprites/UI/card")->raycastTarget = false;
    auto* label = game::UiBuild::Node(scene, "NoAdText", notice);
    game::UiBuild::Rect(label, {0.5f, 0.5f}, {0, 0}, {660, 96});
    game::UiBuild::Translated(game::UiBuild::Label(label, "No ad right now, try again soon", 40), "no_ad_now");
    notice->AddComponent<game::AdPopUpMoving>();
    notice->SetActive(false);
    auto* placing = place->AddComponent<NoticePlace>();
    placing->playScreen = playScreen;
    placing->rise = kNoAdRise;
    return notice;
}

/// The play screen's own row of controls, in the top left corner above the valves (whose row
/// may span the play area, four of them wide): "PlayHome" leaves the
/// level for the drink menu as the drinking phase's back control does, "PlaySettings" opens the
/// settings over the level, "PlayCamera" turns the rear-camera picture on and off
/// (CameraRenderer::TriggerCam). Answers the home control.
engine::Button* BuildPlayScreenControls(const game::PlayScene& play, game::SettingsScreen& settings) {
    auto* controls = play.gameManager->CanvasGame();
    auto* row = game::UiBuild::Node(*controls->scene(), "PlayControls", controls);
    game::UiBuild::Rect(row, {0.0f, 1.0f}, {200, -90}, {360, 120});
    game::UiBuild::CentredLine(row, true, 10);
    auto button = [&](const char* name, const char* sprite) {
        return game::UiBuild::ButtonOf(row, name, sprite, {0.5f, 0.5f}, {0, 0}, {110, 110}, "");
    };
    auto* home = button("PlayHome", "Sprites/UI/button_home");
    auto* settingsButton = button("PlaySettings", "Sprites/UI/button_settings");
    auto* camera = button("PlayCamera", "Sprites/UI/button_camera");
    engine::Ref<engine::Button> backRef(play.backButton);
    home->onClick.AddListener([backRef] {
        if (backRef) backRef->onClick.Invoke();
    });
    engine::Ref<game::SettingsScreen> settingsRef(&settings);
    settingsButton->onClick.AddListener([settingsRef] {
        if (settingsRef) settingsRef->Open();
    });
    engine::Ref<game::GameManager> gmRef(play.gameManager);
    camera->onClick.AddListener([gmRef] {
        if (gmRef && gmRef->_cameraRenderer) gmRef->_cameraRenderer->TriggerCam();
    });
    // Crossed out while the camera picture is off, as the settings' toggles show theirs.
    auto* look = camera->gameObject().AddComponent<CameraButtonLook>();
    look->camera = play.gameManager->_cameraRenderer.Get();
    look->icon = static_cast<engine::Image*>(camera->targetGraphic.Get());
    look->on = engine::Resources::LoadSprite("Sprites/UI/button_camera", game::ContentLibrary::kPixelsPerUnit);
    look->off = engine::Resources::LoadSprite("Sprites/UI/button_camera_off", game::ContentLibrary::kPixelsPerUnit);
    look->icon->sprite = look->off;
    return home;
}

} // namespace

void BuildGameScene(engine::AppShell& shell) { BuildGameScene(shell, GameSceneOptions{}); }

void BuildGameScene(engine::AppShell& shell, const GameSceneOptions& options) {
    engine::Engine& e = shell.engine();
    // The scene loads nearly every sprite as it is built: decoded together on the cores first.
    engine::Resources::PreloadImages("Sprites");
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
    // The framework root starts its child libraries (analytics and remote configuration, then
    // the ad mediator) on its first frame.
    auto* rootObject = scene.CreateGameObject("ZOLT3rdLib");
    auto* root = rootObject->AddComponent<ZOLT::ZOLT3rdLib>();
    auto* master = scene.CreateGameObject("MasterLib", &rootObject->transform());
    master->AddComponent<ZOLT::MasterLib>();
    auto* firebase = scene.CreateGameObject("FireBaseManager", &master->transform());
    auto* analytics = firebase->AddComponent<ZOLT::FireBaseManager>();
    auto* mediator = scene.CreateGameObject("AdMediator", &master->transform());
    auto* ads = mediator->AddComponent<ZOLT::AdMHighFather_AppLovin>();
    ads->UseSdks(&mediation, &mobileAds);
    // The SDK key, the ad units and the attribution event tokens are build configuration, read
    // from the ZOLT_Data asset.
    if (ZOLT::ZOLT_Data data; ZOLT::ZOLT_Data::Load(data)) {
        analytics->_adValue = data.EventsToken_AdValue;
        analytics->_adjsutLevelAchived = data.EventsToken_LevelAchives;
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
        // A press on the panel is a press on the ad's registered views: the mobile-ads SDK takes
        // it (the phone's SDK catches it itself) and reports the click to the mediator.
        auto* click = copy->AddComponent<engine::Button>();
        engine::Ref<ZOLT::AdMHighFather_AppLovin> mediatorRef(ads);
        sdk::TestMobileAds* mobile = &mobileAds;
        click->onClick.AddListener([mediatorRef, mobile, id] {
            auto* m = mediatorRef.Get();
            if (!m || !mobile || static_cast<size_t>(id) >= m->_nativeAd.size() || !m->_nativeAd[id]) return;
            if (!mobile->ClickNative(m->_nativeAd[id].get()))
                engine::Log::Warning("Native ad " + std::to_string(id) + ": the click reached no registered view");
        });
        copy->SetActive(false);
        ads->_adNativePanel[static_cast<size_t>(id)] = copy->GetComponent<ZOLT::AdNativeObject>();
        return copy;
    };
    for (int id : {2, 3}) nativePanel(id, &mediator->transform());
    root->_childLibs = {firebase, mediator};
    scene.CreateGameObject("AdManager")->AddComponent<ZOLT::AdManager>();
    scene.CreateGameObject("SoundManager")->AddComponent<game::SoundManager>();
    // The loading manager; its screen is the home screen's, wired below.
    auto* loading = scene.CreateGameObject("LoadingManager")->AddComponent<ZOLT::LoadingManager>();
    // The event bus and the languages: "LAN_1ST" tells the scene's start which native ads to load.
    scene.CreateGameObject("Observer")->AddComponent<ZOLT::Observer>();
    auto* languages = scene.CreateGameObject("LanguageManager")->AddComponent<ZOLT::LanguageManager>();
    // The scene's start: loading conditions, the app-open ad, the drink menu after loading.
    scene.CreateGameObject("CustomLib")->AddComponent<game::CustomLib>();
    scene.CreateGameObject("Screenshot")->AddComponent<game::screenshot>();
    game::PlayScene play = game::PlayScene::Build();
    auto drinkMenu = game::DrinkMenuBuilder::Build(*play.canvas, play.levels);
    auto* home = game::HomeScreen::Build(play, *drinkMenu.menu, *drinkMenu.home);
    if (home) {
        loading->_loadingPopUp = home->loading;
        loading->_loading = home->loadingBar;
        loading->_loadingText = home->loadingPercent;
        loading->_versionText = home->versionText;
    }
    if (home && home->loading) {
        // Between the title and the "Loading..." label, and below the bar; they go with the loading
        // screen once loading is done.
        auto* slots = scene.CreateGameObject("LoadingAds", &home->loading->transform());
        game::UiBuild::Fill(slots);
        slots->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::ScreenSpaceCamera;
        for (auto [id, y] : {std::pair{0, 100.0f}, std::pair{1, -560.0f}})
            if (auto* panel = nativePanel(id, &slots->transform()))
                if (auto* rect = panel->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({0, y});
    }
    ads->_popUpNoAd = BuildNoAdNotice(play.canvas->gameObject(), play.gameManager->CanvasGame());

    // The developer mode, from the command line or the services file.
    root->_isShowDebug = options.developer ||
                         sdk::ReadBool(sdk::ServicesConfig::Section("game"), "game", "developer", false);
    if (root->_isShowDebug) engine::Log::Info("Game scene: developer mode on");
    if (auto* debug = play.gameManager->debug_ads_break.Get()) debug->gameObject().SetActive(root->_isShowDebug);

    // Settings, popups and the ways out of every screen, over everything else.
    engine::GameObject& canvas = play.canvas->gameObject();
    auto* settings = game::SettingsScreen::Build(canvas, *play.uiManager);
    // The language screen is the settings screen, which hosts the language buttons (the manager,
    // created above, takes them in its creation hook, before the screen closes in its own); the menu
    // screen is the home screen. A later launch shows the home screen with the settings closed;
    // the chosen button carries the full dot and white text, the others the ring and black.
    languages->_canvasSetting = &settings->gameObject();
    languages->_canvasMenu = home ? &home->gameObject() : nullptr;
    languages->_languageBtnManager = settings->languageButtons;
    languages->_selectedLan = engine::Resources::LoadSprite("Sprites/UI/page_dot", game::ContentLibrary::kPixelsPerUnit);
    languages->_normalLan = engine::Resources::LoadSprite("Sprites/UI/page_dot_ring", game::ContentLibrary::kPixelsPerUnit);
    languages->choose_color = glm::vec4(1.0f);
    languages->normal_color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    auto* playHome = BuildPlayScreenControls(play, *settings);
    auto* rate = game::BuildRatePopup(canvas, *root);
    auto* forceUpdate = game::BuildForceUpdatePopup(canvas, *root);
    auto* notice = game::BuildNoticePanel(canvas, *root);
    game::BuildNoInternetIndicator(canvas, *root);
    engine::Ref<game::SettingsScreen> settingsRef(settings);
    if (home && home->settingsButton)
        home->settingsButton->onClick.AddListener([settingsRef] {
            if (settingsRef) settingsRef->Open();
        });
    auto* back = scene.CreateGameObject("BackKey")->AddComponent<BackKey>();
    // Over a full-screen ad or the debugger the key closes it once it may be closed, as a
    // phone's ad activity does, and reaches nothing beneath.
    back->takenAbove = [mediation = &mediation] {
        if (!mediation) return false;
        for (const sdk::AdSurface& surface : mediation->Surfaces()) {
            using Kind = sdk::AdSurface::Kind;
            if (surface.kind == Kind::Debugger) {
                mediation->CloseDebugger();
                return true;
            }
            if (surface.kind == Kind::Interstitial || surface.kind == Kind::Rewarded || surface.kind == Kind::AppOpen) {
                if (surface.closable) mediation->CloseAd();
                return true;
            }
        }
        return false;
    };
    back->Add(forceUpdate, root->_forceUpdateNo.Get());
    back->Add(&rate->gameObject(), rate->_noThankButton.Get());
    back->Add(notice, notice->GetComponentInChildren<engine::Button>(true));
    back->Add(&settings->gameObject(), settings->closeButton.Get());
    back->Add(drinkMenu.popup, drinkMenu.closePopup);
    back->Add(play.gameManager->ButtonBack.Get(), play.backButton);
    back->Add(&play.menuBuffet->gameObject(), play.buffetHome);
    back->Add(play.gameManager->CanvasGame(), playHome);
    back->Add(&drinkMenu.menu->gameObject(), drinkMenu.home);
    if (home)
        back->Add(home->controls.Get(), [] {
            if (auto* gm = game::GameManager::Instant()) gm->Quit();
        });
    // The SDKs registered as the platform's, app-state changes to them, the live-ops bundle.
    GameServices::Place(scene, &mediation, &mobileAds, home ? home->controls.Get() : nullptr);
    engine::Log::Info("Game scene: " + std::to_string(play.levels.size()) + " drinks, " +
                      std::to_string(play.cups.size()) + " cups");
}

} // namespace app
