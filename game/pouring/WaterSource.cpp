/*
 * Clones a template once per frame while a flag is set; the flag is tested first, so a source that
 * is off makes no random draw and logs nothing.
 */
#include "game/pouring/WaterSource.h"

#include "engine/core/Scene.h"
#include "framework/core/Debug.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

void WaterSource::SpawWater(bool isSpawning) { _isSpawning = isSpawning; }

void WaterSource::Update() {
    if (!_isSpawning) return;
    engine::GameObject* tmpl = _waterPartical.Get();
    if (!tmpl) {
        if (!warned_) ZOLT::Debug::LogError("WaterSource: no particle template; nothing is spawned");
        warned_ = true;
        return;
    }
    // Both ends are included, so 89 can be drawn and 90 cannot.
    const int degrees = std::uniform_int_distribution<int>(0, 89)(rng_);
    const glm::quat rot = glm::angleAxis(glm::radians(static_cast<float>(degrees)), glm::vec3(0, 0, 1));
    engine::Instantiate(tmpl, transform().Position(), rot, &transform());
}

} // namespace game
