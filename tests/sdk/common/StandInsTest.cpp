#include "sdk/analytics/Analytics.h"
#include "sdk/attribution/Attribution.h"
#include "sdk/common/CallRecorder.h"
#include "sdk/common/JsonLinesWriter.h"
#include "sdk/network/Network.h"
#include "sdk/permissions/Permissions.h"
#include "sdk/remoteconfig/LocalRemoteConfig.h"
#include "sdk/review/LocalReview.h"
#include "sdk/review/Review.h"
#include "sdk/social/Social.h"

#include "sdk/StandInTestBase.h"

#include <fstream>

namespace {

using namespace sdk;

class StandInsTest : public StandInTestBase {
protected:
    // Parses one JSON document per line, in file order. A file that does not exist gives an empty
    // vector, because the stream never yields a line; a blank or broken line makes parse throw,
    // which fails the test.
    std::vector<nlohmann::json> ReadLines(const std::string& name) {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir + "/" + name);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

TEST_F(StandInsTest, ServicesFileBadInputFallsBackToDefaultsWithOneLine) {
    EXPECT_FALSE(ServicesConfig::LoadText("{not json", "bad.json"));
    EXPECT_FALSE(ServicesConfig::LoadText("[1]", "list.json"));
    EXPECT_FALSE(ServicesConfig::LoadFile(dir + "/missing.json"));
    using namespace std::string_literals;
    // The s suffix builds a std::string with its full length, so the NUL and the text behind it
    // reach LoadText. A plain literal would end at the NUL and arrive as a valid "{}". The braces
    // fill bytes 0 and 1, hence the offset 2 in the message.
    EXPECT_FALSE(ServicesConfig::LoadText("{}\0{\"network\": {\"online\": false}}"s, "nul.json"));
    // One error line for each of the four rejected inputs, the missing file included.
    EXPECT_EQ(log.Count("[services]", engine::LogLevel::Error), 4);
    EXPECT_TRUE(log.Contains("[services] nul.json holds a NUL byte at offset 2, the text after it would be lost"));
    // Text that parses to an object is accepted even when members have the wrong type. Each bad
    // member falls back alone: the number 5 reads as an empty analytics section, and "yes" leaves
    // the network on line.
    Configure(R"({"analytics": 5, "network": {"online": "yes"}, "analytics2": {}})");
    EXPECT_TRUE(ServicesConfig::Section("analytics").empty());
    EXPECT_TRUE(log.Contains("section \"analytics\" must be an object"));
    EXPECT_TRUE(network::Network::Get().Online());
    EXPECT_TRUE(log.Contains("network.online must be true or false"));
    // Neither value can be used: "soon" is no number, so the latency stays at 300, and "maybe"
    // names no outcome, so the fetch stays at Success.
    Configure(R"({"remoteconfig": {"fetch_latency_ms": "soon", "fetch": "maybe"}})");
    auto s = remoteconfig::LocalRemoteConfigSettings::FromSection(ServicesConfig::Section("remoteconfig"));
    EXPECT_EQ(s.fetchLatencyMs, 300);
    EXPECT_EQ(s.fetch, remoteconfig::LocalRemoteConfigSettings::Outcome::Success);
}

TEST_F(StandInsTest, AnalyticsDependencyCheckAndEventsGoToTheRecordFile) {
    Configure(R"({"analytics": {"dependency_status": "UnavailableMissing", "latency_ms": 250}})");
    auto& a = analytics::Analytics::Get();
    // -1 stands for "not answered yet". The value is atomic because the callback may run on a
    // worker thread while the test reads it.
    std::atomic<int> status{-1};
    a.CheckAndFixDependenciesAsync([&](analytics::DependencyStatus s) { status = static_cast<int>(s); });
    Advance(0.2);
    EXPECT_EQ(status.load(), -1);
    // 0.2 s and 0.05 s add up to the configured 250 ms, so the answer is due exactly here and not
    // at the step before.
    Advance(0.05);
    EXPECT_EQ(status.load(), static_cast<int>(analytics::DependencyStatus::UnavailableMissing));
    // The dependency check alone does not start the service; asking for the default instance does.
    EXPECT_FALSE(a.Started());
    a.DefaultInstance();
    EXPECT_TRUE(a.Started());

    // The vector types are spelled out to pick the overload: text only, numbers only, or a mix of
    // both.
    a.LogEvent("screen_view_data", std::vector<analytics::TextParameter>{{"id_screen", "loading_end"}});
    a.LogEvent("paid_ad_impression_value", std::vector<analytics::NumberParameter>{{"value", 0.0015}});
    a.LogEvent("paid_ad_impression_value",
               std::vector<analytics::Parameter>{{"ad_format", std::string("banner")}, {"value", 0.0025}});
    auto lines = ReadLines("analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "screen_view_data");
    EXPECT_EQ(lines[0]["params"]["id_screen"], "loading_end");
    // The time stamp is the manual clock in seconds, which stands at 0.2 + 0.05 since nothing has
    // moved it further.
    EXPECT_DOUBLE_EQ(lines[0]["t"].get<double>(), 0.25);
    EXPECT_EQ(lines[1]["kind"], "number");
    EXPECT_DOUBLE_EQ(lines[1]["params"]["value"].get<double>(), 0.0015);
    // Both kinds in one event: each value in its own type.
    EXPECT_FALSE(lines[2].contains("kind"));
    EXPECT_EQ(lines[2]["params"]["ad_format"], "banner");
    // The type is asserted first, so a value written as text stops the test here instead of
    // throwing in get<double>.
    ASSERT_TRUE(lines[2]["params"]["value"].is_number());
    EXPECT_DOUBLE_EQ(lines[2]["params"]["value"].get<double>(), 0.0025);
    EXPECT_EQ(a.Calls().back(), "LogEvent(paid_ad_impression_value)");
}

TEST_F(StandInsTest, AttributionKeepsTokensOutOfTheRecordFile) {
    auto& at = attribution::Attribution::Get();
    attribution::AttributionEvent ev("secret-token-123");
    ev.SetRevenue(0.0015, "USD");
    at.TrackEvent(ev);
    attribution::AdRevenue rev("applovin_max_sdk");
    rev.revenue = 0.002;
    rev.network = "TestNetwork";
    at.TrackAdRevenue(rev);
    // An event with an empty token is dropped: after three tracking calls the file holds two lines
    // and Events() one entry.
    at.TrackEvent(attribution::AttributionEvent(""));

    // The raw text is searched rather than parsed fields, so a token under any key, or inside a
    // longer string, would be found.
    std::ifstream in(dir + "/attribution.jsonl");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.find("secret-token-123"), std::string::npos);
    auto lines = ReadLines("attribution.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    // The file identifies an event by the fingerprint of its token, so a test can still match the
    // two. Different tokens must give different fingerprints for that to work.
    EXPECT_EQ(lines[0]["token_id"], SecretFingerprint("secret-token-123"));
    EXPECT_DOUBLE_EQ(lines[0]["revenue"].get<double>(), 0.0015);
    EXPECT_EQ(lines[0]["currency"], "USD");
    EXPECT_EQ(lines[1]["source"], "applovin_max_sdk");
    EXPECT_NE(SecretFingerprint("a"), SecretFingerprint("b"));
    for (auto& line : log.Lines()) EXPECT_EQ(line.text.find("secret-token-123"), std::string::npos);
    ASSERT_EQ(at.Events().size(), 1u);
    // Only memory keeps the real token; the file and the log must not.
    EXPECT_EQ(at.Events()[0].token, "secret-token-123");
}

TEST_F(StandInsTest, SocialInitialisesAfterItsLatencyAndCountsActivations) {
    Configure(R"({"social": {"init_latency_ms": 500}})");
    auto& s = social::Social::Get();
    // An activation before initialisation is logged and dropped, not queued: the count is 1 at the
    // end of the test, not 2.
    s.ActivateApp();
    EXPECT_EQ(s.Activations(), 0);
    EXPECT_TRUE(log.Contains("ActivateApp before the SDK was initialised"));
    std::atomic<bool> done{false};
    s.Init([&] { done = true; });
    // 0.4 s falls short of the 500 ms latency, and the next 0.1 s reaches it.
    Advance(0.4);
    EXPECT_FALSE(s.IsInitialized());
    Advance(0.1);
    EXPECT_TRUE(done.load());
    s.ActivateApp();
    EXPECT_EQ(s.Activations(), 1);
}

TEST_F(StandInsTest, PermissionsAndNetwork) {
    // The 7 is no permission name. It is reported and skipped, and the valid entry beside it is
    // still granted.
    Configure(R"({"permissions": {"granted": ["a.CAMERA", 7], "grant_on_request": false}, "network": {"online": false}})");
    auto& p = permissions::Permissions::Get();
    EXPECT_TRUE(p.HasUserAuthorizedPermission("a.CAMERA"));
    EXPECT_FALSE(p.HasUserAuthorizedPermission("android.permission.POST_NOTIFICATIONS"));
    // With grant_on_request off, asking changes nothing and the permission stays refused.
    p.RequestUserPermission("android.permission.POST_NOTIFICATIONS");
    EXPECT_FALSE(p.HasUserAuthorizedPermission("android.permission.POST_NOTIFICATIONS"));
    EXPECT_TRUE(log.Contains("non-text entry"));

    auto& n = network::Network::Get();
    EXPECT_FALSE(n.Online());
    n.SetOnline(true);
    EXPECT_TRUE(n.Online());
    n.SetReachability(network::NetworkReachability::NotReachable);
    EXPECT_FALSE(n.Online());
    // SetOnline(true) is recorded as the SetReachability call it amounts to. Reading Online()
    // leaves no entry.
    EXPECT_EQ(n.Calls(), (std::vector<std::string>{"SetReachability(ReachableViaLocalAreaNetwork)",
                                                   "SetReachability(NotReachable)"}));
}

TEST_F(StandInsTest, ReviewFlowWithConfiguredErrors) {
    using review::ReviewErrorCode;
    struct Case {
        const char* config;
        ReviewErrorCode request, launch;
    };
    const Case cases[] = {
        {R"({})", ReviewErrorCode::NoError, ReviewErrorCode::NoError},
        {R"({"review": {"request_error": "ErrorRequestingFlow"}})", ReviewErrorCode::ErrorRequestingFlow, ReviewErrorCode::NoError},
        {R"({"review": {"launch_error": "ErrorLaunchingFlow"}})", ReviewErrorCode::NoError, ReviewErrorCode::ErrorLaunchingFlow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        // Each round starts from fresh services, and the reset comes before Configure and Get so
        // that the review service runs with this row's configuration.
        ResetAllServices();
        Configure(c.config);
        auto& r = review::Review::Get();
        auto request = r.RequestReviewFlow();
        EXPECT_FALSE(request->IsDone());
        Advance(0.1);
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->Error(), c.request);
        // A failed request has no result to launch with, so the second row ends here.
        if (c.request != ReviewErrorCode::NoError) continue;
        auto launch = r.LaunchReviewFlow(request->Result());
        // The dialog state is read through the local class, so the cast must succeed before the
        // checks below can run.
        auto* local = dynamic_cast<review::LocalReview*>(&r);
        ASSERT_NE(local, nullptr);
        EXPECT_TRUE(local->DialogVisible());
        // The dialog stays up for 2 s when nobody dismisses it: still open after 1.9 s, closed
        // after 0.1 s more. This holds for the row with a launch error too, whose error is read
        // once the launch is done.
        Advance(1.9);
        EXPECT_FALSE(launch->IsDone());
        Advance(0.1);
        EXPECT_TRUE(launch->IsDone());
        EXPECT_FALSE(local->DialogVisible());
        EXPECT_EQ(launch->Error(), c.launch);
    }
    // No request handed out the number 999, so the launch must be refused. Advance(0) leaves the
    // time alone and only waits for the workers to finish.
    auto forged = review::Review::Get().LaunchReviewFlow(review::PlayReviewInfo{999});
    Advance(0);
    EXPECT_EQ(forged->Error(), ReviewErrorCode::InvalidRequest);
}

TEST_F(StandInsTest, DismissingTheReviewDialogCompletesTheLaunchAtOnce) {
    auto& r = review::Review::Get();
    auto request = r.RequestReviewFlow();
    Advance(0.1);
    auto launch = r.LaunchReviewFlow(request->Result());
    // The clock does not move after the launch, so only the dismissal can complete it. Dismissing
    // counts as a normal end, not as an error.
    dynamic_cast<review::LocalReview&>(r).DismissDialog();
    EXPECT_TRUE(launch->IsDone());
    EXPECT_EQ(launch->Error(), review::ReviewErrorCode::NoError);
}

} // namespace

namespace {

// A long run: the file keeps every record, memory only the latest.
TEST_F(StandInsTest, RecordsAndCallsKeptInMemoryStopAtTheirCap) {
    sdk::JsonLinesWriter writer("long.jsonl");
    // Ten more than the cap, so records 0 to 9 fall out of memory and the oldest one kept is 10.
    const int n = static_cast<int>(sdk::JsonLinesWriter::kKept) + 10;
    for (int i = 0; i < n; ++i) writer.Append({{"i", i}});
    const auto kept = writer.Records();
    ASSERT_EQ(kept.size(), sdk::JsonLinesWriter::kKept);
    EXPECT_EQ(kept.front()["i"], 10);
    EXPECT_EQ(kept.back()["i"], n - 1);
    // The cap applies to memory only; the file still has all n lines.
    EXPECT_EQ(ReadLines("long.jsonl").size(), static_cast<std::size_t>(n));

    sdk::CallRecorder calls;
    // Even numbers record Load and odd ones Show. With an even cap, n - 1 is odd, so the last call
    // is Show and exactly half of the kept calls are Load.
    for (int i = 0; i < n; ++i) calls.Record(i % 2 ? "Show()" : "Load()");
    EXPECT_EQ(calls.Calls().size(), sdk::CallRecorder::kKept);
    EXPECT_EQ(calls.Calls().back(), "Show()");
    // Count takes the name without its parentheses and looks only at the calls still kept.
    EXPECT_EQ(calls.Count("Load"), static_cast<int>(sdk::CallRecorder::kKept / 2));
}

} // namespace
