#pragma once
// The callback types of the ad formats, shared by the facade and the mediators.
#include "framework/ads/InterVideoState.h"
#include "framework/ads/OpenAdState.h"
#include "framework/ads/RewardVideoState.h"

#include <functional>

namespace ZOLT {

class AdNativeObject;

/// Callback types a class speaking to the game about ads names as its own.
struct AdCallbacks {
    using ClickCallback = std::function<void()>;
    using InterCallback = std::function<void(InterVideoState)>;
    using RewardCallback = std::function<void(RewardVideoState)>;
    using OpenCallback = std::function<void(int, OpenAdState)>;
    using NativeLoadCallback = std::function<void(int, bool)>;
    using NativeCallback = std::function<void(AdNativeObject*)>;
};

} // namespace ZOLT
