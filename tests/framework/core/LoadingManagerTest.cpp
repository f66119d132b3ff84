/*
 * Runs LoadingManager on a simulated clock and checks how a loading screen ends: either the bar
 * fills over the maximum time, or all conditions are met and the rest fills in 0.2 s. Init starts
 * a run with a number of conditions; DoneCondition marks them directly and DoneConditionSelf by
 * polling a predicate. At the end the callbacks get one flag per condition, and Record() stores
 * these with the time for the tests to compare. Analytics must be initialised before a run,
 * because the end of loading is also checked through its screen events.
 */
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/LoadingManager.h"
#include "framework/core/MainThreadQueue.h"

#include "framework/ServicesScene.h"

#include <stdexcept>

using namespace ZOLT;

namespace {

class LoadingManagerTest : public ServicesScene {
protected:
    void SetUp() override {
        ServicesScene::SetUp();
        // Zero latencies let analytics and remote config finish within the frames run here, so
        // they add no delay to the times measured later.
        Configure(R"({"analytics": {"latency_ms": 0}, "remoteconfig": {"fetch_latency_ms": 0, "activate_latency_ms": 0}})");
        auto* services = h->Create("Services");
        services->AddComponent<MainThreadQueue>();
        fb = services->AddComponent<FireBaseManager>();
        auto* root = h->Create("Loading");
        lm = root->AddComponent<LoadingManager>();
        popup = h->Create("Popup", &root->transform());
        popup->SetActive(false);
        bar = h->Create("Bar", &root->transform())->AddComponent<engine::Slider>();
        // With a maximum of 100 the bar's value reads directly as a percentage.
        bar->SetMaxValue(100);
        label = h->Create("Percent", &root->transform())->AddComponent<engine::Text>();
        version = h->Create("Version", &root->transform())->AddComponent<engine::Text>();
        lm->_loadingPopUp = popup;
        lm->_loading = bar;
        lm->_loadingText = label;
        lm->_versionText = version;
        // The manager's fields have to be filled before this first frame, in which it starts up;
        // the version label, for one, is written without any call from the tests.
        h->Frame();
        fb->Init(nullptr);
        h->Frame();
    }
    // All callbacks made here append to the same two lists, so the size of flags is the number of
    // calls across all of them, not per callback.
    LoadingManager::DoneCallback Record() {
        return [this](const std::vector<bool>& f) {
            flags.push_back(f);
            doneAt.push_back(h->clock.Seconds());
        };
    }
    int ScreenViews() {
        int n = 0;
        for (auto& r : Analytics()) n += r["event"] == "screen_view_data";
        return n;
    }

    FireBaseManager* fb = nullptr;
    LoadingManager* lm = nullptr;
    engine::GameObject* popup = nullptr;
    engine::Slider* bar = nullptr;
    engine::Text* label = nullptr;
    engine::Text* version = nullptr;
    std::vector<std::vector<bool>> flags;
    std::vector<double> doneAt;
};

// Filling 100 in 5 s is 20 per second, so the bar stands near 50 after 2.5 s. A frame is 0.05 s
// and moves it by 1, hence the tolerance of just over one. Running out of time leaves every flag
// false, yet the callback is still called.
TEST_F(LoadingManagerTest, WithoutConditionsTheBarFillsOverTheMaximumTime) {
    EXPECT_EQ(version->GetText(), "Version <color=red>" + h->app.Version() + "</color>");
    const double start = h->clock.Seconds();
    lm->SetMaxTimeLoading(5)->Init(4, Record());
    EXPECT_TRUE(popup->ActiveSelf());
    EXPECT_TRUE(lm->_isLoadingStart);
    h->RunSeconds(2.5);
    EXPECT_NEAR(bar->Value(), 50, 1.01);
    EXPECT_EQ(label->GetText(), fmt::format("{}%", static_cast<int>(bar->Value())));
    h->RunSeconds(2.6);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0], std::vector<bool>(4, false));
    EXPECT_NEAR(doneAt[0] - start, 5.0, 0.06);
    EXPECT_FALSE(popup->ActiveSelf());
    EXPECT_FALSE(lm->_isLoadingStart);
    EXPECT_EQ(label->GetText(), "100%");
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==>Loading Done!<=="), 1);
    // A full bar must not report its end again on later frames.
    h->RunFrames(3);
    EXPECT_EQ(flags.size(), 1u);
    auto events = Analytics();
    ASSERT_EQ(ScreenViews(), 2);
    EXPECT_EQ(events[events.size() - 2]["params"]["id_screen"], "loading_end");
    EXPECT_EQ(events.back()["params"]["id_screen"], "lobby_start");
}

