// The local test ad network behind the mediation SDK interface.
#include "sdk/common/ServicesConfig.h"
#include "sdk/mediation/TestMediationSdk.h"
#include "sdk/network/Network.h"
#include "support/SceneHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr const char* kUnit = "1111111111111111";

// Each SDK instance is a system of the harness engine, so h.Frame(seconds) is what brings its
// loads, shows and events forward. A test calls the SDK, runs a frame long enough for the latency,
// then looks at the events it received.
class TestMediationSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The services share the harness clock, so h.Frame moves them too, and they write into its
        // data folder, where a test can read ads.jsonl back.
        sdk::ServicesConfig::SetClock(&h.clock);
        sdk::ServicesConfig::SetDataDir(h.DataDir());
    }
    void TearDown() override {
        for (auto* s : added) h.engine.RemoveSystem(s);
        sdk::ServicesConfig::SetClock(nullptr);
        sdk::ServicesConfig::SetDataDir("");
    }
    // Builds an instance, registers it with the engine and, unless init is false, starts it. The
    // key is set first because the SDK does not start without one. The frame is 10 ms longer than
    // the start-up latency, so 2000 ms gives a frame of 2.01 s. The caller owns the instance; the
    // engine and the list hold plain pointers.
    std::unique_ptr<sdk::TestMediationSdk> Make(sdk::TestMediationConfig c, bool init = true) {
        auto s = std::make_unique<sdk::TestMediationSdk>(h.clock, c);
        h.engine.AddSystem(s.get());
        added.push_back(s.get());
        if (init) {
            s->SetSdkKey("key");
            s->InitializeSdk();
            h.Frame(c.initLatencyMs / 1000.0 + 0.01);
        }
        return s;
    }
    /// Fill pattern of `n` interstitial loads, one after the other.
    std::string Fills(sdk::TestMediationSdk& s, int n) {
        std::string out;
        int loaded = 0, failed = 0;
        s.Subscribe(sdk::MaxFormat::Interstitial, sdk::MaxEvent::Loaded, [&](const sdk::MaxAdEvent&) { ++loaded; });
        s.Subscribe(sdk::MaxFormat::Interstitial, sdk::MaxEvent::LoadFailed, [&](const sdk::MaxAdEvent&) { ++failed; });
        for (int i = 0; i < n; ++i) {
            // The count before the load is the reference: if it has risen after the frame, the
            // load was filled and adds a 1, otherwise a 0. Two fills out of four loads might read
            // "0110".
            const int l = loaded;
            s.Load(sdk::MaxFormat::Interstitial, kUnit);
            h.Frame(0.6);
            out += loaded > l ? '1' : '0';
            if (loaded > l) {
                // A filled ad is shown and closed again, with a frame after each step, so the next
                // load starts with no ad ready or on the screen.
                s.Show(sdk::MaxFormat::Interstitial, kUnit);
                h.Frame(0.1);
                s.CloseAd();
                h.Frame(0.1);
            }
        }
        return out;
    }

    testing_support::SceneHarness h{0.1};
    std::vector<engine::System*> added;
};

} // namespace

TEST_F(TestMediationSdkTest, TheSameSeedRepeatsTheRunAndAnotherSeedDoesNot) {
    sdk::TestMediationConfig c;
    // formats[0] is the interstitial. At the default rate of 1.0 each load would fill, and two
    // seeds could not be told apart.
    c.formats[0].fillRate = 0.5;
    auto a = Make(c);
    auto b = Make(c);
    c.seed = 99;
    auto other = Make(c);
    // The runs go one after the other, yet b repeats a. That holds only if each instance draws
    // from its own random sequence; with a shared one, b would carry on where a stopped.
    const std::string fa = Fills(*a, 24), fb = Fills(*b, 24), fo = Fills(*other, 24);
    EXPECT_EQ(fa, fb);
    EXPECT_NE(fa, fo);
    // Both outcomes must occur, otherwise equal strings would prove nothing about the seed.
    EXPECT_NE(fa.find('0'), std::string::npos);
    EXPECT_NE(fa.find('1'), std::string::npos);
}

