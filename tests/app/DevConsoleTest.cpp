// The developer console's changes on the real game scene, without a browser (the page itself is
// driven by console_page_test.py).
#include "GameRun.h"

#include "app/CommandLine.h"
#include "app/DevConsole.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/mediation/TestMediationSdk.h"
#include "sdk/remoteconfig/LocalRemoteConfig.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using nlohmann::json;

// The host is compared as a whole name, with or without a port. A name such as
// localhost.evil.example merely begins like a loopback one and could resolve to any address, so a
// prefix match would let it through. An IPv6 address needs its closing bracket, and after that
// nothing but a port.
TEST(DevConsoleTest, OnlyLoopbackHostsAreServed) {
    struct Case {
        const char* host;
        bool loopback;
    };
    for (const Case& c : std::initializer_list<Case>{{"127.0.0.1:8765", true}, {"localhost:8765", true},
                                                     {"[::1]:8765", true}, {"127.0.0.1", true},
                                                     {"localhost.evil.example:8765", false},
                                                     {"127.0.0.1.nip.io:8765", false}, {"evil.example", false},
                                                     {"[::1", false}, {"[::1]x", false}, {"", false}})
        EXPECT_EQ(app::DevConsole::IsLoopbackHost(c.host), c.loopback) << c.host;
}

// The word after --console is taken as the port when it is a number, as 9000 is; --headless is
// left to be read as an option of its own, and the port falls back to 8765.
TEST(DevConsoleTest, TheConsoleOptionTakesAnOptionalPort) {
    EXPECT_EQ(app::CommandLine::Parse({"--console"}).consolePort, 8765);
    EXPECT_EQ(app::CommandLine::Parse({"--console", "9000", "--headless"}).consolePort, 9000);
    const auto inlinePort = app::CommandLine::Parse({"--console=9001"});
    EXPECT_EQ(inlinePort.consolePort, 9001);
    const auto next = app::CommandLine::Parse({"--console", "--headless"});
    EXPECT_EQ(next.consolePort, 8765);
    EXPECT_TRUE(next.headless);
    // 0 is the value without the option, which is why an explicit --console=0 has to be refused
    // below; 70000 is past the largest TCP port, 65535.
    EXPECT_EQ(app::CommandLine::Parse({}).consolePort, 0);
    for (const char* bad : {"--console=0", "--console=70000", "--console=web"})
        EXPECT_NE(app::CommandLine::Parse({bad}).error.find("--console needs a port"), std::string::npos) << bad;
}

// Runs the real scene for two seconds and puts a console on top of it. The console is not started
// here, so tests that use Apply alone need no port and no HTTP.
class DevConsoleScene : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // scene that did not start.
        ASSERT_TRUE(run.Start());
        run.RunUntil(2);
        console = std::make_unique<app::DevConsole>(run.shell());
    }
    // Hands the change straight to the console on the calling thread. The text has to be valid
    // JSON, since json::parse throws on anything else before the console sees it.
    app::DevConsole::Result Apply(const char* text) { return console->Apply(json::parse(text)); }
    // A reference into the live settings, not a copy, so a read after Apply shows the change.
    // Index 0 is the interstitial format; the tests below read rewarded at index 1.
    sdk::TestMediationConfig::Format& Interstitial() {
        return run.shell().engine().GetSystem<sdk::TestMediationSdk>()->Config().formats[0];
    }

    // Declared before the console, so it is destroyed after it: the console is built on this run's
    // shell and must not outlive it.
    app_test::GameRun run{"tiltandsip-console", "", "{}"};
    std::unique_ptr<app::DevConsole> console;
};

