#pragma once
// The colour markup of labels: <color=red>…</color>, <color=#00FF00>…</color>, nested.
#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A run of text in one colour.
struct TextSpan {
    std::string text;
    glm::vec4 color{1.0f};
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

/// Parses colour tags. Colours: a name (red, yellow, green, blue, white, black, grey/gray, cyan,
/// magenta, orange, purple, brown, lime, navy, teal, olive, maroon, silver, aqua, fuchsia,
/// lightblue, darkblue, pink) or #RRGGBB / #RRGGBBAA, optionally in double quotes. A tag that is not a
/// well-formed colour tag, an opening tag never closed and a closing tag never opened are kept
/// as plain text, so a label never loses characters. Adjacent spans of one colour are merged;
/// empty spans are dropped.
class RichText {
public:
    static std::vector<TextSpan> Parse(std::string_view text, const glm::vec4& baseColor);
    /// The colour of a tag value ("red", "#FF0000", "#FF000080"); nullopt when unknown.
    static std::optional<glm::vec4> ParseColor(std::string_view value);
    /// The text without the tags that Parse would apply.
    static std::string StripTags(std::string_view text);
};

} // namespace engine
