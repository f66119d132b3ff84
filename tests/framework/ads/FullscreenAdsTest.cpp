// Interstitial and rewarded ads through the facade and the mediator, on the test ad network.
#include "AdsFixture.h"

#include <map>
#include <stdexcept>

using ZOLT::InterVideoState;
using ZOLT::RewardVideoState;

namespace {

class FullscreenAdsTest : public AdsFixture {};

// Joins the states in the order received, with a comma before all but the first, so {Open, Closed}
// becomes "Open,Closed" and an empty list becomes "". Repeats are kept, so one string comparison
// checks order, number and kind of callbacks together.
std::string Names(const std::vector<RewardVideoState>& v) {
    std::string s;
    for (auto x : v) s += std::string(s.empty() ? "" : ",") + ZOLT::RewardVideoStateName(x);
    return s;
}

} // namespace

TEST_F(FullscreenAdsTest, InterstitialLoadFailuresBackOffTwoToSixtyFourSecondsAndResetOnSuccess) {
    // Set before Start so that the very first load already fails. Once the SDK is running, the
    // test changes the fill rate through max->Config() instead.
    maxConfig.formats[0].fillRate = 0;  // interstitials never fill
    maxConfig.formats[0].latencyMs = 0;
    Start();
    Run(1.1);  // SDK ready at 1 s: first load fails at once
    const char* load = "Load(interstitial,1111111111111111)";
    ASSERT_EQ(max->CallCount(load), 1) << h.log.Text();
    // Each failure schedules the next load after 2^min(6, failures) seconds.
    for (int expected : {2, 4, 8, 16, 32, 64, 64}) {
        // Read afresh in each pass, so the checks are relative. For a wait of 8 s the test runs
        // 7.8 s and expects no new load, then 0.3 s more and expects exactly one.
        const int before = max->CallCount(load);
        Run(expected - 0.2);
        EXPECT_EQ(max->CallCount(load), before) << "reload came before " << expected << " s";
        Run(0.3);
        EXPECT_EQ(max->CallCount(load), before + 1) << "no reload " << expected << " s after a failure";
    }
    EXPECT_EQ(m->interstitialRetryAttempt, 8) << "the first failure and seven failed reloads";
    // A fill resets the counter: the next failure waits 2 s again.
    max->Config().formats[0].fillRate = 1;
    // The eighth failure left a reload pending after 2^min(6, 8) = 64 s. The fill rate is 1 by
    // now, so that reload succeeds and clears the counter.
    Run(64.1);
    EXPECT_TRUE(m->InterstitialIsLoaded());
    EXPECT_EQ(m->interstitialRetryAttempt, 0);
    max->Config().formats[0].fillRate = 0;
    m->ShowInterstitial(nullptr, false);
    Run(0.2);
    ASSERT_TRUE(max->CloseAd());
    Run(0.2);  // hidden: reloaded at once, fails
    // Taken after the immediate reload that follows the close. That reload failed and moved the
    // counter from 0 to 1, so one more load is due after 2 s.
    const int before = max->CallCount(load);
    Run(2.1);
    EXPECT_EQ(max->CallCount(load), before + 1);
    // Ten failures in all: eight in the back-off part, one for the reload right after the close
    // and one for its retry 2 s later.
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]==> Interstitial failed to load with error code: NoFill <==", engine::LogLevel::Error), 10);
}

