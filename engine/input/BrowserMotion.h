#pragma once
// The phone's tilt and shake as a web page sees them: the browser's deviceorientation and
// devicemotion events (web build only; a desktop reads SDL's accelerometer).
#include <glm/glm.hpp>

#include <optional>

namespace engine {

/// Listens to the page's device events from construction to destruction and answers the
/// game's acceleration (units of gravity, the pull: (0, -1, 0) upright) from the latest
/// readings: the tilt from deviceorientation, with devicemotion's acceleration of the phone
/// itself (a shake) added while it is fresh; without orientation events the motion events'
/// reading including gravity alone. Nothing before the first event (a desktop browser).
/// Instances exist in the web build only; the conversions below serve every build.
class BrowserMotion {
public:
    /// The latest readings, written by the page's event callbacks.
    struct Readings;

    BrowserMotion();
    ~BrowserMotion();
    BrowserMotion(const BrowserMotion&) = delete;
    BrowserMotion& operator=(const BrowserMotion&) = delete;

    std::optional<glm::vec3> Acceleration() const;

    /// A motion reading older than this (seconds) no longer counts: the events have stopped.
    static constexpr double kFreshSeconds = 0.25;

    /// The pull of gravity, in units of gravity, in the device's axes (x right, y up the
    /// screen, z out of it) for deviceorientation's beta and gamma in degrees: (0, 0, -1) flat
    /// on its back, (0, -1, 0) upright. Not-finite angles give the upright value.
    static glm::vec3 FromOrientation(double betaDegrees, double gammaDegrees);
    /// The acceleration of the phone itself (m/s², devicemotion's acceleration without
    /// gravity) added to the pull `gravity`: what an accelerometer would report, as the game
    /// reads it. Not-finite readings add nothing.
    static glm::vec3 WithMotion(glm::vec3 gravity, const double acceleration[3]);

private:
    Readings* r_;
};

} // namespace engine
