#pragma once
// The mobile-ads SDK as the mediator uses it: initialisation, the banner view, native ad loaders
// and the app-state notifier.
#include "sdk/mobileads/AppStateEventNotifier.h"
#include "sdk/mobileads/BannerAdSize.h"
#include "sdk/mobileads/IAdLoader.h"
#include "sdk/mobileads/IBannerView.h"

#include <functional>
#include <memory>
#include <string>

namespace sdk {

/// Passed to the initialisation completion; the mediator ignores it.
struct InitializationStatus {
    bool ready = true;
};

class IMobileAds {
public:
    virtual ~IMobileAds() = default;

    /// The SDK the framework talks to; set by whoever builds the app (or a test). May be null.
    static IMobileAds* Get();
    static void SetCurrent(IMobileAds* sdk);

    /// Starts initialisation; `completion` runs once, where the SDK delivers it.
    virtual void Initialize(std::function<void(const InitializationStatus&)> completion) = 0;
    virtual std::shared_ptr<IBannerView> CreateBannerView(const std::string& adUnit, BannerAdSize size,
                                                          BannerAdPosition position) = 0;
    virtual std::shared_ptr<IAdLoader> CreateAdLoader(const std::string& adUnit) = 0;
    virtual AppStateEventNotifier& AppStateNotifier() = 0;
};

} // namespace sdk
