/*
 * Checks how raw input events become the flags and touch phases a game reads in each frame, and
 * how a simulated device turns its roll into gravity. Events change an InputState at once;
 * NewFrame then ends the one-frame flags, settles touch phases and drops finished contacts. Tests
 * therefore feed events, read, call NewFrame and read again. The first finger also acts as button
 * 0, so one helper checks both mouse and touch.
 */
#include "engine/input/InputState.h"
#include "engine/input/VirtualDevice.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::InputState;
using engine::KeyCode;
using engine::TouchPhase;

namespace {

struct Flags {
    bool down, held, up;
};
// Uses EXPECT rather than ASSERT, so one wrong flag doesn't hide the other two; the text names the
// moment that failed.
void ExpectButton0(const InputState& s, Flags f, const char* when) {
    EXPECT_EQ(s.ButtonDown(0), f.down) << when;
    EXPECT_EQ(s.ButtonHeld(0), f.held) << when;
    EXPECT_EQ(s.ButtonUp(0), f.up) << when;
}

} // namespace

TEST(InputStateTest, MouseClickWithinOneFrameIsDownAndUpButNotHeld) {
    InputState s;
    s.MouseButton(0, true, {10, 20});
    s.MouseButton(0, false, {12, 20});
    ExpectButton0(s, {true, false, true}, "same frame");
    EXPECT_EQ(s.PointerPosition(), glm::vec2(12, 20));
    s.NewFrame();
    ExpectButton0(s, {false, false, false}, "next frame");

    s.MouseButton(0, true, {1, 1});
    s.NewFrame();
    ExpectButton0(s, {false, true, false}, "held over a frame");
    s.MouseButton(0, true, {1, 1});   // a repeated press is not a new press
    ExpectButton0(s, {false, true, false}, "repeated press");
    // Button numbers out of range, even negative ones, read as not pressed.
    EXPECT_FALSE(s.ButtonDown(5));
    EXPECT_FALSE(s.ButtonHeld(-1));
}