TEST_F(DevConsoleScene, BadChangesAreRefusedWithAMessageAndChangeNothing) {
    struct Case {
        const char* command;
        const char* message;
    };
    // Several values sit just outside a type's range: -2147483649 is one below the smallest 32-bit
    // int, and 1e300 and -1e39 are beyond a float, whose largest value is about 3.4e38. "1e400" is
    // quoted because it overflows even a double, and as a bare number it would make json::parse
    // throw before Apply was reached.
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
        {R"({"op": "pref", "key": "TIME_PLAY", "value": -2147483649})", "whole number"},
        {R"({"op": "pref", "key": "volume", "value": 1e300})", "holds a float, at most"},
        {R"({"op": "pref", "key": "volume", "value": "-1e39"})", "holds a float, at most"},
        {R"({"op": "ads", "format": "interstitial", "field": "auto_close_ms", "value": 1e308})", "at most 600000"},
        {R"({"op": "ads", "format": "interstitial", "field": "latency_ms", "value": 1e308})", "0 to 600000"},
        {R"({"op": "ads", "format": "interstitial", "field": "watch_seconds", "value": -1e308})", "0 to 600"},
        {R"({"op": "ads", "format": "rewarded", "field": "early_close_ms", "value": "1e400"})", "needs a number"},
        {R"({"op": "explode"})", "unknown change 'explode'"},
    };
    // The default -7 is the same in both reads, so the comparison at the end also holds if the key
    // is absent before and after.
    const int timePlay = engine::PlayerPrefs::GetInt("TIME_PLAY", -7);
    // 0.5 is exact in binary, so the float can be compared with == after the refused changes.
    engine::PlayerPrefs::SetFloat("volume", 0.5f);
    for (const auto& c : cases) {
        const auto r = Apply(c.command);
        EXPECT_FALSE(r.ok) << c.command;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.command << " -> " << r.message;
    }
    // These are the settings' values before the loop. A refused change that was stored anyway,
    // even clamped, would show in one of the checks below.
    EXPECT_EQ(Interstitial().fillRate, 1.0);
    EXPECT_EQ(Interstitial().latencyMs, 500);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TIME_PLAY", -7), timePlay);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("volume"), 0.5f);
    EXPECT_EQ(Interstitial().autoCloseMs, -1);
    // Refusing an unknown key must not create it as a side effect.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("NOT_A_KEY"));
}

// Every number is checked against its range before it is converted: a huge negative time means
// "never" where negative means that, and is refused elsewhere.
TEST_F(DevConsoleScene, HugeNumbersAreReadWithinTheirRanges) {
    // Converting -1e308 straight to an int would be undefined behaviour in C++. The stored result
    // is -1, the same value the setting holds when untouched.
    ASSERT_TRUE(Apply(R"({"op": "ads", "format": "interstitial", "field": "auto_close_ms", "value": -1e308})").ok);
    EXPECT_EQ(Interstitial().autoCloseMs, -1);
    ASSERT_TRUE(Apply(R"({"op": "ads", "format": "interstitial", "field": "auto_close_ms", "value": 2500.7})").ok);
    // The fraction is dropped, not rounded: 2500.7 becomes 2500, where rounding would give 2501.
    EXPECT_EQ(Interstitial().autoCloseMs, 2500);
    ASSERT_TRUE(Apply(R"({"op": "ads", "format": "rewarded", "field": "early_close_ms", "value": "-1e308"})").ok);
    EXPECT_EQ(run.shell().engine().GetSystem<sdk::TestMediationSdk>()->Config().rewardedEarlyCloseMs, -1);
    engine::PlayerPrefs::SetFloat("volume", 0.5f);
    // Just inside the float range, which ends near 3.4028e38. The check is a lower bound, so it
    // does not depend on how 3.4e38 rounds to a float.
    ASSERT_TRUE(Apply(R"({"op": "pref", "key": "volume", "value": 3.4e38})").ok);
    EXPECT_GT(engine::PlayerPrefs::GetFloat("volume"), 3e38f);
}

