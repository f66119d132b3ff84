#pragma once
// Step 7 of the frame: every camera, then the screen-space overlays, then captures.
#include "engine/core/System.h"
#include "engine/render/PixelBuffer.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Camera;
class Engine;
class Renderer;

/// Draws the running scene with one renderer (owned by the caller, must outlive the system).
/// Per camera, in ascending depth: clear, then sprites and registered world drawables together
/// in ascending sorting order (a world drawable goes after sprites of the same order). Then
/// post effects see the camera picture; then overlays in ascending order (UI canvases at
/// kOverlayUI, ad overlays at kOverlayAds, developer panels at kOverlayDebug); then pending
/// screen captures; then Present. Drawables and overlays are registered by whoever draws
/// (the liquid, the canvases, the ad stand-ins) and removed by the id returned; a callback that
/// registers or removes one while drawing takes effect from the next picture, and a callback
/// that throws is logged while the frame goes on. Without any camera the picture is black.
class RenderSystem : public System {
public:
    explicit RenderSystem(Renderer& renderer);
    ~RenderSystem() override;

    /// The current Engine's render system, or nullptr (headless logic tests have none).
    static RenderSystem* Get();

    Renderer& renderer() const { return *renderer_; }

    using WorldDraw = std::function<void(Renderer&, const Camera&)>;
    /// A drawable in the world: drawn by each camera whose culling mask has `layer`.
    int AddWorldDrawable(int sortingOrder, WorldDraw draw, int layer = 0);
    void SetWorldDrawableOrder(int id, int sortingOrder);
    void RemoveWorldDrawable(int id);

    static constexpr int kOverlayUI = 0;
    static constexpr int kOverlayAds = 1000;
    static constexpr int kOverlayDebug = 2000;
    using OverlayDraw = std::function<void(Renderer&)>;
    /// Screen-space drawing after all cameras, ascending `order`, equal orders by registration.
    int AddOverlay(int order, OverlayDraw draw);
    void SetOverlayOrder(int id, int order);
    void RemoveOverlay(int id);

    using PostEffect = std::function<void(PixelBuffer&)>;
    /// A post effect receives the cameras' picture (before overlays) and may change it in place;
    /// the result replaces the picture. Effects run in registration order. `onRenderer`, when
    /// given, is tried first: it does the same work on the renderer itself (render targets on
    /// the GPU) and returns false when the renderer cannot, and the picture is read back instead.
    using RendererEffect = std::function<bool(Renderer&)>;
    int AddPostEffect(PostEffect effect, RendererEffect onRenderer = {});
    void RemovePostEffect(int id);

    /// Writes a PNG of this frame once it is drawn, at `superSize` times the screen size
    /// (1..8). A relative path goes into the capture folder. The written path is logged.
    void CaptureScreenshot(const std::string& path, int superSize = 1);
    /// Folder for relative capture paths; by default the application's persistent data folder.
    void SetCaptureFolder(std::string dir) { captureFolder_ = std::move(dir); }
    const std::string& CaptureFolder() const { return captureFolder_; }
    /// Paths of every capture written so far.
    const std::vector<std::string>& Captures() const { return written_; }

    /// Draws the current scene into `target` now, into a fresh picture of `superSize` times the
    /// screen size, and writes it as a PNG; returns the written path (empty, with an error line,
    /// on failure). Used at the end of headless runs.
    std::string CaptureNow(Engine& engine, const std::string& path, int superSize = 1);

    /// Draws the current scene into `target`: cameras, post effects, overlays (no present).
    void DrawScene(Engine& engine, Renderer& target);

    void Render(Engine& engine) override;
    int Order() const override { return 1000; }
    long long FramesRendered() const { return frames_; }

private:
    struct World { int id; int order; int layer; WorldDraw draw; bool removed = false; };
    struct Overlay { int id; int order; long long seq; OverlayDraw draw; bool removed = false; };
    struct Effect { int id; PostEffect fn; RendererEffect onRenderer; bool removed = false; };
    // What one camera draws, sorted each frame (kept to avoid allocating per frame).
    struct Item { int order; int kind; float z; long long seq; const void* ptr; };
    std::vector<Item> items_;
    std::vector<Camera*> cameras_;
    int drawing_ = 0;          // > 0 while callbacks run: removals are deferred
    std::vector<World> addedWorld_;
    std::vector<Overlay> addedOverlays_;
    bool dirty_ = false;
    struct PendingCapture { std::string path; int superSize; };
    std::string ResolveCapturePath(const std::string& path) const;
    void DrawCameras(Engine& engine, Renderer& target);
    void RunEffects(Renderer& target);
    void DrawOverlays(Renderer& target);
    void Compact();

    Renderer* renderer_;
    std::vector<World> world_;
    std::vector<Overlay> overlays_;
    std::vector<Effect> effects_;
    std::vector<PendingCapture> pending_;
    std::vector<std::string> written_;
    std::string captureFolder_;
    int nextId_ = 1;
    long long seq_ = 0;
    long long frames_ = 0;
    bool overlaysSorted_ = true;
};

} // namespace engine
