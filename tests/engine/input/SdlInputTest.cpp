/*
 * Hands prepared SDL events and sensor readings to SdlInput and checks what the game reads from
 * Input. The scene helper opens a hidden window, adds the input to the engine and builds one event
 * per call; a test delivers events, runs a frame and then reads the results. Positions change from
 * y down to y up on the way. Without a real accelerometer, keys turn and shake a virtual device
 * instead.
 */
#include "support/SceneHarness.h"

#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

/// A hidden 540 × 960 window (SDL's dummy video driver in tests) so positions can be converted.
struct SdlScene {
    testing_support::SceneHarness h{0.1};
    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    std::unique_ptr<SdlInput> input;

    SdlScene() {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("input test", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
        // If the window could not be made the id stays 0, and the test that needs positions stops
        // at its own check.
        windowId = window ? SDL_GetWindowID(window) : 0;
        input = std::make_unique<SdlInput>(h.clock);
        h.engine.AddSystem(input.get());
    }
    ~SdlScene() {
        // The engine forgets the input before it is destroyed, and the input goes before the
        // window and the video subsystem. The final quit balances the init in the constructor.
        h.engine.RemoveSystem(input.get());
        input.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // which tells the mouse devices apart; SDL uses SDL_TOUCH_MOUSEID there for mouse events it
    // derives from touches.
    void Mouse(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = windowId;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SdlEvents::Deliver(e);
    }
    void Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId;
        e.motion.x = x;
        e.motion.y = y;
        SdlEvents::Deliver(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, unlike the whole pixels
    // of the mouse.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.windowID = windowId;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SdlEvents::Deliver(e);
    }
    void Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.repeat = repeat ? 1 : 0;
        SdlEvents::Deliver(e);
    }
};

} // namespace

TEST(SdlInputTest, MouseAndFingersBecomeScreenPixelsWithYUp) {
    SdlScene s;
    ASSERT_NE(s.window, nullptr) << SDL_GetError();
    s.Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 60);
    s.h.Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The window is 960 high, so 60 from the top becomes 960 - 60 = 900 from the bottom.
    EXPECT_EQ(Input::MousePosition(), glm::vec3(100, 900, 0));
    s.Motion(110, 160);
    s.Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 160);
    // This press must be ignored, or the button would be held again and the pointer would jump to
    // the corner. The finger event already stands for the same touch.
    s.Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID);   // synthesised from a touch
    s.h.Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec3(110, 800, 0));

    s.Finger(SDL_FINGERDOWN, 42, 0.5f, 0.25f);
    s.h.Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 42);
    // 0.5 * 540 = 270 across, and (1 - 0.25) * 960 = 720 up.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(270, 720));
    EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the first finger is the primary pointer";
    s.Finger(SDL_FINGERUP, 42, 0.5f, 0.25f);
    s.h.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST(SdlInputTest, KeysAndTheVirtualDeviceOnADesktop) {
    SdlScene s;
    if (s.input->HasAccelerometer()) GTEST_SKIP() << "a real accelerometer replaces the keys";
    s.h.Frame();
    EXPECT_NEAR(Input::Acceleration().y, -1.0f, 1e-5f);

    s.Key(SDL_KEYDOWN, SDLK_RIGHT);
    s.h.Frame();   // the key counts from this frame on
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::RightArrow));
    s.Key(SDL_KEYDOWN, SDLK_RIGHT, true);   // key repeat is not a new press
    s.h.RunFrames(9);   // held for ten frames: one second at 90 degrees per second
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::RightArrow));
    s.Key(SDL_KEYUP, SDLK_RIGHT);
    // The key is already up when this frame runs, so it adds no further turn: ten frames of 0.1 s
    // at 90 degrees per second stay at 90.
    s.h.Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::RightArrow));
    EXPECT_NEAR(s.input->Virtual().Roll(), 90.0f, 0.5f);
    EXPECT_NEAR(Input::Acceleration().x, 1.0f, 1e-3f);

    s.Key(SDL_KEYDOWN, SDLK_UP);   // upright
    // Delivered after the upright key in the same frame, so the later of the two decides.
    s.Key(SDL_KEYDOWN, SDLK_DOWN);   // upside down
    s.h.Frame();
    EXPECT_NEAR(Input::Acceleration().y, 1.0f, 1e-5f);
    s.Key(SDL_KEYDOWN, SDLK_s);
    s.h.Frame();
    EXPECT_GT(glm::length(Input::Acceleration()), 3.0f);
    // Six frames, 0.6 s, are enough for the shake to end.
    s.h.RunFrames(6);
    EXPECT_NEAR(glm::length(Input::Acceleration()), 1.0f, 1e-5f);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    s.Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    // The press gets a frame of its own, so that the button is held and no longer new when the
    // focus goes.
    s.h.Frame();
    SdlEvents::Deliver(focus);
    s.h.Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0)) << "losing focus releases the held button";
}

// A resting accelerometer measures the support pushing against gravity, so the sign is turned
// round and the value divided by standard gravity: a full +y reading becomes -1.
TEST(SdlInputTest, AccelerometerReadingsBecomeThePullOfGravityInG) {
    struct Case {
        float reading[3];
        glm::vec3 expect;
    } cases[] = {
        {{0, SDL_STANDARD_GRAVITY, 0}, {0, -1, 0}},          // upright in portrait
        {{0, -SDL_STANDARD_GRAVITY, 0}, {0, 1, 0}},          // upside down
        {{0, 0, SDL_STANDARD_GRAVITY}, {0, 0, -1}},          // lying face up
        {{-SDL_STANDARD_GRAVITY, 0, 0}, {1, 0, 0}},          // on its right side
        {{std::nanf(""), 0, 0}, {0, -1, 0}},                  // a broken reading
    };
    for (auto& c : cases) {
        // The broken case has a single NaN, yet the whole result falls back to the upright pull
        // (0, -1, 0), so NaN does not reach the game.
        glm::vec3 a = SdlInput::FromSensor(c.reading);
        EXPECT_NEAR(a.x, c.expect.x, 1e-6f);
        EXPECT_NEAR(a.y, c.expect.y, 1e-6f);
        EXPECT_NEAR(a.z, c.expect.z, 1e-6f);
    }
}
