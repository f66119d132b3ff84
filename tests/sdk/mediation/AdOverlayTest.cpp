// Where a press lands on the ad overlays and what it does.
#include "sdk/common/ServicesConfig.h"
#include "sdk/mediation/AdOverlay.h"
#include "sdk/mediation/TestMediationSdk.h"
#include "sdk/mobileads/TestMobileAds.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>

namespace {

class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        sdk::ServicesConfig::SetClock(&h.clock);
        sdk::ServicesConfig::SetDataDir(h.DataDir());
        sdk::TestMediationConfig mc;
        // Index 1 is the rewarded format. Its countdown is set to 3 s, and the waits in the test
        // depend on that.
        mc.formats[1].watchSeconds = 3;
        max = std::make_unique<sdk::TestMediationSdk>(h.clock, mc);
        mobile = std::make_unique<sdk::TestMobileAds>(h.clock, sdk::TestMobileAdsConfig{});
        h.engine.AddSystem(max.get());
        h.engine.AddSystem(mobile.get());
        max->SetSdkKey("k");
        max->InitializeSdk();
        mobile->Initialize(nullptr);
        // Gives both SDKs time to initialise before a test loads an ad.
        h.Frame(1.1);
        max->Subscribe(sdk::MaxFormat::Rewarded, sdk::MaxEvent::Clicked, [this](const sdk::MaxAdEvent&) { ++clicks; });
        max->Subscribe(sdk::MaxFormat::Rewarded, sdk::MaxEvent::Hidden, [this](const sdk::MaxAdEvent&) { ++hidden; });
    }
    void TearDown() override {
        // The engine holds plain pointers to the two systems, and the harness is declared before
        // them and so destroyed after them. They have to be taken out while they still exist.
        h.engine.RemoveSystem(max.get());
        h.engine.RemoveSystem(mobile.get());
        // The clock belongs to this fixture's harness, so the global pointer to it must not
        // outlive the test.
        sdk::ServicesConfig::SetClock(nullptr);
        sdk::ServicesConfig::SetDataDir("");
    }
    testing_support::SceneHarness h{0.1};
    std::unique_ptr<sdk::TestMediationSdk> max;
    std::unique_ptr<sdk::TestMobileAds> mobile;
    int clicks = 0, hidden = 0;
    static constexpr int W = 540, H = 960;
};

} // namespace

TEST_F(AdOverlayTest, PressesClickTheAdCloseItOnlyOnceClosableAndReachTheBanner) {
    sdk::AdOverlay overlay(max.get(), mobile.get());
    max->Load(sdk::MaxFormat::Rewarded, "r");
    h.Frame(0.6);
    max->Show(sdk::MaxFormat::Rewarded, "r");
    h.Frame(0.1);
    const engine::Rect close = sdk::AdOverlay::CloseRect(W, H);
    // Press returns true when an overlay took the press and false when it is left for the game
    // below.
    EXPECT_TRUE(overlay.Press(W / 2.0f, H / 2.0f, W, H));
    // The same point, two units inside the close control, means different things over time: a
    // click on the ad during the 3 s countdown, a close after it.
    EXPECT_TRUE(overlay.Press(close.x + 2, close.y + 2, W, H)) << "no close control during the countdown: a click";
    h.Frame(3.0);
    EXPECT_TRUE(overlay.Press(close.x + 2, close.y + 2, W, H));
    h.Frame(0.1);
    EXPECT_EQ(clicks, 2) << "a press during the countdown is a click on the ad";
    // Three presses were taken: the middle and the early corner press are the two clicks, and the
    // late corner press closed the ad without adding a third.
    EXPECT_EQ(hidden, 1);

    auto view = mobile->CreateBannerView("b", sdk::BannerAdSize::Banner(), sdk::BannerAdPosition::Bottom);
    int opened = 0;
    view->OnAdFullScreenContentOpened([&] { ++opened; });
    view->LoadAd({});
    h.Frame(0.6);
    const engine::Rect banner = sdk::AdOverlay::BannerRect(W, H, false);
    // y grows upwards here, so yMax() is the top edge of the bottom banner and 200 more is well
    // clear of it.
    EXPECT_FALSE(overlay.Press(W / 2.0f, banner.yMax() + 200, W, H)) << "above the banner: nothing";
    EXPECT_TRUE(overlay.Press(W / 2.0f, banner.y + 5, W, H));
    h.Frame(0.1);
    // A pressed banner reports itself through its full-screen content event, which arrives with a
    // later frame.
    EXPECT_EQ(opened, 1);
}
