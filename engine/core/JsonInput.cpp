/*
 * Bounds the nesting of JSON text before it is parsed and of JSON values before they are dumped.
 * ParseJson scans the raw characters and builds a document only when they pass; JsonText measures
 * a finished value with JsonDepth, which walks it with a stack of its own instead of recursion.
 */
#include "engine/core/JsonInput.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

namespace {

// The deepest bracket nesting of the text, strings skipped: a linear scan before the parse, so
// the deep part is never built (and the parse keeps nlohmann's own speed).
std::size_t TextDepth(std::string_view text) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is passed over whatever it is, so an escaped quote
            // does not end the string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closer at depth 0 is ignored because the unsigned count would wrap round; the
            // parser rejects such text afterwards.
            --depth;
        }
    }
    return deepest;
}

} // namespace

nlohmann::json ParseJson(std::string_view text, std::string* error) {
    if (TextDepth(text) > kMaxJsonDepth) {
        if (error) *error = fmt::format("nested deeper than {} levels", kMaxJsonDepth);
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
    }
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

std::size_t JsonDepth(const nlohmann::json& value) {
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::json*, std::size_t>> open{{&value, 0}};
    while (!open.empty()) {
        auto [v, depth] = open.back();
        open.pop_back();
        if (!v->is_structured()) continue;
        // For [[1]] the outer list is popped with depth 0 and gives 1, the inner one with depth 1
        // gives 2, and the scalar is skipped.
        deepest = std::max(deepest, depth + 1);
        for (const auto& child : *v) open.emplace_back(&child, depth + 1);
    }
    return deepest;
}

std::string JsonText(const nlohmann::json& value) {
    if (JsonDepth(value) <= kMaxJsonDepth) return value.dump();
    return fmt::format("({} nested deeper than {} levels)", value.is_array() ? "a list" : "an object", kMaxJsonDepth);
}

} // namespace engine
