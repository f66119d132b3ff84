/*
 * Turns SDL events into pointer, finger and key changes in state_, in pixels with the origin at
 * the lower left, and hands the same changes to Tell. HandleEvent does this as events arrive
 * through the listener, while Sample runs once a frame and sets the acceleration. That comes from
 * an accelerometer if one could be opened, and otherwise from virtual_, which keys and a
 * right-button drag turn and shake.
 */
#include "engine/input/SdlInput.h"

#include "engine/core/Log.h"
#include "engine/platform/SdlEvents.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cmath>

namespace engine {

namespace {

// The three ranges rely on letters, digits and function keys being consecutive in KeyCode as they
// are in SDL: SDLK_c is 2 past SDLK_a and becomes A + 2, which is C. Reordering the enum would
// break this.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;   // the Android back key
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    default: return KeyCode::None;
    }
}

// SDL numbers the middle button before the right one, while InputState has right as 1 and middle
// as 2. Other buttons give -1, which HandleEvent drops.
int MapButton(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

/// Window size in logical units and the renderer's output size in pixels.
bool Sizes(unsigned windowId, int& ww, int& wh, int& pw, int& ph) {
    // Events without a window id fall back to the window under the mouse, then to the one with
    // keyboard focus.
    SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : SDL_GetMouseFocus();
    if (!w) w = SDL_GetKeyboardFocus();
    if (!w) return false;
    SDL_GetWindowSize(w, &ww, &wh);
    // Without a renderer, one logical unit counts as one pixel.
    pw = ww;
    ph = wh;
    if (SDL_Renderer* r = SDL_GetRenderer(w)) SDL_GetRendererOutputSize(r, &pw, &ph);
    // An empty window is refused because ToScreen divides by these sizes.
    return ww > 0 && wh > 0;
}

} // namespace

SdlInput::SdlInput(Clock& clock) : clock_(clock) {
    listener_ = SdlEvents::AddListener([this](const SDL_Event& e) { HandleEvent(e); });
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) {
        Log::Warning(fmt::format("SdlInput: no sensor support ({}); the device is simulated", SDL_GetError()));
        return;
    }
    // Keeps the first accelerometer that opens; one that fails to open is passed over for the
    // next.
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        sensor_ = SDL_SensorOpen(i);
        if (sensor_) {
            Log::Info(fmt::format("SdlInput: accelerometer '{}'", SDL_SensorGetDeviceName(i)));
            break;
        }
    }
}

