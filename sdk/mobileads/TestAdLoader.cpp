/*
 * Simulates native ad loads. A load settles at once whether it fills and which configured ad it
 * serves, then posts the outcome to the owner's event queue to arrive after the configured
 * latency. Rolls, rotation, journal and queue belong to the owning TestMobileAds, reached through
 * a raw pointer, so the owner must outlive every load. Handlers are copied under the loader's
 * mutex and called after its release, so a handler may subscribe or load again without deadlock.
 */
#include "sdk/mobileads/TestAdLoader.h"

#include "sdk/mobileads/TestMobileAds.h"
#include "sdk/mobileads/TestNativeAd.h"
#include "sdk/network/Network.h"

#include <future>

namespace sdk {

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
    const bool online = network::Network::Get().Online();
    {
        std::lock_guard lock(owner_->mutex_);
        // Evaluation stops at the first failed condition, so an offline, uninitialised or
        // unit-less load uses up no random number. A fill rate of 0 never fills and 1 always does.
        filled = online && owner_->initialized_.load() && !adUnit_.empty() && owner_->Roll() < owner_->config_.nativeFillRate;
        // The turn and the image seed advance for failed loads too. With three configured ads,
        // turns 0, 1, 2, 3 pick ads 0, 1, 2, 0.
        spec = owner_->config_.nativeAds[owner_->nativeTurn_++ % owner_->config_.nativeAds.size()];
        seed = ++owner_->imageSeed_;
    }
    owner_->calls_.Record("LoadNative(" + adUnit_ + ")");
    owner_->Journal("load", "native", adUnit_);
    auto self = shared_from_this();  // a load in flight keeps its loader
    TestMobileAds* owner = owner_;
    // The pictures are painted while the latency runs, not in the frame that delivers the ad.
    std::shared_future<TestNativeAd::Pictures> pictures;
    if (filled) pictures = std::async(std::launch::async, [spec, seed] { return TestNativeAd::Paint(spec, seed); }).share();
    owner_->queue_.Post(owner_->config_.nativeLatencyMs, [self, owner, filled, online, spec, pictures] {
        std::vector<LoadedHandler> loaded;
        std::vector<FailedHandler> failed;
        {
            std::lock_guard lock(self->mutex_);
            // Read at delivery, so handlers subscribed after LoadAd but before the latency ends
            // are called too.
            loaded = self->loaded_;
            failed = self->failed_;
        }
        if (filled) {
            // get() waits if painting outlasts the latency; the future is valid only for a filled
            // load.
            auto ad = std::make_shared<TestNativeAd>(owner, self, spec, owner->config_.refuse, pictures.get());
            owner->AddNative(ad);
            owner->Journal("loaded", "native", self->adUnit_, {{"network", "ADMOB"}, {"headline", spec.headline}});
            for (auto& h : loaded) h(self.get(), ad);
        } else {
            // While online, an uninitialised SDK or an empty ad unit also reports the configured
            // native error.
            const LoadAdError error = online ? LoadAdError{owner->config_.nativeErrorCode, owner->config_.nativeErrorMessage}
                                             : TestMobileAds::NoNetworkError();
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

} // namespace sdk