TEST_F(LoadingManagerTest, AllConditionsMetFinishTheBarWithinAFifthOfASecond) {
    lm->DoneCondition(1);  // before Init: applied once loading runs
    lm->SetMaxTimeLoading(5)->Init(4, Record());
    h->RunSeconds(0.55);
    EXPECT_TRUE(lm->_conditionDone[1]);
    h->RunSeconds(0.45);
    // Condition 1 was met earlier, so these three complete the set of four and the next frame
    // stops the loading.
    lm->DoneCondition(0, 2, 3);
    const double at = h->clock.Seconds();
    h->Frame();
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==> All condition is done! stop loading! <=="), 1);
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==> <color=red>Force stop loading!</color> <=="), 1);
    EXPECT_NEAR(bar->Value(), 40, 2);  // about 20 at the stop, then 80 over 0.2 s: 20 per frame
    h->RunSeconds(0.25);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0], std::vector<bool>(4, true));
    // The limit is the 0.2 s finishing time plus one frame of 0.05 s.
    EXPECT_LE(doneAt[0] - at, 0.25);
    lm->StopLoading();  // finishing already: nothing more
    EXPECT_EQ(h->log.Count("Force stop loading!"), 1);
}

TEST_F(LoadingManagerTest, BadConditionIdsAndLateConditionsAreLoggedAndChangeNothing) {
    lm->SetMaxTimeLoading(5)->Init(4, Record());
    // Valid ids run from 0 to 3 here.
    lm->DoneCondition(7);
    h->Frame();
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==> ID condition not exist, check number of conditon on inspector! <==",
                           engine::LogLevel::Error), 1);
    // A negative id changes nothing, silently.
    const size_t lines = h->log.Lines().size();
    lm->DoneCondition(-1);
    h->Frame();
    EXPECT_EQ(h->log.Lines().size(), lines) << h->log.Text();
    EXPECT_EQ(lm->_conditionDone, std::vector<bool>(4, false));
    h->RunSeconds(5.1);
    lm->Init(4, Record());
    // At 99.5 the bar is at the very end but has not reached 100, so the run is not over; a
    // condition arriving now is still refused with a warning and its flag stays false.
    bar->SetValue(99.5f);
    lm->DoneCondition(2);
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==> Loading already stop, maybe check your game flow! <==", engine::LogLevel::Warning), 1);
    EXPECT_FALSE(lm->_conditionDone[2]);
}

TEST_F(LoadingManagerTest, InitWithoutAMaximumTimeWarnsAndFillsInAFifthOfASecond) {
    lm->Init(1, Record());
    EXPECT_TRUE(h->log.Contains("[Kestan3rdLib]==><color=yellow>Your time loading is to fast! You should call "
                                "SetMaxTimeLoading first!</color><=="));
    h->RunSeconds(0.25);
    EXPECT_EQ(flags.size(), 1u);
    // Zero and NaN are both rejected. NaN needs its own care because every ordered comparison with
    // it is false, so a check for "zero or less" alone would let it through.
    lm->SetMaxTimeLoading(0);
    lm->SetMaxTimeLoading(std::nanf(""));
    // Limited to error level, since the warning from Init mentions SetMaxTimeLoading as well.
    EXPECT_EQ(h->log.Count("SetMaxTimeLoading", engine::LogLevel::Error), 2);
    EXPECT_EQ(lm->_maxTimeLoading, LoadingManager::kFinishing);
}

TEST_F(LoadingManagerTest, CallbacksAddedBeforeAndAfterTheEnd) {
    lm->AddOnDoneLoadingAsync(Record());  // before Init: joins once loading starts
    lm->SetMaxTimeLoading(1);
    h->RunSeconds(0.2);
    lm->Init(2, Record());
    h->RunSeconds(1.2);
    // The early callback joined at its first check after Init, so Init did not replace it.
    EXPECT_EQ(flags.size(), 2u);
    // The second run ends with 4 calls in total, not 6, which shows that callbacks are dropped
    // once they have been called.
    lm->Init(2, Record());
    lm->AddOnDoneLoadingAsync(Record());  // loading runs: joins at once
    h->RunSeconds(1.2);
    EXPECT_EQ(flags.size(), 4u);
    lm->AddOnDoneLoadingAsync(Record());
    EXPECT_EQ(flags.size(), 5u);  // after the end: at once
    lm->AddOnDoneLoadingAsync(nullptr);
}

