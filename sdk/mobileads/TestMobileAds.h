#pragma once
// The local mobile-ads stand-in behind IMobileAds.
#include "engine/core/System.h"
#include "sdk/common/CallRecorder.h"
#include "sdk/common/JsonLinesWriter.h"
#include "sdk/mediation/AdEventQueue.h"
#include "sdk/mediation/AdSurface.h"
#include "sdk/mobileads/IMobileAds.h"
#include "sdk/mobileads/LoadAdError.h"
#include "sdk/mobileads/TestMobileAdsConfig.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace engine {
class Clock;
class Worker;
}

namespace sdk {

class TestBannerView;
class TestAdLoader;
class TestNativeAd;

/// Mobile ads from a local test network: initialisation completes on a worker thread sleeping on
/// the clock; banner-view and native-ad events are posted to the main thread and delivered in
/// BeginFrame (or on worker threads with `deliverOnWorker`). A collapsible banner (request extra
/// "collapsible") opens large and collapses after `collapseAfterMs`. Native ads carry texts and
/// images of real pixel sizes; view registration is refused for the assets the configuration
/// names. A native ad's impression is counted once, when one of its registered views has been
/// active in the scene (its panel shown) for a second without a break, not at registration: a
/// filled panel kept hidden counts none. While the network service reports no connection
/// (services file: "network": {"online": false}, or switched while running) every banner and
/// native load fails with the network error (code 2). Clicks (ClickBanner, ClickNative) send the app to the background for `clickAwayMs` and
/// back. Loads, shows, clicks and revenue go to ads.jsonl. Register as a System of the Engine.
class TestMobileAds final : public IMobileAds, public engine::System {
public:
    /// The clock is not owned and must outlive the SDK.
    TestMobileAds(engine::Clock& clock, TestMobileAdsConfig config);
    ~TestMobileAds() override;

    /// Built from the "mobileads" section of the services file, on the services clock.
    static std::unique_ptr<TestMobileAds> FromServices();

    void Initialize(std::function<void(const InitializationStatus&)> completion) override;
    bool Initialized() const { return initialized_.load(); }
    std::shared_ptr<IBannerView> CreateBannerView(const std::string& adUnit, BannerAdSize size,
                                                  BannerAdPosition position) override;
    std::shared_ptr<IAdLoader> CreateAdLoader(const std::string& adUnit) override;
    AppStateEventNotifier& AppStateNotifier() override { return notifier_; }

    void BeginFrame(engine::Engine&) override;

    // --- what a user does ---
    /// Opens (clicks) the live banner view; false when none shows an ad.
    bool ClickBanner();
    /// Clicks a native ad whose views were registered; false when it has none.
    bool ClickNative(const INativeAd* ad);

    // --- observation ---
    /// The live banner view (empty when destroyed or never created).
    std::vector<AdSurface> Surfaces() const;
    /// Every request loaded into a banner view, in order.
    std::vector<AdRequest> BannerRequests() const;
    std::vector<std::string> Calls() const { return calls_.Calls(); }
    int CallCount(std::string_view prefix) const { return calls_.Count(prefix); }
    TestMobileAdsConfig& Config() { return config_; }
    size_t PendingEvents() const { return queue_.Pending(); }
    /// The load error while the device is off line: code 2, the SDK's network error.
    static LoadAdError NoNetworkError() { return LoadAdError{2, "Network error."}; }

private:
    friend class TestBannerView;
    friend class TestAdLoader;
    friend class TestNativeAd;
    void Journal(const char* op, const std::string& format, const std::string& unit, nlohmann::json extra = {});
    void LeaveAndComeBack();
    void AddNative(const std::shared_ptr<TestNativeAd>& ad);
    double Roll();

    engine::Clock& clock_;
    TestMobileAdsConfig config_;
    AdEventQueue queue_;
    std::unique_ptr<engine::Worker> workers_;
    CallRecorder calls_;
    JsonLinesWriter journal_;
    AppStateEventNotifier notifier_;
    mutable std::mutex mutex_;
    std::mt19937 rng_;
    std::atomic<bool> initialized_{false};
    bool initStarted_ = false;
    std::vector<std::weak_ptr<TestBannerView>> views_;
    std::vector<std::weak_ptr<TestNativeAd>> natives_;   ///< delivered ads still waiting for their impression
    std::vector<AdRequest> bannerRequests_;
    size_t nativeTurn_ = 0;
    unsigned imageSeed_ = 0;
};

} // namespace sdk
