// The web build's tilt and shake: deviceorientation's angles and devicemotion's acceleration as
// the game's acceleration (units of gravity, the pull; (0, -1, 0) upright).
#include "engine/input/BrowserMotion.h"
#include "engine/input/SdlInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::BrowserMotion;

void ExpectNear(glm::vec3 got, glm::vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST(BrowserMotionTest, OrientationGivesThePullOfGravityInTheDevicesAxes) {
    const float h = std::sqrt(0.5f);
    struct Case {
        double beta, gamma;
        glm::vec3 pull;
    };
    const Case cases[] = {
        {90, 0, {0, -1, 0}},    // upright, as held to drink
        {0, 0, {0, 0, -1}},     // flat on its back
        {-90, 0, {0, 1, 0}},    // upside down
        {90, 45, {0, -1, 0}},   // upright: turning about the screen's up axis changes nothing
        {0, 90, {1, 0, 0}},     // flat, rolled onto its right edge: the pull runs to the right
        {0, -90, {-1, 0, 0}},   // ... onto its left edge
        {45, 0, {0, -h, -h}},   // half way up
        {180, 0, {0, 0, 1}},    // face down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "beta " << c.beta << " gamma " << c.gamma);
        ExpectNear(BrowserMotion::FromOrientation(c.beta, c.gamma), c.pull);
        EXPECT_NEAR(glm::length(BrowserMotion::FromOrientation(c.beta, c.gamma)), 1.0f, 1e-5f);
    }
}

TEST(BrowserMotionTest, AnUprightPhoneReadsAsTheDesktopsAccelerometerDoes) {
    // SDL's accelerometer upright reads +9.81 on y (the reaction to gravity).
    const float upright[3] = {0.0f, 9.80665f, 0.0f};
    ExpectNear(BrowserMotion::FromOrientation(90, 0), engine::SdlInput::FromSensor(upright));
}

TEST(BrowserMotionTest, MotionIsSubtractedFromThePullAndBadReadingsChangeNothing) {
    const glm::vec3 upright(0, -1, 0);
    const double shakeUp[3] = {0, 2 * 9.80665, 0};  // the phone flung upwards at 2 g
    ExpectNear(BrowserMotion::WithMotion(upright, shakeUp), {0, -3, 0});
    const double still[3] = {0, 0, 0};
    ExpectNear(BrowserMotion::WithMotion(upright, still), upright);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double broken[3] = {nan, 1, 1};
    ExpectNear(BrowserMotion::WithMotion(upright, broken), upright);
    ExpectNear(BrowserMotion::FromOrientation(nan, 0), upright);
    ExpectNear(BrowserMotion::FromOrientation(0, std::numeric_limits<double>::infinity()), upright);
}

} // namespace
