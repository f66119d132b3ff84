/*
 * Puts the play screen on a scene harness with real engine systems and takes it all down again
 * around each test. The constructor registers the systems before any scene object exists; Start
 * then writes the remote values, configures the services and builds the scene. Restart reopens the
 * preference store and builds the scene anew, while the systems and the services' configuration
 * stay as they were. The services and the tests meet in the harness's data folder, so `remote`
 * must be filled before the call that is to fetch it.
 */
#include "game/support/PlayFixture.h"

#include "engine/audio/AudioSystem.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UISystem.h"
#include "framework/ads/AdManager.h"
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/MainThreadQueue.h"
#include "framework/core/MasterLib.h"
#include "framework/core/ZOLT3rdLib.h"
#include "framework/rating/RateController.h"
#include "game/audio/SoundManager.h"
#include "game/play/GameManager.h"
#include "sdk/common/Services.h"
#include "sdk/common/ServicesConfig.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace testing_support {

PlayFixture::PlayFixture() {
    // Preferences and services are process-wide, so what an earlier test left behind is dropped
    // before anything is built.
    engine::PlayerPrefs::Close();
    sdk::ResetAllServices();
    physics = std::make_unique<engine::PhysicsWorld>();
    tweens = std::make_unique<engine::TweenSystem>();
    ui = std::make_unique<engine::UISystem>();
    audio = std::make_unique<engine::AudioSystem>();
    liquid = std::make_unique<engine::LiquidWorld>();
    // The engine gets plain pointers; ownership stays with the fixture, which must remove each
    // system before freeing it.
    h.engine.AddSystem(physics.get());
    h.engine.AddSystem(tweens.get());
    h.engine.AddSystem(ui.get());
    h.engine.AddSystem(audio.get());
    h.engine.AddSystem(liquid.get());
    h.engine.AddSystem(&input);
}

PlayFixture::~PlayFixture() {
    // The scene goes first, while the systems its components talk to still exist; then the
    // systems, each removed from the engine before it is destroyed.
    h.engine.LoadScene("End", nullptr);
    for (auto* g : h.scene().RootObjects()) engine::Destroy(g);
    h.Frame();
    h.engine.RemoveSystem(&input);
    // This is the reverse of the order of registration, `input` having gone first.
    for (engine::System* s : std::initializer_list<engine::System*>{liquid.get(), audio.get(), ui.get(), tweens.get(),
                                                                  physics.get()}) {
        h.engine.RemoveSystem(s);
    }
    // Explicit resets free the systems before the services and preferences are closed; left to the
    // members' own destruction, they would go after.
    liquid.reset();
    audio.reset();
    ui.reset();
    tweens.reset();
    physics.reset();
    sdk::ResetAllServices();
    // Start gave the configuration the address of this fixture's clock, so it is reset while that
    // clock still exists.
    sdk::ServicesConfig::Reset();
    engine::PlayerPrefs::Close();
}

void PlayFixture::WriteRemoteValues() const {
    // Starting from an object makes an empty map write {} instead of null.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : remote) doc[k] = v;
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // caller goes on.
    std::ofstream(h.DataDir() + "/remote.json", std::ios::trunc) << doc.dump();
}

void PlayFixture::Start() {
    const std::string values = h.DataDir() + "/remote.json";
    WriteRemoteValues();
    nlohmann::json services = {
        {"remoteconfig", {{"source", values}, {"fetch_latency_ms", 0}, {"activate_latency_ms", 0}}},
        {"analytics", {{"latency_ms", 0}}},
    };
    sdk::ServicesConfig::LoadText(services.dump(), "test services");
    sdk::ServicesConfig::SetClock(&h.clock);
    // AnalyticsLines reads analytics.jsonl from this same folder.
    sdk::ServicesConfig::SetDataDir(h.DataDir());

    BuildScene();
    // Let the fetch, the activation and the value requests (checked once a second) come through.
    h.RunSeconds(2.5);
}

// Reassigns `ads`, `ratePopup`, `play` and `gm`, so pointers a test copied before Restart belong
// to the earlier scene.
void PlayFixture::BuildScene() {
    auto& scene = h.scene();
    scene.CreateGameObject("MainThreadQueue")->AddComponent<ZOLT::MainThreadQueue>();
    auto* firebase = scene.CreateGameObject("FireBaseManager")->AddComponent<ZOLT::FireBaseManager>();
    scene.CreateGameObject("AdManager")->AddComponent<ZOLT::AdManager>();
    ads = scene.CreateGameObject("Mediator")->AddComponent<FakeMediator>();
    auto* root = scene.CreateGameObject("ZOLT3rdLib")->AddComponent<ZOLT::ZOLT3rdLib>();
    root->_isAutoInit = false;   // the fixture starts its services itself
    auto* popup = scene.CreateGameObject("RatePopup");
    root->_popupRate = popup->AddComponent<ZOLT::RateController>();
    popup->SetActive(false);
    ratePopup = popup;
    scene.CreateGameObject("SoundManager")->AddComponent<game::SoundManager>();
    play = game::PlayScene::Build();
    gm = play.gameManager;
    h.Frame();
    firebase->Init(nullptr);
}

void PlayFixture::Restart() {
    // The path is taken before Close, so that the same store is opened again.
    const std::string store = engine::PlayerPrefs::Path();
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::Open(store);
    WriteRemoteValues();
    h.engine.LoadScene("Game", [this](engine::Scene&) { BuildScene(); });
    h.RunSeconds(2.5);
}

void PlayFixture::LoadingDone() { gm->isLoadingDone = true; }

std::vector<std::string> PlayFixture::AnalyticsLines(const std::string& event) const {
    std::vector<std::string> out;
    std::ifstream in(h.DataDir() + "/analytics.jsonl");
    std::string line;
    // The quotes make the match exact: `play` does not find "play_end". A file not yet written
    // gives an empty list.
    while (std::getline(in, line))
        if (line.find("\"" + event + "\"") != std::string::npos) out.push_back(line);
    return out;
}

} // namespace testing_support
