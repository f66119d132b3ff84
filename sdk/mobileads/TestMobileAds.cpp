/*
 * Runs a simulated mobile-ads SDK: it creates banner views and native loaders, delivers their
 * delayed events and plays the user's clicks. Views and loaders post their outcomes to the shared
 * queue, which BeginFrame drains before it checks native ads for impressions. Initialisation runs
 * separately on a worker. Views and native ads are tracked by weak pointers, so the SDK never
 * keeps them alive, and mutex_ guards those lists, the random generator and the recorded requests.
 */
#include "sdk/mobileads/TestMobileAds.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "sdk/common/ServicesConfig.h"
#include "engine/core/Worker.h"
#include "sdk/mobileads/TestAdLoader.h"
#include "sdk/mobileads/TestBannerView.h"
#include "sdk/mobileads/TestNativeAd.h"

#include <fmt/format.h>

namespace sdk {

TestMobileAds::TestMobileAds(engine::Clock& clock, TestMobileAdsConfig config)
    : clock_(clock),
      config_(std::move(config)),
      queue_(clock, "mobileads"),
      workers_(std::make_unique<engine::Worker>(clock, "mobileads-init")),
      journal_("ads.jsonl"),
      rng_(config_.seed) {
    queue_.SetDeliverOnWorker(config_.deliverOnWorker);
}

// The order matters: the initialisation task and the queued events hold raw pointers to this
// object, so the worker and the queue are dealt with before the members they use go away.
TestMobileAds::~TestMobileAds() {
    workers_.reset();
    queue_.Stop();
    queue_.Clear();
    std::lock_guard lock(mutex_);
    for (auto& w : views_)
        if (auto v = w.lock()) {
            std::lock_guard vl(v->mutex_);
            v->destroyed_ = true;  // outliving views go quiet
        }
}

std::unique_ptr<TestMobileAds> TestMobileAds::FromServices() {
    return std::make_unique<TestMobileAds>(ServicesConfig::GetClock(),
                                           TestMobileAdsConfig::FromJson(ServicesConfig::Section("mobileads")));
}

double TestMobileAds::Roll() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }

// Keys in extra are merged last and replace a standard field of the same name; an extra that is
// not an object adds nothing.
void TestMobileAds::Journal(const char* op, const std::string& format, const std::string& unit, nlohmann::json extra) {
    nlohmann::json j{{"t", clock_.Seconds()}, {"sdk", "mobileads"}, {"op", op}, {"format", format}, {"unit", unit}};
    if (extra.is_object())
        for (auto& [k, v] : extra.items()) j[k] = v;
    journal_.Append(j);
}

void TestMobileAds::Initialize(std::function<void(const InitializationStatus&)> completion) {
    calls_.Record("Initialize");
    {
        std::lock_guard lock(mutex_);
        // The completion of a repeated call is dropped and never runs, even if the first
        // initialisation is still pending.
        if (initStarted_) {
            engine::Log::Warning("[mobileads] Initialize called again; ignored");
            return;
        }
        initStarted_ = true;
    }
    workers_->PostMs(config_.initLatencyMs, [this, completion = std::move(completion)] {
        // Set before the completion runs, so a native load started from inside it already passes
        // the initialised check.
        initialized_.store(true);
        journal_.Append({{"t", clock_.Seconds()}, {"sdk", "mobileads"}, {"op", "initialized"}});
        if (!completion) return;
        // An exception from the completion is turned into a message here; t.error is empty when
        // there is no known exception to describe.
        engine::Guard([&] { completion(InitializationStatus{}); }, [](const engine::Thrown& t) {
            return "[mobileads] the initialisation completion threw" +
                   (t.error ? ": " + t.Message() : std::string(" an unknown exception"));
        });
    });
}

// Size and position are only recorded, not kept by the view. A standard banner at Bottom is
// recorded as "CreateBannerView(unit,320x50,1)", with unit standing for the ad unit.
std::shared_ptr<IBannerView> TestMobileAds::CreateBannerView(const std::string& adUnit, BannerAdSize size,
                                                             BannerAdPosition position) {
    calls_.Record(fmt::format("CreateBannerView({},{}x{},{})", adUnit, size.width, size.height, static_cast<int>(position)));
    auto view = std::make_shared<TestBannerView>(this, adUnit);
    std::lock_guard lock(mutex_);
    std::erase_if(views_, [](auto& w) { return w.expired(); });
    views_.push_back(view);
    return view;
}

