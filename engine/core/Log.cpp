/*
 * Turns each logged text into a LogLine, with an origin worked out from the caller's source path
 * and a notice mark from a counter of the writing thread, and hands it to stderr and the
 * registered sinks. Sinks, ids and the stderr switch sit in one process-wide state behind one
 * mutex, which stays locked during delivery. LogCapture is itself such a sink: it registers on
 * construction, stores copies under its own mutex and unregisters on destruction.
 */
#include "engine/core/Log.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int next = 1;
    bool toStderr = true;
};

LogState& State() {
    static LogState state;
    return state;
}

// A counter rather than a flag, so notices may nest: with two alive it is 2, and the end of the
// inner one leaves 1, still a notice. It is per thread, so a LogNotice must end on the thread that
// began it.
thread_local int noticeDepth = 0;

// Indexed by the value of LogOrigin, so the order must follow the enum: index 3 is "ads" because
// LogOrigin::Ads is 3.
constexpr std::array<const char*, kLogOriginCount> kOriginNames = {"app", "engine", "framework", "ads",
                                                                   "analytics", "sdk", "game", "console"};

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
    for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        if (SameWord(name, LogLevelName(l))) return l;
    return std::nullopt;
}

const char* LogOriginName(LogOrigin origin) {
    const auto i = static_cast<size_t>(origin);
    return i < kOriginNames.size() ? kOriginNames[i] : "app";
}

std::optional<LogOrigin> ParseLogOrigin(std::string_view name) {
    for (size_t i = 0; i < kOriginNames.size(); ++i)
        if (SameWord(name, kOriginNames[i])) return static_cast<LogOrigin>(i);
    return std::nullopt;
}

LogOrigin LogOriginOfSource(std::string_view file) {
    // The folders of the path, last first: the nearest one that names a layer decides, with the
    // folder (or file) below it.
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Running one step past the end closes the last part; empty parts from a leading or doubled
    // slash are dropped.
    for (size_t i = 0; i <= file.size(); ++i)
        if (i == file.size() || file[i] == '/' || file[i] == '\\') {
            if (i > start) parts.push_back(file.substr(start, i - start));
            start = i + 1;
        }
    // For engine/core/Log.cpp the pair (core, Log.cpp) names no layer, then (engine, core) gives
    // Engine. In /home/game/tests/a.cpp the pair (tests, a.cpp) ends the search with App before
    // game is reached.
    for (size_t k = parts.size(); k >= 2; --k) {
        const std::string_view layer = parts[k - 2], below = parts[k - 1];
        auto is = [&](std::initializer_list<std::string_view> names) {
            return std::find(names.begin(), names.end(), below) != names.end();
        };
        // The repository's other top folders end the search (the checkout may sit in a folder
        // named like a layer).
        if (layer == "tests" || layer == "tools" || layer == "bench" || layer == "fuzz") break;
        if (layer == "engine") return below == "platform" ? LogOrigin::App : LogOrigin::Engine;
        if (layer == "framework") {
            if (below == "ads") return LogOrigin::Ads;
            if (below == "analytics") return LogOrigin::Analytics;
            return LogOrigin::Framework;
        }
        if (layer == "sdk") {
            if (is({"mediation", "mobileads"})) return LogOrigin::Ads;
            if (is({"analytics", "remoteconfig", "attribution"})) return LogOrigin::Analytics;
            return LogOrigin::Sdk;
        }
        if (layer == "game") return LogOrigin::Game;
        if (layer == "app") {
            if (below.starts_with("DevConsole")) return LogOrigin::Console;
            if (below.starts_with("main.") || below.starts_with("CommandLine") || below.starts_with("AttractRun"))
                return LogOrigin::App;
            return LogOrigin::Game;
        }
    }
    return LogOrigin::App;
}

LogNotice::LogNotice() { ++noticeDepth; }
LogNotice::~LogNotice() { --noticeDepth; }

void Log::Write(LogLevel level, std::string_view text, const GameObject* context, Where where) {
    // Built before locking, so path parsing and copying hold up no other thread; a null file
    // counts as an empty path, which gives App.
    LogLine line{level, std::string(text), context ? context->name : std::string(),
                 LogOriginOfSource(where.file ? where.file : ""), noticeDepth > 0};
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.toStderr) {
        std::fprintf(stderr, "[%s] %s%s%s\n", LogLevelName(level), line.text.c_str(),
                     line.context.empty() ? "" : "  (", line.context.empty() ? "" : (line.context + ")").c_str());
    }
    for (auto& [id, sink] : s.sinks) {
        (void)id;
        // Runs with the log's mutex held, in the order of the ids. A sink must not call Log
        // itself: the mutex is not recursive, and the call would lock it again.
        sink(line);
    }
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.next++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetStderr(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

LogCapture::LogCapture() {
    id_ = Log::AddSink([this](const LogLine& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

// RemoveSink takes the log's mutex, so once it returns no delivery is still writing to lines_ and
// the members can go.
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

int LogCapture::Count(std::string_view part) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    // Counts lines, not occurrences: a part found twice in one line adds 1, and an empty part
    // matches each line.
    for (auto& l : lines_)
        if (l.text.find(part) != std::string::npos) ++n;
    return n;
}

int LogCapture::Count(std::string_view part, LogLevel level) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& l : lines_)
        if (l.level == level && l.text.find(part) != std::string::npos) ++n;
    return n;
}

std::string LogCapture::Text() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (auto& l : lines_) out += std::string("[") + LogLevelName(l.level) + "] " + l.text + "\n";
    return out;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace engine
