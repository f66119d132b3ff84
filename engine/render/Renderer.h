#pragma once
// The drawing surface: a picture in memory, drawn by our own span rasteriser and shown in a
// window through SDL, or kept in memory when headless.
#include "engine/render/PixelBuffer.h"
#include "engine/render/Rect.h"
#include "engine/render/TextAnchor.h"
#include "engine/render/TextRasterizer.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;
struct SDL_Texture;

namespace engine {

class GpuBackend;
class Sprite;
class Texture;

/// Which backend draws a window's picture.
enum class RenderBackend { Cpu, Gpu };
/// "cpu" / "gpu".
const char* RenderBackendName(RenderBackend backend);

/// Every coordinate here is in screen pixels of the logical size Width() × Height() with the
/// origin at the lower-left corner and y up, the same convention as Camera, Input and the UI.
/// Corner arrays run lower-left, lower-right, upper-right, upper-left. Colours are r, g, b, a
/// in 0..1 and blend over what is drawn already ("over", straight alpha).
///
/// Two backends behind the same calls. The CPU one is the reference (headless runs, tests,
/// captures): nearest-texel sampling, pixel centres, a convex quad per call with affine texture
/// mapping from its first, second and last corners — exact for the parallelograms that sprites
/// and UI rectangles project to. Its draws are recorded and rasterised when the picture is
/// needed (ReadPixels, WritePixels, Present), in bands of rows shared out over a small worker
/// pool; every band runs every draw in order, so the pixels are the same for any number of
/// threads. The GPU one (GpuBackend) draws the same quads with SDL's accelerated renderer into
/// a render target; it is what a window uses unless asked otherwise. Owns the picture, the
/// window's SDL renderer and the text rasteriser. Main thread only.
class Renderer {
public:
    /// Rendering into memory: w × h logical pixels, `scale` × that many real pixels (captures at
    /// a multiple of the screen size). Returns nullptr with an error line on failure.
    static std::unique_ptr<Renderer> CreateHeadless(int w, int h, int scale = 1);
    /// Draws into `window` (owned by the caller, must outlive the renderer). The size is the
    /// window's drawable size in pixels — on a high-DPI display more than its size in points —
    /// which is also the unit of input positions. nullptr on failure.
    /// `backend` Gpu falls back to the CPU one (with a warning) when the window has no
    /// accelerated renderer.
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window, bool vsync,
                                                     RenderBackend backend = RenderBackend::Cpu);

    /// Draws the same calls with SDL's own software renderer into `surface` (owned by the
    /// caller, must outlive the renderer): the benchmarks' measure of what plain SDL gives. It
    /// reports itself as the Gpu backend with the driver name "software". nullptr on failure.
    static std::unique_ptr<Renderer> CreateForSurface(SDL_Surface* surface);

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Logical size in pixels (what Screen reports).
    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Real pixels per logical pixel.
    float Scale() const { return scale_; }
    bool Headless() const { return window_ == nullptr; }
    RenderBackend Backend() const { return gpu_ ? RenderBackend::Gpu : RenderBackend::Cpu; }
    /// The GPU driver's name ("opengl", ...), empty on the CPU backend.
    std::string DriverName() const;
    /// Threads the CPU backend draws with, the caller included: 1 .. cores (0: all cores).
    void SetThreads(int threads);
    int Threads() const { return threads_; }
    /// Follows a window resize (call when the window's size changed).
    void RefreshSize();

    /// Starts a frame: fills the whole picture with `color`.
    void Clear(const glm::vec4& color);
    /// A textured quad (null texture: a plain colour quad). `uv` per corner, 0..1 with v = 0 at
    /// the top of the texture. Degenerate quads draw nothing.
    void DrawQuad(Texture* texture, const std::array<glm::vec2, 4>& corners,
                  const std::array<glm::vec2, 4>& uv, const glm::vec4& tint);
    /// The same with the whole texture.
    void DrawQuad(Texture* texture, const std::array<glm::vec2, 4>& corners, const glm::vec4& tint);
    /// A texture stretched over `dst`, turned by `rotationDegrees` (counter-clockwise) about
    /// the point `pivot` (normalised in dst).
    void DrawTexture(Texture& texture, const Rect& dst, const glm::vec4& tint = glm::vec4(1.0f),
                     float rotationDegrees = 0.0f, glm::vec2 pivot = {0.5f, 0.5f});
    /// A sprite's part of its texture stretched over `dst` (a UI image).
    void DrawSprite(const Sprite& sprite, const Rect& dst, const glm::vec4& tint = glm::vec4(1.0f),
                    float rotationDegrees = 0.0f, glm::vec2 pivot = {0.5f, 0.5f});
    void FillRect(const Rect& r, const glm::vec4& color);
    /// The outline of r, `thickness` pixels wide, inside r.
    void DrawRect(const Rect& r, const glm::vec4& color, float thickness = 1.0f);
    /// Text laid out in `box` by the anchor of `request.alignment`; drawn with the request's
    /// alpha. Rasterised through the cache, so unchanged text costs one textured quad.
    void DrawText(const TextRequest& request, const Rect& box);

