/*
 * Simulates a banner view whose loads finish later on the owner's event queue. Each LoadAd takes a
 * new generation number, and a delivery acts only if its number is still current and the view is
 * not destroyed, so the newest load wins. A filled load updates the view's state under its mutex,
 * then raises loaded and paid in that order with the mutex released. The owner locks its own mutex
 * before a view's, so code here must never take the owner's mutex while holding the view's.
 */
#include "sdk/mobileads/TestBannerView.h"

#include "engine/core/Log.h"
#include "sdk/mobileads/TestMobileAds.h"
#include "sdk/network/Network.h"

#include <fmt/format.h>

namespace sdk {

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

// Only the first call is recorded and journalled. Loads in flight are not cancelled here; they
// find destroyed_ set at delivery and stop.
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
    // The map iterates in key order, so extras b=2 and a=1 are recorded as "a=1,b=2" whatever
    // order they were added in.
    for (auto& [k, v] : request.Extras) extras += (extras.empty() ? "" : ",") + k + "=" + v;
    {
        std::lock_guard lock(mutex_);
        // This check comes before any use of owner_: the SDK's destructor sets destroyed_ on
        // surviving views, whose owner_ pointer then dangles.
        if (destroyed_) {
            engine::Log::Warning("[mobileads] LoadAd on a destroyed banner view; ignored");
            return;
        }
        gen = ++generation_;
    }
    const bool online = network::Network::Get().Online();
    {
        std::lock_guard lock(owner_->mutex_);
        owner_->bannerRequests_.push_back(request);
        // The roll is made even when offline, so connectivity does not shift the random sequence
        // for banner loads. Being online is combined with the result in the capture below.
        filled = owner_->Roll() < owner_->config_.bannerFillRate;
    }
    owner_->calls_.Record("LoadBannerView(" + adUnit_ + ",{" + extras + "})");
    owner_->Journal("load", "banner_view", adUnit_, {{"extras", request.Extras}});
    const bool collapsible = request.Extras.count("collapsible") > 0;
    // Held weakly, unlike a native loader: once the last holder lets the view go, its pending load
    // ends without an event.
    std::weak_ptr<TestBannerView> weak = shared_from_this();
    TestMobileAds* owner = owner_;
    owner_->queue_.Post(owner_->config_.bannerLatencyMs, [weak, owner, gen, filled = filled && online, online, collapsible] {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::function<void()>> loaded;
        std::vector<std::function<void(const LoadAdError&)>> failed;
        std::vector<std::function<void(const AdValue&)>> paid;
        {
            std::lock_guard lock(self->mutex_);
            // If a second LoadAd comes before the first is delivered, generation_ is 2 while the
            // first carries 1, so the first raises neither loaded nor failed.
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
                // A failed load leaves hasAd_ and response_ alone, so an ad already in the view
                // stays shown.
                failed = self->failed_;
            }
        }
        if (filled) {
            owner->Journal("loaded", "banner_view", self->adUnit_,
                           {{"network", owner->config_.bannerAdapter}, {"collapsible", collapsible}});
            for (auto& h : loaded) h();
            AdValue value;
            // In millionths of the currency unit: 2500 means 0.0025 USD.
            value.Value = owner->config_.bannerValueMicros;
            owner->Journal("revenue", "banner_view", self->adUnit_,
                           {{"network", owner->config_.bannerAdapter}, {"valueMicros", value.Value}});
            for (auto& h : paid) h(value);
            if (collapsible)
                owner->queue_.Post(owner->config_.collapseAfterMs, [weak, gen] {
                    if (auto v = weak.lock()) {
                        std::lock_guard lock(v->mutex_);
                        // A LoadAd made since then has raised generation_, so this timer cannot
                        // collapse the ad of a later load.
                        if (v->generation_ == gen) v->expanded_ = false;
                    }
                });
        } else {
            const LoadAdError error = online ? LoadAdError{owner->config_.bannerErrorCode, "No fill."} : TestMobileAds::NoNetworkError();
            owner->Journal("load_failed", "banner_view", self->adUnit_, {{"error", error.code}});
            for (auto& h : failed) h(error);
        }
    });
}

// Reached through the queue after ClickBanner, so the view may have been destroyed in between;
// then no handler runs.
void TestBannerView::Opened() {
    std::vector<std::function<void()>> opened;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        opened = opened_;
    }
    for (auto& h : opened) h();
}

} // namespace sdk
