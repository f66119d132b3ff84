#pragma once
// The mediation SDK as the ad mediator uses it: interstitial, rewarded, app-open, banner and MREC
// ads with their events, the SDK-ready event, consent and the debugger.
#include "sdk/mediation/MaxAdEvent.h"
#include "sdk/mediation/MaxBannerPosition.h"
#include "sdk/mediation/MaxEvent.h"
#include "sdk/mediation/MaxFormat.h"

#include <functional>
#include <string>

namespace sdk {

/// Passed to the SDK-ready handlers; the mediator ignores it.
struct MaxSdkConfiguration {
    bool isSuccessfullyInitialized = true;
    std::string countryCode = "US";
};

/// Contract of the mediation SDK. All operations may be called from any thread. Where the
/// handlers run is the implementation's to say (the test network: the SDK-ready handlers on its
/// worker thread, every ad event on the main thread unless configured otherwise). Handlers are
/// kept for the life of the SDK object; there is no unsubscribe, as in the SDK we stand in for.
class IMediationSdk {
public:
    using ReadyHandler = std::function<void(const MaxSdkConfiguration&)>;
    using Handler = std::function<void(const MaxAdEvent&)>;

    virtual ~IMediationSdk() = default;

    /// The SDK the framework talks to; set by whoever builds the app (or a test). May be null.
    static IMediationSdk* Get();
    static void SetCurrent(IMediationSdk* sdk);

    /// Called once when the SDK is ready (also for handlers added after that moment: they are
    /// called at once, on the calling thread).
    virtual void SubscribeSdkInitialized(ReadyHandler handler) = 0;
    /// Must precede InitializeSdk.
    virtual void SetSdkKey(const std::string& key) = 0;
    /// Starts initialisation; completion arrives as the SDK-ready event.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetHasUserConsent(bool consent) = 0;

    /// Adds a handler for one event of one format; handlers of an event run in subscription order.
    virtual void Subscribe(MaxFormat format, MaxEvent event, Handler handler) = 0;

    /// Full-screen formats (Interstitial, Rewarded, AppOpen). One loaded ad per unit; a load
    /// while one is held or loading does nothing.
    virtual void Load(MaxFormat format, const std::string& adUnit) = 0;
    virtual bool IsReady(MaxFormat format, const std::string& adUnit) const = 0;
    /// Shows the held ad; without one the display-failed event follows.
    virtual void Show(MaxFormat format, const std::string& adUnit, const std::string& placement = {},
                      const std::string& customData = {}) = 0;

    /// Banner of the mediation SDK: created once per unit, starts loading at once.
    virtual void CreateBanner(const std::string& adUnit, MaxBannerPosition position) = 0;
    virtual void SetBannerExtraParameter(const std::string& adUnit, const std::string& key, const std::string& value) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnit, float r, float g, float b, float a) = 0;
    virtual void StartBannerAutoRefresh(const std::string& adUnit) = 0;
    /// Loads a fresh ad into a created banner (a retry after a failed load); ignored while one loads.
    virtual void LoadBanner(const std::string& adUnit) = 0;

    /// MREC (medium rectangle): created hidden, starts loading at once.
    virtual void CreateMRec(const std::string& adUnit, MaxBannerPosition position) = 0;
    virtual void StartMRecAutoRefresh(const std::string& adUnit) = 0;
    virtual void ShowMRec(const std::string& adUnit) = 0;
    virtual void HideMRec(const std::string& adUnit) = 0;

    /// Opens the SDK's debugger (a screen listing every ad unit). Main thread only.
    virtual void ShowMediationDebugger() = 0;
};

} // namespace sdk