TEST_F(DevConsoleScene, ChangesReachTheAdNetworkTheStoreAndTheNextFetch) {
    // The value is a string here and a number in the next change; both forms are accepted for a
    // numeric setting.
    EXPECT_TRUE(Apply(R"({"op": "ads", "format": "interstitial", "field": "fill_rate", "value": "0"})").ok);
    EXPECT_EQ(Interstitial().fillRate, 0.0);
    EXPECT_TRUE(Apply(R"({"op": "ads", "format": "rewarded", "field": "latency_ms", "value": 2500})").ok);
    EXPECT_EQ(run.shell().engine().GetSystem<sdk::TestMediationSdk>()->Config().formats[1].latencyMs, 2500);
    EXPECT_TRUE(Apply(R"({"op": "ads", "format": "rewarded", "field": "early_close_ms", "value": 1000})").ok);
    EXPECT_EQ(run.shell().engine().GetSystem<sdk::TestMediationSdk>()->Config().rewardedEarlyCloseMs, 1000);

    // An unlock list may be written before anything is unlocked; a number key keeps its type.
    EXPECT_TRUE(Apply(R"({"op": "pref", "key": "DRINK", "value": "7,8"})").ok);
    EXPECT_EQ(engine::PlayerPrefs::GetString("DRINK"), "7,8");
    EXPECT_TRUE(Apply(R"({"op": "pref", "key": "TIME_PLAY", "value": "12"})").ok);
    // The value was sent as the text "12" but is read back as an int, so the store kept the key's
    // type instead of turning it into a string.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TIME_PLAY"), 12);

    // A remote edit is answered by the next fetch, then active through the framework's fetch.
    auto* remote = dynamic_cast<sdk::remoteconfig::LocalRemoteConfig*>(&sdk::remoteconfig::RemoteConfig::Get());
    // The cast gives null when another remote config is installed; stopping here keeps the lines
    // below from dereferencing it.
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(Apply(R"({"op": "remote", "key": "Time_Inter", "value": "99"})").ok);
    // The edit changes what the next fetch will return. The values already fetched stay as they
    // are, so a tester can prepare several edits and then fetch once.
    EXPECT_NE(remote->Fetched()["Time_Inter"], "99") << "nothing changes before a fetch";
    ASSERT_TRUE(Apply(R"({"op": "fetch"})").ok);
    // The fetch is answered while frames run, not inside Apply, so the game needs some time before
    // the result is looked at.
    run.RunUntil(run.Now() + 2);
    EXPECT_EQ(remote->Fetched()["Time_Inter"], "99");
    // Fetched() shows what the last fetch brought, GetValue() what the game reads. Both are
    // checked because a value could be fetched and still not be active.
    EXPECT_EQ(remote->GetValue("Time_Inter").StringValue(), "99") << "activated by the framework's fetch";
}

TEST_F(DevConsoleScene, ServesItsPageAndStateAndRefusesForeignHosts) {
    // Port 0 lets the system pick a free port, so runs side by side do not collide; Port() tells
    // which one it was.
    ASSERT_TRUE(console->Start(0));
    // The engine is given a bare pointer while the fixture keeps ownership, hence the RemoveSystem
    // at the end. Without this line no frame would reach the console and a posted change would
    // wait in vain.
    run.shell().engine().AddSystem(console.get());
    httplib::Client client("127.0.0.1", console->Port());
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Tilt &amp; Sip console"), std::string::npos);

    // Changes posted over HTTP are run on the main thread at the next frame.
    std::optional<httplib::Result> posted;
    std::atomic<bool> answered{false};
    // The post blocks until a frame has run the change, and frames run on this thread, so posting
    // from here would wait on itself. The loop below gives it up to 400 steps of 0.05 s, 20 s of
    // game time.
    std::thread poster([&] {
        posted.emplace(client.Post("/api/command",
                                   R"({"op": "ads", "format": "interstitial", "field": "fill_rate", "value": 0.25})",
                                   "application/json"));
        answered = true;
    });
    for (int i = 0; i < 400 && !answered; ++i) run.RunUntil(run.Now() + 0.05);
    // posted is a plain variable written by the other thread; it may be read only after the join.
    poster.join();
    // Two checks in one: the optional was filled, and the result in it holds a response and not a
    // connection error.
    ASSERT_TRUE(posted && *posted);
    EXPECT_EQ((*posted)->status, 200) << (*posted)->body;
    EXPECT_EQ(Interstitial().fillRate, 0.25);
    // Gives the console frames in which to publish a state that includes the change.
    run.RunUntil(run.Now() + 0.5);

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
    // The Host header is the right one in this request, so it is the foreign Origin that has it
    // refused.
    ASSERT_TRUE(crossSite);
    EXPECT_EQ(crossSite->status, 403);
    EXPECT_TRUE(run.log.Contains("Console: refused a request"));

    // Every change is in the log and in console.jsonl.
    EXPECT_TRUE(run.log.Contains("Console: ads"));
    std::ifstream changes(run.dir() / "console.jsonl");
    std::string line;
    // The file holds one JSON object per line. The posted fill rate comes first, as no change was
    // applied before it in this run.
    ASSERT_TRUE(std::getline(changes, line));
    EXPECT_EQ(json::parse(line)["change"]["field"], "fill_rate");
    // The engine lets go of the console before it stops, so no later frame calls into a stopped
    // console.
    run.shell().engine().RemoveSystem(console.get());
    console->Stop();
}

