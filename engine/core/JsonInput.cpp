#include "engine/core/JsonInput.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

nlohmann::json ParseJson(std::string_view text, std::string* error) {
    bool tooDeep = false;
    // Values past the limit are dropped as they are read, so the deep part is never built.
    const auto limit = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth >= static_cast<int>(kMaxJsonDepth)) {  // depth counts from 0 at the top level
            tooDeep = true;
            return false;
        }
        return true;
    };
    try {
        auto doc = nlohmann::json::parse(text, limit);
        if (!tooDeep) return doc;
        if (error) *error = fmt::format("nested deeper than {} levels", kMaxJsonDepth);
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
