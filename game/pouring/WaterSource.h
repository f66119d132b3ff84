#pragma once
// A stand-alone drip source: while switched on it drops a copy of its particle template every
// frame. No game code drives it; a scene may place one for decoration.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "framework/core/Singleton.h"

#include "game/play/GameRandom.h"

#include <random>

namespace game {

/// The single WaterSource of a scene (ZOLT::Singleton). Each frame while `_isSpawning` is true a
/// new instance of `_waterPartical` is made at the source's world position, as a child of the
/// source, turned about z by a whole number of degrees drawn uniformly from 0 to 89. The copies
/// belong to the scene (under the source); the source never removes them. Without a template it
/// logs an error once and makes nothing.
class WaterSource : public ZOLT::Singleton<WaterSource> {
    ENGINE_COMPONENT(WaterSource)
public:
    /// Template of one particle (kept outside the running scene).
    engine::Ref<engine::GameObject> _waterPartical;
    bool _isSpawning = false;

    /// Switches the source on or off.
    void SpawWater(bool isSpawning);

    /// Seeds the angle draws (tests make them repeatable).
    void Seed(unsigned seed) { rng_.seed(seed); }

    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }

private:
    std::minstd_rand rng_{GameRandom::SourceSeed()};
    bool warned_ = false;
};

} // namespace game