TEST_F(FullscreenAdsTest, WatchedRewardedAdReportsOpenClickWatchedClosedInOrderAndTheFacadeLogsCompletion) {
    StartAndLoad();
    ASSERT_TRUE(facade->VideoRewardIsLoaded());
    std::vector<RewardVideoState> seen;
    // The third argument names the reward. It comes back as id_reward in the completion event, so
    // the facade has to keep it from the show until the close.
    facade->ShowRewardVideo([&](RewardVideoState s) { seen.push_back(s); }, true, std::string("cup_7"));
    EXPECT_TRUE(facade->IsShowAd());
    Run(0.2);
    // A refused close must leave the ad running: the click and the later close below act on this
    // same ad.
    EXPECT_FALSE(max->CloseAd()) << "closable before the countdown ended";
    ASSERT_TRUE(max->ClickAd(sdk::AdSurface::Kind::Rewarded));
    Run(5.0);
    EXPECT_TRUE(max->CloseAd());
    Run(0.2);
    EXPECT_EQ(Names(seen), "Open,Click,Interupt,Watched,Closed")
        << "a click leaves the app and the return interrupts once; " << h.log.Text();
    EXPECT_FALSE(facade->IsShowAd());
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]==> Reward recived!! <=="), 1);
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]==> Reward closed! <=="), 1);
    Run(1.2);
    // The loop alone would pass if no completion event had been written, so the events are counted
    // as well as compared.
    int complete = 0;
    for (auto& r : Records("analytics.jsonl"))
        if (r["event"] == "on_ad_reward_complete") {
            ++complete;
            EXPECT_EQ(r["params"]["id_reward"], "cup_7");
        }
    EXPECT_EQ(complete, 1);
    const auto ev = AdEvents("reward");
    EXPECT_EQ(Count(ev, "reward/init/load"), 2) << "loaded at start and again after the close";
    EXPECT_EQ(Count(ev, "reward/success/show"), 1);
    EXPECT_EQ(Count(ev, "reward/success/impression"), 1);
}

TEST_F(FullscreenAdsTest, WatchedWithoutClickGivesOpenWatchedClosed) {
    maxConfig.formats[1].autoCloseMs = 500;  // a user who closes half a second after the countdown
    StartAndLoad();
    std::vector<RewardVideoState> seen;
    m->ShowRewardVideo([&](RewardVideoState s) { seen.push_back(s); }, false);
    // Six seconds cover the display, the countdown and the automatic close 0.5 s later. Nobody
    // calls CloseAd here, and no click means no Interupt in the sequence.
    Run(6.0);
    EXPECT_EQ(Names(seen), "Open,Watched,Closed");
}

// The two formats are guarded differently. A rewarded request made while isShowingAD is set is
// dropped silently, even with the no-ad answer asked for, so a caller must not wait for a
// callback. An interstitial request goes on to the SDK, which answers through its display failure
// event.
TEST_F(FullscreenAdsTest, RewardedRequestWhileAnInterstitialShowsGetsNoCallbackButTheReverseReachesTheSdk) {
    StartAndLoad();
    int rewardCalls = 0;
    std::vector<InterVideoState> inter;
    m->ShowInterstitial([&](InterVideoState s) { inter.push_back(s); }, false);
    Run(0.2);
    m->ShowRewardVideo([&](RewardVideoState) { ++rewardCalls; }, true);
    Run(0.5);
    EXPECT_EQ(rewardCalls, 0);
    // The search text stops before the ad ID, so it counts a show of this format under whatever ID
    // it was made.
    EXPECT_EQ(max->CallCount("Show(rewarded"), 0);
    ASSERT_TRUE(max->CloseAd());
    Run(0.5);
    // Open and Closed, nothing else: the refused rewarded request left the interstitial's own
    // callback in place and added no state to it.
    ASSERT_EQ(inter.size(), 2u);
    EXPECT_EQ(inter.back(), InterVideoState::Closed);

    // The same request is repeated after the close. This time the ad goes up, which sets the stage
    // for the reverse case.
    m->ShowRewardVideo([&](RewardVideoState) { ++rewardCalls; }, true);
    Run(0.2);
    m->ShowInterstitial([&](InterVideoState s) { inter.push_back(s); }, false);
    Run(0.2);
    EXPECT_EQ(max->CallCount("Show(interstitial"), 2) << "an interstitial request is not blocked by isShowingAD";
    EXPECT_EQ(inter.back(), InterVideoState::None) << "the SDK refuses it: display failed";
}

TEST_F(FullscreenAdsTest, ForegroundDuringRewardedAdInterruptsThenHiddenStillCloses) {
    StartAndLoad();
    std::vector<RewardVideoState> seen;
    m->ShowRewardVideo([&](RewardVideoState s) { seen.push_back(s); }, false);
    Run(0.2);
    h.engine.SetPaused(true);
    m->OnAppStateChanged(sdk::AppState::Foreground);
    // No frame runs between the foreground call and this check, so Interupt is delivered inside
    // OnAppStateChanged itself.
    EXPECT_EQ(Names(seen), "Open,Interupt");
    // An interruption does not end the ad. If the flag dropped here, a resume ad or another
    // rewarded ad could be started on top of the one still showing.
    EXPECT_TRUE(m->isShowingAD);
    EXPECT_EQ(max->CallCount("Show(appOpen"), 0) << "no resume ad over a full-screen ad";
    Run(5.0);
    ASSERT_TRUE(max->CloseAd());
    Run(0.2);
    EXPECT_EQ(Names(seen), "Open,Interupt,Watched,Closed");
}

