/*
 * Passes the sleep time-out to the base class and turns it into SDL screen saver calls.
 */
#include "engine/platform/DesktopApplication.h"

#include "engine/core/Log.h"

#include <SDL.h>

namespace engine {

void DesktopApplication::SetSleepTimeout(int t) {
    Application::SetSleepTimeout(t);
    const bool awake = t == kNeverSleep;
    // Changing between two ordinary time-outs needs no SDL call.
    if (awake == keepAwake_) return;
    keepAwake_ = awake;
    if (awake) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
    Log::Info(awake ? "Screen kept awake" : "Screen may sleep");
}

} // namespace engine
