// Native ads: loading per ID, filling the panels, refused views, retries, show and hide.
#include "AdsFixture.h"

#include "sdk/mobileads/TestNativeAd.h"
#include "framework/core/Debug.h"

namespace {

/// Stands for a label or an image: the panel only needs scene objects it can show and hide.
class ViewStub : public engine::Component {
    ENGINE_COMPONENT(ViewStub)
};

class NativeAdsTest : public AdsFixture {
protected:
    // Builds four panels and registers them with the manager. A panel's position in the list is
    // the ID used by the load, show and hide calls, and ID n goes with unit native-unit-(n+1), so
    // ID 3 asks for native-unit-4. IDs from 4 up have no panel.
    void Configure() override {
        for (int i = 0; i < 4; ++i) {
            auto* go = h.Create("Panel" + std::to_string(i), &m->transform());
            auto* p = go->AddComponent<ZOLT::AdNativeObject>();
            // Each asset gets a scene object of its own under the panel, so hiding one missing
            // asset cannot hide another.
            auto view = [&](const char* name) -> engine::Component* {
                return h.Create(name, &go->transform())->AddComponent<ViewStub>();
            };
            p->adIcon = view("icon");
            p->adChoice = view("choices");
            p->headLine = view("headline");
            p->CTA_text = view("cta");
            p->advertiser = view("advertiser");
            p->body = view("body");
            p->price = view("price");
            p->store = view("store");
            // Panels start hidden, so finding one active later proves that a show call did it.
            go->SetActive(false);
            m->_adNativePanel.push_back(p);
            panels.push_back(p);
        }
    }
    // Reads the view's own active flag, not whether it can be seen on screen, so it gives a useful
    // answer while the panel around it is still hidden.
    bool Shown(ZOLT::AdNativeObject* p, ZOLT::AdNativeObject::Asset a) { return p->ViewObject(a)->ActiveSelf(); }

    std::vector<ZOLT::AdNativeObject*> panels;
    // One (ID, success) pair per callback, in the order they arrive, so comparing the whole list
    // checks order, results and the absence of extra calls together.
    std::vector<std::pair<int, bool>> loads;
};

using A = ZOLT::AdNativeObject::Asset;

} // namespace

// The IDs are given as {3, 2}, against their natural order, so a loader that simply walked the
// panels from 0 would be caught. Both log lines are checked before any time passes: the request is
// accepted early and waits for the mobile-ads SDK.
TEST_F(NativeAdsTest, LoadsRequestIdsInTheGivenOrderAndFillThePanels) {
    Start();
    facade->LoadNativeADsAsync([&](int id, bool ok) { loads.emplace_back(id, ok); }, {3, 2});
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===> Call Load ANtive for 2 <===="));
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===> Wait Admob Init done! <===="));
    Run(1.0);
    auto calls = mobile->Calls();
    // Gives the position of the first call with exactly this text, or the size of the list when
    // there is none. The loads comparison further down makes sure that both requests really took
    // place.
    auto at = [&](const std::string& c) { return std::find(calls.begin(), calls.end(), c) - calls.begin(); };
    EXPECT_LT(at("CreateAdLoader(native-unit-4)"), at("CreateAdLoader(native-unit-3)"));
    EXPECT_EQ(loads, (std::vector<std::pair<int, bool>>{{3, true}, {2, true}}));
    EXPECT_TRUE(facade->NativeAdLoaded(3));
    EXPECT_FALSE(facade->NativeAdLoaded(0));
    // ID 9 lies outside the four panels and must simply read as not loaded.
    EXPECT_FALSE(facade->NativeAdLoaded(9));
    for (A a : {A::Icon, A::AdChoices, A::Headline, A::CallToAction, A::Advertiser, A::Body, A::Price, A::Store})
        EXPECT_TRUE(Shown(panels[3], a));
    auto ev = AdEvents("native");
    EXPECT_EQ(Count(ev, "native/init/load"), 2);
    EXPECT_EQ(Count(ev, "native/init/show"), 2);
    EXPECT_EQ(Count(ev, "native/success/load"), 2);
}

