/*
 * Tests the remote config service from fetch to typed value. Most cases write a JSON document or
 * start a loopback server, point the service at it with Configure, and then drive fetch and
 * activation by moving time with Advance. A fetch on its own does not change what GetValue
 * returns; ActivateAsync has to follow a successful one. The shut-down case builds a
 * LocalRemoteConfig directly so that it can destroy it in mid-request, and the last test checks
 * number parsing on ConfigValue alone.
 */
#include "sdk/remoteconfig/LocalRemoteConfig.h"
#include "sdk/remoteconfig/RemoteConfig.h"
#include "sdk/network/Network.h"

#include "sdk/StandInTestBase.h"
#include "support/StalledServer.h"

#include <httplib.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

using namespace sdk::remoteconfig;
using sdk::TaskStatus;

namespace {

class RemoteConfigTest : public StandInTestBase {
protected:
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is returned. Writing the same name again replaces the content, which lets a test change
    // a document behind an already configured source.
    std::string WriteDoc(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    /// Fetches, then activates; returns the fetch task's status (nullopt: never completed).
    std::optional<TaskStatus> FetchAndActivate(double waitSeconds = 1.0) {
        // -1 means the callback has not run, which the check after Advance turns into nullopt.
        std::atomic<int> fetched{-1};
        RemoteConfig::Get().FetchAsync(0, [&](TaskStatus s) { fetched = static_cast<int>(s); });
        Advance(waitSeconds);
        if (fetched < 0) return std::nullopt;
        std::atomic<bool> activated{false};
        // Activation is requested after a failed or cancelled fetch too, so callers can check that
        // such a fetch leaves the active values as they were.
        RemoteConfig::Get().ActivateAsync([&](TaskStatus, bool) { activated = true; });
        Advance(waitSeconds);
        EXPECT_TRUE(activated.load());
        return static_cast<TaskStatus>(fetched.load());
    }
};

// Makes no Configure call of its own, so the values come from the default source.
TEST_F(RemoteConfigTest, PackagedDefaultHoldsEveryKeyTheGameReads) {
    auto status = FetchAndActivate();
    ASSERT_EQ(status, TaskStatus::Completed);
    EXPECT_EQ(RemoteConfig::Get().GetInfo().last_fetch_status, LastFetchStatus::Success);
    for (const char* key : {"Time_Inter", "ads_collapsible", "date_ads_break", "time_ads_break", "Level_Rate",
                            "Back_Game_Rate", "TOPING", "CUP", "CUPBUFFET", "TOPPINGBUFFET", "STRAW", "DRINK",
                            "FORCE_UPDATE"}) {
        EXPECT_TRUE(RemoteConfig::Get().GetValue(key).HasData()) << key;
    }
    double interval = 0;
    EXPECT_TRUE(RemoteConfig::Get().GetValue("Time_Inter").TryDouble(interval));
    EXPECT_GT(interval, 0);
}

TEST_F(RemoteConfigTest, ValuesAreVisibleOnlyAfterActivationAndNotBeforeTheLatency) {
    auto path = WriteDoc("rc.json", R"({"Time_Inter": "30", "n": 12.5, "flag": true, "obj": {"version": "1"}})");
    // The path is spliced into the JSON unescaped, so it must contain no quotes or backslashes.
    Configure(R"({"remoteconfig": {"source": ")" + path + R"(", "fetch_latency_ms": 3500}})");
    std::atomic<bool> done{false};
    RemoteConfig::Get().FetchAsync(0, [&](TaskStatus) { done = true; });
    // 3.4 s is just short of the 3500 ms latency; the further 0.1 s reaches it exactly.
    Advance(3.4);
    EXPECT_FALSE(done.load());
    Advance(0.1);
    EXPECT_TRUE(done.load());
    // The fetch has completed here, yet the value stays hidden until ActivateAsync runs.
    EXPECT_FALSE(RemoteConfig::Get().GetValue("Time_Inter").HasData());
    RemoteConfig::Get().ActivateAsync(nullptr);
    Advance(0.05);
    EXPECT_EQ(RemoteConfig::Get().GetValue("Time_Inter").StringValue(), "30");
    EXPECT_EQ(RemoteConfig::Get().GetValue("n").DoubleValue(), 12.5);
    // Values that are not strings read back as JSON text: true becomes "true", and the object is
    // parsed again so the check does not depend on its spacing.
    EXPECT_EQ(RemoteConfig::Get().GetValue("flag").StringValue(), "true");
    EXPECT_EQ(nlohmann::json::parse(RemoteConfig::Get().GetValue("obj").StringValue())["version"], "1");
    // Only top-level keys count: Time_Inter, n, flag and obj, but not the nested version.
    EXPECT_EQ(RemoteConfig::Get().GetKeys().size(), 4u);
    EXPECT_FALSE(RemoteConfig::Get().GetValue("missing").HasData());
}

TEST_F(RemoteConfigTest, ConfiguredOutcomes) {
    struct Case {
        const char* fetch;
        // The status handed to the callback; nullopt means the callback must not run at all.
        std::optional<TaskStatus> task;
        LastFetchStatus status;
        FetchFailureReason reason;
    };
    const Case cases[] = {
        {"failure", TaskStatus::Failed, LastFetchStatus::Failure, FetchFailureReason::Error},
        {"throttled", TaskStatus::Failed, LastFetchStatus::Failure, FetchFailureReason::Throttled},
        {"pending", TaskStatus::Completed, LastFetchStatus::Pending, FetchFailureReason::Invalid},
        {"cancelled", TaskStatus::Cancelled, LastFetchStatus::Pending, FetchFailureReason::Invalid},
        {"never", std::nullopt, LastFetchStatus::Pending, FetchFailureReason::Invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fetch);
        // Starts each case from fresh services, so the fetch status of the previous case cannot
        // satisfy this one.
        sdk::ResetAllServices();
        Configure(std::string(R"({"remoteconfig": {"fetch": ")") + c.fetch + R"(", "throttle_seconds": 60}})");
        std::atomic<int> task{-1};
        RemoteConfig::Get().FetchAsync(0, [&](TaskStatus s) { task = static_cast<int>(s); });
        // An hour is far beyond any expected completion, so a task still at -1 counts as never
        // completing.
        Advance(3600);
        EXPECT_EQ(task.load(), c.task ? static_cast<int>(*c.task) : -1);
        auto info = RemoteConfig::Get().GetInfo();
        EXPECT_EQ(info.last_fetch_status, c.status);
        EXPECT_EQ(info.last_fetch_failure_reason, c.reason);
        if (c.reason == FetchFailureReason::Throttled) {
            EXPECT_GT(info.throttled_end_time, std::chrono::system_clock::now());
        }
        RemoteConfig::Get().ActivateAsync(nullptr);
        Advance(1);
        // No outcome here leaves anything to activate, not even "pending", whose task reports
        // Completed.
        EXPECT_TRUE(RemoteConfig::Get().GetKeys().empty());
    }
}

TEST_F(RemoteConfigTest, OffLineEveryFetchFailsWithReasonErrorUntilTheNetworkIsBack) {
    Configure(R"({"network": {"online": false}})");
    EXPECT_EQ(FetchAndActivate(), TaskStatus::Failed);
    EXPECT_EQ(RemoteConfig::Get().GetInfo().last_fetch_status, LastFetchStatus::Failure);
    EXPECT_EQ(RemoteConfig::Get().GetInfo().last_fetch_failure_reason, FetchFailureReason::Error);
    EXPECT_TRUE(log.Contains("[remoteconfig] fetch failed: no network connection"));
    EXPECT_TRUE(RemoteConfig::Get().GetKeys().empty()) << "nothing to activate";
    // Only the network state changes; the service is not reset, so a failed fetch must not block
    // the next one.
    sdk::network::Network::Get().SetOnline(true);
    EXPECT_EQ(FetchAndActivate(), TaskStatus::Completed);
    EXPECT_TRUE(RemoteConfig::Get().GetValue("Time_Inter").HasData());
}

TEST_F(RemoteConfigTest, CacheExpirationReusesAFreshFetch) {
    auto path = WriteDoc("rc.json", R"({"k": "old"})");
    Configure(R"({"remoteconfig": {"source": ")" + path + R"("}})");
    ASSERT_EQ(FetchAndActivate(), TaskStatus::Completed);
    WriteDoc("rc.json", R"({"k": "new"})");
    // The last fetch is about 2 s old, well within the 3600 s allowed, so the rewritten file is
    // not read and "k" stays "old". FetchAndActivate passes 0 below, which forces a new read.
    RemoteConfig::Get().FetchAsync(3600, nullptr);
    Advance(1);
    RemoteConfig::Get().ActivateAsync(nullptr);
    Advance(1);
    EXPECT_EQ(RemoteConfig::Get().GetValue("k").StringValue(), "old");
    ASSERT_EQ(FetchAndActivate(), TaskStatus::Completed);
    EXPECT_EQ(RemoteConfig::Get().GetValue("k").StringValue(), "new");
}

TEST_F(RemoteConfigTest, BadDocumentsFailTheFetchAndKeepActiveValues) {
    auto path = WriteDoc("rc.json", R"({"k": "good"})");
    Configure(R"({"remoteconfig": {"source": ")" + path + R"("}})");
    ASSERT_EQ(FetchAndActivate(), TaskStatus::Completed);
    // In order: invalid JSON, two valid documents whose root is not an object, one byte over the
    // size limit, and arrays nested 100000 deep, which must fail without exhausting the stack.
    const std::string bads[] = {"not json", "[1, 2]", "\"text\"", std::string(LocalRemoteConfig::kMaxDocumentBytes + 1, ' '),
                                "{\"k\": " + std::string(100000, '[') + std::string(100000, ']') + "}"};
    for (const auto& bad : bads) {
        WriteDoc("rc.json", bad);
        // Cleared for each document, so the count of exactly one error belongs to this fetch.
        log.Clear();
        EXPECT_EQ(FetchAndActivate(), TaskStatus::Failed);
        EXPECT_EQ(log.Count("[remoteconfig] fetch from the configured source failed", engine::LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains("failed: " + path)) << "the line names the broken file: " << log.Text();
        EXPECT_EQ(RemoteConfig::Get().GetValue("k").StringValue(), "good");
    }
}

TEST_F(RemoteConfigTest, FetchesFromAnHttpServer) {
    httplib::Server server;
    server.Get("/rc.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"Time_Inter": "45", "FORCE_UPDATE": {"version": "9.9", "force": true}})", "application/json");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // listen_after_bind blocks until stop(), so it needs its own thread.
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    Configure(R"({"remoteconfig": {"source": "http://127.0.0.1:)" + std::to_string(port) + R"(/rc.json"}})");
    EXPECT_EQ(FetchAndActivate(), TaskStatus::Completed);
    EXPECT_EQ(RemoteConfig::Get().GetValue("Time_Inter").DoubleValue(), 45);
    EXPECT_TRUE(RemoteConfig::Get().GetValue("FORCE_UPDATE").HasData());

    sdk::ResetAllServices();
    Configure(R"({"remoteconfig": {"source": "http://127.0.0.1:)" + std::to_string(port) + R"(/broken"}})");
    EXPECT_EQ(FetchAndActivate(), TaskStatus::Failed);
    EXPECT_TRUE(log.Contains("HTTP status 500"));

    server.stop();
    serving.join();
}

TEST_F(RemoteConfigTest, ShuttingDownDoesNotWaitForAStalledHttpFetch) {
    // A server that takes the request and never answers while the test holds it.
    test_support::StalledServer server;
    ASSERT_GT(server.Port(), 0);
    LocalRemoteConfigSettings settings;
    settings.source = server.Url();
    // With no latency the request goes out without the test advancing the clock.
    settings.fetchLatencyMs = 0;
    settings.httpTimeoutMs = 600000;  // the longest the services file allows
    auto config = std::make_unique<LocalRemoteConfig>(settings, clock);
    std::atomic<bool> completed{false};
    config->FetchAsync(0, [&](TaskStatus) { completed = true; });
    // The request must have reached the server before shut-down starts, otherwise no stalled fetch
    // would be tested.
    ASSERT_TRUE(server.WaitForRequest(std::chrono::seconds(10)));
    // Shutting down on another thread, so a wait on the network shows as a bounded failure.
    std::promise<void> shut;
    auto shutDown = shut.get_future();
    std::thread quitting([&] {
        // The promise is set only after the destructor returns, so the future measures the whole
        // shut-down.
        config.reset();
        shut.set_value();
    });
    // 10 s of real time is far below the 600 s HTTP timeout, so a destructor that waits for the
    // network cannot pass.
    const bool quick = shutDown.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Released before the join: if the destructor is waiting on the request, this lets it finish,
    // and the test fails instead of hanging.
    server.Release();
    quitting.join();
    EXPECT_TRUE(quick) << "the service waited for the stalled fetch";
    EXPECT_FALSE(completed.load()) << "a completion dropped at shut-down is not reported";
}

TEST(ConfigValueTest, NumberReadingOfBadTextIsZeroWithAWarning) {
    engine::LogCapture log;
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Surrounding blanks are accepted but trailing letters are not. "1e400" exceeds the range of a
    // double while "1e300" fits, and NaN and infinity are refused as not finite.
    const Case cases[] = {
        {"30", true, 30},     {" 12.5 ", true, 12.5}, {"-3", true, -3},     {"abc", false, 0},
        {"", false, 0},       {"NaN", false, 0},      {"inf", false, 0},    {"1e400", false, 0},
        {"12abc", false, 0},  {"   ", false, 0},      {"1e300", true, 1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ConfigValue v("Time_Inter", c.text);
        double out = -1;
        EXPECT_EQ(v.TryDouble(out), c.ok);
        // Drops whatever TryDouble logged, so the count covers DoubleValue alone: one warning for
        // bad text, none for good.
        log.Clear();
        EXPECT_EQ(v.DoubleValue(), c.value);
        EXPECT_EQ(log.Count("is not a finite number", engine::LogLevel::Warning), c.ok ? 0 : 1);
    }
    // A default-constructed value also reads as 0, and HasData tells it apart from a real zero.
    EXPECT_EQ(ConfigValue().DoubleValue(), 0);
    EXPECT_FALSE(ConfigValue().HasData());
}

} // namespace
