#pragma once
// The developer console: a local web page that watches and steers the running game.
#include "engine/core/System.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace engine {
class AppShell;
}

namespace app {

/// Serves the console page (assets/console/index.html) and its small JSON API on
/// 127.0.0.1:<port> for testers and live-ops (docs/console.md).
///
/// What it shows: the current screens, mode and level, the frame times of the last ten seconds,
/// the liquid's particle count, the newest capture; the analytics and ad records of the data
/// folder as they are appended; the remote values (default, fetched, active); the preference
/// store; the log. What it changes: the test ad network's settings per format, remote values
/// (answered by the next fetch of the remote-configuration stand-in, then activated through the
/// framework's own fetch), preference keys, captures.
///
/// Threads: the HTTP server runs on its own threads and touches nothing of the game. Reads come
/// from a snapshot the main thread refreshes at the end of a frame; changes are queued and run on
/// the main thread at the start of the next frame, each logged ("Console: ...") and appended to
/// console.jsonl in the data folder, so a run can be retraced. A bad change (a number that is not
/// one, an unknown key or format) is answered with a message and changes nothing.
///
/// Safety: it listens on the loopback address only and refuses every request whose Host header is
/// not a loopback name (so a web page the tester visits cannot reach it by DNS rebinding), and
/// state-changing requests whose Origin is not the console's own.
///
/// Limits (Limits): no local process can make it hold more than a bounded amount of memory and
/// threads, or keep it from answering for longer than a time-out: a request's headers and body
/// are capped (the body whatever its encoding, chunked too), so are the connections open at once
/// (one request each); a request must arrive within a time-out and its answer leave within
/// another. The state answer is built from the snapshot the main thread publishes, so the game
/// never waits on an answer being built. Refused requests are logged a few at a time (a count
/// of the rest follows), with their paths and hosts shortened.
///
/// Register it with the Engine after the scene is built (or let the Engine adopt it); one the
/// caller keeps must be removed from the Engine before it is destroyed. Stop() (or the destructor) joins the server.
class DevConsole final : public engine::System {
public:
    /// What one local process may ask of the console.
    struct Limits {
        std::size_t maxBody = 64 * 1024;         // bytes of a request's body, however it is sent
        std::size_t maxHeaderBytes = 16 * 1024;  // the request line and its headers together
        int maxHeaders = 64;                     // header lines of one request
        int maxConnections = 8;                  // open at once; more are answered 503 and closed
        std::chrono::milliseconds readTimeout{5000};   // the whole request must arrive within this
        std::chrono::milliseconds writeTimeout{5000};  // and its answer must be taken within this
        int refusalsLogged = 5;                  // refused-request lines per window of the game clock
        double refusalWindowSeconds = 60;
    };

    explicit DevConsole(engine::AppShell& shell);
    ~DevConsole() override;
    DevConsole(const DevConsole&) = delete;
    DevConsole& operator=(const DevConsole&) = delete;

    /// Binds 127.0.0.1:`port` (0: a free port) and starts serving with `limits`; false with an
    /// error line when the port cannot be had.
    bool Start(int port);
    bool Start(int port, const Limits& limits);
    void Stop();
    /// The port served (after a successful Start).
    int Port() const { return port_; }

    void BeginFrame(engine::Engine& e) override;
    void EndFrame(engine::Engine& e) override;

    /// The outcome of one change asked for by the page.
    struct Result {
        bool ok = false;
        std::string message;
    };
    /// Runs one change now (main thread). `command` is the JSON body the page posts:
    /// {"op": "ads", "format": "interstitial", "field": "fill_rate", "value": 0},
    /// {"op": "remote", "key": "CUP", "value": "0,1,2"}, {"op": "fetch"},
    /// {"op": "pref", "key": "CUP", "value": "0,1"}, {"op": "capture"}.
    Result Apply(const nlohmann::json& command);

    /// True for "127.0.0.1", "localhost" and "[::1]", with or without a port.
    static bool IsLoopbackHost(std::string_view host);

    /// Tests: called on a server thread in the middle of building a state answer, after the
    /// published snapshot has been taken (the game's frames must go on meanwhile).
    void SetAnswerProbe(std::function<void()> probe) { answerProbe_ = std::move(probe); }

    /// Writes one "Console: refused ..." line unless this window of the game clock has had its
    /// share; the lines held back are counted and reported by the next frame after the window.
    void LogRefusal(const std::string& why, const std::string& path, const std::string& host);

private:
    struct Pending {
        nlohmann::json command;
        std::promise<Result> done;
    };
    /// One file of records (analytics.jsonl, ads.jsonl) read as it grows.
    struct Tail {
        std::string file;
        std::uintmax_t offset = 0;
        std::string partial;
        long long next = 0;                  // sequence number of the next record
        std::deque<nlohmann::json> records;  // the newest, with "seq" added
    };

    /// What the main thread publishes for the server threads: never changed once published.
    struct Published {
        nlohmann::json snapshot = nlohmann::json::object();
        std::vector<std::shared_ptr<const nlohmann::json>> log;  // oldest first
    };

    nlohmann::json State(long long logSince, long long analyticsSince, long long adsSince);
    void Publish(nlohmann::json snapshot);
    void ReportHeldBackRefusals();
    static void ReadNew(Tail& tail);
    static nlohmann::json Since(const Tail& tail, long long since);
    Result ApplyAds(const nlohmann::json& c);
    Result ApplyRemote(const nlohmann::json& c);
    Result ApplyFetch();
    Result ApplyPref(const nlohmann::json& c);
    Result ApplyCapture();
    void Record(const nlohmann::json& command, const Result& result);
    nlohmann::json Snapshot(engine::Engine& e);

    engine::AppShell& shell_;
    std::string dataDir_;
    std::map<std::string, std::string> remoteDefaults_;  // the packaged defaults, read once
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    int logSink_ = 0;
    std::atomic<bool> stopping_{false};
    std::function<void()> answerProbe_;

    // Each lock is held only for a few pointer or queue operations, never while an answer is
    // built or a file read, so whoever logs a line (the main thread) never waits long on one.
    std::mutex incomingMutex_;  // log lines not yet taken by the main thread
    std::deque<std::shared_ptr<const nlohmann::json>> incoming_;
    long long logNext_ = 0;
    std::mutex pendingMutex_;  // changes asked for, run by the next frame
    std::deque<Pending> pending_;
    std::mutex publishedMutex_;  // what the main thread published last
    std::shared_ptr<const Published> published_ = std::make_shared<Published>();
    std::string newestCapture_;
    std::mutex tailMutex_;  // the record files, read by the server threads only
    Tail analytics_, ads_;
    std::mutex refusalMutex_;
    Limits limits_;
    double refusalWindowStart_ = -1;
    int refusalsInWindow_ = 0;
    long long refusalsHeldBack_ = 0;

    // Main thread only.
    std::deque<std::shared_ptr<const nlohmann::json>> log_;
    std::deque<std::pair<double, float>> frames_;  // (clock seconds, frame milliseconds)
    double lastSnapshot_ = -1;
    int captures_ = 0;
};

} // namespace app
