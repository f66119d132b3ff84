#pragma once
// Size of the picture the game draws into.

namespace engine {

/// Reads the current Engine's RenderSystem (its renderer's logical size). Without one, the size
/// set by SetSizeWithoutRenderer, else the portrait default of 540 × 960 pixels. Screen pixels:
/// origin lower-left, y up.
class Screen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
    static int Width();
    static int Height();
    /// Dots per inch of the display; 160 when unknown (headless).
    static float Dpi();
    /// The size to report while the engine has no RenderSystem: a headless run that takes its
    /// render system out between the frames it draws keeps its screen size. 0 × 0 (or less)
    /// restores the default. Main thread only.
    static void SetSizeWithoutRenderer(int width, int height);
};

} // namespace engine
