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
    /// Seeds the draws and makes SourceSeed give seeds made from `seed`: a run with a fixed
    /// seed draws the same numbers every time (virtual-clock runs, recordings and replays).
    static void SetFixedSeed(unsigned seed);
    /// Back to seeds from the system's entropy for the sources made from now on.
    static void ClearFixedSeed();
    /// A seed for a component's own random source: made from the fixed seed when one is set
    /// (the n-th source gets the n-th), else from the system's entropy.
    static unsigned SourceSeed();

private:
    static std::mt19937& Engine();
};

} // namespace game
