/*
 * Builds a scene in which the framework's services start up behind a loading popup, with a status
 * text beneath it reporting how far they have come. BuildServicesDemo makes the camera and the
 * status screen, then calls BuildServicesScene, which can also fill a scene alone. The components
 * here are not handed to one another at start-up: the wiring and the status text look the managers
 * up through static instances and check for null. Two conditions feed the loading, one polled and
 * one set by an Observer notification. The status text polls too, reading the managers and the
 * files in the services' data directory.
 */
#include "app/demos/ServicesDemo.h"

#include "framework/analytics/FireBaseManager.h"
#include "framework/core/CONSTANT.h"
#include "framework/core/Debug.h"
#include "framework/core/LoadingManager.h"
#include "framework/core/MainThreadQueue.h"
#include "framework/core/MasterLib.h"
#include "framework/core/Observer.h"
#include "framework/core/ZOLT3rdLib.h"
#include "framework/core/ZOLT_Data.h"
#include "framework/localisation/LanguageChild.h"
#include "framework/localisation/LanguageManager.h"
#include "framework/rating/RateController.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/AppShell.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include "framework/localisation/LanguageName.h"
#include "sdk/common/ServicesConfig.h"

#include <fmt/format.h>

#include <any>
#include <fstream>
#include <string>

namespace app {
namespace {

/// The demo's start-up wiring: declares the loading conditions as the game scene's wiring does
/// (0: the language manager exists, 1: the first language notification arrived).
class ServicesDemoWiring : public engine::Component {
    ENGINE_COMPONENT(ServicesDemoWiring)
public:
    // Subscribes in Awake so that the handler is in place before Start sets the loading going. The
    // manager is looked up when the notification arrives, so it need not exist yet at this point.
    void Awake() override {
        if (auto* observer = ZOLT::Observer::Instant())
            observer->Subcribe(ZOLT::CONSTANT::LAN_1ST, [](const std::any&) {
                if (auto* loading = ZOLT::LoadingManager::Instant()) loading->DoneCondition(1);
            });
    }
    void Start() override {
        auto* loading = ZOLT::LoadingManager::Instant();
        if (!loading) return;
        // Condition 0 is a predicate to be asked, while condition 1 is marked from the Awake
        // handler. The 2 passed to Init covers exactly these indexes, so a third condition needs a
        // larger count.
        loading->DoneConditionSelf(0, [] { return ZOLT::LanguageManager::_instant.Get() != nullptr; })
            ->SetMaxTimeLoading(5)
            ->Init(2, [](const std::vector<bool>& flags) {
                // One digit per condition in index order: "10" means the language manager existed
                // but the first language notification had not arrived.
                std::string text;
                for (bool f : flags) text += f ? "1" : "0";
                ZOLT::Debug::Log(fmt::format("Services demo: loading ended, conditions {}", text));
            });
    }
    unsigned FrameCalls() const override { return 0; }
};

// With equal anchors, size is the full extent around that point. With anchors apart it is added to
// the span between them, so {0, 0} to {1, 1} with the default size fills the parent.
engine::RectTransform* Rect(engine::GameObject* g, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 size = {0, 0},
                            glm::vec2 pos = {0, 0}) {
    auto* r = g->AddComponent<engine::RectTransform>();
    r->SetAnchorMin(anchorMin);
    r->SetAnchorMax(anchorMax);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(pos);
    return r;
}

// Makes white text in a 900 by 120 box, placed by pos from the parent's centre. Without a key no
// LanguageChild is added, and the text is left to whoever holds the returned pointer.
engine::Text* Label(engine::Scene& scene, const std::string& name, engine::Transform* parent, glm::vec2 pos, int size,
                    const std::string& key = "") {
    auto* g = scene.CreateGameObject(name, parent);
    Rect(g, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 120}, pos);
    auto* text = g->AddComponent<engine::Text>();
    text->fontSize = size;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->color = {1, 1, 1, 1};
    if (!key.empty()) g->AddComponent<ZOLT::LanguageChild>()->_key = key;
    return text;
}

/// The demo's own screen under the loading popup: what the services have done so far, read
/// twice a second — the loading, the remote configuration, the language, the analytics events
/// recorded and the report file.
class ServicesDemoStatus : public engine::Component {
    ENGINE_COMPONENT(ServicesDemoStatus)
public:
    engine::Ref<engine::Text> _text;
    // The countdown starts at 0, so the first call with a text set reads at once. It restarts at
    // 0.5 rather than carrying the overshoot: with frames of 0.2 s the readings come 0.6 s apart.
    // Unscaled time keeps it going when the game's time scale is 0.
    void Update() override {
        next_ -= engine::Time::UnscaledDeltaTime();
        if (next_ > 0 || !_text) return;
        next_ = 0.5f;
        const std::string dir = sdk::ServicesConfig::DataDir();
        int events = 0;
        {
            // The file is opened and counted afresh at each reading, so the total follows what has
            // been appended. A missing file gives 0, and empty lines are not counted.
            std::ifstream in(dir + "/analytics.jsonl");
            for (std::string line; std::getline(in, line);) events += !line.empty();
        }
        auto* loading = ZOLT::LoadingManager::Instant();
        auto* firebase = ZOLT::FireBaseManager::_instant.Get();
        auto* language = ZOLT::LanguageManager::_instant.Get();
        const bool showing = loading && loading->_loadingPopUp && loading->_loadingPopUp->ActiveSelf();
        // The popup is built hidden, so hidden alone cannot mean finished. Once it has been seen
        // showing, this flag stays set: hidden, showing, hidden reads as running, running, done.
        sawLoading_ = sawLoading_ || showing;
        const bool loaded = sawLoading_ && !showing;
        _text->SetText(fmt::format(
            "Loading: {}\nRemote configuration: {}\nLanguage: {}\nAnalytics events recorded: {}\nReport: {}",
            loaded ? "done" : "running", firebase && firebase->isFetchDOne() ? "fetched and active" : "waiting",
            language ? ZOLT::LanguageNameText(language->_currentLanguage) : "-", events,
            std::ifstream(dir + "/report.txt") ? "report.txt written" : "not yet"));
    }
    unsigned FrameCalls() const override { return kUpdate; }

private:
    float next_ = 0;
    bool sawLoading_ = false;
};

} // namespace