TEST_F(NativeAdsTest, MissingAssetsHideExactlyTheirViewsAndStillCountAsFilled) {
    // A zero icon size and empty strings stand for assets the advertiser left out. Headline, ad
    // choices and call to action keep their defaults, so the same ad has both views to hide and
    // views to keep.
    sdk::TestMobileAdsConfig::NativeAdSpec bare;
    bare.iconWidth = bare.iconHeight = 0;
    bare.advertiser = bare.body = bare.price = bare.store = "";
    mobileConfig.nativeAds = {bare};
    Start();
    facade->LoadNativeADsAsync([&](int id, bool ok) { loads.emplace_back(id, ok); }, {0});
    Run(1.0);
    EXPECT_EQ(loads, (std::vector<std::pair<int, bool>>{{0, true}}));
    for (A a : {A::Icon, A::Advertiser, A::Body, A::Price, A::Store}) EXPECT_FALSE(Shown(panels[0], a));
    for (A a : {A::Headline, A::AdChoices, A::CallToAction}) EXPECT_TRUE(Shown(panels[0], a));
    EXPECT_EQ(Count(AdEvents("native"), "native/init/show"), 1);
    EXPECT_EQ(mobile->CallCount("LoadNative(native-unit-1)"), 1) << "filled: not re-requested";
}

// A delivered ad whose headline view is refused is requested again after a back-off. Counted from
// the start, there is one request at 4.5 s, two by 5.1 s, still two at 12.5 s and three by 13.5 s,
// which brackets waits of 4 s and then 8 s.
TEST_F(NativeAdsTest, RefusedHeadlineReportsTheFailureAndReRequestsTheAdAfterTheBackOff) {
    mobileConfig.refuse = {"headline"};
    Start();
    facade->LoadNativeADsAsync([&](int id, bool ok) { loads.emplace_back(id, ok); }, {1});
    Run(0.7);
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===> Native Ad register adHeadline error <===="));
    EXPECT_EQ(loads.front(), std::make_pair(1, true)) << "the load callbacks still hear true";
    // Not at once (the same refusal would come back as fast as the network serves): after the
    // natives' shared back-off, 4 s for the first, then 8 s.
    EXPECT_EQ(mobile->CallCount("LoadNative(native-unit-2)"), 1);
    // The counter starts at 1 and the first refusal raises it to 2; the wait that follows is 4 s,
    // or 2 to the power of 2, and the next is 8 s.
    EXPECT_EQ(m->NativeAdRetryAttemp, 2);
    Run(3.8);
    EXPECT_EQ(mobile->CallCount("LoadNative(native-unit-2)"), 1);
    Run(0.6);
    EXPECT_EQ(mobile->CallCount("LoadNative(native-unit-2)"), 2) << "re-requested 4 s after the refusal";
    Run(7.4);
    EXPECT_EQ(mobile->CallCount("LoadNative(native-unit-2)"), 2);
    Run(1.0);
    EXPECT_EQ(mobile->CallCount("LoadNative(native-unit-2)"), 3) << "then 8 s after the second";
    Run(0.5);
    // Three requests were delivered and refused, so three failure events are due. The half second
    // before this lets the third ad arrive; without it only two would be on record.
    int fails = 0;
    for (auto& r : Records("analytics.jsonl"))
        if (r["event"] == "Native_show_fail") {
            ++fails;
            EXPECT_EQ(r["params"]["position"], "adHeadline");
        }
    EXPECT_EQ(fails, 3) << "one report per delivered ad";
    EXPECT_EQ(Count(AdEvents("native"), "native/fail/show"), 3);
    EXPECT_EQ(Count(AdEvents("native"), "native/init/show"), 0);
}

// A failed load uses the same counter and waits as a refused view. One request stands at 4.5 s and
// the second is out by 4.9 s, after which the reload is switched off while the next wait is
// running.
TEST_F(NativeAdsTest, FailedLoadsRetryOnTheSharedBackOffUntilKeepReloadIsOff) {
    mobileConfig.nativeFillRate = 0;
    Start();
    facade->LoadNativeADsAsync([&](int id, bool ok) { loads.emplace_back(id, ok); }, {0});
    Run(0.7);
    EXPECT_EQ(loads, (std::vector<std::pair<int, bool>>{{0, false}}));
    EXPECT_EQ(m->NativeAdRetryAttemp, 2);
    Run(3.8);
    EXPECT_EQ(mobile->CallCount("LoadNative(native-unit-1)"), 1);
    Run(0.4);
    EXPECT_EQ(mobile->CallCount("LoadNative(native-unit-1)"), 2) << "first wait is 4 s: the counter starts at 1";
    // ID 5 has no panel: the call must do nothing and leave the setting for ID 0 alone. The calls
    // chain because the setter returns the facade.
    facade->SetAdNativeKeepReload(0, false).SetAdNativeKeepReload(5, false);
    // Longer than the 8 s wait now pending, so a reload that ignored the switch would show up as a
    // third request.
    Run(8.5);
    EXPECT_EQ(mobile->CallCount("LoadNative(native-unit-1)"), 2);
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===> Native stop reload."));
}