// With nothing loaded, ShowRewardVideo answers inside the call: first the callback with None, then
// the popup if the last argument asks for it. A callback can therefore still act before the popup
// covers the screen.
TEST_F(FullscreenAdsTest, NoAdLoadedAnswersNoneBeforeThePopupAndOnlyWhenAsked) {
    maxConfig.formats[1].fillRate = 0;
    Start();
    auto* popup = h.Create("PopupNoAd");
    popup->SetActive(false);
    m->_popUpNoAd = popup;
    Run(1.5);
    // Starts as true, so the false expected below can only come from a callback that ran and found
    // the popup closed.
    bool popupActiveAtCallback = true;
    m->ShowRewardVideo([&](RewardVideoState s) {
        EXPECT_EQ(s, RewardVideoState::None);
        popupActiveAtCallback = popup->ActiveSelf();
    }, false);
    EXPECT_FALSE(popup->ActiveSelf()) << "showNoAds false: callback only";
    m->ShowRewardVideo([&](RewardVideoState) { popupActiveAtCallback = popup->ActiveSelf(); }, true);
    EXPECT_FALSE(popupActiveAtCallback);
    EXPECT_TRUE(popup->ActiveSelf());
}

// The ad loads but the SDK fails to display it. The flag goes up with the request, before the
// outcome is known, so the failure handler has to take it down again or later rewarded requests
// would be dropped.
TEST_F(FullscreenAdsTest, DisplayFailureAnswersNoneOnceAndReloadsAtOnce) {
    maxConfig.formats[0].displayFailRate = 1;
    StartAndLoad();
    std::vector<InterVideoState> seen;
    m->ShowInterstitial([&](InterVideoState s) { seen.push_back(s); }, false);
    EXPECT_TRUE(m->isShowingAD);
    // One second is shorter than the shortest back-off wait of 2 s. An ad loaded by the end of it
    // must come from an immediate reload.
    Run(1.0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], InterVideoState::None);
    EXPECT_FALSE(m->isShowingAD);
    EXPECT_TRUE(m->InterstitialIsLoaded()) << "reloaded without back-off";
    EXPECT_EQ(Count(AdEvents("inter"), "inter/fail/show"), 1);
}

TEST_F(FullscreenAdsTest, ThrowingCallbacksAreLoggedWhereGuardedAndContainedWhereNot) {
    StartAndLoad();
    // Guarded: the hidden handler logs and still reloads and clears the flag.
    m->ShowInterstitial([](InterVideoState s) {
        // The throw comes at the last state, while the handler still has to reload and clear
        // isShowingAD. Were it not caught around the callback, both steps would be lost.
        if (s == InterVideoState::Closed) throw std::runtime_error("closed boom");
    }, false);
    Run(0.2);
    max->CloseAd();
    Run(0.2);
    EXPECT_EQ(h.log.Count("[Kestan3rdLib]==> Faild invoke callback inter, error: "), 1) << h.log.Text();
    EXPECT_TRUE(h.log.Contains("closed boom <=="));
    EXPECT_FALSE(m->isShowingAD);
    // Unguarded: Open propagates out of the handler; the SDK contains it and the frame loop goes on.
    Run(0.5);
    m->ShowInterstitial([](InterVideoState s) {
        if (s == InterVideoState::Open) throw std::runtime_error("open boom");
    }, false);
    Run(0.2);
    EXPECT_TRUE(h.log.Contains("[mediation] an ad event handler threw: open boom"));
    // The one recorded success belongs to the first interstitial. The second was displayed too,
    // but its callback threw before the handler reached the line that records it.
    EXPECT_EQ(Count(AdEvents("inter"), "inter/success/show"), 1) << "the ad event after the unguarded call is skipped";
    // Switched off: the immediate answers are unguarded and reach the caller.
    m->setOffAdPosition(true, {ZOLT::AD_TYPE::inter, ZOLT::AD_TYPE::reward});
    EXPECT_THROW(m->ShowInterstitial([](InterVideoState) { throw std::runtime_error("x"); }, false), std::runtime_error);
    // Starts as None, so Watched proves that the callback ran. A switched-off rewarded position
    // grants the reward without an ad, and does so here although the interstitial above has not
    // been closed.
    RewardVideoState got = RewardVideoState::None;
    m->ShowRewardVideo([&](RewardVideoState s) { got = s; }, false);
    EXPECT_EQ(got, RewardVideoState::Watched);
}

