#pragma once
// The framework's log class: every line goes to the platform log and, once the notice panel is
// active, is mirrored on it with a timestamp (errors red, warnings yellow).
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace ZOLT {

/// Static operations only. Safe to call from any thread: off the main thread only the
/// platform-log write happens at once; the notice line is handed to the main thread through
/// MainThreadQueue and appended there.
class Debug {
public:
    /// Suffix appended to every message ("" by default).
    static inline std::string _hr;

    /// The caller's place in the source (filled in by default) gives the line's origin in the
    /// platform log.
    using Where = engine::Log::Where;

    template <class M> static void Log(const M& message, Where where = Where()) {
        Write(Kind::Log, Text(message), nullptr, false, where);
    }
    template <class M>
    static void Log(const M& message, const engine::GameObject* context, Where where = Where()) {
        Write(Kind::Log, Text(message), context, true, where);
    }
    template <class M> static void LogError(const M& message, Where where = Where()) {
        Write(Kind::Error, Text(message), nullptr, false, where);
    }
    template <class M>
    static void LogError(const M& message, const engine::GameObject* context, Where where = Where()) {
        Write(Kind::Error, Text(message), context, true, where);
    }
    template <class M> static void LogWarning(const M& message, Where where = Where()) {
        Write(Kind::Warning, Text(message), nullptr, false, where);
    }
    template <class M>
    static void LogWarning(const M& message, const engine::GameObject* context, Where where = Where()) {
        Write(Kind::Warning, Text(message), context, true, where);
    }

    /// "h:mm:ss tt"-style formatting of a local time: h = 12-hour hour without leading zero,
    /// mm/ss two digits, tt = AM/PM, every other character copied.
    static std::string FormatTime(std::string_view format, int hour24, int minute, int second);

    /// The text form of a message: strings as they are, booleans "True"/"False", numbers and
    /// anything fmt can print through fmt.
    template <class M> static std::string Text(const M& m) {
        if constexpr (std::is_same_v<M, bool>) return m ? "True" : "False";
        else if constexpr (std::is_convertible_v<const M&, std::string_view>) return std::string(std::string_view(m));
        else return fmt::format("{}", m);
    }

    /// The notice line Debug builds for a message (exposed for tests).
    enum class Kind { Log, Error, Warning };
    static std::string NoticeLine(Kind kind, const std::string& text, bool withContext, int hour24, int minute,
                                  int second);

private:
    static void Write(Kind kind, const std::string& message, const engine::GameObject* context, bool withContext,
                      Where where);
};

} // namespace ZOLT
