#pragma once
#include "sdk/mediation/MaxAdInfo.h"
#include "sdk/mediation/MaxErrorInfo.h"

#include <string>

namespace sdk {

/// One event of the mediation SDK as its handlers receive it: the ad unit, and, depending on the
/// event, the ad information, the error information or the reward.
struct MaxAdEvent {
    std::string adUnit;
    MaxAdInfo adInfo;
    MaxErrorInfo errorInfo;
    std::string rewardLabel;
    int rewardAmount = 0;
};

} // namespace sdk