// With a 300 ms latency the first load is still under way when the second starts 0.1 s later. The
// second loader takes its place, so when the first result comes in its sender no longer matches an
// ID and is dropped; the second result fills the panel.
TEST_F(NativeAdsTest, ASecondRequestReplacesThePendingLoaderAndTheFirstResultIsDropped) {
    mobileConfig.nativeLatencyMs = 300;
    Start();
    // Waiting for the SDK first makes both requests start a real load. Asked for earlier, they
    // would both still be held back by the wait for the SDK.
    Run(0.6);  // mobile ads ready
    facade->LoadNativeADsAsync({2});
    Run(0.1);
    facade->LoadNativeADsAsync({2});
    Run(1.0);
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===> HandleAdLoaded cant find ID _native-unit-3_ from sender"));
    EXPECT_TRUE(facade->NativeAdLoaded(2));
}

TEST_F(NativeAdsTest, ShowWaitsForTheAdHandsThePanelOverAndHideTakesItBack) {
    Start();
    ZOLT::AdNativeObject* shown = nullptr;
    auto* holder = h.Create("Menu");
    // Called before any ad is requested, so the show has to stay pending. The callback runs when
    // the panel is ready and may move it under another parent, as it does here with the Menu
    // object.
    facade->ShowNativeAsync(2, [&](ZOLT::AdNativeObject* p) {
        shown = p;
        p->transform().SetParent(&holder->transform());
    });
    // The flag at the end of the line says whether the panel is missing: False for ID 2, which has
    // one, and True for ID 7 below.
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===>Native 2 show called False <===="));
    Run(1.0);
    EXPECT_EQ(shown, nullptr) << "waits for the ad";
    facade->LoadNativeADsAsync({2});
    Run(1.0);
    ASSERT_EQ(shown, panels[2]);
    EXPECT_TRUE(panels[2]->gameObject().ActiveSelf());
    EXPECT_EQ(panels[2]->transform().Parent(), &holder->transform());
    // Hiding has to undo both halves of the show: the panel becomes inactive and goes back under
    // the manager, although the callback had moved it elsewhere.
    facade->HideMenuSelectionNativeAds();
    Run(0.1);
    EXPECT_FALSE(panels[2]->gameObject().ActiveSelf());
    EXPECT_EQ(panels[2]->transform().Parent(), &m->transform());
    // ID 3 never loaded: its hide waits (up to 240 s) before taking the panel back.
    EXPECT_EQ(panels[3]->transform().Parent(), &m->transform());
    facade->ShowNativeAsync(7, nullptr);
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===>Native 7 show called True <===="));
    facade->HideNativeAsync(7, nullptr);
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]===> item ad native ID 7 doesnt exist! "));
}

// The show line is written at error level either way; for an ID that has its panel it reports no
// failure and is a notice (the terminal shows it as information). Both come from the ads.
TEST_F(NativeAdsTest, TheShowLineIsAnErrorAndANoticeOnlyWhenThePanelExists) {
    Start();
    facade->ShowNativeAsync(2, nullptr);
    facade->ShowNativeAsync(7, nullptr);
    // A line logged directly from this file. It checks that the origin follows the calling file,
    // even though the message passes through Debug.
    ZOLT::Debug::LogWarning(std::string("a line of this test"));
    int seen = 0;
    for (const auto& line : h.log.Lines()) {
        const bool has = line.text.find("[Kestan3rdLib]===>Native 2 show called False") != std::string::npos;
        const bool none = line.text.find("[Kestan3rdLib]===>Native 7 show called True") != std::string::npos;
        if (!has && !none && line.text != "a line of this test") continue;
        ++seen;
        EXPECT_EQ(line.origin, engine::LogOrigin::Ads) << line.text << ": the caller's file decides, not Debug's";
        // The test's own line is a warning, so it is checked for its origin only and skips the
        // error-level checks.
        if (line.text == "a line of this test") continue;
        EXPECT_EQ(line.level, engine::LogLevel::Error) << line.text;
        EXPECT_EQ(line.notice, has) << line.text;
    }
    // Guards the loop itself: if the wording changed and nothing matched, all the checks inside
    // would be skipped and the test would pass without testing anything.
    EXPECT_EQ(seen, 3);
}

