#pragma once
// The three ways of playing a drink.

namespace game {

/// `Play`: free preparation, all toppings offered, the player pours.
/// `Drink`: the chosen drink prepares itself (valves pour by themselves, its toppings drop).
/// `Buffet`: the step-by-step builder on the buffet table.
/// Stored as a 32-bit int with exactly these values.
enum class GameMode : int { Play = 0, Drink = 1, Buffet = 2 };

} // namespace game
