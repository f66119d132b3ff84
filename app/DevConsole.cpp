/*
 * Serves a loopback web page and JSON API for watching and changing the running game, on threads
 * of its own. Changes posted by a client are queued, run by BeginFrame and answered through a
 * future, so the game is changed inside its own frame. EndFrame collects frame times and, at
 * intervals, publishes a finished snapshot that the server threads read without touching the
 * scene. Log lines reach the page through a sink, and analytics and ad records by reading the ends
 * of their files. Separate mutexes guard each of these paths. Accepted connections run through a
 * stream that enforces size and time limits.
 */
#include "app/DevConsole.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ReadWholeFile.h"
#include "engine/core/Scene.h"
#include "engine/liquid/LiquidWorld.h"
#include "engine/platform/AppShell.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "framework/analytics/FireBaseManager.h"
#include "game/items/CupManager.h"
#include "game/items/TopingManager.h"
#include "game/menus/MenuSelection.h"
#include "game/play/CONSTANTS.h"
#include "game/play/GameManager.h"
#include "sdk/common/ServicesConfig.h"
#include "sdk/mediation/MaxFormat.h"
#include "sdk/mediation/TestMediationSdk.h"
#include "sdk/remoteconfig/LocalRemoteConfig.h"

#include <fmt/format.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace app {
namespace {

constexpr size_t kLogKept = 2000;      // log lines kept for the page
constexpr size_t kRecordsKept = 5000;  // records kept per file
constexpr double kFrameWindow = 10;    // seconds of frame times shown
constexpr double kSnapshotEvery = 0.1; // seconds of clock time between snapshots
constexpr size_t kFramePoints = 300;   // points of the frame-time graph

const char* LevelName(engine::LogLevel level) { return engine::LogLevelName(level); }

std::string GameModeName(game::GameMode mode) {
    // There is no default case, so a compiler with switch warnings on can point out a mode missing
    // here. The return below covers values outside the enum.
    switch (mode) {
    case game::GameMode::Play: return "play";
    case game::GameMode::Drink: return "drink";
    case game::GameMode::Buffet: return "buffet";
    }
    return "unknown";
}

/// The names of the objects that make up what the player sees: the active top-level children of
/// every screen-space canvas.
nlohmann::json Screens(engine::Scene& scene) {
    nlohmann::json out = nlohmann::json::array();
    for (auto* canvas : scene.FindObjectsOfType<engine::Canvas>()) {
        auto& t = canvas->transform();
        if (t.Parent()) continue;  // nested canvases belong to a screen already listed
        for (int i = 0; i < t.ChildCount(); ++i) {
            auto& child = t.GetChild(i)->gameObject();
            if (child.ActiveInHierarchy()) out.push_back(child.name);
        }
    }
    return out;
}

/// An unlock list as the game holds it, once each, without the empty entries of blank stored text.
nlohmann::json Ids(const std::vector<std::string>& ids) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& id : ids)
        if (!id.empty() && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    return out;
}

// Takes 0.5 and "0.5" alike. Text has to be a number to its last character, so "0.5s" and "" give
// nothing, and so do "inf" and "nan", which from_chars would accept.
std::optional<double> Number(const nlohmann::json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }
    if (!v.is_string()) return std::nullopt;
    const std::string s = v.get<std::string>();
    double out = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(out)) return std::nullopt;
    return out;
}

