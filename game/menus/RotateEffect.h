#pragma once
// Spins an object about z at a steady speed (a shine behind a reward, a loading wheel).
#include "engine/core/Component.h"

namespace game {

/// Each showing starts upright; the angle grows by `_SpeedRotZ` degrees per second (negative
/// turns clockwise) and is kept within 0..360. The world rotation is set, not added to.
class RotateEffect : public engine::Component {
    ENGINE_COMPONENT(RotateEffect)
public:
    float rota = 0;
    float _SpeedRotZ = 50;
    /// Kept for the scene; the spin is about z only.
    float _SpeedRotY = 50;

    float Rota() const { return rota; }
    float SpeedRotZ() const { return _SpeedRotZ; }
    void SpeedRotZ(float degreesPerSecond) { _SpeedRotZ = degreesPerSecond; }

    void OnEnable() override;
    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }
};

} // namespace game
