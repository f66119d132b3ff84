#pragma once
// The platform log: every line of the engine, the stand-ins and the framework ends here.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

enum class LogLevel { Info, Warning, Error };

/// Returns "info", "warning" or "error".
const char* LogLevelName(LogLevel level);

/// One line as the sinks receive it. `context` names the scene object the line concerns
/// (empty when none was given); the object itself is not kept, so a sink may run on any thread.
struct LogLine {
    LogLevel level;
    std::string text;
    std::string context;
};

/// Process-wide log with replaceable sinks. Thread-safe: a line is delivered to every sink under
/// one lock, so lines from worker threads never interleave. The default sink writes to stderr;
/// the app shell swaps in SDL_Log (logcat on Android) and a file sink.
class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void Write(LogLevel level, std::string_view text, const GameObject* context = nullptr);
    static void Info(std::string_view text, const GameObject* context = nullptr) { Write(LogLevel::Info, text, context); }
    static void Warning(std::string_view text, const GameObject* context = nullptr) { Write(LogLevel::Warning, text, context); }
    static void Error(std::string_view text, const GameObject* context = nullptr) { Write(LogLevel::Error, text, context); }

    /// Adds a sink; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    /// Turns the built-in stderr sink on or off (tests switch it off to keep output readable).
    static void SetStderr(bool on);
};

/// Collects every line written while it lives. Tests use it to read the log of a scenario.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    /// Number of captured lines containing `part` (at `level`, when given).
    int Count(std::string_view part) const;
    int Count(std::string_view part, LogLevel level) const;
    bool Contains(std::string_view part) const { return Count(part) > 0; }
    /// Every captured line, one per row, for failure messages.
    std::string Text() const;
    void Clear();

private:
    int id_;
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

} // namespace engine
