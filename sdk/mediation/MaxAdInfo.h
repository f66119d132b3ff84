#pragma once
#include <string>

namespace sdk {

/// What the mediation SDK tells about one ad with each of its events.
struct MaxAdInfo {
    std::string AdUnitIdentifier;
    std::string AdFormat;          // "INTER", "REWARDED", "APPOPEN", "BANNER", "MREC"
    std::string NetworkName;
    std::string NetworkPlacement;
    std::string Placement;
    std::string CreativeIdentifier;
    double Revenue = 0;            // currency units (USD) per impression
    std::string RevenuePrecision;  // "exact", "estimated", "publisher_defined"
};

} // namespace sdk
