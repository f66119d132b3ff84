/*
 * Turns a key press or a flag set from code into one capture request per frame.
 */
#include "game/menus/screenshot.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/ScreenCapture.h"

#include <fmt/format.h>

namespace game {

std::string screenshot::FileName(float seconds) { return fmt::format("shot_{}.png", seconds); }

void screenshot::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Space) && !TakeAShot) return;
    // Cleared on either trigger, so Space and the flag together give one picture.
    TakeAShot = false;
    engine::ScreenCapture::CaptureScreenshot(FileName(static_cast<float>(engine::Time::TimeSinceStart())), 2);
}

} // namespace game
