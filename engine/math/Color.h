#pragma once
// Colours are four floats, red, green, blue, alpha, each from 0 to 1 — a glm::vec4, so the
// renderer, the UI and the game pass the same type without conversions.
#include <glm/vec4.hpp>

#include <optional>
#include <string_view>

namespace engine {

using Color = glm::vec4;

namespace colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color clear{0, 0, 0, 0};
inline constexpr Color red{1, 0, 0, 1};
inline constexpr Color green{0, 1, 0, 1};
inline constexpr Color blue{0, 0, 1, 1};
inline constexpr Color yellow{1, 0.92f, 0.016f, 1};
inline constexpr Color magenta{1, 0, 1, 1};
inline constexpr Color gray{0.5f, 0.5f, 0.5f, 1};
} // namespace colors

/// "#RRGGBB" or "#RRGGBBAA" (the '#' optional); nothing for anything else.
std::optional<Color> ColorFromHex(std::string_view hex);
/// An HTML hexadecimal colour: '#' then 3, 4, 6 or 8 hex digits (RGB, RGBA, RRGGBB,
/// RRGGBBAA; a single digit d stands for dd; alpha 1 when absent). Nothing for anything else,
/// a missing '#' or surrounding spaces and line breaks included.
std::optional<Color> ColorFromHtmlHex(std::string_view text);
/// Component-wise blend, t clamped to 0..1.
Color LerpColor(const Color& a, const Color& b, float t);

} // namespace engine