// A string comes back without its quotes; other values come back as JSON text, such as 3 as "3"
// and true as "true".
std::string Text(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Null when another implementation of the remote configuration is in use, so callers check it.
sdk::remoteconfig::LocalRemoteConfig* LocalRemote() {
    return dynamic_cast<sdk::remoteconfig::LocalRemoteConfig*>(&sdk::remoteconfig::RemoteConfig::Get());
}

// A missing file gives an empty map, and a parse error is dropped with the local `error`. The
// console then starts with no defaults to show.
std::map<std::string, std::string> RemoteDefaults() {
    std::map<std::string, std::string> out;
    std::string error;
    const auto path = std::filesystem::path(sdk::ServicesConfig::AssetsDir()) / "remote_config_default.json";
    if (auto text = engine::ReadWholeFile(path.string()))
        sdk::remoteconfig::LocalRemoteConfig::ParseDocument(*text, out, error);
    return out;
}

/// Text from a request as a log line may quote it: short, printable.
std::string Quoted(const std::string& text) {
    constexpr size_t kShown = 64;
    std::string out;
    // Line breaks and other control bytes become '?', so text from a request cannot split a log
    // line. A path of 100 bytes shows its first 64, then "... (100 bytes)".
    for (unsigned char c : text.substr(0, kShown)) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    if (text.size() > kShown) out += fmt::format("... ({} bytes)", text.size());
    return out;
}

using Millis = std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;

/// What went over a limit on one connection, for the answer and the log line.
enum class Over { Nothing, HeaderBytes, HeaderCount, Body, Time };

/// One connection's socket as cpp-httplib reads and writes it, with the console's limits: the
/// request's head and body are counted as they arrive (the body in the bytes on the wire, so
/// a chunked one is capped as well as one with a length), the whole request must arrive by one
/// deadline and the answer leave by another. Over a limit, reading fails and `over` says why.
class LimitedStream final : public httplib::Stream {
public:
    // The read deadline is fixed when the connection starts, so a client sending one byte at a
    // time does not extend it.
    LimitedStream(int sock, const DevConsole::Limits& limits, const std::atomic<bool>& stopping)
        : sock_(sock), limits_(limits), stopping_(stopping), readBy_(Steady::now() + limits.readTimeout) {}

    // Bytes already in buf_ count as readable: poll knows nothing of data that recv has taken from
    // the socket.
    bool is_readable() const override { return pos_ < len_ || Wait(POLLIN, readBy_); }
    bool is_writable() const override { return Wait(POLLOUT, WriteBy()); }

    ssize_t read(char* ptr, size_t size) override {
        if (over != Over::Nothing) return -1;
        // The socket is read only once the buffer is used up. A result of 0 (the client closed) or
        // below is passed straight on to the library.
        if (pos_ == len_) {
            if (!Wait(POLLIN, readBy_)) {
                over = Over::Time;
                return -1;
            }
            const ssize_t n = ::recv(sock_, buf_, sizeof buf_, 0);
            if (n <= 0) return n;
            pos_ = 0;
            len_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, len_ - pos_);
        // Bytes are counted as they are handed on, before the copy. The count stops at the first
        // byte over a limit, and then the whole piece is withheld.
        for (size_t i = 0; i < n && !Count(buf_[pos_ + i]); ++i) {}
        if (over != Over::Nothing) return -1;
        std::memcpy(ptr, buf_ + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        // send may take fewer bytes than asked and returns how many. MSG_NOSIGNAL makes a closed
        // connection an error here instead of a SIGPIPE, which would end the process by default.
        if (!Wait(POLLOUT, WriteBy())) return -1;
        return ::send(sock_, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    socket_t socket() const override { return sock_; }

    /// After a refused request: the answer is sent, then what the client still sends is read
    /// and dropped (a bounded amount, by the read deadline), so that closing does not reset the
    /// connection before the client has read the answer.
    void Linger() {
        ::shutdown(sock_, SHUT_WR);
        char sink[4096];
        for (size_t dropped = 0; dropped < 256 * 1024 && Wait(POLLIN, readBy_);) {
            const ssize_t n = ::recv(sock_, sink, sizeof sink, 0);
            if (n <= 0) break;
            dropped += static_cast<size_t>(n);
        }
    }

    // Once set it does not return to Nothing, so later reads fail at once. OverLimitAnswer and
    // process_and_close_socket read it to choose the status and the log line.
    Over over = Over::Nothing;

private:
    /// Counts one byte of the request; true once it goes over a limit.
    bool Count(char c) {
        if (inHead_) {
            if (++headBytes_ > limits_.maxHeaderBytes) over = Over::HeaderBytes;
            // The count includes the request line, hence the 1 added to maxHeaders: with a limit
            // of 50, 51 lines pass and the 52nd goes over.
            if (c == '\n') {
                // A line holding only its end (after "\r" or not) ends the head.
                if (lineBytes_ <= 1) inHead_ = false;
                else if (++lines_ > limits_.maxHeaders + 1) over = Over::HeaderCount;
                lineBytes_ = 0;
            } else {
                ++lineBytes_;
            }
        } else if (++bodyBytes_ > 2 * limits_.maxBody + 4096) {
            // Chunk framing comes on top of the body itself; past this much, no body within the
            // cap can still be arriving.
            over = Over::Body;
        }
        return over != Over::Nothing;
    }

    // The deadline starts when writing is first asked about, so the time a handler spends waiting
    // for the game is not taken from it. The field is mutable because is_writable is const.
    Steady::time_point WriteBy() const {
        if (!writeBy_) writeBy_ = Steady::now() + limits_.writeTimeout;
        return *writeBy_;
    }

    // True when the socket has something to report, which includes an error or hang-up; the recv
    // or send that follows then reveals it. False at the deadline, when the console is stopping,
    // or when poll fails for a reason other than an interrupting signal.
    bool Wait(short what, Steady::time_point by) const {
        for (;;) {
            const auto left = std::chrono::duration_cast<Millis>(by - Steady::now()).count();
            if (left <= 0 || stopping_) return false;
            pollfd p{sock_, what, 0};
            // In slices, so that stopping the console does not wait for a slow client.
            const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
        }
    }

    void Address(bool remote, std::string& ip, int& port) const {
        // sockaddr_storage is large enough for both address families. If the lookup fails, `ip`
        // and `port` keep what the caller put in them.
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        auto* a = reinterpret_cast<sockaddr*>(&addr);
        if ((remote ? ::getpeername(sock_, a, &len) : ::getsockname(sock_, a, &len)) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&addr);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            auto* in = reinterpret_cast<sockaddr_in6*>(&addr);
            ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            port = ntohs(in->sin6_port);
        }
        ip = text;
    }

    int sock_;
    // This and stopping_ refer to members of the console, which must outlive the stream. Stop
    // joins the listening thread before the server is destroyed.
    const DevConsole::Limits& limits_;
    const std::atomic<bool>& stopping_;
    Steady::time_point readBy_;
    mutable std::optional<Steady::time_point> writeBy_;
    char buf_[4096];
    size_t pos_ = 0, len_ = 0;
    bool inHead_ = true;
    size_t headBytes_ = 0, lineBytes_ = 0, bodyBytes_ = 0;
    int lines_ = 0;
};

/// The connection being served on this thread, for the error handler.
thread_local LimitedStream* tCurrent = nullptr;
/// Set while a connection over the cap is turned away on the accepting thread.
thread_local bool tTurnAway = false;

/// cpp-httplib's server with one request per connection through a LimitedStream, and at most
/// `maxConnections` of them at once: the accepting thread turns the next ones away with a 503.
class ConsoleServer final : public httplib::Server {
public:
    ConsoleServer(const DevConsole::Limits& limits, const std::atomic<bool>& stopping, DevConsole& console)
        : limits_(limits), stopping_(stopping), console_(console) {
        // The library takes ownership of the queue returned here and deletes it.
        new_task_queue = [this] { return new BoundedQueue(*this); };
    }

private:
    class BoundedQueue final : public httplib::TaskQueue {
    public:
        explicit BoundedQueue(ConsoleServer& server)
            : server_(server), pool_(static_cast<size_t>(std::max(1, server.limits_.maxConnections))) {}
        void enqueue(std::function<void()> fn) override {
            // Test and increment need no lock between them: the accepting thread is the one that
            // raises open_, and the workers only lower it, so the count cannot grow in between.
            if (server_.open_.load() >= server_.limits_.maxConnections) {
                tTurnAway = true;
                // Runs the connection's job right here instead of in the pool. It reaches
                // process_and_close_socket on this same thread, where tTurnAway selects the busy
                // answer.
                fn();
                tTurnAway = false;
                return;
            }
            ++server_.open_;  // given back by process_and_close_socket, before the socket closes
            pool_.enqueue(std::move(fn));
        }
        void shutdown() override { pool_.shutdown(); }

    private:
        ConsoleServer& server_;
        httplib::ThreadPool pool_;
    };

    bool process_and_close_socket(socket_t sock) override {
        // This connection was not counted in open_, so this branch returns without lowering it.
        if (tTurnAway) {
            static const char kBusy[] =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: 54\r\n"
                "Connection: close\r\n\r\n{\"error\": \"busy: too many connections to the console\"}\n";
            // A fresh socket has room for this much: the send does not block the accepting thread.
            [[maybe_unused]] const ssize_t sent = ::send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
            console_.LogRefusal(fmt::format("more than {} connections at once", limits_.maxConnections), "", "");
            return true;
        }
        LimitedStream stream(sock, limits_, stopping_);
        // The error handler runs inside process_request on this thread and finds the stream
        // through this pointer. It is cleared before `stream` goes out of scope.
        tCurrent = &stream;
        bool closed = false;
        // The `true` tells the library to close after this request, which keeps one request to a
        // connection and lets the stream's counters cover just that one.
        const bool ok = process_request(stream, true, closed, nullptr);
        tCurrent = nullptr;
        if (stream.over != Over::Nothing) {
            console_.LogRefusal(stream.over == Over::HeaderBytes ? fmt::format("headers over {} bytes", limits_.maxHeaderBytes)
                                : stream.over == Over::HeaderCount ? fmt::format("more than {} headers", limits_.maxHeaders)
                                : stream.over == Over::Body        ? fmt::format("a body over {} bytes", limits_.maxBody)
                                                                   : fmt::format("a request not sent within {} ms",
                                                                                 limits_.readTimeout.count()),
                                "", "");
            // After a timeout the read deadline has already passed, so lingering would read
            // nothing.
            if (stream.over != Over::Time) stream.Linger();
        }
        // The slot is freed before the close, so a client that reconnects as soon as it sees the
        // close is not turned away because of its own old connection.
        --open_;
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    const DevConsole::Limits& limits_;
    const std::atomic<bool>& stopping_;
    DevConsole& console_;
    // Atomic because it is raised on the accepting thread and lowered on the workers.
    std::atomic<int> open_{0};
};

/// The answer to a request that went over a limit while it was read (cpp-httplib has already
/// chosen 400 or 413 for it).
void OverLimitAnswer(httplib::Response& res) {
    if (!tCurrent) return;
    switch (tCurrent->over) {
    case Over::HeaderBytes:
    case Over::HeaderCount:
        res.status = 431;
        res.set_content("{\"error\": \"the request's headers are over the console's limit\"}", "application/json");
        break;
    case Over::Body:
        res.status = 413;
        res.set_content("{\"error\": \"the request's body is over the console's limit\"}", "application/json");
        break;
    case Over::Time:
        res.status = 408;
        res.set_content("{\"error\": \"the request did not arrive in time\"}", "application/json");
        break;
    // An error that has nothing to do with the limits keeps the status and body its route gave it.
    case Over::Nothing: break;
    }
}

} // namespace

DevConsole::DevConsole(engine::AppShell& shell)
    : shell_(shell), dataDir_(shell.app().PersistentDataPath()), remoteDefaults_(RemoteDefaults()) {
    analytics_.file = (std::filesystem::path(dataDir_) / "analytics.jsonl").string();
    ads_.file = (std::filesystem::path(dataDir_) / "ads.jsonl").string();
    engine::Clock* clock = &shell.clock();
    // The sink runs on whichever thread logs, including the server's own. It holds `this`, so the
    // destructor removes it.
    logSink_ = engine::Log::AddSink([this, clock](const engine::LogLine& line) {
        // Built outside the lock; the lock covers two queue operations.
        auto entry = std::make_shared<nlohmann::json>(nlohmann::json{
            {"t", clock->Seconds()}, {"level", LevelName(line.level)}, {"text", line.text}});
        // The number is given and the line queued under one lock, so queue order and `seq` agree
        // even when two threads log at once.
        std::lock_guard lock(incomingMutex_);
        (*entry)["seq"] = logNext_++;
        incoming_.push_back(std::move(entry));
        // Bounds the queue while no frame is there to empty it. The oldest lines go first, which
        // leaves a gap in the numbers.
        if (incoming_.size() > kLogKept) incoming_.pop_front();
    });
}

DevConsole::~DevConsole() {
    // The server's threads end first, because their handlers use the queue, the snapshot and the
    // log through this object.
    Stop();
    engine::Log::RemoveSink(logSink_);
    std::lock_guard lock(pendingMutex_);
    for (auto& p : pending_) p.done.set_value({false, "the game is closing"});
    pending_.clear();
}

// Limits how many refusals are logged. With 5 logged per window of 10 s, the first five in a
// window each get a line; the sixth and later ones are counted, and ReportHeldBackRefusals sums
// them up. It is called from server threads, hence the mutex.
void DevConsole::LogRefusal(const std::string& why, const std::string& path, const std::string& host) {
    const double now = shell_.clock().Seconds();
    {
        std::lock_guard lock(refusalMutex_);
        // A negative start means that no window has been opened yet.
        if (refusalWindowStart_ < 0 || now - refusalWindowStart_ >= limits_.refusalWindowSeconds) {
            refusalWindowStart_ = now;
            refusalsInWindow_ = 0;
        }
        if (refusalsInWindow_ >= limits_.refusalsLogged) {
            ++refusalsHeldBack_;
            return;
        }
        ++refusalsInWindow_;
    }
    // The mutex is released by now: logging runs the sinks, and they should not wait on it or hold
    // up other refusals.
    std::string line = "Console: refused a request";
    if (!path.empty()) line += fmt::format(" for '{}' from host '{}'", Quoted(path), Quoted(host));
    engine::Log::Warning(fmt::format("{} ({})", line, why));
}

void DevConsole::ReportHeldBackRefusals() {
    const double now = shell_.clock().Seconds();
    long long heldBack = 0;
    {
        std::lock_guard lock(refusalMutex_);
        // Waits for the window to end, so a burst gives one summary. If a new refusal opens
        // another window first, the count is kept and reported when that one ends.
        if (refusalsHeldBack_ == 0 || now - refusalWindowStart_ < limits_.refusalWindowSeconds) return;
        heldBack = refusalsHeldBack_;
        refusalsHeldBack_ = 0;
        refusalWindowStart_ = now;
        // The summary itself counts as the first line of the new window.
        refusalsInWindow_ = 1;
    }
    engine::Log::Warning(fmt::format("Console: refused {} more request(s) in the last {} s, not logged one by one",
                                     heldBack, limits_.refusalWindowSeconds));
}

bool DevConsole::IsLoopbackHost(std::string_view host) {
    std::string_view name = host;
    if (!name.empty() && name.front() == '[') {
        const auto close = name.find(']');
        if (close == std::string_view::npos) return false;
        // After the closing bracket there may be a port or nothing; "[::1]x" is refused.
        const std::string_view rest = name.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        name = name.substr(0, close + 1);
    } else if (const auto colon = name.find(':'); colon != std::string_view::npos) {
        name = name.substr(0, colon);
    }
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

bool DevConsole::Start(int port) { return Start(port, Limits{}); }

bool DevConsole::Start(int port, const Limits& limits) {
    // The limits and the stop flag are set before the server is made, because it keeps references
    // to them.
    limits_ = limits;
    stopping_ = false;
    server_ = std::make_unique<ConsoleServer>(limits_, stopping_, *this);
    auto& s = *server_;
    s.set_payload_max_length(limits_.maxBody);
    // The explicit Handler type chooses between the library's overloads of set_error_handler,
    // which a bare lambda would leave ambiguous.
    s.set_error_handler(httplib::Server::Handler(
        [](const httplib::Request&, httplib::Response& res) { OverLimitAnswer(res); }));
    // Runs before any route is chosen, so the page, the state, the captures and the changes all
    // pass the same check. Returning Handled sends the 403 and skips the routes.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const std::string host = req.get_header_value("Host");
        bool allowed = IsLoopbackHost(host);
        // A page elsewhere may post to us even without reading the answer: changes must come from
        // the console's own page (or a tool that sends no Origin).
        if (allowed && req.method == "POST" && req.has_header("Origin"))
            allowed = req.get_header_value("Origin") == "http://" + host;
        if (allowed) return httplib::Server::HandlerResponse::Unhandled;
        LogRefusal("not a loopback host, or a change from another page", req.path, host);
        res.status = 403;
        res.set_content("{\"error\": \"forbidden: the console answers loopback requests only\"}", "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });
    s.Get("/", [](const httplib::Request&, httplib::Response& res) {
        // Read from disk for each request and sent with no-store, so an edited page shows on the
        // next reload.
        const auto page = engine::ReadWholeFile(engine::Resources::Root() + "/console/index.html");
        if (!page) {
            res.status = 500;
            res.set_content("console page missing from the assets", "text/plain");
            return;
        }
        res.set_header("Cache-Control", "no-store");
        res.set_content(*page, "text/html; charset=utf-8");
    });
    s.Get("/api/state", [this](const httplib::Request& req, httplib::Response& res) {
        // A missing or malformed number leaves 0, which asks for everything still kept.
        auto since = [&](const char* name) {
            long long v = 0;
            const std::string text = req.get_param_value(name);
            std::from_chars(text.data(), text.data() + text.size(), v);
            return v;
        };
        res.set_header("Cache-Control", "no-store");
        res.set_content(State(since("log"), since("analytics"), since("ads")).dump(), "application/json");
    });
    s.Get("/api/capture.png", [this](const httplib::Request&, httplib::Response& res) {
        std::string path;
        {
            // Only the path is copied under the lock; the picture is read afterwards, so a slow
            // disk does not hold up the game's next publish.
            std::lock_guard lock(publishedMutex_);
            path = newestCapture_;
        }
        const auto png = path.empty() ? std::nullopt : engine::ReadWholeFile(path);
        if (!png) {
            res.status = 404;
            res.set_content("no capture yet", "text/plain");
            return;
        }
        res.set_header("Cache-Control", "no-store");
        res.set_content(*png, "image/png");
    });
    s.Post("/api/command", [this](const httplib::Request& req, httplib::Response& res) {
        // A chunked body is not held to the length cap by the library: it is held here.
        if (req.body.size() > limits_.maxBody) {
            LogRefusal(fmt::format("a body over {} bytes", limits_.maxBody), req.path, req.get_header_value("Host"));
            res.status = 413;
            res.set_content("{\"error\": \"the request's body is over the console's limit\"}", "application/json");
            return;
        }
        // The `false` turns off exceptions: bad JSON comes back as a discarded value, tested
        // below.
        auto command = nlohmann::json::parse(req.body, nullptr, false);
        Result result;
        if (command.is_discarded() || !command.is_object() || !command.contains("op") || !command["op"].is_string()) {
            result = {false, "a change is a JSON object with an \"op\" text"};
        } else {
            std::future<Result> done;
            {
                std::lock_guard lock(pendingMutex_);
                // The future is taken under the same lock as the push. Once it is released,
                // BeginFrame may take the whole queue, and back() would no longer be this entry.
                pending_.push_back({std::move(command), {}});
                done = pending_.back().done.get_future();
            }
            // Giving up here does not withdraw the change. It stays queued, and BeginFrame can
            // still set the promise with nobody waiting on it.
            if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
                result = done.get();
            else
                result = {false, "the game did not answer within 5 s (paused or busy); the change may still apply"};
        }
        res.status = result.ok ? 200 : 400;
        res.set_content(nlohmann::json{{"ok", result.ok}, {"message", result.message}}.dump(), "application/json");
    });
    // Port 0 lets the system choose a free port, and port_ then holds the real one. Binding is
    // done on the caller's thread, so a port in use is reported by the return value.
    if (port == 0) {
        port_ = s.bind_to_any_port("127.0.0.1");
    } else {
        port_ = s.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (port_ <= 0) {
        engine::Log::Error(fmt::format("Console: cannot listen on 127.0.0.1:{} (in use?)", port));
        server_.reset();
        port_ = 0;
        return false;
    }
    // listen_after_bind blocks until the server is stopped, so it gets its own thread.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    engine::Log::Info(fmt::format("Console: http://127.0.0.1:{}/", port_));
    return true;
}

void DevConsole::Stop() {
    // The flag goes up first, so streams waiting on slow clients give up within one poll slice of
    // 50 ms. The server is destroyed only after the join, since the thread is using it until then.
    // A repeated call finds nothing left to do.
    stopping_ = true;
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

void DevConsole::BeginFrame(engine::Engine&) {
    std::deque<Pending> todo;
    {
        std::lock_guard lock(pendingMutex_);
        // Swapping empties the queue in one step, so handlers can add to it while these changes
        // run. What they add waits for the next frame.
        todo.swap(pending_);
    }
    for (auto& p : todo) {
        Result r = Apply(p.command);
        // Written down before the answer is given, so a client that has its reply can already look
        // for the record.
        Record(p.command, r);
        p.done.set_value(std::move(r));
    }
}

void DevConsole::EndFrame(engine::Engine& e) {
    const double now = shell_.clock().Seconds();
    ReportHeldBackRefusals();
    // The delta is in seconds; the graph holds milliseconds.
    frames_.emplace_back(now, e.unscaledDeltaTime * 1000.0f);
    while (!frames_.empty() && frames_.front().first < now - kFrameWindow) frames_.pop_front();
    // A negative lastSnapshot_ publishes at once. Frames that skip the snapshot have still added
    // their time above, so none is missing from the graph.
    if (lastSnapshot_ >= 0 && now - lastSnapshot_ < kSnapshotEvery) return;
    lastSnapshot_ = now;
    Publish(Snapshot(e));
}

void DevConsole::Publish(nlohmann::json snapshot) {
    std::deque<std::shared_ptr<const nlohmann::json>> fresh;
    {
        std::lock_guard lock(incomingMutex_);
        // Lines move from the shared queue into log_, which is filled and trimmed here without a
        // lock. Both hold pointers, so copying the list into the snapshot does not copy the lines'
        // JSON.
        fresh.swap(incoming_);
    }
    for (auto& line : fresh) log_.push_back(std::move(line));
    while (log_.size() > kLogKept) log_.pop_front();
    // The new object is complete before it is swapped in and is not changed afterwards, so a
    // reader needs the lock just to copy the pointer.
    auto next = std::make_shared<Published>();
    next->snapshot = std::move(snapshot);
    next->log.assign(log_.begin(), log_.end());
    std::shared_ptr<const Published> old;
    {
        std::lock_guard lock(publishedMutex_);
        old = std::exchange(published_, std::move(next));
    }
    // `old` goes here, outside the lock (a server thread may still hold it).
}

nlohmann::json DevConsole::Snapshot(engine::Engine& e) {
    nlohmann::json game = {{"time", shell_.clock().Seconds()}, {"screens", Screens(e.scene())}};
    // The managers belong to the game scene and may be absent in another one, so each is tested
    // and its part left out when null.
    if (auto* gm = game::GameManager::Instant()) {
        game["mode"] = GameModeName(gm->GameMode());
        if (gm->_currentData) game["level"] = gm->_currentData->ID;
    }
    // At most kFramePoints points: the slowest frame of each slice, so a spike is never lost.
    nlohmann::json frames = nlohmann::json::array();
    // Frames per slice: 600 frames give 600 / 300 + 1 = 3, so 200 points; 299 frames give 1, so a
    // point for each.
    const size_t per = frames_.size() / kFramePoints + 1;
    for (size_t i = 0; i < frames_.size(); i += per) {
        float worst = 0;
        for (size_t j = i; j < std::min(frames_.size(), i + per); ++j) worst = std::max(worst, frames_[j].second);
        // A point carries the time of the slice's first frame and the longest frame time within
        // it.
        frames.push_back({frames_[i].first, worst});
    }
    game["frames"] = std::move(frames);
    if (auto* liquid = e.GetSystem<engine::LiquidWorld>()) game["particles"] = liquid->ActiveCount();
    nlohmann::json unlocked = nlohmann::json::object();
    if (auto* cups = game::CupManager::Instant()) unlocked["cups"] = Ids(cups->IDCupUnlock());
    if (auto* toppings = game::TopingManager::Instant()) unlocked["toppings"] = Ids(toppings->IDTopingUnlocks());
    if (auto* menu = game::MenuSelection::Instant()) unlocked["drinks"] = Ids(menu->_drinkLockID);
    game["unlocked"] = std::move(unlocked);
    nlohmann::json queued = nlohmann::json::array();
    if (auto* firebase = ZOLT::FireBaseManager::Instant()) queued = firebase->QueuedEvents();

    nlohmann::json remote = nlohmann::json::array();
    std::map<std::string, std::string> fetched;
    auto* local = LocalRemote();
    if (local) fetched = local->Fetched();
    // Merges three sources by key. A row has just the columns its sources supplied, so a key found
    // only in the defaults has no "fetched" or "active". The map also keeps the rows sorted by
    // key.
    std::map<std::string, nlohmann::json> rows;
    for (const auto& [k, v] : remoteDefaults_) rows[k]["default"] = v;
    for (const auto& [k, v] : fetched) rows[k]["fetched"] = v;
    auto& rc = sdk::remoteconfig::RemoteConfig::Get();
    for (const auto& k : rc.GetKeys()) rows[k]["active"] = rc.GetValue(k).StringValue();
    for (auto& [k, row] : rows) {
        row["key"] = k;
        remote.push_back(std::move(row));
    }

    nlohmann::json prefs = nlohmann::json::array();
    for (const auto& entry : engine::PlayerPrefs::Entries())
        prefs.push_back({{"key", entry.key}, {"type", entry.type}, {"value", entry.value}});

    nlohmann::json network = nlohmann::json::object();
    if (auto* med = e.GetSystem<sdk::TestMediationSdk>()) {
        for (size_t i = 0; i < med->Config().formats.size(); ++i) {
            // The position in `formats` is the MaxFormat value. The "rewarded" key used below has
            // to equal MaxFormatName for that format, or the early-close setting would land in an
            // entry of its own.
            const auto& f = med->Config().formats[i];
            network[sdk::MaxFormatName(static_cast<sdk::MaxFormat>(i))] = {
                {"fill_rate", f.fillRate}, {"latency_ms", f.latencyMs}, {"display_fail_rate", f.displayFailRate},
                {"watch_seconds", f.watchSeconds}, {"auto_close_ms", f.autoCloseMs}};
            if (static_cast<sdk::MaxFormat>(i) == sdk::MaxFormat::Rewarded)
                network["rewarded"]["early_close_ms"] = med->Config().rewardedEarlyCloseMs;
        }
    }
    return {{"game", std::move(game)},         {"queued", std::move(queued)}, {"remote", std::move(remote)},
            {"prefs", std::move(prefs)},       {"network", std::move(network)}};
}

// Reads what was added to the file since the last call; the caller holds tailMutex_. A missing
// file leaves the tail as it was.
void DevConsole::ReadNew(Tail& tail) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(tail.file, ec);
    if (ec) return;
    if (size < tail.offset) {  // a new file in its place: read it from the start
        tail.offset = 0;
        tail.partial.clear();
    }
    if (size == tail.offset) return;
    std::ifstream in(tail.file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(tail.offset));
    std::string chunk(static_cast<size_t>(size - tail.offset), '\0');
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The read may return less than the size suggested. The offset moves by what really arrived,
    // so the rest is picked up next time.
    chunk.resize(static_cast<size_t>(in.gcount()));
    tail.offset += chunk.size();
    tail.partial += chunk;
    size_t start = 0;
    // Only lines that have their line break are parsed. From "{}\n{\"a\"" the first gives a
    // record, and the unfinished rest waits in `partial` for its remaining bytes.
    for (size_t nl; (nl = tail.partial.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string line = tail.partial.substr(start, nl - start);
        if (line.empty()) continue;
        auto record = nlohmann::json::parse(line, nullptr, false);
        // A line that is not a JSON object is kept as text under "unreadable" instead of being
        // dropped.
        if (record.is_discarded() || !record.is_object()) record = {{"unreadable", line}};
        // Numbering goes on when the file is replaced, so a client's position stays meaningful.
        record["seq"] = tail.next++;
        tail.records.push_back(std::move(record));
        if (tail.records.size() > kRecordsKept) tail.records.pop_front();
    }
    tail.partial.erase(0, start);
}

// The bound is inclusive: a client that has seen number 41 asks for 42, and 0 returns all that is
// kept.
nlohmann::json DevConsole::Since(const Tail& tail, long long since) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : tail.records)
        if (r["seq"].get<long long>() >= since) out.push_back(r);
    return out;
}

nlohmann::json DevConsole::State(long long logSince, long long analyticsSince, long long adsSince) {
    std::shared_ptr<const Published> published;
    std::string capture;
    {
        std::lock_guard lock(publishedMutex_);
        // Copying the pointer keeps this snapshot alive while the game publishes newer ones, so
        // the JSON below is built without the lock.
        published = published_;
        capture = newestCapture_;
    }
    if (answerProbe_) answerProbe_();
    nlohmann::json out = published->snapshot;
    nlohmann::json log = nlohmann::json::array();
    for (const auto& line : published->log)
        if ((*line)["seq"].get<long long>() >= logSince) log.push_back(*line);
    out["log"] = std::move(log);
    {
        // Several workers may be answering at once, and ReadNew changes the tails.
        std::lock_guard lock(tailMutex_);
        ReadNew(analytics_);
        ReadNew(ads_);
        out["analytics"] = Since(analytics_, analyticsSince);
        out["ads"] = Since(ads_, adsSince);
    }
    // The client gets the file's name without its folder; the capture route finds the file by
    // itself.
    out["capture"] = capture.empty() ? "" : std::filesystem::path(capture).filename().string();
    return out;
}

// Called by BeginFrame, between frames, which is why the changes can reach into game objects
// directly. The request handler has already made sure that "op" is a text.
DevConsole::Result DevConsole::Apply(const nlohmann::json& c) {
    const std::string op = c.value("op", "");
    if (op == "ads") return ApplyAds(c);
    if (op == "remote") return ApplyRemote(c);
    if (op == "fetch") return ApplyFetch();
    if (op == "pref") return ApplyPref(c);
    if (op == "capture") return ApplyCapture();
    return {false, fmt::format("unknown change '{}' (ads, remote, fetch, pref, capture)", op)};
}

DevConsole::Result DevConsole::ApplyAds(const nlohmann::json& c) {
    auto* med = shell_.engine().GetSystem<sdk::TestMediationSdk>();
    if (!med) return {false, "this scene has no test ad network"};
    const std::string format = c.value("format", "");
    int index = -1;
    for (int i = 0; i < static_cast<int>(med->Config().formats.size()); ++i)
        if (format == sdk::MaxFormatName(static_cast<sdk::MaxFormat>(i))) index = i;
    if (index < 0) return {false, fmt::format("unknown ad format '{}'", format)};
    // Refers into the network's own configuration, so the assignments below change it in place.
    auto& f = med->Config().formats[static_cast<size_t>(index)];
    const std::string field = c.value("field", "");
    const auto value = c.contains("value") ? Number(c["value"]) : std::nullopt;
    if (!value) return {false, fmt::format("{} of {} needs a number, not {}", field, format,
                                           c.contains("value") ? Text(c["value"]) : "nothing")};
    const double v = *value;
    if (field == "fill_rate" || field == "display_fail_rate") {
        if (v < 0 || v > 1) return {false, fmt::format("{} is a chance from 0 to 1, not {}", field, v)};
        (field == "fill_rate" ? f.fillRate : f.displayFailRate) = v;
    } else if (field == "latency_ms") {
        // The range is checked before the cast to a whole number, which drops any fraction: 250.7
        // is stored as 250.
        if (v < 0 || v > 600000) return {false, fmt::format("latency_ms is 0 to 600000, not {}", v)};
        f.latencyMs = static_cast<long long>(v);
    } else if (field == "watch_seconds") {
        if (v < 0 || v > 600) return {false, fmt::format("watch_seconds is 0 to 600, not {}", v)};
        f.watchSeconds = v;
    } else if (field == "early_close_ms") {
        // The close control of a rewarded ad shows this long after the ad opens, before the
        // reward is earned (negative: only once it is earned).
        if (index != static_cast<int>(sdk::MaxFormat::Rewarded))
            return {false, "early_close_ms is a setting of the rewarded format only"};
        if (v > 600000) return {false, fmt::format("early_close_ms is at most 600000, not {}", v)};
        // Any negative number is stored as -1, so -250 and -0.5 mean the same.
        med->Config().rewardedEarlyCloseMs = v < 0 ? -1 : static_cast<long long>(v);
    } else if (field == "auto_close_ms") {
        // Negative: the ad waits for its close control.
        if (v > 600000) return {false, fmt::format("auto_close_ms is at most 600000, not {}", v)};
        f.autoCloseMs = v < 0 ? -1 : static_cast<long long>(v);
    } else {
        return {false, fmt::format("unknown ad network setting '{}' (fill_rate, latency_ms, display_fail_rate, "
                                   "watch_seconds, auto_close_ms, early_close_ms)",
                                   field)};
    }
    return {true, fmt::format("{} {} = {}", format, field, v)};
}

DevConsole::Result DevConsole::ApplyRemote(const nlohmann::json& c) {
    auto* local = LocalRemote();
    if (!local) return {false, "the remote configuration is not the local stand-in"};
    const std::string key = c.value("key", "");
    if (!c.contains("value")) return {false, fmt::format("remote '{}' needs a value", key)};
    auto known = remoteDefaults_;
    // Indexing adds a missing key with an empty value. The map serves here just as the set of
    // known keys, so a mistyped key is refused instead of creating a new override.
    for (const auto& k : sdk::remoteconfig::RemoteConfig::Get().GetKeys()) known[k];
    if (!known.count(key)) return {false, fmt::format("unknown remote key '{}'", key)};
    const std::string value = Text(c["value"]);
    // Sets what the local configuration will answer; the active value stays until a fetch brings
    // the new one in.
    local->SetOverride(key, value);
    return {true, fmt::format("remote {} = {} (answered by the next fetch)", key, value)};
}

DevConsole::Result DevConsole::ApplyFetch() {
    auto* firebase = ZOLT::FireBaseManager::Instant();
    if (!firebase) return {false, "this scene has no remote configuration"};
    firebase->FetchFireBase();
    // Reports that the fetch began, not how it ended.
    return {true, "fetch started"};
}

DevConsole::Result DevConsole::ApplyPref(const nlohmann::json& c) {
    const std::string key = c.value("key", "");
    if (!c.contains("value")) return {false, fmt::format("preference '{}' needs a value", key)};
    // The stored type decides how the value is written, so a change does not turn a number
    // preference into a text. It stays empty for an unknown key.
    std::string type;
    for (const auto& entry : engine::PlayerPrefs::Entries())
        if (entry.key == key) type = entry.type;
    // The unlock lists are stored only once something is unlocked; they may be written before.
    for (const std::string* list : {&game::CONSTANTS::CUP_keys, &game::CONSTANTS::TOPING_keys,
                                    &game::CONSTANTS::DRINK_keys, &game::CONSTANTS::CUPBUFFET_KEYS,
                                    &game::CONSTANTS::TOPPINGBUFFET_KEYS, &game::CONSTANTS::STRAW_KEYS})
        if (type.empty() && key == *list) type = "string";
    if (type.empty()) return {false, fmt::format("unknown preference key '{}'", key)};
    const std::string text = Text(c["value"]);
    if (type == "string") {
        engine::PlayerPrefs::SetString(key, text);
    } else {
        const auto v = Number(c["value"]);
        if (!v) return {false, fmt::format("preference '{}' holds a number ({}), not '{}'", key, type, text)};
        if (type == "int") {
            // Checked before the cast, because converting a double outside int's range is
            // undefined. The bound is the same both ways, so -2147483648 is refused too.
            if (*v != std::trunc(*v) || std::abs(*v) > 2147483647.0)
                return {false, fmt::format("preference '{}' holds a whole number, not {}", key, text)};
            engine::PlayerPrefs::SetInt(key, static_cast<int>(*v));
        } else {
            // Guards the narrowing to float in the same way.
            if (std::abs(*v) > FLT_MAX)
                return {false, fmt::format("preference '{}' holds a float, at most {} either way, not {}", key,
                                           FLT_MAX, text)};
            engine::PlayerPrefs::SetFloat(key, static_cast<float>(*v));
        }
    }
    return {true, fmt::format("preference {} = {}", key, text)};
}

DevConsole::Result DevConsole::ApplyCapture() {
    // The counter rises first, so the first file is console_1.png. A failed capture uses up its
    // number and leaves the newest capture as it was.
    const std::string path = shell_.CaptureNow(fmt::format("console_{}.png", ++captures_));
    if (path.empty()) return {false, "the capture could not be written (see the log)"};
    // Taken after the picture is written, so requests for the state do not wait for the encoding.
    std::lock_guard lock(publishedMutex_);
    newestCapture_ = path;
    return {true, "captured " + std::filesystem::path(path).filename().string()};
}

void DevConsole::Record(const nlohmann::json& command, const Result& result) {
    // The line goes through the log's sinks, so the page's own log shows the change as well.
    const std::string line = fmt::format("Console: {} {} -> {}", command.value("op", ""), command.dump(),
                                         result.ok ? result.message : "refused: " + result.message);
    if (result.ok)
        engine::Log::Info(line);
    else
        engine::Log::Warning(line);
    nlohmann::json record = {{"t", shell_.clock().Seconds()}, {"change", command}, {"ok", result.ok},
                             {"message", result.message}};
    // Opened for appending each time, so records of earlier runs stay. If it cannot be opened the
    // write does nothing and the check below logs it; the change itself stands.
    std::ofstream out(std::filesystem::path(dataDir_) / "console.jsonl", std::ios::app);
    out << record.dump() << '\n';
    if (!out) engine::Log::Error("Console: console.jsonl could not be written");
}

} // namespace app