// The first check comes at 0.5 s and throws; the condition then counts as met 1.5 s later, at
// about 2.0 s, which the checks at 1.95 s and 2.55 s enclose. The error count of one shows that
// the predicate is not called again.
TEST_F(LoadingManagerTest, ThrowingPredicateCountsAsMetAfterOneAndAHalfSeconds) {
    lm->SetMaxTimeLoading(60)->Init(1, Record());
    lm->DoneConditionSelf(0, []() -> bool { throw std::runtime_error("no ads"); });
    h->RunSeconds(0.5);
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==> Error on invoke predicate waitSelfDoneCondition, error: "), 1);
    EXPECT_TRUE(h->log.Contains("no ads! <=="));
    h->RunSeconds(1.45);
    EXPECT_FALSE(lm->_conditionDone[0]);
    h->RunSeconds(0.6);
    EXPECT_TRUE(lm->_conditionDone[0]);
    h->RunSeconds(0.3);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0], std::vector<bool>{true});
}

TEST_F(LoadingManagerTest, APredicateThatNeverHoldsCountsAsMetOnceTheLimitOf240SecondsIsPassed) {
    lm->SetMaxTimeLoading(600)->Init(1, Record());
    int polls = 0;
    lm->DoneConditionSelf(0, [&] {
        ++polls;
        return false;
    });
    h->RunSeconds(239);
    EXPECT_FALSE(lm->_conditionDone[0]) << "still polled after 239 s";
    // Checks come every half second, so 239 s allow about 478; the bound leaves room for drift.
    EXPECT_GE(polls, 470);
    // The loop ends at the first check past 240 s (240.5 s); the condition follows 1.5 s later.
    h->RunSeconds(241.9 - 239);
    EXPECT_FALSE(lm->_conditionDone[0]);
    h->RunSeconds(0.3);
    EXPECT_TRUE(lm->_conditionDone[0]);
}

TEST_F(LoadingManagerTest, PredicateIsPolledOnlyWhileLoadingRuns) {
    int polls = 0;
    bool ready = false;
    lm->DoneConditionSelf(0, [&] {
        ++polls;
        return ready;
    });
    h->RunSeconds(2);
    EXPECT_EQ(polls, 0);
    lm->SetMaxTimeLoading(60)->Init(1, Record());
    h->RunSeconds(1.05);
    // The two checks fall at 0.5 s and 1.0 s after Init.
    EXPECT_EQ(polls, 2);
    ready = true;
    // The sum covers the wait for the next check, the 1.5 s delay before the condition counts, and
    // the 0.2 s finish, with some slack.
    h->RunSeconds(0.5 + 1.5 + 0.5 + 0.3);
    EXPECT_EQ(flags.size(), 1u);
}

TEST_F(LoadingManagerTest, LabelTruncatesAndAFailingCallbackIsLogged) {
    // Over 1000 s a frame moves the bar by only 0.005, so 99.99 becomes 99.995 and stays short of
    // the end. The label must then show 99%, where rounding would already claim 100%.
    lm->SetMaxTimeLoading(1000)->Init(1, [](const std::vector<bool>&) { throw std::runtime_error("menu broke"); });
    lm->AddOnDoneLoadingAsync(Record());
    h->Frame();
    bar->SetValue(99.99f);
    h->Frame();
    EXPECT_EQ(label->GetText(), "99%");
    // Reaching 100 ends loading inside SetValue, with no frame in between. The popup still closes
    // and the listener is still removed although the first callback throws.
    bar->SetValue(100);
    EXPECT_FALSE(popup->ActiveSelf());
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==> callback ondone loading error: ", engine::LogLevel::Error), 1);
    EXPECT_TRUE(h->log.Contains("menu broke <=="));
    EXPECT_TRUE(flags.empty());  // an error skips the callbacks after it
    EXPECT_EQ(bar->onValueChanged.ListenerCount(), 0);
}

} // namespace
