#pragma once
#include "sdk/mobileads/IBannerView.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sdk {

class TestMobileAds;

/// Banner view of TestMobileAds. Lives as long as someone holds it; after Destroy (or once its
/// SDK is gone) it ignores loads and raises nothing.
class TestBannerView final : public IBannerView, public std::enable_shared_from_this<TestBannerView> {
public:
    TestBannerView(TestMobileAds* owner, std::string adUnit);

    void OnBannerAdLoaded(std::function<void()> h) override;
    void OnBannerAdLoadFailed(std::function<void(const LoadAdError&)> h) override;
    void OnAdFullScreenContentOpened(std::function<void()> h) override;
    void OnAdPaid(std::function<void(const AdValue&)> h) override;
    void LoadAd(const AdRequest& request) override;
    void Destroy() override;
    ResponseInfo GetResponseInfo() const override;

    bool Destroyed() const;
    /// Shows an ad now.
    bool Loaded() const;
    bool Collapsible() const;
    bool Expanded() const;
    const std::string& AdUnit() const { return adUnit_; }

private:
    friend class TestMobileAds;
    void Opened();

    TestMobileAds* owner_;
    std::string adUnit_;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> loaded_, opened_;
    std::vector<std::function<void(const LoadAdError&)>> failed_;
    std::vector<std::function<void(const AdValue&)>> paid_;
    bool destroyed_ = false, hasAd_ = false, collapsible_ = false, expanded_ = false;
    int generation_ = 0;
    ResponseInfo response_;
};

} // namespace sdk
