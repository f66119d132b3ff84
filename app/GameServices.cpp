#include "app/GameServices.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/localisation/LanguageChild.h"
#include "game/bundles/BundleColorLoader.h"
#include "game/bundles/BundleWebLoader.h"
#include "game/play/CONSTANTS.h"
#include "game/scene/UiBuild.h"
#include "sdk/common/ServicesConfig.h"
#include "sdk/mediation/IMediationSdk.h"
#include "sdk/mobileads/AppStateRelay.h"
#include "sdk/mobileads/IMobileAds.h"

#include <string>

namespace app {

using game::UiBuild;

GameServices* GameServices::Place(engine::Scene& scene, sdk::IMediationSdk* mediation, sdk::IMobileAds* mobileAds,
                                  engine::GameObject* eventParent) {
    auto* object = scene.CreateGameObject("GameServices");
    auto* services = object->AddComponent<GameServices>();
    // The platform's own SDKs, as on a phone: whoever asks for the current SDK gets these. The
    // framework root reads the mobile-ads SDK at its creation, on the first frame.
    services->mediation_ = mediation;
    services->mobileAds_ = mobileAds;
    sdk::IMediationSdk::SetCurrent(mediation);
    sdk::IMobileAds::SetCurrent(mobileAds);
    // A phone's mobile-ads SDK hears the app's background and foreground from the system; here
    // the engine's pause calls reach its notifier through the relay.
    object->AddComponent<sdk::AppStateRelay>();
    if (eventParent) PlaceBundleLoaders(scene, *eventParent);
    return services;
}

GameServices::~GameServices() {
    if (mediation_ && sdk::IMediationSdk::Get() == mediation_) sdk::IMediationSdk::SetCurrent(nullptr);
    if (mobileAds_ && sdk::IMobileAds::Get() == mobileAds_) sdk::IMobileAds::SetCurrent(nullptr);
}

void GameServices::PlaceBundleLoaders(engine::Scene& scene, engine::GameObject& parent) {
    const nlohmann::json section = sdk::ServicesConfig::Section("bundles");
    std::string host = sdk::ReadString(section, "bundles", "host", "");
    if (host.empty()) return;
    while (!host.empty() && host.back() == '/') host.pop_back();
    const std::string url = host + game::CONSTANTS::BundlePath;
    engine::Log::Info("Bundles: the live-ops event loads from " + url);

    // The event, between the logo and Play: a picture from the bundle beside a label the
    // bundle recolours.
    auto* event = UiBuild::Node(scene, "LiveEvent", &parent);
    UiBuild::Rect(event, {0.5f, 0.5f}, {0, 130}, {640, 130});
    auto* picture = UiBuild::Node(scene, "LiveEventPicture", event);
    UiBuild::Rect(picture, {0, 0.5f}, {65, 0}, {120, 120});
    auto* image = UiBuild::ImageOf(picture, "Sprites/UI/hot_badge");   // until the bundle's picture comes
    image->raycastTarget = false;
    image->preserveAspect = true;
    auto* sprite = picture->AddComponent<game::BundleWebLoader>();
    sprite->bundleUrl = url;

    auto* text = UiBuild::Node(scene, "LiveEventText", event);
    UiBuild::Rect(text, {0.5f, 0.5f}, {65, 0}, {500, 120});
    auto* label = UiBuild::Label(text, "Today's special!", 48);
    auto& labelObject = label->gameObject();
    labelObject.name = "LiveEventLabel";
    labelObject.AddComponent<ZOLT::LanguageChild>()->SetKey("live_event");
    auto* colour = labelObject.AddComponent<game::BundleColorLoader>();
    colour->bundleUrl = url;
}

} // namespace app
