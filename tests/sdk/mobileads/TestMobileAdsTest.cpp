// The local mobile-ads stand-in: banner views, native ads and their registration.
#include "sdk/common/ServicesConfig.h"
#include "sdk/mobileads/TestMobileAds.h"
#include "sdk/mobileads/TestNativeAd.h"
#include "sdk/network/Network.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Holds at most one ads instance per test, driven by h.Frame. The loader is a member because it
// has to outlive LoadNative: a test can add further handlers to it afterwards.
class TestMobileAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdk::ServicesConfig::SetClock(&h.clock);
        sdk::ServicesConfig::SetDataDir(h.DataDir());
    }
    void TearDown() override {
        // A test that only reads configuration never calls Make, so there may be nothing to
        // remove. The engine holds a plain pointer and must drop it before ads is destroyed.
        if (ads) h.engine.RemoveSystem(ads.get());
        sdk::ServicesConfig::SetClock(nullptr);
        sdk::ServicesConfig::SetDataDir("");
    }
    // Starts the instance and runs a frame 10 ms longer than its start-up latency. A failed ASSERT
    // here leaves only this function, not the calling test.
    void Make(sdk::TestMobileAdsConfig c) {
        ads = std::make_unique<sdk::TestMobileAds>(h.clock, c);
        h.engine.AddSystem(ads.get());
        ads->Initialize(nullptr);
        h.Frame(c.initLatencyMs / 1000.0 + 0.01);
        ASSERT_TRUE(ads->Initialized());
    }
    // The ad arrives through the handler during the one-second frame. If the load fails, the
    // result stays null, so callers assert on it before use.
    std::shared_ptr<sdk::INativeAd> LoadNative() {
        std::shared_ptr<sdk::INativeAd> got;
        loader = ads->CreateAdLoader("native-unit-1");
        loader->OnNativeAdLoaded([&](sdk::IAdLoader*, std::shared_ptr<sdk::INativeAd> ad) { got = ad; });
        loader->LoadAd({});
        h.Frame(1.0);
        return got;
    }

    // Declared first and therefore destroyed last, after the ads and the loader that were built on
    // its clock and engine.
    testing_support::SceneHarness h{0.1};
    std::unique_ptr<sdk::TestMobileAds> ads;
    std::shared_ptr<sdk::IAdLoader> loader;
};

} // namespace

TEST_F(TestMobileAdsTest, NativeImagesHaveTheirRealPixelSizesAndRefusedAssetsAreRefused) {
    sdk::TestMobileAdsConfig c;
    // The second size is the first one turned round, so a mix-up of width and height would show.
    c.nativeAds[0].images = {{1200, 627}, {627, 1200}};
    c.refuse = {"headline", "store"};
    Make(c);
    auto ad = LoadNative();
    ASSERT_NE(ad, nullptr);
    auto images = ad->GetImageTextures();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->width, 1200);
    EXPECT_EQ(images[0]->height, 627);
    // Four bytes per pixel: 627 * 1200 * 4 = 3,009,600.
    EXPECT_EQ(images[1]->rgba.size(), 627u * 1200u * 4u);
    EXPECT_EQ(ad->GetIconTexture()->width, 128);
    auto* view = h.Create("view");
    EXPECT_FALSE(ad->RegisterHeadlineTextGameObject(view));
    EXPECT_FALSE(ad->RegisterStoreGameObject(view));
    EXPECT_TRUE(ad->RegisterBodyTextGameObject(view));
    EXPECT_FALSE(ad->RegisterIconImageGameObject(nullptr)) << "no view, no registration";
    // Neither a refused asset nor the attempt without a view may leave an entry, so only the body
    // is registered.
    EXPECT_EQ(dynamic_cast<sdk::TestNativeAd*>(ad.get())->Registered(), std::set<std::string>{"body"});
}

TEST_F(TestMobileAdsTest, MissingAssetsAreEmptyTextsAndNullImages) {
    sdk::TestMobileAdsConfig c;
    // A member given as null or empty means the ad lacks that asset, while one that is left out
    // keeps its default. The headline is not mentioned here, so it must still have text.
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
    // The rows are an empty ad list, an image of zero width, an unknown asset name and a rate
    // below 0. After each one the default ad must still be there, so nativeAds[0] can be read even
    // for the empty list.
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
    // The extra makes the banner open in its large form. It is still expanded 0.5 s after the
    // request, and at 3.5 s the 3000 ms limit has passed.
    view->LoadAd(sdk::AdRequest().AddExtra("collapsible", "bottom"));
    h.Frame(0.5);
    ASSERT_EQ(ads->Surfaces().size(), 1u);
    EXPECT_TRUE(ads->Surfaces()[0].expanded);
    EXPECT_EQ(view->GetResponseInfo().MediationAdapterClassName, c.bannerAdapter);
    h.Frame(3.0);
    EXPECT_FALSE(ads->Surfaces()[0].expanded);
    EXPECT_EQ(micros, 1500);
    view->Destroy();
    // Loading a destroyed view must do nothing: the loaded and paid counts stay at 1 and no
    // surface comes back.
    view->LoadAd({});
    h.Frame(1.0);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(ads->Surfaces().empty());
    EXPECT_FALSE(ads->ClickBanner());
}

