#pragma once
// What a buffet item is: which manager applies it and which unlock list guards it.

namespace game {

/// Stored as a 32-bit int with exactly these values.
enum class TypeItem : int { Cup = 0, Topping = 1, Straw = 2 };

} // namespace game
