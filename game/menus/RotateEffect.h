#pragma once
// Spins its object about z at a steady speed (the rays behind the new-drink picture).
#include "engine/core/Component.h"

namespace game {

/// Each time it is enabled the object's world rotation is reset and the angle starts from 0; each
/// frame the angle moves by `_SpeedRotZ` degrees per second (scaled time) and is kept within
/// 0 to 360, so a negative speed turns the object clockwise without the angle running away.
/// `_SpeedRotY` is kept for the scene's settings; the rotation does not use it.
class RotateEffect : public engine::Component {
    ENGINE_COMPONENT(RotateEffect)
public:
    float rota = 0;
    float _SpeedRotZ = 50;
    float _SpeedRotY = 50;

    float Rota() const { return rota; }
    float SpeedRotZ() const { return _SpeedRotZ; }
    void SpeedRotZ(float speed) { _SpeedRotZ = speed; }

    void OnEnable() override;
    void Update() override;
    unsigned FrameCalls() const override { return kUpdate; }
};

} // namespace game
