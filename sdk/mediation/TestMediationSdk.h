#pragma once
// The local test ad network behind IMediationSdk.
#include "engine/core/System.h"
#include "sdk/common/CallRecorder.h"
#include "sdk/common/JsonLinesWriter.h"
#include "sdk/mediation/AdEventQueue.h"
#include "sdk/mediation/AdSurface.h"
#include "sdk/mediation/IMediationSdk.h"
#include "sdk/mediation/TestMediationConfig.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace engine {
class Clock;
class Worker;
}

namespace sdk {


/// A mediation SDK that serves ads from nowhere: per format a load latency, a fill rate, a
/// display-failure rate, a revenue per impression and error-code names, all from a seeded
/// generator so a run repeats. Initialisation completes on a worker thread sleeping on the clock
/// (the SDK-ready handlers run there); every ad event is posted to the main thread and delivered
/// in BeginFrame, or on worker threads when `deliverOnWorker` is set. Shown ads are surfaces
/// (Surfaces()) that the overlay drawer paints; a user closes or clicks them through CloseAd /
/// ClickAd (the overlay's controls call these). A click sends the app to the background for
/// `clickAwayMs` and back, as leaving for a browser would. Every load, show, click, reward and
/// revenue is appended to ads.jsonl. Register the object as a System of the running Engine.
class TestMediationSdk final : public IMediationSdk, public engine::System {
public:
    /// The clock is not owned and must outlive the SDK.
    TestMediationSdk(engine::Clock& clock, TestMediationConfig config);
    ~TestMediationSdk() override;

    /// Built from the "mediation" section of the services file, on the services clock.
    static std::unique_ptr<TestMediationSdk> FromServices();

    // IMediationSdk
    void SubscribeSdkInitialized(ReadyHandler handler) override;
    void SetSdkKey(const std::string& key) override;
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized_.load(); }
    void SetHasUserConsent(bool consent) override;
    void Subscribe(MaxFormat format, MaxEvent event, Handler handler) override;
    void Load(MaxFormat format, const std::string& adUnit) override;
    bool IsReady(MaxFormat format, const std::string& adUnit) const override;
    void Show(MaxFormat format, const std::string& adUnit, const std::string& placement = {},
              const std::string& customData = {}) override;
    void CreateBanner(const std::string& adUnit, MaxBannerPosition position) override;
    void SetBannerExtraParameter(const std::string& adUnit, const std::string& key, const std::string& value) override;
    void SetBannerBackgroundColor(const std::string& adUnit, float r, float g, float b, float a) override;
    void StartBannerAutoRefresh(const std::string& adUnit) override;
    void LoadBanner(const std::string& adUnit) override;
    void CreateMRec(const std::string& adUnit, MaxBannerPosition position) override;
    void StartMRecAutoRefresh(const std::string& adUnit) override;
    void ShowMRec(const std::string& adUnit) override;
    void HideMRec(const std::string& adUnit) override;
    void ShowMediationDebugger() override;

    // engine::System: delivers the due ad events.
    void BeginFrame(engine::Engine&) override;

    // --- what a user does with the overlays ---
    /// Closes the full-screen ad when its close control is shown; false otherwise.
    bool CloseAd();
    /// Clicks the full-screen ad, the banner or the MREC of that kind; false when none is shown.
    bool ClickAd(AdSurface::Kind kind);
    void CloseDebugger();

    // --- observation ---
    std::vector<AdSurface> Surfaces() const;
    bool DebuggerOpen() const;
    /// The debugger's rows: one per ad unit with its state, fill and revenue.
    std::vector<std::string> DebuggerRows() const;
    std::vector<std::string> Calls() const { return calls_.Calls(); }
    int CallCount(std::string_view prefix) const { return calls_.Count(prefix); }
    TestMediationConfig& Config() { return config_; }
    /// Events waiting for delivery on the main thread.
    size_t PendingEvents() const { return queue_.Pending(); }

private:
    enum class UnitState { Idle, Loading, Ready, Showing };
    struct Unit {
        MaxFormat format{};
        UnitState state = UnitState::Idle;
        MaxAdInfo info;
        int loads = 0, fills = 0, failures = 0, shows = 0;
        double revenue = 0;
        bool created = false, visible = false, autoRefresh = false, refreshScheduled = false;
        int generation = 0;
        MaxBannerPosition position = MaxBannerPosition::BottomCenter;
        std::map<std::string, std::string> extras;
    };
    struct Showing {
        std::string unit;
        MaxFormat format{};
        long long closableAtMs = 0;
        bool rewarded = false;
        int id = 0;
        /// Rewarded: when the watch countdown ends and the reward is granted.
        long long rewardAtMs = 0;
    };

    void Emit(MaxFormat f, MaxEvent e, const MaxAdEvent& ev);
    void StartLoad(MaxFormat f, const std::string& unit, long long extraDelayMs);
    void ScheduleRefresh(MaxFormat f, const std::string& unit);
    void CreateView(MaxFormat f, const std::string& adUnit, MaxBannerPosition position);
    void StartAutoRefresh(MaxFormat f, const std::string& adUnit);
    MaxAdInfo MakeInfo(MaxFormat f, const std::string& unit);
    void Journal(const char* op, MaxFormat f, const std::string& unit, nlohmann::json extra = {});
    void LeaveAndComeBack();
    static bool IsFullscreen(MaxFormat f) { return f == MaxFormat::Interstitial || f == MaxFormat::Rewarded || f == MaxFormat::AppOpen; }
    double Roll();

    engine::Clock& clock_;
    TestMediationConfig config_;
    AdEventQueue queue_;
    std::unique_ptr<engine::Worker> workers_;
    CallRecorder calls_;
    JsonLinesWriter journal_;

    mutable std::mutex mutex_;
    std::mt19937 rng_;
    std::atomic<bool> initialized_{false};
    bool initStarted_ = false;
    bool hasKey_ = false;
    std::vector<ReadyHandler> readyHandlers_;
    std::map<std::pair<int, int>, std::vector<Handler>> handlers_;
    std::map<std::string, Unit> units_;
    std::vector<int> errorTurn_ = std::vector<int>(5, 0);
    std::unique_ptr<Showing> showing_;
    int showSeq_ = 0;
    bool debuggerOpen_ = false;
};

} // namespace sdk
