#include "app/GameScene.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/resources/Resources.h"
#include "engine/core/Scene.h"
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
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/LoadingManager.h"
#include "framework/core/MainThreadQueue.h"
#include "framework/core/MasterLib.h"
#include "framework/core/ZOLT3rdLib.h"
#include "framework/core/ZOLT_Data.h"
#include "framework/ads/ItemAdTemplate.h"
#include "framework/core/Observer.h"
#include "framework/localisation/LanguageManager.h"
#include "framework/rating/RateController.h"
#include "game/audio/SoundManager.h"
#include "game/menus/CustomLib.h"
#include "game/menus/DrinkMenuBuilder.h"
#include "game/menus/MenuSelection.h"
#include "game/menus/screenshot.h"
#include "sdk/mediation/AdOverlay.h"
#include "sdk/mediation/TestMediationSdk.h"
#include "sdk/mobileads/AppStateRelay.h"
#include "sdk/mobileads/TestMobileAds.h"
#include "game/play/GameManager.h"
#include "game/play/PlayScene.h"

#include <memory>
#include <vector>

namespace app {

namespace {

/// The systems of the game scene.
struct GameSystems {
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::TweenSystem> tweens;
    std::unique_ptr<engine::AudioSystem> audio;
    std::unique_ptr<engine::LiquidWorld> liquid;
    std::unique_ptr<sdk::TestMediationSdk> mediation;
    std::unique_ptr<sdk::TestMobileAds> mobileAds;
    // Draws the test network's ads above the game and takes their close and click presses.
    std::unique_ptr<sdk::AdOverlay> adOverlay;
};

/// Owns the systems from inside the scene, so they go with the engine that uses them: the
/// scene's objects are destroyed inside the engine's destructor, while the clock the SDK
/// stand-ins' workers sleep on still exists. Created last, so it is destroyed after every other
/// object of the scene (their colliders still unregister from a live physics world).
class GameSystemsKeeper : public engine::Component {
    ENGINE_COMPONENT(GameSystemsKeeper)
public:
    std::shared_ptr<GameSystems> systems;
    engine::Engine* engine = nullptr;
    ~GameSystemsKeeper() override {
        if (!systems || systems.use_count() > 1 || !engine) return;
        for (engine::System* sys : std::initializer_list<engine::System*>{
                 systems->adOverlay.get(), systems->mobileAds.get(), systems->mediation.get(), systems->liquid.get(),
                 systems->audio.get(), systems->tweens.get(), systems->physics.get()})
            if (sys) engine->RemoveSystem(sys);
        systems->adOverlay.reset();
        systems->mobileAds.reset();
        systems->mediation.reset();
        systems->liquid.reset();
        systems->audio.reset();
        systems->tweens.reset();
        systems->physics.reset();
    }
    unsigned FrameCalls() const override { return 0; }
};

/// Shows the home screen once loading is over and the drink menu, built at its end, has been
/// hidden again. If a drink was started from the menu in between, the player is in a level and
/// the home screen waits for its own controls.
class HomeScreenGate : public engine::Component {
    ENGINE_COMPONENT(HomeScreenGate)
public:
    engine::Ref<engine::GameObject> home;
    engine::Ref<engine::GameObject> menu;
    bool loaded = false;