// The Observer is created first and the wiring last, so the wiring's Awake finds the Observer
// already in the scene.
void BuildServicesScene(engine::Scene& scene) {
    auto* services = scene.CreateGameObject("Services");
    services->AddComponent<ZOLT::MainThreadQueue>();
    services->AddComponent<ZOLT::Observer>();

    // The framework root, its initialiser and the one child library of this scene.
    auto* rootObject = scene.CreateGameObject("ZOLT3rdLib");
    auto* root = rootObject->AddComponent<ZOLT::ZOLT3rdLib>();
    auto* masterObject = scene.CreateGameObject("MasterLib", &rootObject->transform());
    masterObject->AddComponent<ZOLT::MasterLib>()->_isInitByOrder = true;
    auto* firebaseObject = scene.CreateGameObject("FireBaseManager", &masterObject->transform());
    auto* firebase = firebaseObject->AddComponent<ZOLT::FireBaseManager>();
    root->_childLibs.emplace_back(firebaseObject);
    // The attribution event tokens are build configuration: they come from the data asset.
    ZOLT::ZOLT_Data data;
    // If the asset does not load, both token fields keep their defaults and the scene is still
    // built.
    if (ZOLT::ZOLT_Data::Load(data)) {
        firebase->_adValue = data.EventsToken_AdValue;
        firebase->_adjsutLevelAchived = data.EventsToken_LevelAchives;
    }

    // The loading popup on a screen canvas.
    auto* canvasObject = scene.CreateGameObject("Canvas");
    canvasObject->AddComponent<engine::RectTransform>();
    canvasObject->AddComponent<engine::Canvas>();
    auto* popup = scene.CreateGameObject("LoadingPopUp", &canvasObject->transform());
    Rect(popup, {0, 0}, {1, 1});
    popup->AddComponent<engine::Image>()->color = {0.12f, 0.1f, 0.2f, 1};
    popup->SetActive(false);
    auto* barObject = scene.CreateGameObject("LoadingBar", &popup->transform());
    Rect(barObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 60}, {0, -200});
    barObject->AddComponent<engine::Image>()->color = {0.3f, 0.3f, 0.35f, 1};
    auto* fill = scene.CreateGameObject("Fill", &barObject->transform());
    // Zero width on the bar's left edge, at the bar's full height; the slider widens it. With a
    // maximum of 100, a value of 25 fills a quarter, 200 of the bar's 800 units.
    auto* fillRect = Rect(fill, {0, 0}, {0, 1});
    fill->AddComponent<engine::Image>()->color = {0.3f, 0.85f, 0.5f, 1};
    auto* bar = barObject->AddComponent<engine::Slider>();
    bar->fillRect = fillRect;
    bar->SetMaxValue(100);
    // The bar only displays progress, so the player must not be able to drag it.
    bar->interactable = false;

    // Placed beside the popup, not under it: a component beneath an inactive object would not be
    // run, and the popup starts inactive.
    auto* loadingObject = scene.CreateGameObject("LoadingManager", &canvasObject->transform());
    auto* loading = loadingObject->AddComponent<ZOLT::LoadingManager>();
    loading->_loadingPopUp = popup;
    loading->_loading = bar;
    loading->_loadingText = Label(scene, "Percent", &popup->transform(), {0, -300}, 48);
    loading->_versionText = Label(scene, "Version", &popup->transform(), {0, -800}, 36);
    Label(scene, "LoadingLabel", &popup->transform(), {0, 0}, 72, "loading");

    // Languages: the table and the setting screen's state, no buttons in this scene.
    auto* language = scene.CreateGameObject("LanguageManager");
    // Condition 0 of the wiring waits for this component's instance.
    language->AddComponent<ZOLT::LanguageManager>();

    // The rating popup, hidden until someone offers it.
    auto* rate = scene.CreateGameObject("RatePopup", &canvasObject->transform());
    rate->AddComponent<ZOLT::RateController>();
    rate->SetActive(false);
    // The root keeps the component itself, so the popup can be reached while its object is
    // inactive.
    root->_popupRate = rate->GetComponent<ZOLT::RateController>();

    scene.CreateGameObject("Wiring")->AddComponent<ServicesDemoWiring>();
}

void BuildServicesDemo(engine::AppShell& shell) {
    engine::Scene& scene = shell.engine().scene();
    auto* camObj = scene.CreateGameObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform().SetPosition({0, 0, -10});
    // The same colour as the popup's image, so the background does not change when the popup goes.
    camObj->AddComponent<engine::Camera>()->backgroundColor = {0.12f, 0.1f, 0.2f, 1};
    // The status screen: made before the services' canvas, so the loading popup covers it.
    auto* canvasObject = scene.CreateGameObject("StatusCanvas");
    canvasObject->AddComponent<engine::RectTransform>();
    canvasObject->AddComponent<engine::Canvas>();
    Label(scene, "StatusTitle", &canvasObject->transform(), {0, 320}, 64)->SetText("Framework services");
    auto* status = Label(scene, "Status", &canvasObject->transform(), {0, 0}, 40);
    // Label's box is 120 high, too low for five lines at size 40, which need at least 200.
    status->rectTransform()->SetSizeDelta({960, 900});
    status->alignment = engine::TextAnchor::MiddleLeft;
    scene.CreateGameObject("StatusWatcher")->AddComponent<ServicesDemoStatus>()->_text = status;
    BuildServicesScene(scene);
}

} // namespace app