// The facade wraps the caller's callback and logs the completion after it. A throw from the caller
// at Closed therefore skips the completion event. A null caller is passed over and the event still
// goes out.
TEST_F(FullscreenAdsTest, FacadeChainsTheCloseLoggerAfterTheCallerAndSkipsItWhenTheCallerThrows) {
    StartAndLoad();
    // Used because the shows below give no reward name of their own. It is set once and still
    // holds for the second show, the one that gets logged.
    facade->SetRewardName("straw_2");
    facade->ShowRewardVideo([](RewardVideoState s) {
        if (s == RewardVideoState::Closed) throw std::runtime_error("caller boom");
    }, false);
    Run(5.2);
    max->CloseAd();
    Run(0.3);
    facade->ShowRewardVideo(nullptr, false);  // no callback: completion still logged
    Run(5.2);
    max->CloseAd();
    Run(1.5);
    std::vector<std::string> rewards;
    for (auto& r : Records("analytics.jsonl"))
        if (r["event"] == "on_ad_reward_complete") rewards.push_back(r["params"]["id_reward"]);
    // Two ads were watched and closed but only one completion is on record: the first was lost to
    // the throw, the second had no caller to fail.
    EXPECT_EQ(rewards, std::vector<std::string>{"straw_2"});
    EXPECT_TRUE(h.log.Contains("caller boom"));
}

#include "engine/ui/Button.h"
#include "framework/ads/NoAdPopup.h"

// The button is switched off for the time of the ad so that it cannot start a second request. Each
// way out has to switch it on again, or the player would be left with a dead button: no ad, return
// to the foreground, close and display failure.
TEST_F(FullscreenAdsTest, ButtonFormKeepsTheButtonOffWhileTheAdShowsAndGivesItBackEveryWay) {
    maxConfig.formats[1].fillRate = 0;
    Start();
    auto* button = h.Create("Unlock")->AddComponent<engine::Button>();
    Run(1.5);
    // No ad loaded: answered at once, and the button is usable again.
    m->ShowRewardVideo(nullptr, false, button);
    EXPECT_TRUE(button->interactable);
    // A shown ad: off until it is hidden; a return to the foreground meanwhile gives it back too.
    max->Config().formats[1].fillRate = 1;
    // The first load failed and left a reload waiting. This run is long enough for it to come
    // round now that ads fill.
    Run(70);
    ASSERT_TRUE(m->VideoRewardIsLoaded());
    m->ShowRewardVideo(nullptr, false, button);
    EXPECT_FALSE(button->interactable);
    Run(0.2);
    m->OnAppStateChanged(sdk::AppState::Foreground);
    EXPECT_TRUE(button->interactable);
    // The foreground return has just switched the button on. Switching it off by hand makes the
    // next check depend on the close alone.
    button->interactable = false;
    Run(5.0);
    max->CloseAd();
    Run(0.2);
    EXPECT_TRUE(button->interactable);
    // A display failure gives it back as well.
    max->Config().formats[1].displayFailRate = 1;
    // The close started a reload. Without a loaded ad the next show would take the no-ad path and
    // never reach the display failure.
    Run(0.5);
    m->ShowRewardVideo(nullptr, false, button);
    EXPECT_FALSE(button->interactable);
    Run(0.2);
    EXPECT_TRUE(button->interactable);
}

TEST_F(FullscreenAdsTest, NoAdPopupOpensForAMissingAdAndItsButtonClosesIt) {
    maxConfig.formats[0].fillRate = 0;
    Start();
    m->_popUpNoAd = ZOLT::NoAdPopup::Build(nullptr);
    Run(1.5);
    // The popup depends on the second argument only. A null callback does not keep it from
    // opening.
    m->ShowInterstitial(nullptr, true);
    ASSERT_TRUE(m->_popUpNoAd->ActiveSelf());
    auto* ok = m->_popUpNoAd->GetComponentInChildren<engine::Button>();
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->Press());
    EXPECT_FALSE(m->_popUpNoAd->ActiveSelf());
}

