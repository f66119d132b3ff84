/*
 * Drives FireBaseManager on a simulated clock through its start-up: dependency check, done
 * callback, fetch, activation, and then the flag behind isFetchDOne. Value requests and analytics
 * events made before that flag is up wait for it, and give up after 360 s. Once released, they go
 * through MainThreadQueue, so nothing arrives until frames run or the queue is drained.
 * Attribution events skip this wait. Build has to come first in a scene test, then Init, and the
 * received values collect in the fixture's lists.
 */
#include "framework/analytics/FireBaseManager.h"
#include "framework/core/MainThreadQueue.h"
#include "sdk/attribution/Attribution.h"
#include "sdk/remoteconfig/RemoteConfig.h"

#include "framework/ServicesScene.h"

#include <atomic>
#include <thread>

using namespace ZOLT;

namespace {

class FireBaseManagerTest : public ServicesScene {
protected:
    /// A scene with the queue and the manager, after its first frame. `services` configures the
    /// stand-ins; by default the dependency check passes at once and the fetch takes 3.5 s.
    FireBaseManager* Build(const std::string& services = R"({"analytics": {"latency_ms": 0},
        "remoteconfig": {"fetch_latency_ms": 3500, "activate_latency_ms": 0}})") {
        Configure(services);
        auto* g = h->Create("Services");
        g->AddComponent<MainThreadQueue>();
        fb = g->AddComponent<FireBaseManager>();
        h->Frame();
        return fb;
    }
    // Four seconds cover the default fetch of 3.5 s, so requests made afterwards find the flag up.
    // A failed assertion returns from this helper only, and the calling test goes on.
    void InitAndFetch() {
        fb->Init([this] { ++doneCalls; });
        h->RunSeconds(4);
        ASSERT_TRUE(fb->isFetchDOne());
    }
    // Notes value, clock and thread at the moment of the callback, so a test can check when and
    // where an answer arrived as well as what it was.
    void Request(const std::string& key) {
        fb->GetValueRemote(key, [this](RemoteValue v) {
            values.push_back(v.StringValue());
            valueTimes.push_back(h->clock.Seconds());
            valueThreads.push_back(std::this_thread::get_id());
        });
    }

    FireBaseManager* fb = nullptr;
    int doneCalls = 0;
    std::vector<std::string> values;
    std::vector<double> valueTimes;
    std::vector<std::thread::id> valueThreads;
};

// The fetch ends after 3.5 s, but waiting requests look at the flag only at intervals. At 3.9 s
// the flag is up and nothing has been answered; the next check at about 4.0 s answers both. Two
// requests for the same key are not merged, each gets its own callback.
TEST_F(FireBaseManagerTest, RequestBeforeTheFetchIsAnsweredOnTheMainThreadAtTheFirstCheckAfterActivation) {
    Build();
    fb->Init([this] { ++doneCalls; });
    const double requestedAt = h->clock.Seconds();
    Request("Time_Inter");
    Request("Time_Inter");
    h->Frame();
    EXPECT_EQ(doneCalls, 1);  // done before the fetch has ended
    EXPECT_FALSE(fb->isFetchDOne());
    h->RunSeconds(3.9);
    EXPECT_TRUE(fb->isFetchDOne());
    EXPECT_TRUE(values.empty());
    h->RunSeconds(0.2);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], "20");
    EXPECT_EQ(values[1], "20");
    EXPECT_NEAR(valueTimes[0] - requestedAt, 4.0, 0.11);
    EXPECT_EQ(valueThreads[0], std::this_thread::get_id());
    EXPECT_TRUE(h->log.Contains("[Kestan3rdLib]==========><color=#00FF00>Firebase start Init!</color><=========="));
    EXPECT_TRUE(h->log.Contains("[Kestan3rdLib]==> Fetch completed successfully! <=="));
    EXPECT_TRUE(h->log.Contains("[Kestan3rdLib]==> Remote data loaded and ready (last fetch time "));
    EXPECT_EQ(sdk::remoteconfig::RemoteConfig::Get().Calls().front(), "Fetch(0)");
}