    /// Limits drawing to r (a scroll view's viewport) until ClearClip.
    void SetClip(const Rect& r);
    void ClearClip();

    /// The picture as it stands, in real pixels (Width()*Scale() × Height()*Scale()).
    PixelBuffer ReadPixels();
    /// Replaces the picture with `pixels` (after a post effect); the size must match ReadPixels.
    void WritePixels(const PixelBuffer& pixels);
    /// Shows the picture in the window; headless renderers keep it for ReadPixels.
    void Present();
    /// The menus' four-tap blur done by the backend itself (render targets on the GPU); false
    /// when the backend has none (the CPU one: the post effect then works on ReadPixels).
    bool BlurFourTap(int iterations, float spread);

    TextRasterizer& Text() { return text_; }
    /// Quads and rectangles drawn since the last Clear.
    int DrawCalls() const { return drawCalls_; }
    /// Draws what has been queued (the CPU backend draws at Present or at a read-back) without
    /// showing it.
    void Flush();

private:
    Renderer();
    bool Allocate(int realW, int realH);
    // One recorded draw of the CPU backend, in real pixels, with the clip it was made under.
    struct Command {
        std::array<glm::vec2, 4> p;
        std::array<glm::vec2, 4> uv;
        std::shared_ptr<const PixelBuffer> texels;  // null: a plain colour
        glm::vec4 tint;
        std::uint32_t color;
        int clipX0, clipY0, clipX1, clipY1;
    };
    // Rows per band of the CPU backend.
    static constexpr int kBandRows = 32;
    int Bands() const { return (realH_ + kBandRows - 1) / kBandRows; }
    // True when `c` writes every pixel of the picture with an opaque texel.
    bool CoversAllOpaque(const Command& c);
    void SetClipReal(const Rect& r);
    void DrawBand(int y0, int y1);
    void Execute(const Command& c, int y0, int y1);
    glm::vec2 ToReal(glm::vec2 logical) const { return {logical.x * scale_, (static_cast<float>(height_) - logical.y) * scale_}; }

    std::vector<std::uint32_t> frame_;   // realW × realH pixels, rows top to bottom, bytes R G B A
    int realW_ = 0, realH_ = 0;
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;  // real pixels, exclusive upper bounds
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    struct SDL_Texture* shown_ = nullptr;
    int shownW_ = 0, shownH_ = 0;
    int width_ = 0, height_ = 0;
    float scale_ = 1.0f;
    int drawCalls_ = 0;
    std::vector<Command> commands_;
    std::optional<std::uint32_t> clearColor_;  // a Clear not yet rasterised
    std::vector<float> bandCost_;  // pixels the recorded draws touch in each band, roughly
    std::vector<int> bandOrder_;   // the bands in the order they are handed out
    std::shared_ptr<const PixelBuffer> opaqueTexels_;  // the last texels found all opaque
    std::shared_ptr<const PixelBuffer> notOpaqueTexels_;  // the last full-picture texels found not to be
    // A full-picture opaque draw that comes back frame after frame (the scene's background) is
    // kept as the pixels it makes and copied, not drawn again: same draw, same pixels.
    static bool SameDraw(const Command& a, const Command& b);
    enum class Backdrop { None, Record, Copy };
    Backdrop backdropUse_ = Backdrop::None;  // what this Flush does with the first command
    std::optional<Command> lastCover_;       // the previous frame's full-picture draw
    std::optional<Command> backdropOf_;      // the draw whose pixels backdrop_ holds
    std::vector<std::uint32_t> backdrop_;
    int threads_ = 0;
    std::unique_ptr<GpuBackend> gpu_;
    TextRasterizer text_;
};

/// Saves pixels as a PNG file (parent folders created). False with an error line on failure.
bool SavePng(const PixelBuffer& pixels, const std::string& path);
/// Reads a PNG (or any format SDL_image reads); empty on failure, with an error line naming it.
PixelBuffer LoadImagePixels(const std::string& path);

} // namespace engine
