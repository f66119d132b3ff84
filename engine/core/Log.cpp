/*
 * Sends each log line to stderr and to the registered sinks, all under one process-wide mutex that
 * also guards the sink table. LogCapture is itself such a sink: it registers a callback on
 * construction, copies lines into its own list under a second mutex, and unregisters on
 * destruction.
 */
#include "engine/core/Log.h"

#include "engine/core/GameObject.h"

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
    // Built on first use, so logging also works from the constructors of other static objects.
    static LogState state;
    return state;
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

void Log::Write(LogLevel level, std::string_view text, const GameObject* context) {
    LogLine line{level, std::string(text), context ? context->name : std::string()};
    auto& s = State();
    // The lock is held while the sinks run and is not recursive, so a sink must not write to the
    // log or add or remove sinks.
    std::lock_guard lock(s.mutex);
    if (s.toStderr) {
        std::fprintf(stderr, "[%s] %s%s%s\n", LogLevelName(level), line.text.c_str(),
                     line.context.empty() ? "" : "  (", line.context.empty() ? "" : (line.context + ")").c_str());
    }
    for (auto& [id, sink] : s.sinks) {
        (void)id;
        sink(line);
    }
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids only count up, so a removed sink's id is not handed to a later one.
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

// RemoveSink waits for the log's mutex, so no Write is still inside the callback when the list and
// mutex it uses are destroyed.
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

// A line counts once however often it contains the part, and an empty part matches every line.
int LogCapture::Count(std::string_view part) const {
    std::lock_guard lock(mutex_);
    int n = 0;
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