// Even with the value at hand, the callback is queued. A caller can thus finish its own set-up
// after the request without being called back in the middle of it.
TEST_F(FireBaseManagerTest, RequestAfterActivationRunsInTheNextDrainNeverInsideTheCall) {
    Build();
    InitAndFetch();
    Request("ads_collapsible");
    EXPECT_TRUE(values.empty());
    // Draining by hand, with no frame in between, shows that the queue alone delivers the answer.
    MainThreadQueue::Drain();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], "45");
}

// An unknown key gets no callback at all, only an error in the log. Code that must go on without
// the key should use GetConfigValueRemote, which completes at once with a result whose HasData is
// false.
TEST_F(FireBaseManagerTest, KeyMissingFromTheFetchedConfigurationLogsAndNeverCallsBack) {
    Build();
    InitAndFetch();
    Request("no_such_key");
    h->RunFrames(3);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==>Remote dont have key no_such_key !<==", engine::LogLevel::Error), 1);
    auto v = fb->GetConfigValueRemote("no_such_key");
    EXPECT_TRUE(v.Done());
    EXPECT_FALSE(v.Result().HasData());
}

// Three kinds of waiter share the limit: a value callback, an event and a value future. On
// time-out the callback is never made and the event is dropped, while the future completes without
// data so that its holder is not left waiting.
TEST_F(FireBaseManagerTest, FetchThatNeverCompletesTimesOutEveryWaiterAfter360Seconds) {
    Build(R"({"analytics": {"latency_ms": 0}, "remoteconfig": {"fetch": "never"}})");
    fb->Init(nullptr);
    h->Frame();
    Request("Time_Inter");
    fb->LogEventWithParameter("screen_view_data", ParamTable{{"id_screen", "loading_end"}});
    auto config = fb->GetConfigValueRemote("Level_Rate");
    // Stops just short of 360 s, and the following jump passes it. The two checks together fix the
    // limit between those points.
    h->Jump(359.5);
    EXPECT_FALSE(h->log.Contains("time out"));
    h->Jump(1.0);
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==>Fetch data Time_Inter fail, becuz time out! Check your network please!<==",
                           engine::LogLevel::Error), 1);
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==>Fetch data Level_Rate fail, becuz time out!"), 1);
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==>Logevent screen_view_data fail, becuz time out! Check your network please!<=="), 1);
    EXPECT_TRUE(config.Done());
    EXPECT_FALSE(config.Result().HasData());
    h->RunFrames(2);
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(Analytics().empty());
}

// Done means that the start-up step has ended, not that it succeeded. The game can go on loading
// without the service, and since no fetch is started, the flag cannot go up.
TEST_F(FireBaseManagerTest, FailedDependencyCheckStillReportsDoneButStartsNoFetch) {
    Build(R"({"analytics": {"dependency_status": "UnavailableMissing", "latency_ms": 200}})");
    std::thread::id doneThread;
    fb->Init([&] {
        ++doneCalls;
        doneThread = std::this_thread::get_id();
    });
    h->RunSeconds(0.1);
    EXPECT_EQ(doneCalls, 0);
    h->RunSeconds(0.2);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(doneThread, std::this_thread::get_id());
    EXPECT_EQ(h->log.Count("[Kestan3rdLib]==> Could not resolve all Firebase dependencies: UnavailableMissing <==",
                           engine::LogLevel::Error), 1);
    EXPECT_EQ(sdk::remoteconfig::RemoteConfig::Get().Calls().size(), 0u);
}

