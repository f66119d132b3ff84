#pragma once
#include "sdk/mobileads/IAdLoader.h"

#include <memory>
#include <mutex>
#include <vector>

namespace sdk {

class TestMobileAds;

/// Native ad loader of TestMobileAds. A load in flight keeps the loader alive until its event,
/// as the SDK does, even when its owner has let go of it.
class TestAdLoader final : public IAdLoader, public std::enable_shared_from_this<TestAdLoader> {
public:
    TestAdLoader(TestMobileAds* owner, std::string adUnit);

    std::string AdUnitId() const override { return adUnit_; }
    void OnNativeAdLoaded(LoadedHandler h) override;
    void OnAdFailedToLoad(FailedHandler h) override;
    void OnNativeAdImpression(SimpleHandler h) override;
    void OnNativeAdClicked(SimpleHandler h) override;
    void LoadAd(const AdRequest& request) override;

    void RaiseImpression();
    void RaiseClicked();

private:
    TestMobileAds* owner_;
    std::string adUnit_;
    std::mutex mutex_;
    std::vector<LoadedHandler> loaded_;
    std::vector<FailedHandler> failed_;
    std::vector<SimpleHandler> impression_, clicked_;
};

} // namespace sdk