TEST_F(TestMediationSdkTest, OffLineEveryLoadFailsWithNoNetworkUntilTheNetworkIsBack) {
    auto s = Make(sdk::TestMediationConfig{});
    std::vector<std::string> failed;
    int loaded = 0;
    for (auto f : {sdk::MaxFormat::Interstitial, sdk::MaxFormat::AppOpen, sdk::MaxFormat::Banner}) {
        s->Subscribe(f, sdk::MaxEvent::LoadFailed,
                     [&](const sdk::MaxAdEvent& e) { failed.push_back(sdk::MaxErrorCodeName(e.errorInfo.Code)); });
        s->Subscribe(f, sdk::MaxEvent::Loaded, [&](const sdk::MaxAdEvent&) { ++loaded; });
    }
    sdk::network::Network::Get().SetOnline(false);
    s->Load(sdk::MaxFormat::Interstitial, kUnit);
    s->Load(sdk::MaxFormat::AppOpen, "open-unit");
    // Creating a banner starts its load without a Load call, which makes it the third of the three
    // failures expected below.
    s->CreateBanner("banner-unit", sdk::MaxBannerPosition::BottomCenter);
    h.Frame(1.0);
    // The network service is shared by the whole process, so it goes back on line before the
    // checks. Left off, it could make later tests fail.
    sdk::network::Network::Get().SetOnline(true);
    EXPECT_EQ(failed, (std::vector<std::string>(3, "NoNetwork")));
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(s->IsReady(sdk::MaxFormat::Interstitial, kUnit));
    // The failed load leaves nothing behind that blocks the unit: the same unit can be loaded
    // again at once.
    s->Load(sdk::MaxFormat::Interstitial, kUnit);
    h.Frame(1.0);
    EXPECT_EQ(loaded, 1) << "back on line the next load fills";
}

TEST_F(TestMediationSdkTest, ReadyHandlersRunOnTheWorkerAndOnlyWithAKey) {
    sdk::TestMediationConfig c;
    c.initLatencyMs = 2000;
    // This instance gets the same latency and the same frames as the one with a key, so by the end
    // it would be ready if it had started.
    auto noKey = Make(c, false);
    noKey->InitializeSdk();
    EXPECT_TRUE(h.log.Contains("[mediation] InitializeSdk without an SDK key: the SDK does not start"));

    auto s = Make(c, false);
    std::atomic<bool> offMain{false};
    const auto mainId = std::this_thread::get_id();
    // Compares the handler's thread with the test's own. The flag is atomic because it is written
    // on the worker and read here.
    s->SubscribeSdkInitialized([&](const sdk::MaxSdkConfiguration&) { offMain = std::this_thread::get_id() != mainId; });
    // The exception must be caught and logged by the SDK. If it left the worker thread, the whole
    // process would end.
    s->SubscribeSdkInitialized([](const sdk::MaxSdkConfiguration&) { throw std::runtime_error("ready boom"); });
    s->SetSdkKey("short-key");
    s->InitializeSdk();
    // 1.9 s is short of the 2000 ms latency; with the next 0.2 s it is passed.
    h.Frame(1.9);
    EXPECT_FALSE(s->IsInitialized());
    h.Frame(0.2);
    EXPECT_TRUE(s->IsInitialized());
    EXPECT_TRUE(offMain.load());
    EXPECT_TRUE(h.log.Contains("[mediation] an SDK-ready handler threw: ready boom"));
    EXPECT_FALSE(noKey->IsInitialized());
    // The recorded calls include the key being set, so the key text itself must not appear in any
    // of them.
    for (auto& call : s->Calls()) EXPECT_EQ(call.find("short-key"), std::string::npos);
}