TEST(InputStateTest, FirstFingerDrivesThePrimaryPointerUntilItLifts) {
    InputState s;
    s.FingerDown(7, {100, 100});
    s.FingerDown(8, {300, 300});
    ASSERT_EQ(s.Touches().size(), 2u);
    EXPECT_EQ(s.Touches()[0].fingerId, 7);
    EXPECT_EQ(s.Touches()[1].phase, TouchPhase::Began);
    ExpectButton0(s, {true, true, false}, "first finger down");
    EXPECT_TRUE(s.PointerIsFinger());

    s.NewFrame();
    s.FingerMove(8, {310, 300});   // the second finger does not move the pointer
    s.FingerMove(7, {120, 100});
    EXPECT_EQ(s.PointerPosition(), glm::vec2(120, 100));
    EXPECT_EQ(s.Touches()[0].phase, TouchPhase::Moved);
    // The delta counts from the position at the end of the previous frame: 120 - 100 = 20.
    EXPECT_EQ(s.Touches()[0].deltaPosition, glm::vec2(20, 0));

    s.NewFrame();
    EXPECT_EQ(s.Touches()[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(s.Touches()[0].deltaPosition, glm::vec2(0, 0));
    // Finger 8 is still down, yet button 0 is released: the role of primary pointer does not pass
    // on to a finger that is already touching.
    s.FingerUp(7, {125, 100});
    ExpectButton0(s, {false, false, true}, "primary finger lifted");
    EXPECT_EQ(s.Touches()[0].phase, TouchPhase::Ended);

    s.NewFrame();
    ASSERT_EQ(s.Touches().size(), 1u);   // the ended contact is gone
    EXPECT_EQ(s.Touches()[0].fingerId, 8);
    ExpectButton0(s, {false, false, false}, "second finger alone does not press");
}

TEST(InputStateTest, TouchThatBeginsAndEndsInOneFrameIsSeenInBoth) {
    InputState s;
    s.FingerDown(1, {5, 5});
    // The lift comes in the same frame as the touch, so its effect is held back: this frame shows
    // Began with the button held, and Ended follows after NewFrame. A mouse click differs, showing
    // down and up together in one frame.
    s.FingerUp(1, {6, 5});
    ASSERT_EQ(s.Touches().size(), 1u);
    EXPECT_EQ(s.Touches()[0].phase, TouchPhase::Began);
    ExpectButton0(s, {true, true, false}, "frame of the tap");
    s.NewFrame();
    ASSERT_EQ(s.Touches().size(), 1u);
    EXPECT_EQ(s.Touches()[0].phase, TouchPhase::Ended);
    ExpectButton0(s, {false, false, true}, "frame after the tap");
    s.NewFrame();
    EXPECT_TRUE(s.Touches().empty());
    EXPECT_FALSE(s.PointerIsFinger());
}

TEST(InputStateTest, CancelEndsEveryContactAndReleasesEverything) {
    InputState s;
    s.FingerDown(1, {5, 5});
    s.FingerDown(2, {9, 9});
    s.Key(KeyCode::Space, true);
    s.NewFrame();
    // Cancelling produces the same up flags as a normal release, so code waiting for the end of a
    // press still sees it. The contacts remain readable as Canceled until NewFrame.
    s.CancelAll();
    for (auto& t : s.Touches()) EXPECT_EQ(t.phase, TouchPhase::Canceled);
    ExpectButton0(s, {false, false, true}, "cancelled");
    EXPECT_TRUE(s.KeyUp(KeyCode::Space));
    s.NewFrame();
    EXPECT_TRUE(s.Touches().empty());
    // Moves and lifts of cancelled fingers are ignored.
    s.FingerMove(1, {50, 50});
    s.FingerUp(2, {50, 50});
    EXPECT_TRUE(s.Touches().empty());
}

TEST(InputStateTest, KeysArePressedOncePerPress) {
    InputState s;
    s.Key(KeyCode::S, true);
    s.Key(KeyCode::S, true);   // repeat
    EXPECT_TRUE(s.KeyDown(KeyCode::S));
    s.NewFrame();
    EXPECT_FALSE(s.KeyDown(KeyCode::S));
    EXPECT_TRUE(s.KeyHeld(KeyCode::S));
    s.Key(KeyCode::S, false);
    EXPECT_TRUE(s.KeyUp(KeyCode::S));
    // A press of None leaves nothing held.
    s.Key(KeyCode::None, true);
    EXPECT_FALSE(s.KeyHeld(KeyCode::None));
}

TEST(InputStateTest, KeyNamesRoundTrip) {
    for (auto k : {KeyCode::A, KeyCode::Z, KeyCode::Alpha0, KeyCode::Space, KeyCode::DownArrow, KeyCode::F12})
        EXPECT_EQ(engine::ParseKeyCode(engine::KeyCodeName(k)), k);
    EXPECT_EQ(engine::ParseKeyCode("space"), KeyCode::Space);
    // An unknown name gives an empty result rather than some default key.
    EXPECT_FALSE(engine::ParseKeyCode("Hyper").has_value());
}

TEST(VirtualDeviceTest, RollGivesGravityInDeviceAxes) {
    // The expected pull, in g, is x = sin(roll) and y = -cos(roll). At 30 degrees that is 0.5 and
    // about -0.866.
    struct Case {
        float roll;
        glm::vec3 expect;
    } cases[] = {
        {0, {0, -1, 0}},    // upright in portrait
        {90, {1, 0, 0}},    // turned clockwise onto its right side
        {-90, {-1, 0, 0}},  // onto its left side
        {180, {0, 1, 0}},   // upside down
        {540, {0, 1, 0}},   // angles wrap
        {30, {0.5f, -0.8660254f, 0}},
    };
    for (auto& c : cases) {
        // A new device for each case, so no earlier roll carries over.
        engine::VirtualDevice d;
        d.SetRoll(c.roll);
        glm::vec3 a = d.Sample(0.016f);
        EXPECT_NEAR(a.x, c.expect.x, 1e-5f) << c.roll;
        EXPECT_NEAR(a.y, c.expect.y, 1e-5f) << c.roll;
        EXPECT_NEAR(a.z, c.expect.z, 1e-5f) << c.roll;
    }
    engine::VirtualDevice d;
    // A roll that is not a number must not be stored, or it would spread into every gravity
    // sample.
    d.SetRoll(std::nanf(""));
    EXPECT_EQ(d.Roll(), 0.0f);
}

TEST(VirtualDeviceTest, ShakeExceedsThreeGravitiesForItsDurationOnly) {
    engine::VirtualDevice d;
    d.Shake(0.05f);
    // The samples cover 0 to 0.06 s, and each begins before the 0.05 s run out. The third uses up
    // the shake, so the fourth is back at 1 g.
    for (int i = 0; i < 3; ++i) EXPECT_GT(glm::length(d.Sample(0.02f)), 3.0f) << i;
    EXPECT_FALSE(d.Shaking());
    EXPECT_NEAR(glm::length(d.Sample(0.02f)), 1.0f, 1e-5f);
}
