// Banner view, mediation banner, MREC, revenue reporting and the debugger wait.
#include "AdsFixture.h"

#include "sdk/attribution/Attribution.h"
#include "sdk/network/Network.h"

namespace {

class BannerAndRevenueTest : public AdsFixture {};

// Copies the matching records in log order, so a caller can thin the result with erase_if without
// touching the list it came from. A record with no "event" key reads as an empty name and is left
// out, not treated as an error.
std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& records, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& r : records)
        if (r.value("event", "") == name) out.push_back(r);
    return out;
}

} // namespace

// Follows one banner view through plain load, collapsible load, collapse, destruction and rebirth.
// The CreateBannerView count tells a reused view from a new one: it stays at 1 for both shows and
// reaches 2 only when a show follows the destroy.
TEST_F(BannerAndRevenueTest, ShowBannerCollapsibleCarriesExactlyTheBottomExtraAndAFreshViewAfterDestroy) {
    StartAndLoad();
    ASSERT_EQ(mobile->CallCount("CreateBannerView"), 1) << "created when the mobile-ads SDK is ready";
    facade->ShowBanner(false);
    facade->ShowBanner(true);
    Run(0.3);
    auto requests = mobile->BannerRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].Extras.empty());
    EXPECT_EQ(requests[1].Extras, (std::map<std::string, std::string>{{"collapsible", "bottom"}}));
    auto surfaces = mobile->Surfaces();
    // Two requests have gone out, yet one surface is on screen: the second show loads into the
    // existing view and does not stack another banner on top.
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_TRUE(surfaces[0].collapsible);
    EXPECT_TRUE(surfaces[0].expanded) << "a collapsible banner opens large";
    Run(4.5);
    EXPECT_FALSE(mobile->Surfaces()[0].expanded) << "and collapses";

    facade->DestroyBanner();
    facade->DestroyBanner();  // nothing held: nothing happens
    EXPECT_EQ(h.log.Count("Destroying banner view."), 1);
    EXPECT_TRUE(mobile->Surfaces().empty());
    // The baseline is read after the destroy, so the one extra load line can only come from the
    // new view. If the handlers were attached to the first view alone, the banner would still
    // appear but the count would not move.
    const int loadedBefore = h.log.Count("banner HandleOnAdLoaded");
    facade->ShowBanner(false);
    Run(0.3);
    EXPECT_EQ(mobile->CallCount("CreateBannerView"), 2);
    EXPECT_EQ(h.log.Count("banner HandleOnAdLoaded"), loadedBefore + 1) << "handlers attached to the new view";
    facade->ShowBannerCollapsible();
    // Three is the two requests before the destroy plus the one after it; a fourth would mean
    // ShowBannerCollapsible had asked for an ad.
    EXPECT_EQ(mobile->BannerRequests().size(), 3u) << "ShowBannerCollapsible leaves the banner as it is";
}

// The waits bracket the 2 s back-off. After 0.2 + 1.7 = 1.9 s there must still be one request, and
// by 2.2 s the second must be out. The failure itself falls inside the first 0.2 s, which is why
// the upper bound has some room.
TEST_F(BannerAndRevenueTest, FailedViewBannerIsRetriedAfterTheBackOffWithTheSameKindOfRequest) {
    mobileConfig.bannerFillRate = 0;
    StartAndLoad();
    facade->ShowBanner(true);
    Run(0.2);
    EXPECT_EQ(m->bannerRetryAttempt, 1);
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]==>Banner ad failed to load with error code: 3 <=="));
    Run(1.7);
    EXPECT_EQ(mobile->BannerRequests().size(), 1u);
    // mobileConfig is filled in before the start; once the SDK is running, the change goes through
    // mobile->Config(). It has to happen before the pending retry fires, or the retry would fail
    // as well and no surface would appear.
    mobile->Config().bannerFillRate = 1;
    Run(0.3);
    auto requests = mobile->BannerRequests();
    ASSERT_EQ(requests.size(), 2u) << "retried 2 s after the failure";
    EXPECT_EQ(requests[1].Extras.count("collapsible"), 1u);
    Run(0.3);
    EXPECT_EQ(mobile->Surfaces().size(), 1u);
    EXPECT_EQ(m->bannerRetryAttempt, 1) << "the banner counter is never reset";

    // A failure whose view is destroyed before the retry is not retried into a new view.
    mobile->Config().bannerFillRate = 0;
    facade->ShowBanner(false);
    Run(0.2);
    facade->DestroyBanner();
    Run(5.0);
    // The three are the first request, its retry and the one from the last ShowBanner. The 5 s run
    // gives a leftover retry time to show itself as a fourth.
    EXPECT_EQ(mobile->BannerRequests().size(), 3u);
}