// In each of these outcomes the fetched values are not usable, so waiting requests must stay
// waiting. The pending case shows why the log is no substitute for the flag: it reports a
// completed fetch and the flag is still down.
TEST_F(FireBaseManagerTest, FetchOutcomesAreLoggedAndLeaveTheFlagDown) {
    struct Case {
        const char* fetch;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"failure", {"[Kestan3rdLib]==> Fetch encountered an error <==", "[Kestan3rdLib]==> Fetch failed for unknown reason <=="}},
        {"throttled", {"[Kestan3rdLib]==> Fetch encountered an error <==", "[Kestan3rdLib]==> Fetch throttled until "}},
        {"pending", {"[Kestan3rdLib]==> Fetch completed successfully! <==", "[Kestan3rdLib]==> Latest Fetch call still pending. <=="}},
        {"cancelled", {"[Kestan3rdLib]==> Fetch canceled. <=="}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fetch);
        // Each case starts over with a fresh scene, so a count of 1 refers to that case alone.
        Restart(0.05);
        // The case name is placed between the quotes of the JSON text; for the second case the end
        // reads "fetch": "throttled"}}.
        Build(std::string(R"({"analytics": {"latency_ms": 0}, "remoteconfig": {"fetch_latency_ms": 100, "fetch": ")") +
              c.fetch + "\"}}");
        fb->Init(nullptr);
        h->RunSeconds(1);
        for (auto& line : c.lines) EXPECT_EQ(h->log.Count(line), 1) << line;
        EXPECT_FALSE(fb->isFetchDOne());
    }
}

TEST_F(FireBaseManagerTest, FetchFireBaseRunsAnotherFetchThatReplacesTheKeys) {
    Build();
    InitAndFetch();
    const auto before = fb->KeyConfigs();
    // Two empty lists would also be equal, so the keys must be present before the comparison at
    // the end can mean anything.
    EXPECT_FALSE(before.empty());
    fb->FetchFireBase();
    h->RunSeconds(4);
    EXPECT_EQ(sdk::remoteconfig::RemoteConfig::Get().Calls().front(), "Fetch(0)");
    EXPECT_EQ(h->log.Count("Remote data loaded and ready"), 2);
    EXPECT_EQ(fb->KeyConfigs(), before);
}

// Spaces become underscores, while other whitespace, most punctuation and bytes outside ASCII are
// removed. In "Level 5: Done!" the colon and the exclamation mark go and both spaces turn into
// "_", giving "Level_5_Done". The decimal point goes as well: "0.5" becomes "05", so fractions
// passed as values do not survive.
TEST(FireBaseManagerCheckerTest, CleansNamesAndValues) {
    const std::pair<std::string, std::string> cases[] = {
        {"Level 5: Done!", "Level_5_Done"},
        {"a+b-c", "a+b-c"},
        {"\xC3\xA9 \xC3\xBC", "_"},
        {"", ""},
        {"count_glass_3", "count_glass_3"},
        {"0.5", "05"},
        {"x\ny\t z", "xy_z"},
    };
    for (auto& [in, out] : cases) EXPECT_EQ(FireBaseManager::Checker(in), out) << in;
}

// The level is left out at -1 but kept at 0, which is a real level. A custom part of nothing but
// whitespace is left out, otherwise it is added as it stands. The spaces in " y " remain, because
// this step only joins and does not clean.
TEST(FireBaseManagerClickIdTest, JoinsNameScreenLevelAndCustomParameter) {
    struct Case {
        const char* name;
        const char* screen;
        int level;
        const char* custom;
        const char* id;
    };
    const Case cases[] = {
        {"play", "menu", -1, " ", "play_menu"},
        {"play", "menu", 3, "x", "play_menu_3_x"},
        {"play", "menu", 0, "", "play_menu_0"},
        {"play", "menu", -1, "\t\n", "play_menu"},
        {"play", "menu", -1, " y ", "play_menu_ y "},
    };
    for (auto& c : cases) EXPECT_EQ(FireBaseManager::ClickId(c.name, c.screen, c.level, c.custom), c.id) << c.id;
}

