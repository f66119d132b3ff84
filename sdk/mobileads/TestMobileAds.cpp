#include "sdk/mobileads/TestMobileAds.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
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
        if (initStarted_) {
            engine::Log::Warning("[mobileads] Initialize called again; ignored");
            return;
        }
        initStarted_ = true;
    }
    workers_->PostMs(config_.initLatencyMs, [this, completion = std::move(completion)] {
        initialized_.store(true);
        journal_.Append({{"t", clock_.Seconds()}, {"sdk", "mobileads"}, {"op", "initialized"}});
        if (!completion) return;
        try {
            completion(InitializationStatus{});
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[mobileads] the initialisation completion threw: ") + e.what());
        } catch (...) {
            engine::Log::Error("[mobileads] the initialisation completion threw an unknown exception");
        }
    });
}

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

void TestMobileAds::BeginFrame(engine::Engine&) { queue_.Drain(); }

void TestMobileAds::LeaveAndComeBack() {
    queue_.Post(0, [] { if (auto* e = engine::Engine::Current()) e->SetPaused(true); }, true);
    queue_.Post(config_.clickAwayMs, [] { if (auto* e = engine::Engine::Current()) e->SetPaused(false); }, true);
}

bool TestMobileAds::ClickBanner() {
    std::shared_ptr<TestBannerView> view;
    {
        std::lock_guard lock(mutex_);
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

std::vector<AdRequest> TestMobileAds::BannerRequests() const {
    std::lock_guard lock(mutex_);
    return bannerRequests_;
}

// ---------------------------------------------------------------------------------------------

TestBannerView::TestBannerView(TestMobileAds* owner, std::string adUnit) : owner_(owner), adUnit_(std::move(adUnit)) {}

void TestBannerView::OnBannerAdLoaded(std::function<void()> h) {
    std::lock_guard lock(mutex_);
    if (h) loaded_.push_back(std::move(h));
}
void TestBannerView::OnBannerAdLoadFailed(std::function<void(const LoadAdError&)> h) {
    std::lock_guard lock(mutex_);
    if (h) failed_.push_back(std::move(h));
}
void TestBannerView::OnAdFullScreenContentOpened(std::function<void()> h) {
    std::lock_guard lock(mutex_);
    if (h) opened_.push_back(std::move(h));
}
void TestBannerView::OnAdPaid(std::function<void(const AdValue&)> h) {
    std::lock_guard lock(mutex_);
    if (h) paid_.push_back(std::move(h));
}

bool TestBannerView::Destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}
bool TestBannerView::Loaded() const {
    std::lock_guard lock(mutex_);
    return hasAd_;
}
bool TestBannerView::Collapsible() const {
    std::lock_guard lock(mutex_);
    return collapsible_;
}
bool TestBannerView::Expanded() const {
    std::lock_guard lock(mutex_);
    return expanded_;
}
ResponseInfo TestBannerView::GetResponseInfo() const {
    std::lock_guard lock(mutex_);
    return response_;
}

void TestBannerView::Destroy() {
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        destroyed_ = true;
        hasAd_ = false;
    }
    owner_->calls_.Record("DestroyBannerView(" + adUnit_ + ")");
    owner_->Journal("destroy", "banner_view", adUnit_);
}

void TestBannerView::LoadAd(const AdRequest& request) {
    int gen = 0;
    bool filled = false;
    std::string extras;
    for (auto& [k, v] : request.Extras) extras += (extras.empty() ? "" : ",") + k + "=" + v;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) {
            engine::Log::Warning("[mobileads] LoadAd on a destroyed banner view; ignored");
            return;
        }
        gen = ++generation_;
    }
    {
        std::lock_guard lock(owner_->mutex_);
        owner_->bannerRequests_.push_back(request);
        filled = owner_->Roll() < owner_->config_.bannerFillRate;
    }
    owner_->calls_.Record("LoadBannerView(" + adUnit_ + ",{" + extras + "})");
    owner_->Journal("load", "banner_view", adUnit_, {{"extras", request.Extras}});
    const bool collapsible = request.Extras.count("collapsible") > 0;
    std::weak_ptr<TestBannerView> weak = shared_from_this();
    TestMobileAds* owner = owner_;
    owner_->queue_.Post(owner_->config_.bannerLatencyMs, [weak, owner, gen, filled, collapsible] {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::function<void()>> loaded;
        std::vector<std::function<void(const LoadAdError&)>> failed;
        std::vector<std::function<void(const AdValue&)>> paid;
        {
            std::lock_guard lock(self->mutex_);
            if (self->destroyed_ || self->generation_ != gen) return;
            if (filled) {
                self->hasAd_ = true;
                self->collapsible_ = collapsible;
                self->expanded_ = collapsible;
                self->response_.MediationAdapterClassName = owner->config_.bannerAdapter;
                self->response_.ResponseId = fmt::format("resp-{}", gen);
                loaded = self->loaded_;
                paid = self->paid_;
            } else {
                failed = self->failed_;
            }
        }
        if (filled) {
            owner->Journal("loaded", "banner_view", self->adUnit_,
                           {{"network", owner->config_.bannerAdapter}, {"collapsible", collapsible}});
            for (auto& h : loaded) h();
            AdValue value;
            value.Value = owner->config_.bannerValueMicros;
            owner->Journal("revenue", "banner_view", self->adUnit_,
                           {{"network", owner->config_.bannerAdapter}, {"valueMicros", value.Value}});
            for (auto& h : paid) h(value);
            if (collapsible)
                owner->queue_.Post(owner->config_.collapseAfterMs, [weak, gen] {
                    if (auto v = weak.lock()) {
                        std::lock_guard lock(v->mutex_);
                        if (v->generation_ == gen) v->expanded_ = false;
                    }
                });
        } else {
            LoadAdError error{owner->config_.bannerErrorCode, "No fill."};
            owner->Journal("load_failed", "banner_view", self->adUnit_, {{"error", error.code}});
            for (auto& h : failed) h(error);
        }
    });
}

