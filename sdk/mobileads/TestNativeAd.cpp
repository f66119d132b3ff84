/*
 * Holds the assets of one configured ad, collects the views registered for them and decides when
 * its impression counts. The constructor taking a seed paints the pictures and hands them to the
 * one taking finished pictures. Accepted registrations fill views_, which CheckImpression examines
 * with the caller's time until the impression is counted. mutex_ guards registrations and
 * impression state; the refusal set and pictures are fixed at construction and read without it.
 */
#include "sdk/mobileads/TestNativeAd.h"

#include "sdk/mobileads/TestAdLoader.h"
#include "sdk/mobileads/TestMobileAds.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace sdk {

TestNativeAd::Pictures TestNativeAd::Paint(const TestMobileAdsConfig::NativeAdSpec& spec, unsigned seed) {
    Pictures p;
    p.icon = MakeTestImage(spec.iconWidth, spec.iconHeight, seed);
    p.choices = MakeTestImage(spec.adChoicesWidth, spec.adChoicesHeight, seed + 1);
    // The large images share one seed: with seed 10 the icon uses 10, the logo 11 and these 12.
    // Null results are left out of the list.
    for (auto& [w, h] : spec.images)
        if (auto img = MakeTestImage(w, h, seed + 2)) p.images.push_back(img);
    return p;
}

TestNativeAd::TestNativeAd(TestMobileAds* owner, std::weak_ptr<TestAdLoader> loader,
                           const TestMobileAdsConfig::NativeAdSpec& spec, std::set<std::string> refuse, unsigned seed)
    : TestNativeAd(owner, std::move(loader), spec, std::move(refuse), Paint(spec, seed)) {}

TestNativeAd::TestNativeAd(TestMobileAds* owner, std::weak_ptr<TestAdLoader> loader,
                           const TestMobileAdsConfig::NativeAdSpec& spec, std::set<std::string> refuse, Pictures pictures)
    : owner_(owner), loader_(std::move(loader)), spec_(spec), refuse_(std::move(refuse)),
      icon_(std::move(pictures.icon)), choices_(std::move(pictures.choices)), images_(std::move(pictures.images)) {}

int TestNativeAd::RegisterImageGameObjects(const std::vector<engine::GameObject*>& views) {
    int accepted = 0;
    for (auto* v : views)
        if (Register("images", v)) ++accepted;
    return accepted;
}

bool TestNativeAd::Register(const char* asset, engine::GameObject* view) {
    if (!view || refuse_.count(asset)) return false;
    std::lock_guard lock(mutex_);
    // Registering an asset twice keeps one name here, but both views are watched.
    registered_.insert(asset);
    views_.emplace_back(view);
    return true;
}

bool TestNativeAd::CheckImpression(long long nowMs) {
    {
        std::lock_guard lock(mutex_);
        if (impression_) return false;
        const bool shown = std::any_of(views_.begin(), views_.end(), [](const engine::Ref<engine::GameObject>& v) {
            auto* g = v.Get();
            return g && g->ActiveInHierarchy();
        });
        if (!shown) {
            // A single check with no view shown restarts the full wait.
            shownSinceMs_ = -1;
            return false;
        }
        if (shownSinceMs_ < 0) shownSinceMs_ = nowMs;
        // First seen shown at 5000, a check at 5999 returns false and one at 6000 counts.
        if (nowMs - shownSinceMs_ < kViewableMs) return false;
        impression_ = true;
    }
    // With the loader gone the impression still counts, but nothing is journalled or raised. The
    // posted event holds the loader, keeping it alive until delivery.
    if (auto loader = loader_.lock()) {
        owner_->Journal("impression", "native", loader->AdUnitId());
        owner_->queue_.Post(0, [loader] { loader->RaiseImpression(); });
    }
    return true;
}

bool TestNativeAd::ImpressionCounted() const {
    std::lock_guard lock(mutex_);
    return impression_;
}

std::set<std::string> TestNativeAd::Registered() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

} // namespace sdk
