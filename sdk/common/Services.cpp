/*
 * Resets seven services one after another in a fixed order. Each goes through its own static
 * Reset, so the function holds no state or lock itself.
 */
#include "sdk/common/Services.h"

#include "sdk/analytics/Analytics.h"
#include "sdk/attribution/Attribution.h"
#include "sdk/network/Network.h"
#include "sdk/permissions/Permissions.h"
#include "sdk/remoteconfig/RemoteConfig.h"
#include "sdk/review/Review.h"
#include "sdk/social/Social.h"

namespace sdk {

void ResetAllServices() {
    remoteconfig::RemoteConfig::Reset();
    analytics::Analytics::Reset();
    attribution::Attribution::Reset();
    social::Social::Reset();
    review::Review::Reset();
    permissions::Permissions::Reset();
    network::Network::Reset();
}

} // namespace sdk