SdlInput::~SdlInput() {
    // The listener captured this, so it goes first, before what its events use is torn down. The
    // sensor is closed while its subsystem is still running.
    SdlEvents::RemoveListener(listener_);
    if (sensor_) SDL_SensorClose(sensor_);
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

glm::vec2 SdlInput::ToScreen(unsigned windowId, int x, int y) const {
    int ww, wh, pw, ph;
    if (!Sizes(windowId, ww, wh, pw, ph)) return {static_cast<float>(x), static_cast<float>(y)};
    float sx = static_cast<float>(pw) / ww, sy = static_cast<float>(ph) / wh;
    // SDL counts y downwards from the top. In a window of 400 by 300 units drawn at 800 by 600
    // pixels, 100,50 becomes 200,500.
    return {x * sx, ph - y * sy};
}

glm::vec2 SdlInput::FingerToScreen(unsigned windowId, float nx, float ny) const {
    int ww, wh, pw, ph;
    if (!Sizes(windowId, ww, wh, pw, ph)) return {nx, ny};
    // SDL gives finger positions as fractions of the window, from the top left: 0.25,0.25 at 800
    // by 600 pixels becomes 200,450.
    return {nx * pw, (1.0f - ny) * ph};
}

// Takes SDL key codes, not KeyCode. Left and right act for as long as they are held, the others on
// the press alone, so letting go of the flip key does not flip the device back.
void SdlInput::SimulateKeys(int key, bool pressed) {
    switch (key) {
    case SDLK_LEFT: case SDLK_a: leftHeld_ = pressed; break;
    case SDLK_RIGHT: case SDLK_d: rightHeld_ = pressed; break;
    case SDLK_DOWN: case SDLK_u:
        if (pressed) virtual_.SetRoll(std::fabs(virtual_.Roll()) > 90.0f ? 0.0f : 180.0f);
        break;
    case SDLK_UP: case SDLK_r:
        if (pressed) virtual_.SetRoll(0.0f);
        break;
    case SDLK_s:
        if (pressed) {
            virtual_.Shake(kShakeSeconds);
            Tell(Change::Kind::Shake, 0, true);
        }
        break;
    default: break;
    }
    // Holding both directions cancels out to 0; Sample does the turning.
    turning_ = (rightHeld_ ? 1 : 0) - (leftHeld_ ? 1 : 0);
}

bool SdlInput::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL also sends mouse events made up from touches. The finger events already drive the
        // primary pointer, so these would count the contact twice.
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;
        int b = MapButton(e.button.button);
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        glm::vec2 p = ToScreen(e.button.windowID, e.button.x, e.button.y);
        if (b >= 0) {
            state_.MouseButton(b, down, p);
            Tell(Change::Kind::Button, b, down, p);
        }
        // The position is noted at the press so that the first movement is measured from there.
        // With a press at 100 and motions to 110 and 125, the device turns by 10 and then 15
        // pixels' worth.
        if (b == 1) {
            mouseTilting_ = down;
            lastTiltX_ = p.x;
        }
        return true;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
        glm::vec2 p = ToScreen(e.motion.windowID, e.motion.x, e.motion.y);
        state_.MouseMove(p);
        Tell(Change::Kind::Move, 0, false, p);
        if (mouseTilting_ && !sensor_) {
            virtual_.TurnBy((p.x - lastTiltX_) * kMouseTurn);
            lastTiltX_ = p.x;
        }
        return true;
    }
    // The id is cut to 31 bits and so is not negative, as InputState::PointerIsFinger takes a
    // negative number to mean that no finger drives the pointer.
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger ids are 64-bit on some platforms; the low bits are unique among live contacts.
        int id = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
        glm::vec2 p = FingerToScreen(e.tfinger.windowID, e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_FINGERDOWN) state_.FingerDown(id, p);
        else if (e.type == SDL_FINGERUP) state_.FingerUp(id, p);
        else state_.FingerMove(id, p);
        Tell(e.type == SDL_FINGERDOWN ? Change::Kind::FingerDown
             : e.type == SDL_FINGERUP ? Change::Kind::FingerUp
                                      : Change::Kind::FingerMove,
             id, e.type != SDL_FINGERUP, p);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat would otherwise read as new presses and flip the simulated device over and
        // over while the key is held.
        if (e.key.repeat) return true;
        bool down = e.type == SDL_KEYDOWN;
        const KeyCode key = MapKey(e.key.keysym.sym);
        state_.Key(key, down);
        if (key != KeyCode::None) Tell(Change::Kind::Key, static_cast<long long>(key), down);
        if (!sensor_) SimulateKeys(e.key.keysym.sym, down);
        return true;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Releases that happen while another window has the focus may not arrive here, so
            // whatever is down is ended now.
            state_.CancelAll();
            Tell(Change::Kind::Cancel, 0, false);
        }
        return false;
    case SDL_APP_WILLENTERBACKGROUND:
        state_.CancelAll();
        Tell(Change::Kind::Cancel, 0, false);
        return false;
    default:
        // Other events in the keyboard to gesture range, such as text input and the mouse wheel,
        // also answer true although nothing is done with them.
        return e.type >= SDL_KEYDOWN && e.type <= SDL_MULTIGESTURE;
    }
}

glm::vec3 SdlInput::FromSensor(const float v[3]) {
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return {0.0f, -1.0f, 0.0f};
    // A device at rest measures the push against gravity, so upright in portrait SDL reports about
    // +9.8 on y. Negating and dividing by standard gravity gives the 0,-1,0 that InputState
    // describes; readings that are not finite are replaced by that same value.
    return glm::vec3(-v[0], -v[1], -v[2]) / SDL_STANDARD_GRAVITY;
}

void SdlInput::Sample(Engine&) {
    Clock::Duration now = clock_.Now();
    // The first frame has no earlier time to measure from and counts as 0 seconds.
    float dt = started_ ? std::chrono::duration<float>(now - last_).count() : 0.0f;
    last_ = now;
    started_ = true;

    if (sensor_) {
        float v[3] = {0, 0, 0};
        // If the read fails, the acceleration of the previous frame stays.
        if (SDL_SensorGetData(sensor_, v, 3) == 0) state_.SetAcceleration(FromSensor(v));
    } else {
        // Scaled by the frame time, so two frames of 0.01 seconds turn the device as far as one of
        // 0.02.
        if (turning_ != 0) virtual_.TurnBy(turning_ * kTurnSpeed * dt);
        state_.SetAcceleration(virtual_.Sample(dt));
    }
}

} // namespace engine
