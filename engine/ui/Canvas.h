#pragma once
// The root of a UI: sizes its rectangle to the screen and orders what is drawn on top.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

#include <glm/glm.hpp>

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

/// Put a Canvas (with a RectTransform) on the root object of a UI; every element below it is
/// drawn by it. A root canvas in screen space fills the screen: its rectangle measures the screen
/// in canvas units (screen pixels divided by the scale factor) and its Transform is placed so
/// that world coordinates below it are screen pixels. With ScaleWithScreenSize the scale factor
/// follows the screen against `referenceResolution`, matching width (0), height (1) or a
/// blend (logarithmic, as designers expect of "match").
///
/// ScreenSpaceCamera canvases are placed and hit like overlay canvases; with a `worldCamera` they
/// are drawn by that camera among its world drawables at their `sortingOrder` (so a background
/// canvas of order -100 lies behind the sprites and the liquid), without one like an overlay.
/// WorldSpace canvases keep the Transform and size they are given; they are neither drawn nor
/// hit by the pointer yet.
/// Canvases draw in ascending `sortingOrder` (equal orders in creation order); a canvas below
/// another canvas is drawn as part of it.
class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// The camera that draws a ScreenSpaceCamera canvas.
    Ref<Camera> worldCamera;
    int sortingOrder = 0;
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    /// 0 matches the width, 1 the height.
    float matchWidthOrHeight = 0.0f;
    /// Used by ConstantPixelSize.
    float constantScaleFactor = 1.0f;

    /// Screen pixels per canvas unit.
    float ScaleFactor() const;
    /// True when nothing above this object is a Canvas.
    bool IsRootCanvas() const;
    /// The outermost canvas this one belongs to (itself when it is a root).
    Canvas* RootCanvas() const;
    bool IsScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
    /// Drawn inside its camera's pass rather than as an overlay.
    bool DrawnByCamera() const { return renderMode == RenderMode::ScreenSpaceCamera && worldCamera; }

    /// Sets the rectangle and Transform of a root screen-space canvas from the screen size
    /// (UISystem::ScreenSize) and the scaling settings. The UI does it every frame; the first
    /// read of a rectangle below a canvas that was never fitted does it too.
    void Fit() const;
    void FitIfNeeded() const {
        if (!fitted_) Fit();
    }

    void Awake() override;
    unsigned FrameCalls() const override { return 0; }

private:
    mutable bool fitted_ = false;
};

} // namespace engine
