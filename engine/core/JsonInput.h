#pragma once
// JSON from outside the program (content files, bundles, the services file, remote values,
// translation tables) read and written back without deep recursion. nlohmann copies and dumps a
// value recursively, once per level of nesting, so a small file of a million '[' (valid JSON)
// would overflow the stack as soon as a reader copies or quotes it. Readers of outside JSON parse
// with ParseJson, which refuses such nesting, and quote values in error lines with JsonText.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// How deep outside JSON may nest; far beyond any file we write.
constexpr std::size_t kMaxJsonDepth = 64;

/// The document in `text`, or a discarded value (is_discarded()) when it is not valid JSON or nests
/// deeper than kMaxJsonDepth; `error`, when given, then says which ("nested deeper than 64 levels",
/// or the reader's message).
nlohmann::json ParseJson(std::string_view text, std::string* error = nullptr);

/// The deepest nesting of `value` (a scalar is 0, [] is 1, [[1]] is 2), counted without recursion.
std::size_t JsonDepth(const nlohmann::json& value);

/// value.dump() when `value` nests at most kMaxJsonDepth levels; otherwise a short mark such as
/// "(a list nested deeper than 64 levels)". Meant for error lines.
std::string JsonText(const nlohmann::json& value);

} // namespace engine
