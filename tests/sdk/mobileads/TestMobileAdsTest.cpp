// The local mobile-ads stand-in: banner views, native ads and their registration.
#include "sdk/common/ServicesConfig.h"
#include "sdk/mobileads/TestMobileAds.h"
#include "sdk/mobileads/TestNativeAd.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

class TestMobileAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdk::ServicesConfig::SetClock(&h.clock);
        sdk::ServicesConfig::SetDataDir(h.DataDir());
    }
    void TearDown() override {
        // Make is not called in all tests, so there may be nothing to remove. If there is, the
        // engine must drop its pointer before the object goes away with the fixture.
        if (ads) h.engine.RemoveSystem(ads.get());
        sdk::ServicesConfig::SetClock(nullptr);
        sdk::ServicesConfig::SetDataDir("");
    }
    // Returns nothing because ASSERT_TRUE leaves the function with a plain return, which does not
    // compile in one that returns a value. The SDK is kept in the fixture instead.
    void Make(sdk::TestMobileAdsConfig c) {
        ads = std::make_unique<sdk::TestMobileAds>(h.clock, c);
        h.engine.AddSystem(ads.get());
        ads->Initialize(nullptr);
        h.Frame(c.initLatencyMs / 1000.0 + 0.01);
        ASSERT_TRUE(ads->Initialized());
    }
    // Requests one native ad and lets 1 s pass for it to arrive. The result stays null if none
    // does, so callers assert on it before use. The loader is kept in the fixture, so it is still
    // alive when the callback comes.
    std::shared_ptr<sdk::INativeAd> LoadNative() {
        std::shared_ptr<sdk::INativeAd> got;
        loader = ads->CreateAdLoader("native-unit-1");
        loader->OnNativeAdLoaded([&](sdk::IAdLoader*, std::shared_ptr<sdk::INativeAd> ad) { got = ad; });
        loader->LoadAd({});
        h.Frame(1.0);
        return got;
    }

    testing_support::SceneHarness h{0.1};
    std::unique_ptr<sdk::TestMobileAds> ads;
    std::shared_ptr<sdk::IAdLoader> loader;
};

} // namespace

TEST_F(TestMobileAdsTest, NativeImagesHaveTheirRealPixelSizesAndRefusedAssetsAreRefused) {
    sdk::TestMobileAdsConfig c;
    c.nativeAds[0].images = {{1200, 627}, {627, 1200}};
    c.refuse = {"headline", "store"};
    Make(c);
    auto ad = LoadNative();
    ASSERT_NE(ad, nullptr);
    auto images = ad->GetImageTextures();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->width, 1200);
    EXPECT_EQ(images[0]->height, 627);
    // Four bytes per pixel: 627 x 1200 x 4 = 3,009,600. The texture really has the size it
    // reports.
    EXPECT_EQ(images[1]->rgba.size(), 627u * 1200u * 4u);
    EXPECT_EQ(ad->GetIconTexture()->width, 128);
    auto* view = h.Create("view");
    EXPECT_FALSE(ad->RegisterHeadlineTextGameObject(view));
    EXPECT_FALSE(ad->RegisterStoreGameObject(view));
    EXPECT_TRUE(ad->RegisterBodyTextGameObject(view));
    EXPECT_FALSE(ad->RegisterIconImageGameObject(nullptr)) << "no view, no registration";
    // Neither a refused asset nor a null view leaves an entry, so of the four attempts just the
    // body is registered.
    EXPECT_EQ(dynamic_cast<sdk::TestNativeAd*>(ad.get())->Registered(), std::set<std::string>{"body"});
}

TEST_F(TestMobileAdsTest, MissingAssetsAreEmptyTextsAndNullImages) {
    sdk::TestMobileAdsConfig c;
    // Null removes an image and an empty list removes them all, while an empty text is kept as it
    // is. The headline is not mentioned at all, so it keeps its default text.
    auto cfg = sdk::TestMobileAdsConfig::FromJson(nlohmann::json::parse(
        R"({"native": {"ads": [{"icon": null, "ad_choices": null, "body": "", "images": []}]}})"));
    ASSERT_EQ(cfg.nativeAds.size(), 1u);
    Make(cfg);
    auto ad = LoadNative();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->GetIconTexture(), nullptr);
    EXPECT_EQ(ad->GetAdChoicesLogoTexture(), nullptr);
    EXPECT_TRUE(ad->GetImageTextures().empty());
    EXPECT_EQ(ad->GetBodyText(), "");
    EXPECT_FALSE(ad->GetHeadlineText().empty());
}

TEST_F(TestMobileAdsTest, BadNativeConfigurationWarnsAndKeepsTheDefaultAd) {
    // An empty ad list, an image of width 0, an unknown asset name and a negative fill rate. Index
    // 0 is read below in all four cases, so even the empty list must leave the default ad in
    // place.
    for (const char* json : {R"({"native": {"ads": []}})", R"({"native": {"ads": [{"images": [[0, 5]]}]}})",
                             R"({"native": {"refuse": ["everything"]}})", R"({"banner": {"fill_rate": -1}})"}) {
        SCOPED_TRACE(json);
        h.log.Clear();
        auto cfg = sdk::TestMobileAdsConfig::FromJson(nlohmann::json::parse(json));
        EXPECT_TRUE(h.log.Contains("[services] mobileads.")) << h.log.Text();
        EXPECT_EQ(cfg.nativeAds[0].images, (std::vector<std::pair<int, int>>{{1200, 627}}));
        EXPECT_TRUE(cfg.refuse.empty());
        EXPECT_EQ(cfg.bannerFillRate, 1.0);
    }
}

TEST_F(TestMobileAdsTest, CollapsibleBannerOpensLargeCollapsesAndADestroyedViewGoesQuiet) {
    sdk::TestMobileAdsConfig c;
    c.collapseAfterMs = 3000;
    Make(c);
    auto view = ads->CreateBannerView("b", sdk::BannerAdSize::Banner(), sdk::BannerAdPosition::Bottom);
    int loaded = 0, paid = 0;
    int64_t micros = 0;
    view->OnBannerAdLoaded([&] { ++loaded; });
    view->OnAdPaid([&](const sdk::AdValue& v) {
        ++paid;
        micros = v.Value;
    });
    // The extra is what makes this banner collapsible, so it is expanded once loaded.
    view->LoadAd(sdk::AdRequest().AddExtra("collapsible", "bottom"));
    h.Frame(0.5);
    ASSERT_EQ(ads->Surfaces().size(), 1u);
    EXPECT_TRUE(ads->Surfaces()[0].expanded);
    EXPECT_EQ(view->GetResponseInfo().MediationAdapterClassName, c.bannerAdapter);
    // Together with the 0.5 s above this is past the 3 s collapse time, even though that time
    // starts at the load and not at the request.
    h.Frame(3.0);
    EXPECT_FALSE(ads->Surfaces()[0].expanded);
    // Paid values are in millionths of the currency unit: 1500 stands for 0.0015.
    EXPECT_EQ(micros, 1500);
    view->Destroy();
    // Loading a destroyed view must do nothing: after another second there is still one load and
    // one payment, no surface is left, and there is no banner to click.
    view->LoadAd({});
    h.Frame(1.0);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(ads->Surfaces().empty());
    EXPECT_FALSE(ads->ClickBanner());
}