// An exception from the game's click callback must stay inside the ads code: it ends up in the log
// with its text, and the click event is still counted once.
TEST_F(NativeAdsTest, ClickGoesToAnalyticsAndTheClickCallbackAndAThrowingOneIsLogged) {
    Start();
    facade->LoadNativeADsAsync({0});
    Run(1.0);
    ASSERT_TRUE(facade->NativeAdLoaded(0));
    m->AssignClickCallBack([] { throw std::runtime_error("native click boom"); }, ZOLT::AD_TYPE::native);
    ASSERT_TRUE(mobile->ClickNative(m->_nativeAd[0].get()));
    Run(1.5);
    EXPECT_TRUE(h.log.Contains("[Kestan3rdLib]==> Faild invoke click inter callback, error: native click boom <=="));
    EXPECT_EQ(Count(AdEvents("native"), "native/success/click"), 1);
}

#include "engine/resources/Resources.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "framework/ads/ItemAdTemplate.h"

namespace {

// Runs the same loading path on panels built from the real item_ad template, so texts, image sizes
// and click areas can be checked, which the stubs above cannot offer.
class ItemAdPanelTest : public AdsFixture {
protected:
    void Configure() override {
        // Registration has to come first, since LoadTemplate looks the template up by name. Each
        // panel is then its own copy under the manager, at the position that serves as its ID.
        ZOLT::RegisterItemAdTemplate();
        auto* tmpl = engine::Resources::LoadTemplate("item_ad");
        ASSERT_NE(tmpl, nullptr);
        for (int i = 0; i < 4; ++i) {
            auto* copy = engine::Instantiate(tmpl, &m->transform());
            m->_adNativePanel.push_back(copy->GetComponent<ZOLT::AdNativeObject>());
        }
    }
};

} // namespace

TEST_F(ItemAdPanelTest, TemplatePanelGetsTheTextsImagesOfRealAspectAndTheOverlayCanvasWarning) {
    sdk::TestMobileAdsConfig::NativeAdSpec spec;
    // One landscape and one portrait image: 1200 / 627 is about 1.914 and 627 / 1200 is 0.5225.
    // Two different ratios show that each view takes its own image's aspect, and in the order
    // given.
    spec.images = {{1200, 627}, {627, 1200}};
    mobileConfig.nativeAds = {spec};
    Start();
    facade->LoadNativeADsAsync({1});
    Run(1.0);
    auto* panel = m->_adNativePanel[1].Get();
    EXPECT_EQ(panel->AssetText(A::Headline), spec.headline);
    EXPECT_EQ(panel->AssetText(A::CallToAction), spec.callToAction);
    auto fitters = panel->adBGManager()->GetComponentsInChildren<engine::AspectRatioFitter>(true);
    ASSERT_EQ(fitters.size(), 2u) << "one image view per ad image";
    EXPECT_NEAR(fitters[0]->aspectRatio(), 1200.0f / 627.0f, 1e-4);
    EXPECT_NEAR(fitters[1]->aspectRatio(), 0.5225f, 1e-4);
    // The registered views can be read only through the test implementation of the ad; the cast
    // gives null for any other type, which the next check catches.
    auto* ad = dynamic_cast<sdk::TestNativeAd*>(m->_nativeAd[1].get());
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->Registered().size(), 9u) << "every asset view registered";
    // Shown with no canvas above it: it cannot be clicked, and it says so in red.
    facade->ShowNativeAsync(1, nullptr);
    Run(0.3);
    EXPECT_TRUE(panel->gameObject().ActiveSelf());
    // Every view's click area is its rectangle, the stretched image views included.
    for (auto* box : panel->GetComponentsInChildren<engine::BoxCollider2D>(true)) {
        auto* rect = box->gameObject().GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(box->size, rect->Size()) << box->gameObject().name;
        // Needed beside the equality above, which would also hold if the collider and the
        // rectangle were both zero.
        EXPECT_GT(box->size.x, 0.0f) << box->gameObject().name;
    }
    // The warning is written into the headline view itself, in place of the ad's own headline,
    // which is why the ad's text is checked before the panel is shown.
    auto* headline = dynamic_cast<engine::Text*>(panel->headLine.Get());
    ASSERT_NE(headline, nullptr);
    EXPECT_NE(headline->GetText().find("screen-space overlay"), std::string::npos);
    EXPECT_EQ(headline->color, glm::vec4(1, 0, 0, 1));
}
