#pragma once
#include <string>

namespace sdk {

/// What the network answered with the ad; the adapter class names the network that served it.
struct ResponseInfo {
    std::string MediationAdapterClassName;
    std::string ResponseId;
};

} // namespace sdk
