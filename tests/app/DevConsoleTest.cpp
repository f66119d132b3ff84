// The developer console's changes on the real game scene, without a browser (the page itself is
// driven by console_page_test.py).
#include "GameRun.h"

#include "app/CommandLine.h"
#include "app/DevConsole.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/mediation/TestMediationSdk.h"
#include "sdk/remoteconfig/LocalRemoteConfig.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <optional>
#include <thread>

namespace {

using nlohmann::json;

// Each refused host resembles a local one: localhost.evil.example starts with localhost and
// 127.0.0.1.nip.io starts with the address, so comparing prefixes would let both in. A bracketed
// IPv6 host must close its bracket, and only a port may follow it.
TEST(DevConsoleTest, OnlyLoopbackHostsAreServed) {
    struct Case {
        const char* host;
        bool loopback;
    };
    // The list type is spelled out because a range-for cannot deduce one from nested braces.
    for (const Case& c : std::initializer_list<Case>{{"127.0.0.1:8765", true}, {"localhost:8765", true},
                                                     {"[::1]:8765", true}, {"127.0.0.1", true},
                                                     {"localhost.evil.example:8765", false},
                                                     {"127.0.0.1.nip.io:8765", false}, {"evil.example", false},
                                                     {"[::1", false}, {"[::1]x", false}, {"", false}})
        EXPECT_EQ(app::DevConsole::IsLoopbackHost(c.host), c.loopback) << c.host;
}

TEST(DevConsoleTest, TheConsoleOptionTakesAnOptionalPort) {
    // Without a port the option gives 8765, while leaving the option out gives 0, so 0 means that
    // no console was asked for.
    EXPECT_EQ(app::CommandLine::Parse({"--console"}).consolePort, 8765);
    EXPECT_EQ(app::CommandLine::Parse({"--console", "9000", "--headless"}).consolePort, 9000);
    const auto inlinePort = app::CommandLine::Parse({"--console=9001"});
    EXPECT_EQ(inlinePort.consolePort, 9001);
    // An argument that is itself an option is not taken as the port: --headless keeps its own
    // effect and the port stays at 8765.
    const auto next = app::CommandLine::Parse({"--console", "--headless"});
    EXPECT_EQ(next.consolePort, 8765);
    EXPECT_TRUE(next.headless);
    EXPECT_EQ(app::CommandLine::Parse({}).consolePort, 0);
    // A bad port sets the error text instead of falling back to 8765. 70000 is above 65535, the
    // highest TCP port, and 0 already stands for no console.
    for (const char* bad : {"--console=0", "--console=70000", "--console=web"})
        EXPECT_NE(app::CommandLine::Parse({bad}).error.find("--console needs a port"), std::string::npos) << bad;
}

class DevConsoleScene : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests may use the shell and
    // the console without checking them.
    void SetUp() override {
        ASSERT_TRUE(run.Start());
        run.RunUntil(2);
        console = std::make_unique<app::DevConsole>(run.shell());
    }
    app::DevConsole::Result Apply(const char* text) { return console->Apply(json::parse(text)); }
    // The interstitial is entry 0 of the formats and the rewarded ad is entry 1. The reference
    // reads the live settings, so a call after Apply sees the change.
    sdk::TestMediationConfig::Format& Interstitial() {
        return run.shell().engine().GetSystem<sdk::TestMediationSdk>()->Config().formats[0];
    }

    // The script is empty and there are no remote values, so nothing but the console's commands
    // plays on this run.
    app_test::GameRun run{"tiltandsip-console", "", "{}"};
    // Declared after the run so that it is destroyed first: the console is built on the run's
    // shell.
    std::unique_ptr<app::DevConsole> console;
};