    void Start() override {
        engine::Ref<HomeScreenGate> self(this);
        if (auto* loading = ZOLT::LoadingManager::Instant())
            loading->AddOnDoneLoadingAsync([self](const std::vector<bool>&) {
                if (self) self->loaded = true;
            });
    }
    void Update() override {
        if (!loaded || !home || !menu || menu->ActiveSelf()) return;
        auto* gm = game::GameManager::Instant();
        const bool playing = gm && gm->CanvasGame() && gm->CanvasGame()->ActiveSelf();
        if (!playing) home->SetActive(true);
        SetEnabled(false);
    }
    unsigned FrameCalls() const override { return kUpdate; }
};

/// The loading screen: a full-screen panel with the title, the places where the first launch
/// shows native ads 0 and 1, the progress bar with its percentage and the version. On a canvas
/// above the game that is not a screen-space overlay, so the native panels on it count.
void BuildLoadingScreen(engine::Scene& scene, ZOLT::LoadingManager& loading, std::vector<ZOLT::AdNativeObject*>& panels) {
    auto fill = [](engine::GameObject* g) {
        auto* r = g->AddComponent<engine::RectTransform>();
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({1, 1});
        r->SetSizeDelta({0, 0});
        return r;
    };
    auto place = [](engine::GameObject* g, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
        auto* r = g->AddComponent<engine::RectTransform>();
        r->SetAnchorMin(anchor);
        r->SetAnchorMax(anchor);
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(position);
        return r;
    };
    auto label = [&scene, &fill](engine::GameObject* parent, const std::string& text, int size) {
        auto* g = scene.CreateGameObject("Label", &parent->transform());
        fill(g);
        auto* t = g->AddComponent<engine::Text>();
        t->SetText(text);
        t->fontSize = size;
        t->color = {0.23f, 0.16f, 0.29f, 1};
        t->alignment = engine::TextAnchor::MiddleCenter;
        t->raycastTarget = false;
        return t;
    };
    auto* canvasObject = scene.CreateGameObject("LoadingCanvas");
    fill(canvasObject);
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    canvas->sortingOrder = 500;
    canvas->referenceResolution = {1080, 1920};
    canvas->matchWidthOrHeight = 0.5f;

    auto* screen = scene.CreateGameObject("LoadingScreen", &canvasObject->transform());
    fill(screen);
    screen->AddComponent<engine::Image>()->sprite = engine::Resources::LoadSprite("Sprites/UI/background", 50.0f);
    auto* title = scene.CreateGameObject("LoadingTitle", &screen->transform());
    place(title, {0.5f, 1.0f}, {0, -260}, {1000, 200});
    label(title, "Tilt & Sip", 130);
    for (int id : {0, 1}) {
        auto* panel = static_cast<size_t>(id) < panels.size() ? panels[static_cast<size_t>(id)] : nullptr;
        if (!panel) continue;
        panel->transform().SetParent(&screen->transform(), false);
        if (auto* r = panel->GetComponent<engine::RectTransform>()) {
            r->SetAnchorMin({0.5f, 0.5f});
            r->SetAnchorMax({0.5f, 0.5f});
            r->SetAnchoredPosition({0, id == 0 ? 260.0f : -180.0f});
        }
        panel->transform().SetLocalScale(glm::vec3(1.6f));
    }
    auto* bar = scene.CreateGameObject("LoadingBar", &screen->transform());
    place(bar, {0.5f, 0.0f}, {0, 420}, {760, 56});
    bar->AddComponent<engine::Image>()->color = {0.23f, 0.16f, 0.29f, 0.25f};
    auto* fillObject = scene.CreateGameObject("Fill", &bar->transform());
    auto* fillRect = fill(fillObject);
    fillObject->AddComponent<engine::Image>()->color = {1.0f, 0.48f, 0.66f, 1.0f};
    auto* slider = bar->AddComponent<engine::Slider>();
    slider->fillRect = fillRect;
    slider->SetMaxValue(100);
    slider->interactable = false;
    auto* percent = scene.CreateGameObject("LoadingPercent", &screen->transform());
    place(percent, {0.5f, 0.0f}, {0, 500}, {400, 70});
    auto* version = scene.CreateGameObject("Version", &screen->transform());
    place(version, {0.5f, 0.0f}, {0, 80}, {800, 60});
    loading._loading = slider;
    loading._loadingPopUp = screen;
    loading._loadingText = label(percent, "0%", 44);
    loading._versionText = label(version, "", 34);
}

} // namespace

void BuildGameScene(engine::AppShell& shell) {
    engine::Engine& e = shell.engine();
    auto owned = std::make_shared<GameSystems>();
    GameSystems& s = *owned;
    s.physics = std::make_unique<engine::PhysicsWorld>();
    s.tweens = std::make_unique<engine::TweenSystem>();
    s.audio = std::make_unique<engine::AudioSystem>();
    s.liquid = std::make_unique<engine::LiquidWorld>();
    // The ad SDK stand-ins, configured by the "mediation" and "mobileads" sections of the
    // services file.
    s.mediation = sdk::TestMediationSdk::FromServices();
    s.mobileAds = sdk::TestMobileAds::FromServices();
    s.adOverlay = std::make_unique<sdk::AdOverlay>(s.mediation.get(), s.mobileAds.get());
    // Input and the UI system come with the app (UIRuntime).
    for (engine::System* sys : std::initializer_list<engine::System*>{s.physics.get(), s.tweens.get(), s.audio.get(),
                                                                    s.liquid.get(), s.mediation.get(),
                                                                    s.mobileAds.get(), s.adOverlay.get()})
        if (sys) e.AddSystem(sys);
    s.adOverlay->Attach(shell.renderSystem());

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
    ads->UseSdks(s.mediation.get(), s.mobileAds.get());
    // The SDK key and the ad units are build configuration, read from the ZOLT_Data asset.
    // One native panel per native unit: 0 and 1 show on the loading screen of a first launch,
    // 2 and 3 in the drink menu's two native places.
    std::vector<ZOLT::AdNativeObject*> panels;
    if (ZOLT::ZOLT_Data data; ZOLT::ZOLT_Data::Load(data)) {
        ads->_MaxSdkKey = data.AppLovin_SDK_Key;
        ads->_BannerAdUnitID = data.AppLovin_BannerID;
        ads->_InterstitialAdUnitID = data.AppLovin_InterID;
        ads->_RewardedAdUnitID = data.AppLovin_RewardID;
        ads->_OpenAdUnitIDs = data.AppLovin_ADOpenIDs;
        ZOLT::RegisterItemAdTemplate();
        auto* itemAd = engine::Resources::LoadTemplate("item_ad");
        for (size_t i = 0; i < data.AppLovin_NativeAdIDs.size(); ++i) {
            ZOLT::AdNativeObject* panel = nullptr;
            if (i < 2) {
                if (auto* copy = itemAd ? engine::Instantiate(itemAd, &mediator->transform()) : nullptr)
                    panel = copy->GetComponent<ZOLT::AdNativeObject>();
            } else {
                panel = game::DrinkMenuBuilder::BuildTileAdPanel(mediator, "NativePanel " + std::to_string(i));
            }
            ads->_adNativePanel.emplace_back(panel);
            panels.push_back(panel);
        }
    }
    root->_childLibs = {firebase, mediator};
    scene.CreateGameObject("AdManager")->AddComponent<ZOLT::AdManager>();
    scene.CreateGameObject("SoundManager")->AddComponent<game::SoundManager>();
    // The event bus and the languages: the language manager's "LAN_1ST" notice decides which
    // native ads the loading screen waits for.
    scene.CreateGameObject("Observer")->AddComponent<ZOLT::Observer>();
    scene.CreateGameObject("LanguageManager")->AddComponent<ZOLT::LanguageManager>();
    auto* loading = scene.CreateGameObject("LoadingManager")->AddComponent<ZOLT::LoadingManager>();
    // The start of the scene: loading conditions, the app-open ad, the drink menu, click sounds.
    scene.CreateGameObject("CustomLib")->AddComponent<game::CustomLib>();
    scene.CreateGameObject("Screenshot")->AddComponent<game::screenshot>();

    game::PlayScene play = game::PlayScene::Build();
    game::DrinkMenuBuilder::Built menus = game::DrinkMenuBuilder::Build(play);
    // The mediator shows the rising no-ad notice when a rewarded video is asked for and none is
    // ready (a locked drink, cup or topping).
    ads->_popUpNoAd = menus.noAdNotice;
    // Buffet mode: its control goes into menus.modeRow ("ModeRow" on the home screen, beside
    // "Play"), wired here like "Play" in DrinkMenuBuilder.
    // Built after the play screen: its canvas is drawn above everything else.
    BuildLoadingScreen(scene, *loading, panels);
    auto* gate = scene.CreateGameObject("HomeScreenGate")->AddComponent<HomeScreenGate>();
    gate->home = menus.home;
    gate->menu = menus.menu ? &menus.menu->gameObject() : nullptr;
    auto* keeper = scene.CreateGameObject("GameSystems")->AddComponent<GameSystemsKeeper>();
    keeper->systems = std::move(owned);
    keeper->engine = &e;
    engine::Log::Info("Game scene: " + std::to_string(play.levels.size()) + " drinks, " +
                      std::to_string(play.cups.size()) + " cups");
}

} // namespace app
