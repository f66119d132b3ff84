#include "game/play/GameRandom.h"

namespace game {

std::mt19937& GameRandom::Engine() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

int GameRandom::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Engine());
}

float GameRandom::Range(float min, float max) {
    if (max <= min) return min;
    // Closed interval: the next representable value above max makes max itself reachable.
    return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(Engine());
}

void GameRandom::Seed(unsigned seed) { Engine().seed(seed); }

} // namespace game