TEST_F(DevConsoleScene, BadChangesAreRefusedWithAMessageAndChangeNothing) {
    struct Case {
        const char* command;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"({"op": "ads", "format": "interstitial", "field": "fill_rate", "value": "lots"})", "needs a number, not lots"},
        {R"({"op": "ads", "format": "interstitial", "field": "fill_rate", "value": 1.5})", "from 0 to 1"},
        {R"({"op": "ads", "format": "interstitial", "field": "fill_rate"})", "needs a number, not nothing"},
        {R"({"op": "ads", "format": "interstitial", "field": "latency_ms", "value": -5})", "0 to 600000"},
        {R"({"op": "ads", "format": "popup", "field": "fill_rate", "value": 0})", "unknown ad format 'popup'"},
        {R"({"op": "ads", "format": "interstitial", "field": "colour", "value": 0})", "unknown ad network setting"},
        {R"({"op": "ads", "format": "interstitial", "field": "early_close_ms", "value": 0})", "rewarded format only"},
        {R"({"op": "remote", "key": "NOT_A_KEY", "value": "1"})", "unknown remote key 'NOT_A_KEY'"},
        {R"({"op": "remote", "key": "CUP"})", "needs a value"},
        {R"({"op": "pref", "key": "NOT_A_KEY", "value": "1"})", "unknown preference key 'NOT_A_KEY'"},
        {R"({"op": "pref", "key": "TIME_PLAY", "value": "many"})", "holds a number"},
        {R"({"op": "pref", "key": "TIME_PLAY", "value": 2.5})", "whole number"},
        {R"({"op": "explode"})", "unknown change 'explode'"},
    };
    // The odd default of -7 tells a missing key from a stored 0, so a refused command that creates
    // the key also shows up at the end.
    const int timePlay = engine::PlayerPrefs::GetInt("TIME_PLAY", -7);
    for (const auto& c : cases) {
        const auto r = Apply(c.command);
        EXPECT_FALSE(r.ok) << c.command;
        // Only a part of each message is compared, so the wording around it may change.
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.command << " -> " << r.message;
    }
    // These are the values the format starts with. Had the refused 1.5 or -5 been stored before
    // its range was checked, it would show here.
    EXPECT_EQ(Interstitial().fillRate, 1.0);
    EXPECT_EQ(Interstitial().latencyMs, 500);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TIME_PLAY", -7), timePlay);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("NOT_A_KEY"));
}

TEST_F(DevConsoleScene, ChangesReachTheAdNetworkTheStoreAndTheNextFetch) {
    // A number may come as text: "0" is stored as 0.0, while "lots" in the test above is refused.
    EXPECT_TRUE(Apply(R"({"op": "ads", "format": "interstitial", "field": "fill_rate", "value": "0"})").ok);
    EXPECT_EQ(Interstitial().fillRate, 0.0);
    EXPECT_TRUE(Apply(R"({"op": "ads", "format": "rewarded", "field": "latency_ms", "value": 2500})").ok);
    EXPECT_EQ(run.shell().engine().GetSystem<sdk::TestMediationSdk>()->Config().formats[1].latencyMs, 2500);
    // The early close is held once for the whole network configuration, not in the rewarded
    // format's entry.
    EXPECT_TRUE(Apply(R"({"op": "ads", "format": "rewarded", "field": "early_close_ms", "value": 1000})").ok);
    EXPECT_EQ(run.shell().engine().GetSystem<sdk::TestMediationSdk>()->Config().rewardedEarlyCloseMs, 1000);

    // An unlock list may be written before anything is unlocked; a number key keeps its type.
    EXPECT_TRUE(Apply(R"({"op": "pref", "key": "DRINK", "value": "7,8"})").ok);
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK"), "7,8");
    EXPECT_TRUE(Apply(R"({"op": "pref", "key": "TIME_PLAY", "value": "12"})").ok);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TIME_PLAY"), 12);

    // A remote edit is answered by the next fetch, then active through the framework's fetch.
    auto* remote = dynamic_cast<sdk::remoteconfig::LocalRemoteConfig*>(&sdk::remoteconfig::RemoteConfig::Get());
    // The cast gives null when another remote configuration is installed, and the lines below use
    // the pointer.
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(Apply(R"({"op": "remote", "key": "Time_Inter", "value": "99"})").ok);
    EXPECT_NE(remote->Fetched()["Time_Inter"], "99") << "nothing changes before a fetch";
    ASSERT_TRUE(Apply(R"({"op": "fetch"})").ok);
    // The fetch finishes during later frames, so the new value is looked for only after two more
    // seconds of the script clock.
    run.RunUntil(run.Now() + 2);
    EXPECT_EQ(remote->Fetched()["Time_Inter"], "99");
    EXPECT_EQ(remote->GetValue("Time_Inter").StringValue(), "99") << "activated by the framework's fetch";
}