// ---------------------------------------------------------------------------------------------
// What a local process can ask of the console: every answer below is bounded.

/// A plain TCP client for requests httplib's client will not send (too many headers, a slow
/// sender); every wait is bounded by a receive time-out.
class RawClient {
public:
    // A failed connection is remembered, not thrown, so callers check connected() before they
    // send. The limit of 10 s covers both directions and keeps a silent server from hanging the
    // test.
    explicit RawClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval limit{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(fd_); }
    // The object owns its descriptor and closes it when destroyed. A copy would close the same
    // number a second time, by then perhaps another socket's.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    // send may take just part of the bytes, so the loop goes on from where it stopped.
    // MSG_NOSIGNAL turns a connection closed by the server into a false result; without it SIGPIPE
    // would end the whole test program.
    bool Send(const std::string& bytes) {
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return true;
    }
    /// Everything the server sends until it closes the connection (or the time-out).
    std::string ReadAll() {
        std::string out;
        char buf[4096];
        // recv gives 0 when the server closes and -1 on an error or the time-out. Both end the
        // loop, so the text may be partial and callers search it instead of comparing it whole.
        for (ssize_t n; (n = ::recv(fd_, buf, sizeof buf, 0)) > 0;) out.append(buf, static_cast<size_t>(n));
        return out;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// Builds a chunked POST whose body is all spaces, rounded up to whole chunks of 4096 bytes (1000
// in hex). 100 * 1024 bytes make 25 chunks; 0 bytes leave the headers and the closing "0" chunk
// alone. No Content-Length is sent, so the server can learn the size only by reading.
std::string ChunkedPost(size_t bodyBytes) {
    std::string out = "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                      "Transfer-Encoding: chunked\r\n\r\n";
    const std::string chunk(4096, ' ');
    for (size_t sent = 0; sent < bodyBytes; sent += chunk.size()) out += fmt::format("{:x}\r\n{}\r\n", chunk.size(), chunk);
    return out + "0\r\n\r\n";
}

// Adds a running server to the scene. Each test calls Serve itself, so that it can set limits or a
// probe before the first connection.
class DevConsoleServer : public DevConsoleScene {
protected:
    void Serve(const app::DevConsole::Limits& limits = {}) {
        ASSERT_TRUE(console->Start(0, limits));
        run.shell().engine().AddSystem(console.get());
        // Set last: if Start fails, the ASSERT returns before this and TearDown does not remove a
        // system that was not added.
        served = true;
    }
    // Same order as in the HTTP test above: out of the engine first, then stopped. The fixture
    // destroys the console after this.
    void TearDown() override {
        if (served) run.shell().engine().RemoveSystem(console.get());
        console->Stop();
    }
    /// Sends `request` from another thread while the game runs frames, as a change needs.
    std::string Exchange(const std::string& request) {
        // The client thread writes answer and this thread reads it after the join; done merely
        // ends the frame loop early. An empty answer means that the connection or the send failed,
        // or that nothing came back.
        std::string answer;
        std::atomic<bool> done{false};
        std::thread client([&] {
            RawClient c(console->Port());
            if (c.connected() && c.Send(request)) answer = c.ReadAll();
            done = true;
        });
        for (int i = 0; i < 400 && !done; ++i) run.RunUntil(run.Now() + 0.05);
        client.join();
        return answer;
    }
    bool served = false;
};

TEST_F(DevConsoleServer, ABodyOverTheCapIsRefusedHoweverItIsSent) {
    Serve();
    // Within the cap, chunked: applied.
    const std::string small = R"({"op": "ads", "format": "interstitial", "field": "fill_rate", "value": 0.5})";
    // The chunk's length line is the JSON's size in hex, so the body arrives as a single chunk
    // followed by the empty one that ends it.
    const std::string answer = Exchange(
        "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nTransfer-Encoding: "
        "chunked\r\n\r\n" +
        fmt::format("{:x}\r\n{}\r\n0\r\n\r\n", small.size(), small));
    EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos) << answer;
    EXPECT_EQ(Interstitial().fillRate, 0.5);

    struct Case {
        const char* what;
        std::string request;
    };
    // A complete change followed by 102400 spaces. JSON allows trailing blanks, so if this body
    // were read in full and applied, the fill rate would become 0 and the check after the loop
    // would notice.
    const std::string big = R"({"op": "ads", "format": "interstitial", "field": "fill_rate", "value": 0})" +
                            std::string(100 * 1024, ' ');
    // The last case needs chunks without the usual headers. ChunkedPost(0) is the headers plus the
    // 5 bytes of "0\r\n\r\n", so its size less 5 is where the chunks start, and the substr keeps
    // those 50 chunks and their end. It shows that the cap does not depend on the path.
    const Case cases[] = {
        {"chunked, a little over the cap", ChunkedPost(100 * 1024)},
        {"chunked, far over the cap", ChunkedPost(200 * 1024)},
        {"with its length", fmt::format("POST /api/command HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                        "application/json\r\nContent-Length: {}\r\n\r\n{}",
                                        big.size(), big)},
        {"chunked to another path", "POST /elsewhere HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                        ChunkedPost(200 * 1024).substr(ChunkedPost(0).size() - 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refused = Exchange(c.request);
        EXPECT_NE(refused.find("HTTP/1.1 413"), std::string::npos) << refused.substr(0, 200);
    }
    // 0.5 is what the small request set at the start of the test.
    EXPECT_EQ(Interstitial().fillRate, 0.5) << "nothing of a refused body is applied";
    EXPECT_TRUE(run.log.Contains("Console: refused a request")) << run.log.Text();
    EXPECT_TRUE(run.log.Contains("a body over 65536 bytes"));
}

TEST_F(DevConsoleServer, HeadersAreCappedInNumberAndSize) {
    Serve();
    // Each request breaks one limit alone. 200 short fillers pass the 64 headers but stay under
    // 4000 bytes in all; the three large ones hold 21000 bytes, over 16384, in just four headers
    // counting Host.
    std::string many = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < 200; ++i) many += fmt::format("X-Filler-{}: {}\r\n", i, i);
    std::string large = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 0; i < 3; ++i) large += fmt::format("X-Large-{}: {}\r\n", i, std::string(7000, 'x'));
    for (const std::string* request : {&many, &large}) {
        // The blank line that ends the headers is added here, so both requests are complete and it
        // is not a time-out that refuses them.
        const std::string answer = Exchange(*request + "\r\n");
        EXPECT_NE(answer.find("HTTP/1.1 431"), std::string::npos) << answer.substr(0, 200);
    }
    EXPECT_TRUE(run.log.Contains("more than 64 headers")) << run.log.Text();
    EXPECT_TRUE(run.log.Contains("headers over 16384 bytes")) << run.log.Text();
    // 64 headers are fine.
    std::string within = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // 63 fillers and Host make 64, exactly the limit.
    for (int i = 0; i < 63; ++i) within += fmt::format("X-Filler-{}: {}\r\n", i, i);
    EXPECT_NE(Exchange(within + "\r\n").find("HTTP/1.1 200"), std::string::npos);
}