void TestBannerView::Opened() {
    std::vector<std::function<void()>> opened;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        opened = opened_;
    }
    for (auto& h : opened) h();
}

// ---------------------------------------------------------------------------------------------

TestAdLoader::TestAdLoader(TestMobileAds* owner, std::string adUnit) : owner_(owner), adUnit_(std::move(adUnit)) {}

void TestAdLoader::OnNativeAdLoaded(LoadedHandler h) {
    std::lock_guard lock(mutex_);
    if (h) loaded_.push_back(std::move(h));
}
void TestAdLoader::OnAdFailedToLoad(FailedHandler h) {
    std::lock_guard lock(mutex_);
    if (h) failed_.push_back(std::move(h));
}
void TestAdLoader::OnNativeAdImpression(SimpleHandler h) {
    std::lock_guard lock(mutex_);
    if (h) impression_.push_back(std::move(h));
}
void TestAdLoader::OnNativeAdClicked(SimpleHandler h) {
    std::lock_guard lock(mutex_);
    if (h) clicked_.push_back(std::move(h));
}

void TestAdLoader::LoadAd(const AdRequest&) {
    bool filled = false;
    TestMobileAdsConfig::NativeAdSpec spec;
    unsigned seed = 0;
    {
        std::lock_guard lock(owner_->mutex_);
        filled = owner_->initialized_.load() && !adUnit_.empty() && owner_->Roll() < owner_->config_.nativeFillRate;
        spec = owner_->config_.nativeAds[owner_->nativeTurn_++ % owner_->config_.nativeAds.size()];
        seed = ++owner_->imageSeed_;
    }
    owner_->calls_.Record("LoadNative(" + adUnit_ + ")");
    owner_->Journal("load", "native", adUnit_);
    auto self = shared_from_this();  // a load in flight keeps its loader
    TestMobileAds* owner = owner_;
    owner_->queue_.Post(owner_->config_.nativeLatencyMs, [self, owner, filled, spec, seed] {
        std::vector<LoadedHandler> loaded;
        std::vector<FailedHandler> failed;
        {
            std::lock_guard lock(self->mutex_);
            loaded = self->loaded_;
            failed = self->failed_;
        }
        if (filled) {
            auto ad = std::make_shared<TestNativeAd>(owner, self, spec, owner->config_.refuse, seed);
            owner->Journal("loaded", "native", self->adUnit_, {{"network", "ADMOB"}, {"headline", spec.headline}});
            for (auto& h : loaded) h(self.get(), ad);
        } else {
            LoadAdError error{owner->config_.nativeErrorCode, owner->config_.nativeErrorMessage};
            owner->Journal("load_failed", "native", self->adUnit_, {{"error", error.code}});
            for (auto& h : failed) h(self.get(), error);
        }
    });
}

void TestAdLoader::RaiseImpression() {
    std::vector<SimpleHandler> hs;
    {
        std::lock_guard lock(mutex_);
        hs = impression_;
    }
    for (auto& h : hs) h(this);
}

void TestAdLoader::RaiseClicked() {
    std::vector<SimpleHandler> hs;
    {
        std::lock_guard lock(mutex_);
        hs = clicked_;
    }
    for (auto& h : hs) h(this);
}

// ---------------------------------------------------------------------------------------------

TestNativeAd::TestNativeAd(TestMobileAds* owner, std::weak_ptr<TestAdLoader> loader,
                           const TestMobileAdsConfig::NativeAdSpec& spec, std::set<std::string> refuse, unsigned seed)
    : owner_(owner), loader_(std::move(loader)), spec_(spec), refuse_(std::move(refuse)) {
    icon_ = MakeTestImage(spec.iconWidth, spec.iconHeight, seed);
    choices_ = MakeTestImage(spec.adChoicesWidth, spec.adChoicesHeight, seed + 1);
    for (auto& [w, h] : spec.images)
        if (auto img = MakeTestImage(w, h, seed + 2)) images_.push_back(img);
}

int TestNativeAd::RegisterImageGameObjects(const std::vector<engine::GameObject*>& views) {
    int accepted = 0;
    for (auto* v : views)
        if (Register("images", v)) ++accepted;
    return accepted;
}

bool TestNativeAd::Register(const char* asset, engine::GameObject* view) {
    if (!view || refuse_.count(asset)) return false;
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        registered_.insert(asset);
        first = !impression_;
        impression_ = true;
    }
    if (first)
        if (auto loader = loader_.lock()) {
            owner_->Journal("impression", "native", loader->AdUnitId());
            owner_->queue_.Post(0, [loader] { loader->RaiseImpression(); });
        }
    return true;
}

std::set<std::string> TestNativeAd::Registered() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

} // namespace sdk