TEST_F(FullscreenAdsTest, FacadeSettersChainAndEveryClickRegistrationIsReported) {
    StartAndLoad();
    // A copy of the array, since auto drops references. Comparing it with the live array later
    // shows whether the empty list changed an entry.
    const auto before = m->_offAdPosition;
    // The setters return the facade itself, which is what allows chaining. ID 99 has no native ad
    // behind it and is accepted without effect on the chain.
    ZOLT::AdManager& same = facade->setOffAdPosition(true, {}).SetAdNativeKeepReload(99, false);
    EXPECT_EQ(&same, facade);
    EXPECT_EQ(m->_offAdPosition, before) << "an empty list changes nothing";
    EXPECT_EQ(facade->offAdPositions(), &m->_offAdPosition) << "the live array, not a copy";
    int clicks = 0;
    facade->SetScreenName("menu");
    // Registering is itself reported as an event with the current screen name, even for a null
    // callback. SetScreenName therefore has to come first, or both records would carry "none".
    facade->AssignClickCallBack([&] { ++clicks; }, ZOLT::AD_TYPE::inter).AssignClickCallBack(nullptr, ZOLT::AD_TYPE::banner);
    m->ShowInterstitial(nullptr, false);
    Run(0.2);
    ASSERT_TRUE(max->ClickAd(sdk::AdSurface::Kind::Interstitial));
    Run(1.5);
    EXPECT_EQ(clicks, 1);
    std::vector<std::string> screens;
    for (auto& r : Records("analytics.jsonl"))
        if (r["event"] == "on_ad_reward_click") screens.push_back(r["params"]["id_screen"]);
    EXPECT_EQ(screens, (std::vector<std::string>{"none", "menu", "menu"})) << "one at the facade's first frame, one per call";
    EXPECT_EQ(Count(AdEvents("inter"), "inter/success/click"), 1);
}

// The facade writes each state it passes on to the ads log, whether or not the caller gave a
// callback. The test rebuilds the sequence per format from that log and compares it with what the
// caller heard.
TEST_F(FullscreenAdsTest, EveryStateTheFacadeHandsOnIsRecordedInAdsJsonlAsTheCallerHearsIt) {
    StartAndLoad();
    std::vector<RewardVideoState> seen;
    facade->ShowRewardVideo([&](RewardVideoState s) { seen.push_back(s); }, true, std::string("cup_1"));
    Run(0.2);
    ASSERT_TRUE(max->ClickAd(sdk::AdSurface::Kind::Rewarded));
    Run(5.0);
    ASSERT_TRUE(max->CloseAd());
    Run(0.2);
    facade->ShowInterstitial(nullptr, false);   // no callback: its states are still on record
    Run(0.2);
    ASSERT_TRUE(max->CloseAd());
    Run(0.2);
    facade->ShowAdOpen(7, true, nullptr);       // no such app-open ID
    std::map<std::string, std::string> states;
    // The same -1 is the fallback when a record has no id, so a missing id fails the check just as
    // a missing record does.
    int openId = -1;
    for (auto& r : Records("ads.jsonl")) {
        // The log also holds entries from other sources. Only the framework's own state records
        // count here.
        if (r["sdk"] != "framework") continue;
        EXPECT_EQ(r["op"], "state");
        EXPECT_TRUE(r["t"].is_number());
        auto& s = states[r["format"].get<std::string>()];
        // Appends in file order under the record's format, giving for example "Open,Closed" for
        // inter. A format with no record stays an empty string and fails its comparison.
        s += (s.empty() ? "" : ",") + r["state"].get<std::string>();
        if (r["format"] == "open") openId = r.value("id", -1);
    }
    EXPECT_EQ(states["reward"], Names(seen));
    EXPECT_EQ(states["reward"], "Open,Click,Interupt,Watched,Closed");
    EXPECT_EQ(states["inter"], "Open,Closed");
    EXPECT_EQ(states["open"], "None");
    EXPECT_EQ(openId, 7);
}
