#pragma once
// The scale of the art set, for code that loads a sprite without reading the content.

namespace game {

/// Pixels per world unit of every sprite of the art set.
inline constexpr float kPixelsPerUnit = 50.0f;

} // namespace game