TEST_F(FireBaseManagerTest, EventsWaitForActivationThenGoOutCleanedAsText) {
    Build();
    fb->Init(nullptr);
    std::string buffer = "Level 5: Done!";
    // The table holds only a pointer for the second entry. The manager must turn it into text
    // before the call returns, because the buffer is overwritten below while the event is still
    // waiting.
    ParamTable table{{"id_level", 5}, {"who am i", buffer.c_str()}};
    fb->LogEventWithParameter("win_level", table);
    table.clear();  // the caller reuses its table and its buffer; the event keeps its own copy
    buffer.assign(64, 'x');
    fb->LogClickBtnEvent("play", "menu", 3, "x");
    fb->LogEventWithOneParam("tutorial_done");
    // An event with an empty table is not sent at all, which is why four analytics calls and the
    // click give one record fewer than expected at first sight.
    fb->LogEventWithParameter("nothing", ParamTable{});
    h->RunSeconds(3);
    EXPECT_TRUE(Analytics().empty());
    h->RunSeconds(1.2);
    auto records = Analytics();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["event"], "win_level");
    EXPECT_EQ(records[0]["params"]["id_level"], "5");
    EXPECT_EQ(records[0]["params"]["who_am_i"], "Level_5_Done");
    EXPECT_EQ(records[1]["event"], "btn_click");
    EXPECT_EQ(records[1]["params"]["id_click"], "play_menu_3_x");
    EXPECT_EQ(records[2]["event"], "tutorial_done");
    EXPECT_EQ(records[2]["params"]["value"], "1");
    EXPECT_TRUE(h->log.Contains("[Kestan3rdLib]==> LogEvent win_level- Key = id_level -  Value =5 <=="));
    EXPECT_TRUE(h->log.Contains("[Kestan3rdLib]==> LogEvent tutorial_done <=="));
}

// Values are turned into text one event at a time. An empty entry or an unsupported type such as a
// vector throws inside the queued action; the queue logs it and continues with the next action.
// Booleans are written as "True", with a capital.
TEST_F(FireBaseManagerTest, AnEntryWithoutAValueFailsOnlyItsOwnEvent) {
    Build();
    InitAndFetch();
    fb->LogEventWithParameter("broken", ParamTable{{"id", std::any()}});
    fb->LogEventWithParameter("struct", ParamTable{{"id", std::any(std::vector<int>{1})}});
    fb->LogEventWithParameter("fine", ParamTable{{"id", true}});
    h->RunFrames(2);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"fine"});
    EXPECT_EQ(Analytics()[0]["params"]["id"], "True");
    EXPECT_EQ(h->log.Count("==> Error on invoke some action on main thread!:", engine::LogLevel::Error), 2);
}

// Attribution events leave during the call, before the fetch has finished, while the matching
// analytics events wait as usual. Only a won level is attributed: two level events and one revenue
// give two attribution events, but both level events reach analytics.
TEST_F(FireBaseManagerTest, LevelAndRevenueAttributionGoOutAtOnce) {
    Build();
    fb->_adjsutLevelAchived = "level-token";
    fb->_adValue = "revenue-token";
    fb->Init(nullptr);
    fb->LogEventLevel(4, LEVEL_STATE_EVENT::win_level);
    fb->LogEventLevel(5, LEVEL_STATE_EVENT::fail_level);
    fb->LogAdValueAdjust(0.0015);
    auto events = sdk::attribution::Attribution::Get().Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].token, "level-token");
    EXPECT_FALSE(events[0].revenue.has_value());
    EXPECT_EQ(events[1].token, "revenue-token");
    EXPECT_DOUBLE_EQ(*events[1].revenue, 0.0015);
    EXPECT_EQ(events[1].currency, "USD");
    EXPECT_TRUE(Analytics().empty());
    h->RunSeconds(4.2);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"win_level", "fail_level"}));
    // The tokens are settings that must not leak into the log, so each line written during the
    // test is searched for them.
    for (auto& line : h->log.Lines()) EXPECT_EQ(line.text.find("-token"), std::string::npos) << line.text;

    fb->_adValue.clear();
    fb->_adjsutLevelAchived.clear();
    fb->LogAdValueAdjust(1.0);
    fb->LogEventLevel(6, LEVEL_STATE_EVENT::win_level);
    // With the tokens cleared, neither call adds an attribution event and the count stays at 2.
    EXPECT_EQ(sdk::attribution::Attribution::Get().Events().size(), 2u);
}

