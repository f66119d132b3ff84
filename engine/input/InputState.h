#pragma once
// What the input devices did during one frame, built from raw events by a backend.
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

#include <glm/glm.hpp>

#include <array>
#include <vector>

namespace engine {

/// Backends feed raw events between frames (button changes, finger contacts, keys, the device's
/// acceleration) and call NewFrame() before feeding the events of the next frame. The rules are
/// the same for every backend:
///  - a pointer button pressed and released within one frame reads as down and up in that frame
///    and not held;
///  - the first finger to touch while mouse button 0 is not held drives the primary pointer
///    (button 0 and the position) until it lifts;
///  - a finger that touches and lifts within one frame is reported Began in that frame and Ended
///    in the next, so every contact is seen at least once in the touch list;
///  - an Ended or Canceled touch stays in the list for the frame it ended in and is gone after.
class InputState {
public:
    static constexpr int kButtons = 3;  // 0 left / primary, 1 right, 2 middle

    // --- reading (the current frame) ---
    bool ButtonDown(int button) const { return Valid(button) && buttons_[button].down; }
    bool ButtonHeld(int button) const { return Valid(button) && buttons_[button].held; }
    bool ButtonUp(int button) const { return Valid(button) && buttons_[button].up; }
    glm::vec2 PointerPosition() const { return pointer_; }
    /// True while the primary pointer is driven by a finger rather than the mouse.
    bool PointerIsFinger() const { return primaryFinger_ >= 0; }
    const std::vector<Touch>& Touches() const { return touches_; }
    bool KeyDown(KeyCode k) const { return keys_[Index(k)].down; }
    bool KeyHeld(KeyCode k) const { return keys_[Index(k)].held; }
    bool KeyUp(KeyCode k) const { return keys_[Index(k)].up; }
    /// In units of gravity; x right, y up, z out of the screen. Upright in portrait: (0,-1,0).
    glm::vec3 Acceleration() const { return acceleration_; }

    // --- feeding ---
    /// Ends the previous frame: clears the per-frame flags, removes ended touches, applies lifts
    /// deferred from the previous frame and marks the remaining touches stationary.
    void NewFrame();
    void MouseButton(int button, bool pressed, glm::vec2 position);
    void MouseMove(glm::vec2 position);
    void FingerDown(int fingerId, glm::vec2 position);
    void FingerMove(int fingerId, glm::vec2 position);
    void FingerUp(int fingerId, glm::vec2 position);
    /// Every contact ends as Canceled and every held button is released (the app lost focus or
    /// went to the background).
    void CancelAll();
    void Key(KeyCode key, bool pressed);
    void SetAcceleration(glm::vec3 a) { acceleration_ = a; }

private:
    struct Flags {
        bool down = false, held = false, up = false;
    };
    static bool Valid(int b) { return b >= 0 && b < kButtons; }
    static size_t Index(KeyCode k) { return static_cast<size_t>(k); }
    Touch* Find(int fingerId);
    void Press(Flags& f);
    void Release(Flags& f);

    std::array<Flags, kButtons> buttons_{};
    std::array<Flags, static_cast<size_t>(KeyCode::F12) + 1> keys_{};
    glm::vec2 pointer_{0.0f};
    std::vector<Touch> touches_;
    std::vector<int> deferredLifts_;
    int primaryFinger_ = -1;
    bool primaryLiftDeferred_ = false;
    glm::vec3 acceleration_{0.0f, -1.0f, 0.0f};
};

} // namespace engine
