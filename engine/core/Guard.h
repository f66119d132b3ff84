#pragma once
// The one guard around a call into code that may throw (game components, callbacks, jobs): what
// it throws is written as one error line and goes no further, so one bad call stops neither the
// frame, the worker nor the queue that made it.
#include "engine/core/Log.h"

#include <concepts>
#include <exception>
#include <string>
#include <utility>

namespace engine {

/// What a guarded call threw, for the line its guard writes.
struct Thrown {
    /// The exception; null when what was thrown is no std::exception.
    const std::exception* error = nullptr;
    /// "<type>: <message>" (the type as the compiler names it), or "unknown error".
    std::string Text() const;
    /// The exception's message alone, or "unknown error".
    std::string Message() const;
};

/// Runs `f`. When it throws, `text(const Thrown&)` builds the line and `write(line)` writes it;
/// the text is built only then, so a guard around a per-frame call costs nothing else. True when
/// `f` returned normally.
template <class F, class Text, class Write>
    requires std::invocable<Write, std::string>
bool Guard(F&& f, Text&& text, Write&& write) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        write(std::string(text(Thrown{&e})));
    } catch (...) {
        write(std::string(text(Thrown{})));
    }
    return false;
}

/// The same, writing the line to the log as an error about `context`, from the caller's place
/// in the source (which gives the line its origin).
template <class F, class Text>
bool Guard(F&& f, Text&& text, const GameObject* context = nullptr, LogSource where = LogSource()) {
    return Guard(std::forward<F>(f), std::forward<Text>(text),
                 [context, where](const std::string& line) { Log::Error(line, context, where); });
}

} // namespace engine