std::shared_ptr<IAdLoader> TestMobileAds::CreateAdLoader(const std::string& adUnit) {
    calls_.Record(fmt::format("CreateAdLoader({})", adUnit));
    return std::make_shared<TestAdLoader>(this, adUnit);
}

void TestMobileAds::AddNative(const std::shared_ptr<TestNativeAd>& ad) {
    std::lock_guard lock(mutex_);
    std::erase_if(natives_, [](auto& w) { return w.expired(); });
    natives_.push_back(ad);
}

void TestMobileAds::BeginFrame(engine::Engine&) {
    // Drained first, so a native ad delivered in this frame is already in natives_ for the check
    // below.
    queue_.Drain();
    // Impressions: an ad counts once its panel has been on screen for a second.
    std::vector<std::shared_ptr<TestNativeAd>> waiting;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(natives_, [](auto& w) { return w.expired(); });
        // Strong references keep the ads alive while they are checked without mutex_, which leaves
        // code reached from the check free to lock it.
        for (auto& w : natives_)
            if (auto ad = w.lock()) waiting.push_back(std::move(ad));
    }
    bool counted = false;
    const long long now = clock_.Millis();
    // The call stands left of `||` so that it runs for every ad, even after one has counted.
    for (auto& ad : waiting) counted = ad->CheckImpression(now) || counted;
    if (counted) {
        std::lock_guard lock(mutex_);
        // Ads that have counted leave the list and are not checked again.
        std::erase_if(natives_, [](auto& w) {
            auto ad = w.lock();
            return !ad || ad->ImpressionCounted();
        });
    }
}

// Queues a pause at once and a resume after clickAwayMs: with 3000, the app returns three seconds
// later. Without a current engine the steps do nothing.
void TestMobileAds::LeaveAndComeBack() {
    queue_.Post(0, [] { if (auto* e = engine::Engine::Get()) e->SetPaused(true); }, true);
    queue_.Post(config_.clickAwayMs, [] { if (auto* e = engine::Engine::Get()) e->SetPaused(false); }, true);
}

bool TestMobileAds::ClickBanner() {
    std::shared_ptr<TestBannerView> view;
    {
        std::lock_guard lock(mutex_);
        // There is no early exit, so with several loaded views the one created last takes the
        // click.
        for (auto& w : views_)
            if (auto v = w.lock(); v && !v->Destroyed() && v->Loaded()) view = v;
    }
    if (!view) return false;
    calls_.Record("ClickBanner(" + view->AdUnit() + ")");
    Journal("click", "banner_view", view->AdUnit(), {{"network", view->GetResponseInfo().MediationAdapterClassName}});
    std::weak_ptr<TestBannerView> weak = view;
    queue_.Post(0, [weak] {
        if (auto v = weak.lock()) v->Opened();
    });
    LeaveAndComeBack();
    return true;
}

// Returns false for null, for an ad of another implementation, for one with no registered objects
// and for one whose loader is gone. The queued event holds the loader, so it survives until its
// handlers have run.
bool TestMobileAds::ClickNative(const INativeAd* ad) {
    auto* test = dynamic_cast<const TestNativeAd*>(ad);
    if (!test || test->Registered().empty()) return false;
    auto loader = test->Loader();
    if (!loader) return false;
    calls_.Record("ClickNative(" + loader->AdUnitId() + ")");
    Journal("click", "native", loader->AdUnitId(), {{"network", "ADMOB"}});
    queue_.Post(0, [loader] { loader->RaiseClicked(); });
    LeaveAndComeBack();
    return true;
}

// Lists banner views only, in creation order; native ads are shown by the scene objects registered
// for them.
std::vector<AdSurface> TestMobileAds::Surfaces() const {
    std::vector<AdSurface> out;
    std::lock_guard lock(mutex_);
    for (auto& w : views_)
        if (auto v = w.lock(); v && !v->Destroyed() && v->Loaded()) {
            AdSurface s;
            s.kind = AdSurface::Kind::BannerView;
            s.adUnit = v->AdUnit();
            s.network = v->GetResponseInfo().MediationAdapterClassName;
            s.collapsible = v->Collapsible();
            s.expanded = v->Expanded();
            out.push_back(s);
        }
    return out;
}

// Returns a copy with the requests of failed and offline loads included; loads on destroyed views
// were never added.
std::vector<AdRequest> TestMobileAds::BannerRequests() const {
    std::lock_guard lock(mutex_);
    return bannerRequests_;
}

} // namespace sdk