TEST_F(DevConsoleServer, SlowConnectionsTimeOutAndTheirNumberIsCapped) {
    app::DevConsole::Limits limits;
    // Small limits keep the test short: two connections fill the server, and 300 ms is enough to
    // call a sender slow.
    limits.maxConnections = 2;
    limits.readTimeout = std::chrono::milliseconds(300);
    Serve(limits);
    // Two connections that never send a thing hold both places ...
    RawClient idle1(console->Port()), idle2(console->Port());
    ASSERT_TRUE(idle1.connected() && idle2.connected());
    // One connection stops in the middle of its request line and the other sends nothing at all,
    // so both kinds of slow sender are covered.
    ASSERT_TRUE(idle1.Send("GET /api/st"));  // a request that never ends
    // ... so the next one is turned away at once.
    RawClient third(console->Port());
    ASSERT_TRUE(third.connected());
    // The third client has sent nothing, so the refusal depends on the connection itself and not
    // on a request.
    EXPECT_NE(third.ReadAll().find("HTTP/1.1 503"), std::string::npos);
    // The slow ones are closed by their time-out (no answer but the refusal), and then the
    // console answers again.
    const std::string first = idle1.ReadAll();
    // Reading both to their end waits until the server has closed them, which frees their places
    // for the client below. The client's own limit of 10 s is far above the server's 300 ms.
    EXPECT_EQ(first.find("HTTP/1.1 200"), std::string::npos) << first;
    EXPECT_EQ(idle2.ReadAll().find("HTTP/1.1 200"), std::string::npos);
    httplib::Client client("127.0.0.1", console->Port());
    // No frame runs between Serve and this request, so the state is answered without the main
    // thread.
    auto state = client.Get("/api/state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status, 200);
    EXPECT_TRUE(run.log.Contains("Console: refused a request (more than 2 connections at once)")) << run.log.Text();
    EXPECT_TRUE(run.log.Contains("a request not sent within 300 ms")) << run.log.Text();
}

TEST_F(DevConsoleServer, RefusedRequestsAreLoggedAFewAtATimeAndShortened) {
    Serve();
    httplib::Client client("127.0.0.1", console->Port());
    const std::string longPath = "/" + std::string(3000, 'p');
    // The long path goes first so that it is among the few refusals that are logged one by one.
    for (int i = 0; i < 20; ++i) {
        auto refused = client.Get(i == 0 ? longPath : "/api/state", {{"Host", "evil.example"}});
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403);
    }
    EXPECT_EQ(run.log.Count("Console: refused a request"), 5) << run.log.Text();
    // 3001 is the slash and the 3000 letters. The line gives the full length while the next check
    // shows that not even 100 of the letters were written.
    EXPECT_TRUE(run.log.Contains("... (3001 bytes)' from host 'evil.example'"));
    EXPECT_FALSE(run.log.Contains(std::string(100, 'p')));
    // One second past the 60 s window, in game time. Of 20 refusals 5 were logged, so the summary
    // has to count 15.
    run.RunUntil(run.Now() + 61);
    EXPECT_EQ(run.log.Count("Console: refused 15 more request(s) in the last 60 s, not logged one by one"), 1)
        << run.log.Text();
    // A new window logs again.
    ASSERT_TRUE(client.Get("/api/state", {{"Host", "evil.example"}}));
    // The summary reads "refused 15 more", which this text does not match, so the count goes from
    // 5 to 6 for the new refusal alone.
    EXPECT_EQ(run.log.Count("Console: refused a request"), 6);
}

