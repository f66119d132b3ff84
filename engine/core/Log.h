#pragma once
// The platform log: every line of the engine, the stand-ins and the framework ends here.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

enum class LogLevel { Info, Warning, Error };

/// Returns "info", "warning" or "error".
const char* LogLevelName(LogLevel level);
/// The level named "info", "warning" or "error" (case does not matter); nothing otherwise.
std::optional<LogLevel> ParseLogLevel(std::string_view name);

/// Who wrote a line: the part of the program it comes from. The platform log files each origin
/// under its own SDL log category (SDL_LOG_CATEGORY_CUSTOM + the origin's value), so it can be
/// filtered by origin. Worked out from the source file of the call (LogOriginOfSource), so a new
/// line gets its origin without saying so.
enum class LogOrigin {
    App,        ///< the shell around the engine: command line, window, frames, captures
    Engine,     ///< engine/: scene, physics, liquid, rendering, audio, input, preferences, ...
    Framework,  ///< the framework's start-up, loading, languages and rating
    Ads,        ///< the ad facade, the mediator and the ad SDK stand-ins
    Analytics,  ///< events, remote configuration and attribution, and their SDK stand-ins
    Sdk,        ///< the other platform SDK stand-ins and their configuration
    Game,       ///< the game and its scene
    Console,    ///< the developer console
};
inline constexpr int kLogOriginCount = 8;
/// "app", "engine", "framework", "ads", "analytics", "sdk", "game" or "console".
const char* LogOriginName(LogOrigin origin);
std::optional<LogOrigin> ParseLogOrigin(std::string_view name);
/// The origin of a line written in the source file `file` (a path in the source tree, as
/// LogSource gives it): the folder it sits in decides.
LogOrigin LogOriginOfSource(std::string_view file);

/// One line as the sinks receive it. `context` names the scene object the line concerns
/// (empty when none was given); the object itself is not kept, so a sink may run on any thread.
struct LogLine {
    LogLevel level;
    std::string text;
    std::string context;
    LogOrigin origin = LogOrigin::App;
    /// Written at `level` but reporting no failure (see LogNotice): the platform log shows it
    /// as information; every record keeps `level`.
    bool notice = false;
};

/// Where a line is written from. Its default is the file of the code that calls (the compiler's
/// __builtin_FILE in a default argument, which GCC and Clang both give the caller's file), so
/// a default argument `LogSource where = LogSource()` names the caller without its help.
struct LogSource {
    const char* file;
    explicit constexpr LogSource(const char* f = __builtin_FILE()) : file(f) {}
};

/// Process-wide log with replaceable sinks. Thread-safe: a line is delivered to every sink under
/// one lock, so lines from worker threads never interleave. The default sink writes to stderr;
/// the app shell swaps in SDL_Log (logcat on Android) and a file sink.
class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    using Where = LogSource;
    /// `where` is the caller's place in the source; it gives the line's origin.
    static void Write(LogLevel level, std::string_view text, const GameObject* context = nullptr,
                      Where where = Where());
    static void Info(std::string_view text, const GameObject* context = nullptr, Where where = Where()) {
        Write(LogLevel::Info, text, context, where);
    }
    static void Warning(std::string_view text, const GameObject* context = nullptr, Where where = Where()) {
        Write(LogLevel::Warning, text, context, where);
    }
    static void Error(std::string_view text, const GameObject* context = nullptr, Where where = Where()) {
        Write(LogLevel::Error, text, context, where);
    }

    /// Adds a sink; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    /// Turns the built-in stderr sink on or off (tests switch it off to keep output readable).
    static void SetStderr(bool on);
};

/// While one lives, the lines its thread writes are notices (LogLine::notice): lines written
/// at error or warning level because the game's design says so, that report no failure. They
/// stay as written everywhere they are recorded; only the platform log treats them as
/// information.
class LogNotice {
public:
    LogNotice();
    ~LogNotice();
    LogNotice(const LogNotice&) = delete;
    LogNotice& operator=(const LogNotice&) = delete;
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
