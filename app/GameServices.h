#pragma once
// The platform services of the game scene as a phone build has them: the ad SDKs registered as
// the platform's own, the app's background and foreground reaching the mobile-ads SDK's
// app-state notifier, and the live-ops bundle loaders when a bundle host is configured.
#include "engine/core/Component.h"

namespace engine {
class GameObject;
class Scene;
}

namespace sdk {
class IMediationSdk;
class IMobileAds;
}

namespace app {

/// Sits on the "GameServices" object of the game scene. While it lives, the SDKs it was placed
/// with are IMediationSdk::Get() and IMobileAds::Get(): the framework root subscribes
/// to the mobile-ads app-state notifier at its creation, so background and foreground reach the
/// mediator (resume ads, `Interupt`) and analytics ("on_game_out_focus",
/// "on_game_resume_focus"). Destroying it (with the scene) unregisters them again; the SDKs
/// themselves belong to the caller and must outlive it.
class GameServices : public engine::Component {
    ENGINE_COMPONENT(GameServices)
public:
    /// Places the services into `scene`. `eventParent` is where the live-ops event (an image and
    /// a label the "uievent" bundle restyles) goes when the "bundles" section of the services
    /// file names a `host`: the home screen's controls, so the event comes up with them once
    /// loading is done, and its loaders fetch then. Without a host, or without a parent, no
    /// loader is placed and nothing is fetched or logged.
    static GameServices* Place(engine::Scene& scene, sdk::IMediationSdk* mediation, sdk::IMobileAds* mobileAds,
                               engine::GameObject* eventParent);

    ~GameServices() override;
    unsigned FrameCalls() const override { return 0; }

private:
    static void PlaceBundleLoaders(engine::Scene& scene, engine::GameObject& parent);

    sdk::IMediationSdk* mediation_ = nullptr;
    sdk::IMobileAds* mobileAds_ = nullptr;
};

} // namespace app