// An answer being built holds nothing the game needs: while one is stopped half-way, the main
// thread runs frames, logs lines and publishes snapshots. (Were the answer built under a lock the
// game takes to log a line, the frames below would wait for the probe, which gives up only after
// its bounded wait, and the test fails.)
TEST_F(DevConsoleServer, AStateAnswerBeingBuiltNeverHoldsUpTheGame) {
    // The mutex guards the three flags, which the answering thread and this one share.
    std::mutex m;
    std::condition_variable cv;
    bool inAnswer = false, released = false, gaveUp = false;
    // Set before Serve, so it is in place for the first request. The probe runs on the thread that
    // builds the answer and holds it there until released is set.
    console->SetAnswerProbe([&] {
        std::unique_lock lock(m);
        if (inAnswer) return;  // only the first answer is held
        inAnswer = true;
        cv.notify_all();
        // wait_for returns the predicate's value, so gaveUp turns true only if 20 s pass without a
        // release.
        gaveUp = !cv.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
    });
    Serve();
    run.RunUntil(run.Now() + 0.2);
    std::optional<httplib::Result> held;
    std::thread client([&] {
        httplib::Client c("127.0.0.1", console->Port());
        // Longer than the probe's 20 s, so a blocked game shows up as gaveUp and not as a client
        // that ran out of time.
        c.set_read_timeout(30, 0);
        held.emplace(c.Get("/api/state?log=0"));
    });
    {
        std::unique_lock lock(m);
        // The predicate covers the case where the probe was reached, and had notified, before this
        // wait began.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return inAnswer; }));
    }
    const long long framesBefore = run.shell().engine().frameCount;
    for (int i = 0; i < 30; ++i) {
        engine::Log::Info(fmt::format("frame line {}", i));
        run.RunUntil(run.Now() + 0.05);
    }
    {
        std::lock_guard lock(m);
        // Checked before released is set. A game that had waited for the answer would get here
        // only after the probe had given up.
        EXPECT_FALSE(gaveUp) << "the game waited for the answer";
        released = true;
    }
    cv.notify_all();
    client.join();
    // The bound is below the 30 steps made above, so the test does not rely on an exact number of
    // frames per step.
    EXPECT_GT(run.shell().engine().frameCount, framesBefore + 20);
    ASSERT_TRUE(held && *held);
    EXPECT_EQ((*held)->status, 200);

    // The next answer has every line the game logged meanwhile, in order, none twice.
    run.RunUntil(run.Now() + 0.2);
    httplib::Client c("127.0.0.1", console->Port());
    auto state = c.Get("/api/state?log=0");
    ASSERT_TRUE(state);
    const json s = json::parse(state->body);
    // Below any sequence number from 0 up, so the first line passes. The strict comparison then
    // rules out both a repeated line and one out of order.
    long long lastSeq = -1;
    int found = 0;
    for (const auto& line : s["log"]) {
        EXPECT_GT(line["seq"].get<long long>(), lastSeq);
        lastSeq = line["seq"].get<long long>();
        // rfind at position 0 tests for a prefix. Other lines may lie between the numbered ones;
        // found is the number expected next, so a missing line fails at the one after it.
        if (line["text"].get<std::string>().rfind("frame line ", 0) == 0) {
            EXPECT_EQ(line["text"], fmt::format("frame line {}", found));
            ++found;
        }
    }
    EXPECT_EQ(found, 30);
}