TEST_F(TestMediationSdkTest, ShowingWithoutAnAdOrOverAnotherAdFailsToDisplay) {
    auto s = Make({});
    std::vector<std::string> failures;
    for (auto f : {sdk::MaxFormat::Interstitial, sdk::MaxFormat::Rewarded})
        s->Subscribe(f, sdk::MaxEvent::DisplayFailed,
                     [&](const sdk::MaxAdEvent& e) { failures.push_back(sdk::MaxErrorCodeName(e.errorInfo.Code)); });
    // Nothing is loaded yet, so this show gives the first failure, FullscreenAdNotReady.
    s->Show(sdk::MaxFormat::Interstitial, kUnit);
    s->Load(sdk::MaxFormat::Interstitial, kUnit);
    s->Load(sdk::MaxFormat::Rewarded, "2222222222222222");
    h.Frame(0.6);
    s->Show(sdk::MaxFormat::Interstitial, kUnit);
    // The interstitial has just taken the screen, so the rewarded ad is refused although it is
    // loaded. The refusal must not use it up, which the IsReady check at the end confirms.
    s->Show(sdk::MaxFormat::Rewarded, "2222222222222222");
    h.Frame(0.1);
    EXPECT_EQ(failures, (std::vector<std::string>{"FullscreenAdNotReady", "FullscreenAdAlreadyShowing"}));
    EXPECT_TRUE(s->IsReady(sdk::MaxFormat::Rewarded, "2222222222222222")) << "a refused show keeps the ad";
}

TEST_F(TestMediationSdkTest, AThrowingHandlerIsContainedAndLaterHandlersOfLaterEventsStillRun) {
    auto s = Make({});
    int loaded = 0;
    // Both loads come due in the same frame. An exception that escaped this handler would break
    // off that delivery, and the rewarded event behind it would be lost.
    s->Subscribe(sdk::MaxFormat::Interstitial, sdk::MaxEvent::Loaded, [](const sdk::MaxAdEvent&) { throw std::logic_error("handler boom"); });
    s->Subscribe(sdk::MaxFormat::Rewarded, sdk::MaxEvent::Loaded, [&](const sdk::MaxAdEvent&) { ++loaded; });
    s->Load(sdk::MaxFormat::Interstitial, kUnit);
    s->Load(sdk::MaxFormat::Rewarded, "2222222222222222");
    h.Frame(0.6);
    EXPECT_TRUE(h.log.Contains("[mediation] an ad event handler threw: handler boom"));
    EXPECT_EQ(loaded, 1);
}

TEST_F(TestMediationSdkTest, ConfigurationRejectsBadMembersWithAWarningAndKeepsDefaults) {
    struct Case {
        // Each row spoils one member. The warning is searched as part of a log line, so a row may
        // give only its beginning.
        const char* json;
        const char* warning;
    };
    for (const Case& c : {Case{R"({"seed": "x"})", "[services] mediation.seed must be a number"},
                          Case{R"({"interstitial": {"fill_rate": 2}})", "[services] mediation.interstitial.fill_rate = 2 is outside 0..1"},
                          Case{R"({"rewarded": {"error_codes": ["Nope"]}})", "[services] mediation.rewarded.error_codes must be"},
                          Case{R"({"banner": 5})", "[services] mediation.banner must be an object"},
                          Case{R"({"deliver_on_worker": 1})", "[services] mediation.deliver_on_worker must be true or false"}}) {
        SCOPED_TRACE(c.json);
        h.log.Clear();
        auto cfg = sdk::TestMediationConfig::FromJson(nlohmann::json::parse(c.json));
        EXPECT_TRUE(h.log.Contains(c.warning)) << h.log.Text();
        // All defaults are checked in each round, so a bad member may not disturb the others
        // either. The formats are indexed 0 for interstitial, 1 for rewarded and 2 for app open.
        EXPECT_EQ(cfg.seed, 1u);
        EXPECT_EQ(cfg.formats[0].fillRate, 1.0);
        EXPECT_EQ(cfg.formats[1].errorCodes, std::vector<std::string>{"NoFill"});
        EXPECT_FALSE(cfg.deliverOnWorker);
    }
    // The last round left its warning in the log, and the count of zero below needs an empty one.
    h.log.Clear();
    auto good = sdk::TestMediationConfig::FromJson(nlohmann::json::parse(
        R"({"app_open": {"error_codes": ["NetworkError", "NoFill"], "latency_ms": 5}, "init_latency_ms": 7})"));
    // The error codes keep the order in which the configuration lists them.
    EXPECT_EQ(good.formats[2].errorCodes, (std::vector<std::string>{"NetworkError", "NoFill"}));
    EXPECT_EQ(good.formats[2].latencyMs, 5);
    EXPECT_EQ(good.initLatencyMs, 7);
    EXPECT_EQ(h.log.Count("[services]"), 0) << h.log.Text();
}

