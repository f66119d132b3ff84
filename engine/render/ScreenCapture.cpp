/*
 * Hands a capture request to the current render system; when there is none, the request is dropped
 * after a warning, not queued.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void ScreenCapture::CaptureScreenshot(const std::string& filename, int superSize) {
    auto* rs = RenderSystem::Get();
    if (!rs) {
        Log::Warning("ScreenCapture: nothing is rendered, no capture of " + filename);
        return;
    }
    rs->CaptureScreenshot(filename, superSize);
}

} // namespace engine