// Many pages hammering the state: every answer is whole and the game's frames go on.
TEST_F(DevConsoleServer, AHammerOfStateRequestsIsAnsweredWhileTheGameRuns) {
    Serve();
    std::atomic<int> answered{0}, bad{0};
    std::vector<std::thread> pages;
    for (int t = 0; t < 4; ++t)
        pages.emplace_back([&] {
            httplib::Client c("127.0.0.1", console->Port());
            for (int i = 0; i < 25; ++i) {
                auto r = c.Get("/api/state?log=0&analytics=0&ads=0");
                // json::accept tells whether the text parses without throwing, so an answer cut
                // short counts as bad and does not end the thread.
                if (r && r->status == 200 && json::accept(r->body)) ++answered;
                else ++bad;
            }
        });
    const long long framesBefore = run.shell().engine().frameCount;
    // Four pages of 25 requests make 100, and each request raises one of the two counters, so the
    // loop ends once all are answered. The bound of 2000 steps, 40 s of game time, stops it if
    // some are not.
    for (int i = 0; i < 2000 && answered + bad < 100; ++i) run.RunUntil(run.Now() + 0.02);
    for (auto& p : pages) p.join();
    EXPECT_EQ(answered, 100);
    EXPECT_EQ(bad, 0);
    EXPECT_GT(run.shell().engine().frameCount, framesBefore);
}

} // namespace