// One row of the mediation banner test: the unit written into the manager, whether the banner
// position is switched off before Init, and whether a banner is expected to come out of it.
struct MediationBannerCase {
    const char* name;
    std::string unit;
    bool off;
    bool created;
};

class MediationBannerTest : public AdsFixture, public ::testing::WithParamInterface<MediationBannerCase> {};

// The single expectation `created` is checked at four places that must agree: the SDK call, the
// init-done flag, the load event and the log line. A banner refused halfway, for instance logged
// but not created, fails at least one of them.
TEST_P(MediationBannerTest, IsCreatedOnReadyUnlessSwitchedOffOrBlank) {
    const auto& c = GetParam();
    // The test calls Init itself, because the unit and the off flag must both be in place by the
    // time the SDK-ready handler decides whether to create the banner.
    Start(false);
    m->_BannerAdUnitID = c.unit;
    if (c.off) m->setOffAdPosition(true, {ZOLT::AD_TYPE::banner});
    m->Init(nullptr);
    Run(1.5);
    EXPECT_EQ(max->CallCount("CreateBanner(") == 1, c.created);
    EXPECT_EQ(m->_isBannerInitDone.Read(), c.created ? 1 : 0);
    EXPECT_EQ(Count(AdEvents("banner"), "banner/init/load"), c.created ? 1 : 0);
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]==> Init banner <=="), c.created ? 1 : 0);
    if (c.created) {
        auto calls = max->Calls();
        // The recorded calls are compared as whole strings, so the unit, every argument and its
        // formatting must match exactly. Only presence is checked here, not the order of the two
        // calls.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetBannerExtraParameter(b0b0b0b0b0b0b0b0,adaptive_banner,false)"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetBannerBackgroundColor(b0b0b0b0b0b0b0b0,1,1,1,0)"), calls.end());
        EXPECT_GE(max->CallCount("StartBannerAutoRefresh(b0b0b0b0b0b0b0b0)"), 1);
    }
    if (c.off) {
        facade->ShowBanner(false);
        Run(0.3);
        EXPECT_EQ(mobile->Surfaces().size(), 1u) << "the view banner ignores the off flag";
    }
}

