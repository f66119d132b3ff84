#pragma once
// Loads native ads for one ad unit; each load ends in exactly one of the two load events.
#include "sdk/mobileads/AdRequest.h"
#include "sdk/mobileads/INativeAd.h"
#include "sdk/mobileads/LoadAdError.h"

#include <functional>
#include <memory>
#include <string>

namespace sdk {

class IAdLoader {
public:
    using LoadedHandler = std::function<void(IAdLoader* sender, std::shared_ptr<INativeAd> ad)>;
    using FailedHandler = std::function<void(IAdLoader* sender, const LoadAdError& error)>;
    using SimpleHandler = std::function<void(IAdLoader* sender)>;

    virtual ~IAdLoader() = default;
    virtual std::string AdUnitId() const = 0;

    virtual void OnNativeAdLoaded(LoadedHandler h) = 0;
    virtual void OnAdFailedToLoad(FailedHandler h) = 0;
    virtual void OnNativeAdImpression(SimpleHandler h) = 0;
    virtual void OnNativeAdClicked(SimpleHandler h) = 0;

    virtual void LoadAd(const AdRequest& request) = 0;
};

} // namespace sdk
