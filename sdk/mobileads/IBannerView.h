#pragma once
// A banner view of the mobile-ads SDK: a rectangle on the screen that shows nothing until an ad
// is loaded into it; each load replaces what it shows.
#include "sdk/mobileads/AdRequest.h"
#include "sdk/mobileads/AdValue.h"
#include "sdk/mobileads/LoadAdError.h"
#include "sdk/mobileads/ResponseInfo.h"

#include <functional>

namespace sdk {

class IBannerView {
public:
    virtual ~IBannerView() = default;

    /// Event subscriptions; handlers run in subscription order where the SDK delivers them.
    virtual void OnBannerAdLoaded(std::function<void()> h) = 0;
    virtual void OnBannerAdLoadFailed(std::function<void(const LoadAdError&)> h) = 0;
    /// Raised when the user opens (clicks) the banner.
    virtual void OnAdFullScreenContentOpened(std::function<void()> h) = 0;
    virtual void OnAdPaid(std::function<void(const AdValue&)> h) = 0;

    virtual void LoadAd(const AdRequest& request) = 0;
    /// The view and its ad disappear; later loads are ignored and no more events arrive.
    virtual void Destroy() = 0;
    /// Of the ad shown now; an empty adapter name before the first load.
    virtual ResponseInfo GetResponseInfo() const = 0;
};

} // namespace sdk