TEST_F(TestMediationSdkTest, OldCamelCaseKeysStillWorkWithOneWarningNamingTheNewKey) {
    auto old = sdk::TestMediationConfig::FromJson(nlohmann::json::parse(
        R"({"initLatencyMs": 7, "deliverOnWorker": true, "appOpen": {"errorCodes": ["NetworkError"], "latencyMs": 5},
            "rewarded": {"watchSeconds": 2, "autoCloseMs": 10}})"));
    EXPECT_EQ(old.initLatencyMs, 7);
    EXPECT_TRUE(old.deliverOnWorker);
    EXPECT_EQ(old.formats[2].errorCodes, std::vector<std::string>{"NetworkError"});
    EXPECT_EQ(old.formats[2].latencyMs, 5);
    EXPECT_EQ(old.formats[1].watchSeconds, 2);
    EXPECT_EQ(old.formats[1].autoCloseMs, 10);
    // The old group name is translated before its members are read, so the warning for errorCodes
    // already names the parent app_open.
    for (const char* line : {"mediation.initLatencyMs is an old spelling: write mediation.init_latency_ms",
                             "mediation.deliverOnWorker is an old spelling: write mediation.deliver_on_worker",
                             "mediation.appOpen is an old spelling: write mediation.app_open",
                             "mediation.app_open.errorCodes is an old spelling: write mediation.app_open.error_codes",
                             "mediation.rewarded.autoCloseMs is an old spelling: write mediation.rewarded.auto_close_ms"})
        EXPECT_EQ(h.log.Count(line), 1) << line << "\n" << h.log.Text();
    // One warning for each old key: two at the top, appOpen with its two members, and the two
    // members of rewarded, which makes seven.
    EXPECT_EQ(h.log.Count("old spelling"), 7) << h.log.Text();
    h.log.Clear();
    // When both spellings are present, the old one is ignored without a warning: 3 is used and 9
    // is not.
    auto both = sdk::TestMediationConfig::FromJson(nlohmann::json::parse(R"({"init_latency_ms": 3, "initLatencyMs": 9})"));
    EXPECT_EQ(both.initLatencyMs, 3) << "the new key wins";
    EXPECT_EQ(h.log.Count("old spelling"), 0);
}

