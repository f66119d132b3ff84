#include "engine/input/BrowserMotion.h"

#include "engine/core/Log.h"

#include <cmath>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace engine {
namespace {
constexpr double kGravity = 9.80665;
constexpr double kPi = 3.14159265358979323846;
bool Finite(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }
} // namespace

glm::vec3 BrowserMotion::FromOrientation(double beta, double gamma) {
    if (!std::isfinite(beta) || !std::isfinite(gamma)) return {0.0f, -1.0f, 0.0f};
    const double b = beta * kPi / 180.0, g = gamma * kPi / 180.0;
    // Gravity (0, 0, -1) of the earth's frame seen in the device's: the inverse of the
    // orientation's rotation Rz(alpha) Rx(beta) Ry(gamma); alpha (the compass) does not matter.
    return {static_cast<float>(std::cos(b) * std::sin(g)), static_cast<float>(-std::sin(b)),
            static_cast<float>(-std::cos(b) * std::cos(g))};
}

glm::vec3 BrowserMotion::WithMotion(glm::vec3 gravity, const double a[3]) {
    if (!Finite(a[0], a[1], a[2])) return gravity;
    // An accelerometer reads the reaction to gravity minus the phone's own acceleration; the
    // game reads the pull, the negation of that, so the phone's acceleration is subtracted.
    return gravity - glm::vec3(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])) /
                         static_cast<float>(kGravity);
}

struct BrowserMotion::Readings {
    bool orientation = false;
    double beta = 90.0, gamma = 0.0;
    bool motion = false, linear = false, withGravity = false;
    double motionAt = 0.0;
    double accel[3] = {0, 0, 0};
    double accelGravity[3] = {0, 0, 0};
    bool toldOrientation = false, toldMotion = false;
};

#ifdef __EMSCRIPTEN__
namespace {

EM_BOOL OnOrientation(int, const EmscriptenDeviceOrientationEvent* e, void* user) {
    auto* r = static_cast<BrowserMotion::Readings*>(user);
    // A browser without the sensor sends nulls, which reach here as zeros (flat on the table):
    // the page's own listener, which runs first, says whether they were.
    const bool nulls = EM_ASM_INT({ return Module["orientationNulls"] ? 1 : 0; }) != 0;
    if (nulls || !std::isfinite(e->beta) || !std::isfinite(e->gamma)) return EM_FALSE;
    r->orientation = true;
    r->beta = e->beta;
    r->gamma = e->gamma;
    if (!r->toldOrientation) Log::Info("Input: tilt from the browser's device orientation");
    r->toldOrientation = true;
    return EM_FALSE;
}

EM_BOOL OnMotion(int, const EmscriptenDeviceMotionEvent* e, void* user) {
    auto* r = static_cast<BrowserMotion::Readings*>(user);
    // The event's supportedFields is never filled in by emscripten 3.1.6 (it stays 0): a reading
    // the browser does not give arrives as NaN, so finite values are what the phone measured.
    r->linear = Finite(e->accelerationX, e->accelerationY, e->accelerationZ);
    r->withGravity = Finite(e->accelerationIncludingGravityX, e->accelerationIncludingGravityY,
                            e->accelerationIncludingGravityZ);
    if (!r->linear && !r->withGravity) return EM_FALSE;
    r->motion = true;
    r->motionAt = emscripten_get_now() / 1000.0;
    r->accel[0] = e->accelerationX;
    r->accel[1] = e->accelerationY;
    r->accel[2] = e->accelerationZ;
    r->accelGravity[0] = e->accelerationIncludingGravityX;
    r->accelGravity[1] = e->accelerationIncludingGravityY;
    r->accelGravity[2] = e->accelerationIncludingGravityZ;
    if (!r->toldMotion) Log::Info("Input: shake from the browser's device motion");
    r->toldMotion = true;
    return EM_FALSE;
}

} // namespace

BrowserMotion::BrowserMotion() : r_(new Readings) {
    // Whether the latest orientation event had no angles, noted by a listener of the page's own
    // that is added with the game's, so that both see the browser's first event (it sends one as
    // the first listener comes, then only changes).
    EM_ASM({
        Module["orientationListener"] = function(e) { Module["orientationNulls"] = e.beta === null || e.gamma === null; };
        window.addEventListener("deviceorientation", Module["orientationListener"], true);
    });
    emscripten_set_deviceorientation_callback(r_, EM_FALSE, OnOrientation);
    emscripten_set_devicemotion_callback(r_, EM_FALSE, OnMotion);
}

BrowserMotion::~BrowserMotion() {
    EM_ASM({ window.removeEventListener("deviceorientation", Module["orientationListener"], true); });
    emscripten_set_deviceorientation_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, nullptr);
    delete r_;
}

std::optional<glm::vec3> BrowserMotion::Acceleration() const {
    const bool fresh = r_->motion && emscripten_get_now() / 1000.0 - r_->motionAt <= kFreshSeconds;
    if (r_->orientation) {
        const glm::vec3 g = FromOrientation(r_->beta, r_->gamma);
        return fresh && r_->linear ? WithMotion(g, r_->accel) : g;
    }
    if (fresh && r_->withGravity) {
        const double* v = r_->accelGravity;
        return glm::vec3(static_cast<float>(-v[0]), static_cast<float>(-v[1]), static_cast<float>(-v[2])) /
               static_cast<float>(kGravity);
    }
    return std::nullopt;
}
#endif

} // namespace engine