// The blank case uses three spaces instead of an empty string, so a plain empty() test on the unit
// would not be enough to pass it. The lambda turns each row's name into the test's suffix, so
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MediationBannerTest,
                         ::testing::Values(MediationBannerCase{"normal", "b0b0b0b0b0b0b0b0", false, true},
                                           MediationBannerCase{"blank", "   ", false, false},
                                           MediationBannerCase{"off", "b0b0b0b0b0b0b0b0", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Traces one shown interstitial through the places its revenue is reported: log, paid event in
// analytics, ad-revenue record and revenue event in attribution, and finally the impression. Every
// list is first narrowed to this ad, because other ads pay during the same run.
TEST_F(BannerAndRevenueTest, InterstitialRevenueGoesOutAsPaidEventAttributionRecordValueAndAdEventInOrder) {
    // The amount also serves as a marker: the attribution events further down are picked out by
    // this exact value. It must therefore differ from what the mediation banner pays, or the count
    // of one would break.
    maxConfig.formats[0].revenue = 0.002;
    StartAndLoad();
    m->ShowInterstitial(nullptr, false);
    Run(0.2);
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]==> Interstitial revenue paid <=="));
    Run(1.2);
    const auto analytics = Records("analytics.jsonl");
    auto paid = Events(analytics, "paid_ad_impression_value");
    // The lambda takes a non-const record on purpose. There operator[] adds a null for a missing
    // key, which is unequal to "INTER" and gets the record dropped; on a const json a missing key
    // would be undefined behaviour.
    std::erase_if(paid, [](auto& r) { return r["params"]["ad_format"] != "INTER"; });
    ASSERT_EQ(paid.size(), 1u);
    const auto& p = paid[0]["params"];
    EXPECT_EQ(p["ad_platform"], "AppLovin");
    EXPECT_EQ(p["ad_source"], "TestNetwork");
    EXPECT_EQ(p["ad_unit_name"], "1111111111111111");
    EXPECT_EQ(p["ad_format"], "INTER");
    ASSERT_TRUE(p["value"].is_number()) << "a real number, not text: " << p.dump();
    EXPECT_DOUBLE_EQ(p["value"].get<double>(), 0.002);
    EXPECT_EQ(p["currency"], "USD");
    // The ad event with the impression comes after the paid event.
    size_t paidAt = 0, impressionAt = 0;
    // Both positions start at 0, so if no impression was written impressionAt stays 0 and the
    // strict comparison below fails. The paid event is already known to exist from the size check
    // above.
    for (size_t i = 0; i < analytics.size(); ++i) {
        const auto& pi = analytics[i]["params"];
        // The event name is tested first, so ad_format is looked up only in events that carry it;
        // these records are const, where operator[] requires the key to be present.
        if (analytics[i]["event"] == "paid_ad_impression_value" && pi["ad_format"] == "INTER") paidAt = i;
        if (analytics[i]["event"] == "ad_event" && pi["ad_action"] == "impression" && pi["ad_format"] == "inter") impressionAt = i;
    }
    EXPECT_GT(impressionAt, paidAt);
    // Attribution: the ad-revenue record, then the revenue event of LogAdValueAdjust.
    // (The mediation banner, created at start, pays too: keep to the interstitial's records.)
    auto revenues = sdk::attribution::Attribution::Get().AdRevenues();
    std::erase_if(revenues, [](auto& r) { return r.adUnit != "1111111111111111"; });
    ASSERT_EQ(revenues.size(), 1u);
    EXPECT_EQ(revenues[0].source, "applovin_max_sdk");
    EXPECT_DOUBLE_EQ(revenues[0].revenue, 0.002);
    EXPECT_EQ(revenues[0].network, "TestNetwork");
    EXPECT_EQ(revenues[0].adUnit, "1111111111111111");
    auto events = sdk::attribution::Attribution::Get().Events();
    // The empty check has to come first, since dereferencing an empty optional is undefined.
    // Comparing doubles exactly works because 0.002 is expected to arrive without any arithmetic
    // on the way.
    std::erase_if(events, [](auto& e) { return !e.revenue || *e.revenue != 0.002; });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].currency, "USD");
}

