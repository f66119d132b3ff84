#pragma once
// The static capture call game code uses (the developer screenshot key).
#include <string>

namespace engine {

class ScreenCapture {
public:
    /// Captures the current frame at `superSize` times the screen size into `filename` (relative
    /// names go to the capture folder) once the frame is drawn. Without a render system it only
    /// logs a warning.
    static void CaptureScreenshot(const std::string& filename, int superSize = 1);
};

} // namespace engine