TEST_F(TestMediationSdkTest, ARewardedAdClosedEarlyGrantsNoRewardAndItsCloseSaysSo) {
    // Watching takes 5 s; `early` is rewarded_early_close_ms.
    struct Case {
        // -1 allows no early close, 0 allows it at once, and a positive value is the delay in
        // milliseconds before the close control appears.
        long long early;
        // A negative value skips this attempt, for the row where the ad can be closed from the
        // start.
        double firstTry;     // a close tried this long after the show: refused
        double closeAt;      // then one that works
        bool rewarded;
    };
    // With -1 the ad closes only after the full 5 s, with the reward. With 2000 a close at 1.5 s
    // is refused and one at 2.2 s works, unrewarded. With 0 it closes after 0.1 s. With 8000 the
    // end of watching comes first, so it behaves like -1.
    for (const Case& c : {Case{-1, 4.5, 5.2, true}, Case{2000, 1.5, 2.2, false}, Case{0, -1, 0.1, false},
                          Case{8000, 4.5, 5.2, true}}) {
        SCOPED_TRACE(c.early);
        sdk::TestMediationConfig cfg;
        cfg.rewardedEarlyCloseMs = c.early;
        auto s = Make(cfg);
        int rewards = 0;
        s->Subscribe(sdk::MaxFormat::Rewarded, sdk::MaxEvent::ReceivedReward, [&](const sdk::MaxAdEvent&) { ++rewards; });
        s->Load(sdk::MaxFormat::Rewarded, kUnit);
        h.Frame(0.6);
        s->Show(sdk::MaxFormat::Rewarded, kUnit);
        // Later frames are measured from this moment, so the time already spent is taken off:
        // after the 0.05 s frame, a first try at 4.5 s needs a frame of 4.45 s.
        const double shownAt = h.clock.Seconds();
        h.Frame(0.05);
        if (c.firstTry >= 0) {
            h.Frame(shownAt + c.firstTry - h.clock.Seconds());
            EXPECT_FALSE(s->CloseAd()) << "no close control yet";
        }
        h.Frame(shownAt + c.closeAt - h.clock.Seconds());
        ASSERT_EQ(s->Surfaces().size(), 1u);
        EXPECT_TRUE(s->Surfaces()[0].closable);
        // Closed at 2.2 s, about 2.8 s of the countdown remain. After 5.2 s nothing is left and
        // the reward is due.
        EXPECT_EQ(s->Surfaces()[0].secondsLeft > 0, !c.rewarded) << "the countdown is still on the screen";
        EXPECT_TRUE(s->CloseAd());
        // A reward still pending after an early close would arrive in this time, so the count
        // below also rules out a late one.
        h.Frame(6.0);   // past the end of the countdown
        EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
        int closes = 0;
        std::ifstream in(std::filesystem::path(h.DataDir()) / "ads.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto r = nlohmann::json::parse(line);
            // The file also records other operations and formats; only closes of rewarded ads
            // count here.
            if (r["op"] != "close" || r["format"] != "rewarded") continue;
            ++closes;
            if (closes == 1) {
                // The early field may be missing after a full watch, which reads as false.
                EXPECT_EQ(r.value("early", false), !c.rewarded) << line;
            }
        }
        EXPECT_EQ(closes, 1);
        // The next round writes to the same file and must count only its own closes.
        std::filesystem::remove(std::filesystem::path(h.DataDir()) / "ads.jsonl");
        // The instance dies at the end of this round, so the engine must let go of it first.
        // Clearing the list keeps TearDown from removing it a second time.
        h.engine.RemoveSystem(s.get());
        added.clear();
    }
    h.log.Clear();
    auto bad = sdk::TestMediationConfig::FromJson(nlohmann::json::parse(R"({"rewarded_early_close_ms": "soon"})"));
    EXPECT_EQ(bad.rewardedEarlyCloseMs, -1);
    EXPECT_TRUE(h.log.Contains("mediation.rewarded_early_close_ms")) << h.log.Text();
}

// Adds nothing to the fixture but a suite name of its own, by which a test filter can pick the
// threading test alone.
class AdEventConcurrencyTest : public TestMediationSdkTest {};

TEST_F(AdEventConcurrencyTest, EventsDeliveredOnWorkerThreadsAreNeitherLostNorRacy) {
    sdk::TestMediationConfig c;
    c.deliverOnWorker = true;
    // Without latency the loads come due at once, so worker deliveries can overlap with the loop
    // that is still issuing loads.
    for (auto& f : c.formats) f.latencyMs = 0;
    auto s = Make(c);
    std::atomic<int> loaded{0}, failed{0};
    // Calling back into the SDK from a handler must work. If the SDK held a plain lock while
    // running handlers and IsReady needed the same lock, this would hang.
    s->Subscribe(sdk::MaxFormat::Interstitial, sdk::MaxEvent::Loaded, [&](const sdk::MaxAdEvent& e) {
        ++loaded;
        s->IsReady(sdk::MaxFormat::Interstitial, e.adUnit);  // calls back into the SDK from the worker
    });
    s->Subscribe(sdk::MaxFormat::Interstitial, sdk::MaxEvent::LoadFailed, [&](const sdk::MaxAdEvent&) { ++failed; });
    // 200 different units keep the loads independent of each other. The two reads in each turn
    // touch the SDK's state from this thread while workers may be changing it.
    for (int i = 0; i < 200; ++i) {
        s->Load(sdk::MaxFormat::Interstitial, "unit-" + std::to_string(i));
        (void)s->Surfaces();
        (void)s->DebuggerRows();
    }
    h.Frame(0.1);
    // The sum shows that no event was lost or doubled; the next check shows that none of them was
    // a failure.
    EXPECT_EQ(loaded.load() + failed.load(), 200);
    EXPECT_EQ(loaded.load(), 200);
}
