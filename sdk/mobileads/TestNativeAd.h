#pragma once
#include "engine/core/Ref.h"
#include "sdk/mobileads/INativeAd.h"
#include "sdk/mobileads/TestMobileAdsConfig.h"

#include <memory>
#include <mutex>
#include <set>

namespace sdk {

class TestMobileAds;
class TestAdLoader;

/// A native ad of TestMobileAds: the assets of one configured ad spec, with registration refused
/// for the configured assets. The impression is counted once, when one of the registered views
/// has been active in the scene for a second without a break (the usual viewability rule; a
/// panel flashed for a frame or kept hidden counts none). TestMobileAds checks every frame.
class TestNativeAd final : public INativeAd {
public:
    /// The pictures of an ad: icon, AdChoices logo, images.
    struct Pictures {
        NativeImagePtr icon, choices;
        std::vector<NativeImagePtr> images;
    };
    /// Paints the pictures of `spec` (megabytes for the large images: the loader does it on a
    /// thread of its own while the load's latency runs).
    static Pictures Paint(const TestMobileAdsConfig::NativeAdSpec& spec, unsigned imageSeed);

    TestNativeAd(TestMobileAds* owner, std::weak_ptr<TestAdLoader> loader, const TestMobileAdsConfig::NativeAdSpec& spec,
                 std::set<std::string> refuse, unsigned imageSeed);
    TestNativeAd(TestMobileAds* owner, std::weak_ptr<TestAdLoader> loader, const TestMobileAdsConfig::NativeAdSpec& spec,
                 std::set<std::string> refuse, Pictures pictures);

    std::string GetHeadlineText() const override { return spec_.headline; }
    std::string GetBodyText() const override { return spec_.body; }
    std::string GetCallToActionText() const override { return spec_.callToAction; }
    std::string GetAdvertiserText() const override { return spec_.advertiser; }
    std::string GetPrice() const override { return spec_.price; }
    std::string GetStore() const override { return spec_.store; }
    NativeImagePtr GetIconTexture() const override { return icon_; }
    NativeImagePtr GetAdChoicesLogoTexture() const override { return choices_; }
    std::vector<NativeImagePtr> GetImageTextures() const override { return images_; }

    int RegisterImageGameObjects(const std::vector<engine::GameObject*>& views) override;
    bool RegisterIconImageGameObject(engine::GameObject* view) override { return Register("icon", view); }
    bool RegisterAdChoicesLogoGameObject(engine::GameObject* view) override { return Register("adChoices", view); }
    bool RegisterHeadlineTextGameObject(engine::GameObject* view) override { return Register("headline", view); }
    bool RegisterBodyTextGameObject(engine::GameObject* view) override { return Register("body", view); }
    bool RegisterCallToActionGameObject(engine::GameObject* view) override { return Register("callToAction", view); }
    bool RegisterAdvertiserTextGameObject(engine::GameObject* view) override { return Register("advertiser", view); }
    bool RegisterPriceGameObject(engine::GameObject* view) override { return Register("price", view); }
    bool RegisterStoreGameObject(engine::GameObject* view) override { return Register("store", view); }

    /// Asset names whose views were accepted.
    std::set<std::string> Registered() const;
    /// How long a view must stay shown for the impression.
    static constexpr long long kViewableMs = 1000;
    /// Main thread, `nowMs` on the SDK's clock: counts the impression (ads.jsonl, the loader's
    /// impression event) once a registered view has been active in the scene for kViewableMs;
    /// true when it counted now.
    bool CheckImpression(long long nowMs);
    bool ImpressionCounted() const;
    std::shared_ptr<TestAdLoader> Loader() const { return loader_.lock(); }

private:
    bool Register(const char* asset, engine::GameObject* view);

    TestMobileAds* owner_;
    std::weak_ptr<TestAdLoader> loader_;
    TestMobileAdsConfig::NativeAdSpec spec_;
    std::set<std::string> refuse_;
    NativeImagePtr icon_, choices_;
    std::vector<NativeImagePtr> images_;
    mutable std::mutex mutex_;
    std::set<std::string> registered_;
    std::vector<engine::Ref<engine::GameObject>> views_;   ///< the accepted views, weak
    bool impression_ = false;
    long long shownSinceMs_ = -1;   ///< since when a view has been shown, -1 while none is
};

} // namespace sdk