TEST_F(TestMobileAdsTest, ANativeImpressionCountsOnceAViewHasBeenShownForASecondWithoutABreak) {
    Make(sdk::TestMobileAdsConfig{});
    auto ad = LoadNative();
    ASSERT_NE(ad, nullptr);
    int impressions = 0;
    loader->OnNativeAdImpression([&](sdk::IAdLoader*) { ++impressions; });
    // Counts the impressions written to the file by searching the text, so it relies on the record
    // having no spaces around the colon. No file yet counts as 0.
    auto journal = [this] {
        int n = 0;
        std::ifstream in(h.DataDir() + "/ads.jsonl");
        for (std::string line; std::getline(in, line);)
            n += line.find("\"op\":\"impression\"") != std::string::npos;
        return n;
    };
    auto* panel = h.Create("panel");
    // The registered view is a child of the panel, so hiding the panel hides it while its own
    // active flag stays unchanged.
    auto* view = h.Create("headline", &panel->transform());
    panel->SetActive(false);
    ASSERT_TRUE(ad->RegisterHeadlineTextGameObject(view));
    h.Frame(3.0);
    // Neither count can be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(impressions + journal(), 0) << "registered views of a hidden panel count nothing";

    panel->SetActive(true);   // flashed: shown for half a second, then hidden
    // Shown for 0.5 s here and for 0.9 s after the break. Added together that is 1.4 s, so a timer
    // that did not start over would already have counted an impression.
    for (int i = 0; i < 5; ++i) h.Frame(0.1);
    panel->SetActive(false);
    h.Frame(0.1);
    panel->SetActive(true);
    for (int i = 0; i < 9; ++i) h.Frame(0.1);
    EXPECT_EQ(impressions + journal(), 0) << "each showing started over: 0.9 s so far";
    // Four more frames bring this showing to 1.3 s without a break, past the one second needed.
    for (int i = 0; i < 4; ++i) h.Frame(0.1);
    EXPECT_EQ(impressions, 1);
    EXPECT_EQ(journal(), 1);
    panel->SetActive(false);
    h.Frame(0.1);
    panel->SetActive(true);
    // Long enough for a second impression, had the ad not already had its one.
    h.Frame(2.0);
    h.Frame(0.1);
    EXPECT_EQ(impressions, 1) << "one impression per ad";
    EXPECT_EQ(journal(), 1);
}

TEST_F(TestMobileAdsTest, OffLineBannerAndNativeLoadsFailWithTheNetworkError) {
    sdk::TestMobileAdsConfig c;
    Make(c);
    sdk::network::Network::Get().SetOnline(false);
    std::vector<sdk::LoadAdError> errors;
    auto view = ads->CreateBannerView("b", sdk::BannerAdSize::Banner(), sdk::BannerAdPosition::Bottom);
    // The banner and the native loader report into the same list, so two entries mean that each
    // failed once.
    view->OnBannerAdLoadFailed([&](const sdk::LoadAdError& e) { errors.push_back(e); });
    view->LoadAd({});
    loader = ads->CreateAdLoader("native-unit-1");
    bool loaded = false;
    loader->OnNativeAdLoaded([&](sdk::IAdLoader*, std::shared_ptr<sdk::INativeAd>) { loaded = true; });
    loader->OnAdFailedToLoad([&](sdk::IAdLoader*, const sdk::LoadAdError& e) { errors.push_back(e); });
    loader->LoadAd({});
    h.Frame(1.0);
    sdk::network::Network::Get().SetOnline(true);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(ads->Surfaces().empty());
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& e : errors) {
        EXPECT_EQ(e.code, 2);
        EXPECT_EQ(e.message, "Network error.");
    }
    // The same view can load again after its failure, with no need to create a new one.
    view->LoadAd({});   // back on line
    h.Frame(1.0);
    EXPECT_EQ(ads->Surfaces().size(), 1u);
}
