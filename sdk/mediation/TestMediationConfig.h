#pragma once
// Settings of the local test ad network, read from the "mediation" section of the services file
// (docs/services.md).
#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <vector>

namespace sdk {

struct TestMediationConfig {
    /// Per ad format. Rates are probabilities from 0 to 1.
    struct Format {
        long long latencyMs = 500;       // from a load request to its loaded / load-failed event
        double fillRate = 1.0;           // chance that a load fills
        double displayFailRate = 0.0;    // chance that a show fails to display
        double revenue = 0.001;          // USD per impression
        std::string network = "TestNetwork";
        /// Names of MaxErrorCode used for failed loads, in turn.
        std::vector<std::string> errorCodes{"NoFill"};
        /// Rewarded: seconds of watching before the reward is granted and the ad can be closed.
        double watchSeconds = 5;
        /// Full-screen: the ad closes by itself this long after it can be closed (a scripted
        /// user); negative keeps it open until CloseAd.
        long long autoCloseMs = -1;
        /// Banner and MREC: seconds between refreshes once auto-refresh is started.
        double refreshSeconds = 30;
    };

    unsigned seed = 1;
    long long initLatencyMs = 1000;
    /// Deliver ad events on worker threads instead of the main thread (stress tests).
    bool deliverOnWorker = false;
    /// How long the app stays in the background after an ad is clicked.
    long long clickAwayMs = 1000;
    /// Rewarded: the close control shows this long after the ad appears, before the reward when
    /// shorter than the watch countdown (as networks that let a viewer skip do); a close before
    /// the countdown ends grants no reward. Negative: only once the countdown is over.
    /// Services-file member "rewarded_early_close_ms".
    long long rewardedEarlyCloseMs = -1;
    /// interstitial, rewarded, appOpen, banner, mrec (indexed by MaxFormat).
    std::array<Format, 5> formats{};

    /// Reads a section; absent members keep their defaults, wrong ones log a warning and keep them.
    static TestMediationConfig FromJson(const nlohmann::json& section);
};

} // namespace sdk
