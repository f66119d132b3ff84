/*
 * Saves a screen capture when a key press or flag asks, naming it by elapsed time.
 */
#include "game/devtools/screenshot.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/ScreenCapture.h"

#include <fmt/format.h>

namespace game {

std::string screenshot::ShotName(double seconds) {
    return "shot_" + fmt::format("{}", static_cast<float>(seconds)) + ".png";
}

void screenshot::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Space) && !TakeAShot) return;
    // Cleared before capturing, so one request gives one picture.
    TakeAShot = false;
    engine::ScreenCapture::CaptureScreenshot(ShotName(engine::Time::TimeSinceStart()), 2);
}

} // namespace game
