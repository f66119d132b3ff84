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

namespace {
struct FixedSeed {
    bool on = false;
    unsigned seed = 0;
    unsigned sources = 0;
};
FixedSeed& Fixed() {
    static FixedSeed f;
    return f;
}
} // namespace

void GameRandom::SetFixedSeed(unsigned seed) {
    Fixed() = FixedSeed{true, seed, 0};
    Seed(seed);
}

void GameRandom::ClearFixedSeed() { Fixed() = FixedSeed{}; }

unsigned GameRandom::SourceSeed() {
    FixedSeed& f = Fixed();
    if (!f.on) return std::random_device{}();
    // Distinct, repeatable seeds, one per source in the order they are made.
    std::seed_seq seq{f.seed, ++f.sources};
    unsigned out = 0;
    seq.generate(&out, &out + 1);
    return out;
}

} // namespace game