TEST_F(FireBaseManagerTest, AdEventCarriesEveryParameterByName) {
    Build();
    InitAndFetch();
    fb->LogADEvent(AD_TYPE::MRecs, AD_STATUS::success, AD_ACTION::impression, "TestNetwork", "mrec-1", "");
    fb->LogEventClickAds(AD_TYPE::inter, "TestNetwork");
    h->RunFrames(2);
    auto r = Analytics();
    ASSERT_EQ(r.size(), 2u);
    // Compares the whole parameter set, so an extra or renamed parameter fails too. An empty
    // fail_reason is still sent, and id_screen is "none" as no screen was set.
    EXPECT_EQ(r[0]["params"], (nlohmann::json{{"ad_format", "MRecs"}, {"id_screen", "none"}, {"ad_source", "TestNetwork"},
                                              {"ad_unit_id", "mrec-1"}, {"ad_status", "success"},
                                              {"ad_action", "impression"}, {"fail_reason", ""}}));
    // A click is logged with the format and source only. The fields it cannot know are filled with
    // this text, spelled as the manager sends it.
    EXPECT_EQ(r[1]["params"]["ad_unit_id"], "unknow");
    EXPECT_EQ(r[1]["params"]["fail_reason"], "unknow");
    EXPECT_EQ(r[1]["params"]["ad_action"], "click");
}

// The main thread is the one that runs the frames. If it blocked here, nothing could complete the
// wait, so the call returns an empty value at once, even though the key has been fetched.
TEST_F(FireBaseManagerTest, BlockingValueReadRefusesTheMainThread) {
    Build();
    InitAndFetch();
    EXPECT_FALSE(fb->GetConfigValueRemoteAsync("Time_Inter").HasData());
    EXPECT_TRUE(h->log.Contains("called on the main thread"));
}

// Also run under ThreadSanitizer: callers on SDK threads, the flag raised by a worker.
class FireBaseManagerConcurrencyTest : public FireBaseManagerTest {};

// One event is logged before activation and one after, so both the waiting path and the direct
// path are entered from another thread. Each thread is joined before frames run, which fixes the
// order of the two records.
TEST_F(FireBaseManagerConcurrencyTest, EventsFromOtherThreadsAreSentOnTheMainThread) {
    Build();
    fb->Init(nullptr);
    std::thread early([this] { fb->LogADEvent(AD_TYPE::inter, AD_STATUS::init, AD_ACTION::load, "net", "u1", ""); });
    early.join();
    h->RunSeconds(4.2);
    std::thread late([this] { fb->LogADEvent(AD_TYPE::inter, AD_STATUS::success, AD_ACTION::load, "net", "u1", ""); });
    late.join();
    h->RunFrames(2);
    auto r = Analytics();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["params"]["ad_status"], "init");
    EXPECT_EQ(r[1]["params"]["ad_status"], "success");
}

TEST_F(FireBaseManagerConcurrencyTest, BlockingValueReadFromAnotherThread) {
    Build();
    fb->Init(nullptr);
    std::atomic<bool> finished{false};
    std::string got;
    std::thread reader([&] {
        got = fb->GetConfigValueRemoteAsync("time_ads_break").StringValue();
        // Set after the value is stored, so the frame loop ends only when the reader has its
        // result.
        finished = true;
    });
    // Frames run until the reader is through, however late its thread gets to its waits; the
    // bound is far past every time-out, and a reader still waiting then is released by one last
    // jump of the clock rather than left to hang the join.
    for (int i = 0; i < 4000 && !finished.load(); ++i) h->Frame(0.1);
    // The loop gives at most 4000 frames of 0.1 s, or 400 s, which is already past the 360 s
    // limit.
    if (!finished.load()) h->clock.AdvanceSeconds(1000);
    reader.join();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(got, "90");
}

} // namespace
