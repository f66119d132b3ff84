#include "engine/input/VirtualDevice.h"

#include <cmath>

namespace engine {

void VirtualDevice::SetRoll(float degrees) {
    if (!std::isfinite(degrees)) return;
    float r = std::fmod(degrees, 360.0f);
    if (r > 180.0f) r -= 360.0f;
    if (r < -180.0f) r += 360.0f;
    roll_ = r;
}

glm::vec3 VirtualDevice::Sample(float dt) {
    float rad = glm::radians(roll_);
    // Gravity seen by the device: straight down the screen when upright, towards the screen's
    // right edge when the device is turned clockwise by 90 degrees.
    glm::vec3 a{std::sin(rad), -std::cos(rad), 0.0f};
    if (shakeLeft_ > kEndSlack) {
        shakeSign_ = !shakeSign_;
        a.z += shakeSign_ ? kShakeStrength : -kShakeStrength;
        shakeLeft_ -= dt > 0 ? dt : 0;
    }
    return a;
}

} // namespace engine
