/*
 * Keeps its own angle and writes it out whole each frame.
 */
#include "game/menus/RotateEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <cmath>

namespace game {

void RotateEffect::OnEnable() {
    transform().SetEulerAngles({0, 0, 0});
    rota = 0;
}

void RotateEffect::Update() {
    rota = std::fmod(rota + engine::Time::DeltaTime() * _SpeedRotZ, 360.0f);
    // fmod keeps the sign, so turning from 10 by -30 gives -20, stored as 340.
    if (rota < 0) rota += 360.0f;
    if (rota >= 360.0f) rota = 0;   // -tiny + 360 rounds up to 360
    transform().SetEulerAngles({0, 0, rota});
}

} // namespace game
