#pragma once
// The framework's guard: the engine's guard (engine/core/Guard.h) in the framework's wording.
#include "engine/core/Guard.h"
#include "framework/core/Debug.h"
#include "framework/core/ErrorText.h"

#include <string>
#include <string_view>
#include <utility>

namespace ZOLT {

/// Runs `f`; what it throws is written through Debug::LogError as `prefix` + its full text
/// (ErrorText: "std::runtime_error: boom", or "unknown error") + `suffix`, and goes no further.
/// True when `f` returned normally.
template <class F>
bool Guarded(std::string_view prefix, std::string_view suffix, F&& f, Debug::Where where = Debug::Where()) {
    return engine::Guard(
        std::forward<F>(f),
        [&](const engine::Thrown& t) { return std::string(prefix) + ErrorText(t) + std::string(suffix); },
        [where](const std::string& line) { Debug::LogError(line, where); });
}

} // namespace ZOLT