// The view banner's value arrives in millionths: 1500 / 1000000 = 0.0015 dollars. The mediation
// banner pays during the same run, so each list is filtered by something only the view banner has:
// the "Banner" placement, the exact amount, or the lack of ad_platform.
TEST_F(BannerAndRevenueTest, ViewBannerRevenueInMillionthsIsReportedInDollarsWithoutPlatform) {
    mobileConfig.bannerValueMicros = 1500;
    StartAndLoad();
    facade->ShowBanner(false);
    Run(1.5);
    auto revenues = sdk::attribution::Attribution::Get().AdRevenues();
    std::erase_if(revenues, [](auto& r) { return r.placement != "Banner"; });
    ASSERT_EQ(revenues.size(), 1u);
    EXPECT_DOUBLE_EQ(revenues[0].revenue, 0.0015);
    EXPECT_EQ(revenues[0].placement, "Banner");
    EXPECT_EQ(revenues[0].network, mobileConfig.bannerAdapter);
    auto events = sdk::attribution::Attribution::Get().Events();
    // This is an exact match. Dividing 1500 by 1000000 in double rounds to the same number as the
    // literal 0.0015, while multiplying by 0.000001 could differ in the last bit and leave the
    // list empty.
    std::erase_if(events, [](auto& e) { return !e.revenue || *e.revenue != 0.0015; });
    EXPECT_EQ(events.size(), 1u);
    auto paid = Events(Records("analytics.jsonl"), "paid_ad_impression_value");
    std::erase_if(paid, [](auto& r) { return r["params"].contains("ad_platform"); });
    ASSERT_EQ(paid.size(), 1u);
    // A fatal check, because get<double>() throws when the value is stored as text.
    ASSERT_TRUE(paid[0]["params"]["value"].is_number()) << paid[0].dump();
    EXPECT_DOUBLE_EQ(paid[0]["params"]["value"].get<double>(), 0.0015);
    EXPECT_EQ(paid[0]["params"]["currency"], "USD");
    EXPECT_EQ(paid[0]["params"]["ad_format"], "banner");
    EXPECT_FALSE(paid[0]["params"].contains("ad_platform"));
    EXPECT_EQ(Count(AdEvents("banner"), "banner/success/impression"), 2) << "the view banner's and the mediation banner's";
}

// Returning to the foreground shows the resume ad, whose impression is filed under the "open"
// position and which logs the paid line once. Nothing has been shown before it, so each count of
// one belongs to this ad.
TEST_F(BannerAndRevenueTest, ResumeAdRevenueIsReportedAsOpen) {
    StartAndLoad();
    m->OnAppStateChanged(sdk::AppState::Foreground);  // resume ad (the single unit)
    Run(1.5);
    EXPECT_EQ(Count(AdEvents("open"), "open/success/impression"), 1);
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]==> Ad open/resume paid event! <=="), 1);
}

// Covers the early request: at 0.5 s the SDK is still initialising, so the call only logs that it
// waits, and by 1.5 s the debugger has opened without a second call.
TEST_F(BannerAndRevenueTest, DebuggerOpensOnceTheSdkIsReadyOrAfter240Seconds) {
    Start();
    m->ShowAdDebugger();
    Run(0.5);
    EXPECT_FALSE(max->DebuggerOpen());
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]==>Waiting Max SDK init done!<=="));
    Run(1.0);
    EXPECT_TRUE(max->DebuggerOpen());
    auto rows = max->DebuggerRows();
    EXPECT_NE(std::find_if(rows.begin(), rows.end(), [](auto& r) { return r.find("interstitial 1111111111111111") == 0; }), rows.end());
}

// The latency of 100000000 ms is 100000 s, far beyond the limit, so only the timeout can open the
// debugger here.
TEST_F(BannerAndRevenueTest, DebuggerOpensAfter240SecondsWhenTheSdkNeverComesUp) {
    maxConfig.initLatencyMs = 100000000;
    Start();
    m->ShowAdDebugger();
    for (int i = 0; i < 239; ++i) h.Frame(1.0);
    EXPECT_FALSE(max->DebuggerOpen());
    // This frame brings the wait to 240 s and the next to 240.1 s, so the test holds whether the
    // limit has to be reached or passed.
    h.Frame(1.0);
    h.Frame(0.1);
    EXPECT_TRUE(max->DebuggerOpen());
}

// A banner click sends the player out of the app, and coming back must not be answered with a
// resume ad. The flag set by the click is spent on that one return, so the following foreground
// shows the ad again.
TEST_F(BannerAndRevenueTest, BannerClickThenForegroundShowsNoResumeAdButTheNextForegroundDoes) {
    StartAndLoad();
    facade->ShowBanner(false);
    Run(0.3);
    ASSERT_TRUE(mobile->ClickBanner());
    Run(1.5);  // away and back: the return only clears the click flag
    EXPECT_FALSE(m->_isClickedBanner);
    EXPECT_EQ(max->CallCount("Show(appOpen"), 0);
    EXPECT_EQ(Count(AdEvents("banner"), "banner/success/click"), 1);
    m->OnAppStateChanged(sdk::AppState::Foreground);
    // Checked without running a frame: the show call is made inside OnAppStateChanged itself.
    EXPECT_EQ(max->CallCount("Show(appOpen"), 1);
}

