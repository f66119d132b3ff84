#pragma once
// The game's view of the pointer, the touches, the keys and the device's motion.
#include "engine/input/InputBackend.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

#include <glm/glm.hpp>

namespace engine {

/// Static facade over the input backend of the current Engine (an SdlInput in the game, a
/// ScriptedInput for scripted play and tests). Values change only between frames: every call in
/// one frame answers the same. Screen positions are pixels, origin at the lower-left corner,
/// y up. Without a current engine or backend nothing is pressed, there are no touches and the
/// device reads as held upright, (0, -1, 0).
class Input {
public:
    /// Button 0 is the primary pointer: the left mouse button or the first finger; 1 is the
    /// right and 2 the middle mouse button. Other numbers answer false.
    static bool GetMouseButtonDown(int button);   ///< pressed during this frame
    static bool GetMouseButton(int button);       ///< held at the end of this frame
    static bool GetMouseButtonUp(int button);     ///< released during this frame
    /// The primary pointer's screen position (z = 0); it stays where the pointer was last seen.
    static glm::vec3 MousePosition();

    /// Contacts of this frame, in the order they touched down (Ended and Canceled ones included
    /// for the frame they ended in).
    static int TouchCount();
    /// The touch at `index`; an index outside 0..TouchCount()-1 logs an error and gives a
    /// Canceled touch with finger id -1.
    static Touch GetTouch(int index);

    static bool GetKeyDown(KeyCode key);   ///< pressed during this frame (key repeat ignored)
    static bool GetKey(KeyCode key);       ///< held
    static bool GetKeyUp(KeyCode key);     ///< released during this frame

    /// The device's acceleration in units of gravity (9.81 m/s² reads as length 1), gravity
    /// included: x to the right of the screen, y to its top, z out of the screen towards the
    /// user. Upright in portrait reads (0, -1, 0), upside down (0, 1, 0), lying face up
    /// (0, 0, -1); a shake adds a large short-lived component.
    static glm::vec3 Acceleration();

    /// Something drawn above the scene (a full-screen ad, say) takes the primary pointer's press
    /// of this frame: from now until that press has ended, the pointer buttons read as released
    /// and there are no touches, so neither the UI nor the game sees a press meant for it.
    /// Keys and motion are not affected. Call it before the UI processes the frame's pointer.
    static void CapturePointer();
    /// A press is captured and has not ended yet.
    static bool PointerCaptured();

    /// The backend of the current engine, or nullptr.
    static const InputBackend* Backend();
};

} // namespace engine
