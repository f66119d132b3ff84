#pragma once
// The UI's part of the frame: pointer events, layout, tints and drawing of the canvases.
#include "engine/core/System.h"
#include "engine/ui/EventSystem.h"

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

#include <vector>

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class RenderSystem;
class UIPainter;

/// Register one with the Engine (owned by the caller). In BeginFrame, after the input backend,
/// it lets the scene's EventSystem turn this frame's pointer input into UI events; in LateFrame
/// it rebuilds the layout of every canvas and applies the controls' tints. When the engine has
/// a RenderSystem it registers itself as the UI overlay there (RenderSystem::kOverlayUI), so
/// the canvases are drawn after the cameras; Draw paints them through any UIPainter.
/// A scene without an EventSystem of its own uses the UISystem's built-in one (so
/// EventSystem::Get() answers whenever a UISystem is registered). Without a UISystem,
/// canvases measure the screen as 540 × 960 and an EventSystem does its work in its own Update.
/// Remove it from the engine (or destroy it) before the RenderSystem it draws with goes. One per
/// engine: a second one registered does nothing.
class UISystem : public System {
public:
    /// The screen is the renderer's (Screen::Width/Height).
    UISystem() = default;
    /// A screen of fixed size (tests, headless logic without a renderer).
    explicit UISystem(glm::vec2 screenSize) : screen_(screenSize), fixed_(true) {}
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    /// The UISystem of the current engine, or nullptr.
    static UISystem* Get();

    /// Screen size in pixels: the fixed size when one is set, else the Screen's.
    glm::vec2 ScreenSize() const;
    void SetScreenSize(glm::vec2 size) {
        screen_ = size;
        fixed_ = true;
    }

    void BeginFrame(Engine& engine) override;
    void LateFrame(Engine& engine, float dt) override;
    int Order() const override { return -900; }   // right after the input backend

    /// Fits the canvases, rebuilds every layout and applies the tints (LateFrame does this).
    void Refresh(Engine& engine);
    /// Draws every screen-space root canvas of the engine's scene, lowest sorting order first,
    /// except those their camera draws (Canvas::DrawnByCamera). What an element covering the
    /// whole screen hides (Graphic::CoversScreen) is left out.
    void Draw(Engine& engine, UIPainter& painter);
    /// Draws one canvas and everything below it.
    static void DrawCanvas(Canvas& canvas, UIPainter& painter);

    /// The event system used when the scene has none.
    EventSystem& FallbackEventSystem() { return fallback_; }

    /// Active root canvases in draw order.
    static std::vector<Canvas*> RootCanvasesInOrder(Engine& engine);
    /// The same into `out` (cleared first), without allocating once `out` has grown.
    static void CollectRootCanvases(Engine& engine, std::vector<Canvas*>& out);

private:
    // The same, counting the graphics visited in `visits` and drawing those from `firstShown` on.
    static void DrawCanvas(Canvas& canvas, UIPainter& painter, int firstShown, int& visits);
    static void CollectCanvases(GameObject& g, std::vector<Canvas*>& out);
    /// Keeps one world drawable per camera-drawn root canvas, at its sorting order.
    void SyncCameraCanvases(const std::vector<Canvas*>& roots, RenderSystem& rs);
    void RemoveCameraCanvases();

    struct CameraCanvas {
        Ref<Canvas> canvas;
        int drawable = 0;
        int order = 0;
    };
    std::vector<CameraCanvas> cameraCanvases_;

    std::vector<Canvas*> canvases_, drawList_;
    glm::vec2 screen_{540.0f, 960.0f};
    bool fixed_ = false;
    RenderSystem* overlayOwner_ = nullptr;
    int overlayId_ = 0;
    EventSystem fallback_;
};

} // namespace engine