TEST_F(BannerAndRevenueTest, MrecIsCreatedWithAUnitAndShownAndHiddenOnRequest) {
    mrecUnit = "3333333333333333";
    StartAndLoad();
    // Creation at start does not put the MREC on screen; that takes ShowMRECs, and the surface
    // count after it is what tells the two apart.
    EXPECT_EQ(max->CallCount("CreateMRec(3333333333333333,BottomCenter)"), 1);
    facade->ShowMRECs();
    Run(0.1);
    auto surfaces = max->Surfaces();
    EXPECT_EQ(std::count_if(surfaces.begin(), surfaces.end(), [](auto& s) { return s.kind == sdk::AdSurface::Kind::MRec; }), 1);
    facade->HideMRECs();
    // Surfaces are held as a copy, so they are fetched again after the hide. No frame runs in
    // between, which means hiding takes effect at once.
    surfaces = max->Surfaces();
    EXPECT_EQ(std::count_if(surfaces.begin(), surfaces.end(), [](auto& s) { return s.kind == sdk::AdSurface::Kind::MRec; }), 0);
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]==>MRecs show call!<==", engine::LogLevel::Warning), 1);
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]==>MRecs hide call!<==", engine::LogLevel::Warning), 1);
}

// Initialising the banner again must not add its handlers again. With three initialisations and
// stacked handlers, 3 impressions would be reported 9 times, and revenue with them, so every
// reporting channel is compared with the number of impressions.
TEST_F(BannerAndRevenueTest, BannerHandlersAreAttachedOnceHoweverOftenTheBannerIsInitialised) {
    // A 2 s refresh gives several impressions within the few seconds this test runs.
    maxConfig.formats[static_cast<int>(sdk::MaxFormat::Banner)].refreshSeconds = 2;
    StartAndLoad();   // the SDK-ready handler has initialised the mediation banner
    int clicks = 0;
    facade->AssignClickCallBack([&] { ++clicks; }, ZOLT::AD_TYPE::banner);
    // The open ad's callback initialises it again on Open and on Closed, as the game scene does.
    facade->InitializeBannerAdsAsync();
    facade->InitializeBannerAdsAsync();
    Run(0.5);
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]==> Init banner <=="), 3) << "each call still runs its creation step";
    Run(4.5);   // refreshed twice more
    ASSERT_TRUE(max->ClickAd(sdk::AdSurface::Kind::Banner));
    Run(1.5);

    // The reference count is taken from the revenue lines for banners in ads.jsonl, not fixed in
    // advance, because the number of refreshes depends on timing. Each comparison adds 0 or 1. At
    // least 3 are required: the first impression and two refreshes.
    int shown = 0;
    for (auto& r : Records("ads.jsonl")) shown += r.value("op", "") == "revenue" && r.value("format", "") == "banner";
    ASSERT_GE(shown, 3);
    auto paid = Events(Records("analytics.jsonl"), "paid_ad_impression_value");
    std::erase_if(paid, [](auto& r) { return r["params"]["ad_format"] != "BANNER"; });
    EXPECT_EQ(static_cast<int>(paid.size()), shown) << "one paid-impression event per impression";
    EXPECT_EQ(Count(AdEvents("banner"), "banner/success/impression"), shown);
    auto revenues = sdk::attribution::Attribution::Get().AdRevenues();
    std::erase_if(revenues, [](auto& r) { return r.adUnit != "b0b0b0b0b0b0b0b0"; });
    EXPECT_EQ(static_cast<int>(revenues.size()), shown);
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]==> Banner ad revenue paid <=="), shown);
    EXPECT_EQ(Count(AdEvents("banner"), "banner/success/click"), 1) << "one click, reported once";
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]==> Banner ad clicked <=="), 1);
    EXPECT_EQ(clicks, 1);
}