TEST_F(DevConsoleScene, ServesItsPageAndStateAndRefusesForeignHosts) {
    // Port 0 leaves the choice of a free port to the system, so the client has to read it from
    // Port() after Start.
    ASSERT_TRUE(console->Start(0));
    // As a system of the engine the console gets its turn in each frame, which is where posted
    // changes are applied.
    run.shell().engine().AddSystem(console.get());
    httplib::Client client("127.0.0.1", console->Port());
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Tilt &amp; Sip console"), std::string::npos);

    // Changes posted over HTTP are run on the main thread at the next frame.
    std::optional<httplib::Result> posted;
    std::atomic<bool> answered{false};
    // Post blocks until the answer comes, and the answer needs frames that only the test's thread
    // runs. Posting from that thread would wait for itself.
    std::thread poster([&] {
        posted.emplace(client.Post("/api/command",
                                   R"({"op": "ads", "format": "interstitial", "field": "fill_rate", "value": 0.25})",
                                   "application/json"));
        answered = true;
    });
    // At most 400 steps of 0.05 s, 20 s on the script clock, so a lost answer ends in a failure
    // and not in an endless loop.
    for (int i = 0; i < 400 && !answered; ++i) run.RunUntil(run.Now() + 0.05);
    poster.join();
    // The first check is that the thread stored a result, the second that the result holds a
    // response and not a connection error.
    ASSERT_TRUE(posted && *posted);
    EXPECT_EQ((*posted)->status, 200) << (*posted)->body;
    EXPECT_EQ(Interstitial().fillRate, 0.25);
    run.RunUntil(run.Now() + 0.5);

    // No frame runs while this request waits, so the state has to be answered without the main
    // thread's help.
    auto state = client.Get("/api/state?log=0&analytics=0&ads=0");
    ASSERT_TRUE(state);
    const json s = json::parse(state->body);
    EXPECT_EQ(s["network"]["interstitial"]["fill_rate"], 0.25);
    EXPECT_FALSE(s["analytics"].empty()) << "the analytics records of the run";
    EXPECT_FALSE(s["remote"].empty());
    EXPECT_TRUE(s["game"]["screens"].is_array());

    for (const char* host : {"evil.example", "evil.example:80", "127.0.0.1.evil.example"}) {
        auto refused = client.Get("/api/state", {{"Host", host}});
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403) << host;
    }
    // A page elsewhere cannot post a change even when its request names our host.
    auto crossSite = client.Post("/api/command", {{"Origin", "http://evil.example"}}, R"({"op": "fetch"})",
                                 "application/json");
    ASSERT_TRUE(crossSite);
    // The Host header is the client's own loopback address here, so the Origin header alone causes
    // the refusal.
    EXPECT_EQ(crossSite->status, 403);
    EXPECT_TRUE(run.log.Contains("Console: refused a request"));

    // Every change is in the log and in console.jsonl.
    EXPECT_TRUE(run.log.Contains("Console: ads"));
    std::ifstream changes(run.dir() / "console.jsonl");
    std::string line;
    // The posted fill rate is the first change of this run, so it is the first line of the file.
    ASSERT_TRUE(std::getline(changes, line));
    EXPECT_EQ(json::parse(line)["change"]["field"], "fill_rate");
    // The engine was given a plain pointer, so the console leaves it before the fixture destroys
    // the console.
    run.shell().engine().RemoveSystem(console.get());
    console->Stop();
}

} // namespace
