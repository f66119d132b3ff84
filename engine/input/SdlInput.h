#pragma once
// The input backend of the desktop and device builds: SDL's mouse, touch, keyboard and
// accelerometer, with keys and the mouse standing in for the accelerometer on a desktop.
#include "engine/core/Clock.h"
#include "engine/input/InputBackend.h"
#include "engine/input/VirtualDevice.h"

#include <glm/glm.hpp>

#include <functional>

union SDL_Event;
struct _SDL_Sensor;

namespace engine {

/// Listens to SdlEvents (the app shell drains SDL's queue once per frame, before the engine's
/// input step) and samples the accelerometer in BeginFrame. Focus loss and the app going to the
/// background cancel every contact and release every button.
/// Positions are converted to screen pixels of the window's renderer output (high-DPI aware),
/// origin lower-left, y up. Mouse events that SDL synthesises from touches are ignored: fingers
/// drive the primary pointer themselves.
///
/// Without an accelerometer (a desktop) the device is simulated (VirtualDevice):
///   Left / Right arrow (or A / D) held   turn the device left / right at 90 degrees per second
///   Down arrow (or U)                    turn it upside down, or upright again
///   Up arrow (or R)                      upright
///   S                                    shake for half a second
///   right mouse button held + drag       turn it by half a degree per pixel moved sideways
/// These keys still reach the game through Input::GetKeyDown.
class SdlInput : public InputBackend {
public:
    /// Opens the first accelerometer SDL knows of, if any (initialises SDL's sensor subsystem).
    explicit SdlInput(Clock& clock);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void Sample(Engine&) override;
    /// Feeds one event for the coming frame; answers whether it was an input event.
    bool HandleEvent(const SDL_Event& e);

    /// One change an event made to the coming frame's input, as a recorder sees it: a pointer
    /// button (`id` 0 primary, 1 right, 2 middle) or key (`id` a KeyCode) going down or up, the
    /// pointer or a finger (`id` SDL's finger number) moving, touching or lifting, every contact
    /// cancelled (focus lost), and a shake of the simulated device starting.
    struct Change {
        enum class Kind { Button, Move, FingerDown, FingerMove, FingerUp, Key, Cancel, Shake };
        Kind kind = Kind::Move;
        long long id = 0;
        bool down = false;
        glm::vec2 position{0.0f};
    };
    /// Called with every change as the event that makes it is handled (empty: nobody).
    void SetChangeListener(std::function<void(const Change&)> listener) { onChange_ = std::move(listener); }

    bool HasAccelerometer() const { return sensor_ != nullptr; }
    /// An SDL accelerometer reading (m/s², the reaction to gravity: +9.81 on y when upright)
    /// as the game's acceleration (units of gravity, the pull: (0, -1, 0) upright). Readings
    /// that are not finite give the upright value.
    static glm::vec3 FromSensor(const float reading[3]);
    /// The simulated device (used when there is no accelerometer).
    VirtualDevice& Virtual() { return virtual_; }

    static constexpr float kTurnSpeed = 90.0f;         ///< degrees per second while a key is held
    static constexpr float kMouseTurn = 0.5f;          ///< degrees per pixel
    static constexpr float kShakeSeconds = 0.5f;

private:
    glm::vec2 ToScreen(unsigned windowId, int x, int y) const;
    glm::vec2 FingerToScreen(unsigned windowId, float nx, float ny) const;
    void SimulateKeys(int key, bool pressed);
    void Tell(Change::Kind kind, long long id, bool down, glm::vec2 position = glm::vec2(0.0f)) {
        if (onChange_) onChange_(Change{kind, id, down, position});
    }

    Clock& clock_;
    int listener_ = 0;
    Clock::Duration last_{};
    bool started_ = false;
    _SDL_Sensor* sensor_ = nullptr;
    VirtualDevice virtual_;
    int turning_ = 0;          // -1 left, +1 right, 0 none
    bool leftHeld_ = false, rightHeld_ = false;
    bool mouseTilting_ = false;
    float lastTiltX_ = 0;
    std::function<void(const Change&)> onChange_;
};

} // namespace engine
