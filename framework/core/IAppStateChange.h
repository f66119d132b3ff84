#pragma once
// Receives the app's foreground/background changes, as the mobile-ads SDK's notifier reports them.
#include "sdk/mobileads/AppState.h"

namespace ZOLT {

/// Implemented by components that want app-state changes; ZOLT3rdLib forwards every change it gets
/// to each active one in the scene (except those on its own object). Called on the main thread.
class IAppStateChange {
public:
    virtual ~IAppStateChange() = default;
    virtual void OnAppStateChanged(sdk::AppState state) = 0;
};

} // namespace ZOLT
