/*
 * Looks up the current SDK on each pause change, so a replacement takes effect immediately.
 */
#include "sdk/mobileads/AppStateRelay.h"

#include "sdk/mobileads/IMobileAds.h"

namespace sdk {

void AppStateRelay::OnApplicationPause(bool paused) {
    if (auto* ads = IMobileAds::Get()) ads->AppStateNotifier().Raise(paused ? AppState::Background : AppState::Foreground);
}

} // namespace sdk
