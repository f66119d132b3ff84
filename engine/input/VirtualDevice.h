#pragma once
// A phone simulated without sensors: how far it is turned and whether it is being shaken.
#include <glm/glm.hpp>

namespace engine {

/// Used by the desktop keys of SdlInput and by the tilt and shake commands of ScriptedInput.
/// The device only turns in the plane of the screen (roll): 0 degrees is upright in portrait,
/// positive angles turn it clockwise (its top towards the right), -90 lies on its left side,
/// 180 is upside down. A shake adds a jolt of `kShakeStrength` g through the screen (z) that
/// flips its sign every sampled frame, so the acceleration's length exceeds 3 g while the shake
/// lasts, however the device is turned.
class VirtualDevice {
public:
    static constexpr float kShakeStrength = 4.0f;

    /// Roll angle in degrees; any value is accepted and kept within -180..180.
    float Roll() const { return roll_; }
    void SetRoll(float degrees);
    void TurnBy(float degrees) { SetRoll(roll_ + degrees); }

    /// Shakes for `seconds` from now (a later call replaces an earlier one).
    void Shake(float seconds) { shakeLeft_ = seconds > 0 ? seconds : 0; }
    bool Shaking() const { return shakeLeft_ > kEndSlack; }

    /// Advances the shake by `dt` seconds and returns the acceleration for the new frame.
    glm::vec3 Sample(float dt);

private:
    /// Frame times add up with rounding errors; what is left below this ends the shake.
    static constexpr float kEndSlack = 1e-4f;
    float roll_ = 0;
    float shakeLeft_ = 0;
    bool shakeSign_ = false;
};

} // namespace engine
