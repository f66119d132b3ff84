#pragma once
// The game's one source of random draws (topping counts and angles, refill positions, idle
// animations), seedable so a scenario can be replayed exactly.
#include <random>

namespace game {

class GameRandom {
public:
    /// Uniform whole number from `min` (inclusive) to `maxExclusive` (exclusive).
    static int Range(int min, int maxExclusive);
    /// Uniform real from `min` to `max`, both ends included.
    static float Range(float min, float max);
    static void Seed(unsigned seed);

private:
    static std::mt19937& Engine();
};

} // namespace game
