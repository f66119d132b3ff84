#pragma once
// Feeds the app's background/foreground changes into the mobile-ads SDK's app-state notifier.
#include "engine/core/Component.h"

namespace sdk {

/// Place one in the scene: OnApplicationPause(true) raises Background and (false) Foreground on
/// IMobileAds::Get()'s notifier, on the main thread. Without a current SDK it does nothing.
class AppStateRelay final : public engine::Component {
    ENGINE_COMPONENT(AppStateRelay)
public:
    void OnApplicationPause(bool paused) override;
    unsigned FrameCalls() const override { return 0; }
};

} // namespace sdk
