#pragma once
// Settings of the local mobile-ads stand-in, read from the "mobileads" section of the services
// file (docs/services.md).
#include "sdk/mobileads/NativeImage.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace sdk {

struct TestMobileAdsConfig {
    /// One native ad the network can serve; an empty text or a missing image is an absent asset.
    struct NativeAdSpec {
        std::string headline = "Tilt & Sip Deluxe";
        std::string body = "Mix, pour and sip a hundred drinks.";
        std::string callToAction = "INSTALL";
        std::string advertiser = "Test Advertiser";
        std::string price = "FREE";
        std::string store = "Play Store";
        int iconWidth = 128, iconHeight = 128;          // 0: no icon
        int adChoicesWidth = 40, adChoicesHeight = 40;  // 0: no logo
        std::vector<std::pair<int, int>> images{{1200, 627}};
    };

    unsigned seed = 1;
    long long initLatencyMs = 800;
    bool deliverOnWorker = false;
    long long clickAwayMs = 1000;

    long long bannerLatencyMs = 400;
    double bannerFillRate = 1.0;
    int bannerErrorCode = 3;
    long long bannerValueMicros = 1500;
    std::string bannerAdapter = "com.google.ads.mediation.testnetwork.TestNetworkAdapter";
    /// A collapsible banner opens large and collapses to the standard size after this long.
    long long collapseAfterMs = 4000;

    long long nativeLatencyMs = 600;
    double nativeFillRate = 1.0;
    int nativeErrorCode = 3;
    std::string nativeErrorMessage = "No fill.";
    /// Assets whose view registration the SDK refuses: "images", "icon", "adChoices", "headline",
    /// "body", "callToAction", "advertiser", "price", "store".
    std::set<std::string> refuse;
    /// Served in turn.
    std::vector<NativeAdSpec> nativeAds{NativeAdSpec{}};

    static TestMobileAdsConfig FromJson(const nlohmann::json& section);
};

/// A test image of the given size: a two-colour diagonal pattern, so captures show real pixels.
NativeImagePtr MakeTestImage(int width, int height, unsigned seed);

} // namespace sdk
