#pragma once
// Whether the current level has been started by a landed topping.

namespace game {

/// `Stop` from level start until the first topping lands, `Playing` after that.
/// Stored as a 32-bit int with exactly these values.
enum class GameState : int { Playing = 0, Stop = 1 };

} // namespace game
