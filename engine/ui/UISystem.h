#pragma once
// The UI's part of the frame: pointer events, layout, tints and drawing of the canvases.
#include "engine/core/System.h"

#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace engine {

class Canvas;
class Graphic;
class UIPainter;

/// Register one with the Engine (owned by the caller). In BeginFrame, after the input backend,
/// it lets the scene's EventSystem turn this frame's pointer input into UI events; in LateFrame
/// it rebuilds the layout of every canvas and applies the controls' tints; Draw paints the
/// canvases in order through a UIPainter (the render system calls it after the cameras).
/// Without a UISystem, canvases measure the screen as their reference resolution and the
/// EventSystem does its work in its own Update.
class UISystem : public System {
public:
    explicit UISystem(glm::vec2 screenSize = {540.0f, 960.0f}) : screen_(screenSize) {}

    /// The UISystem of the current engine, or nullptr.
    static UISystem* Get();

    /// Screen size in pixels. A provider (the window's output size) wins over the fixed size.
    glm::vec2 ScreenSize() const;
    void SetScreenSize(glm::vec2 size) { screen_ = size; }
    void SetScreenSizeProvider(std::function<glm::vec2()> f) { provider_ = std::move(f); }

    void BeginFrame(Engine& engine) override;
    void LateFrame(Engine& engine, float dt) override;
    int Order() const override { return -900; }   // right after the input backend

    /// Fits the canvases, rebuilds every layout and applies the tints (LateFrame does this).
    void Refresh(Engine& engine);
    /// Draws every screen-space root canvas of the engine's scene, lowest sorting order first.
    void Draw(Engine& engine, UIPainter& painter);

    /// Active root canvases in draw order.
    static std::vector<Canvas*> RootCanvasesInOrder(Engine& engine);

private:
    glm::vec2 screen_;
    std::function<glm::vec2()> provider_;
};

} // namespace engine
