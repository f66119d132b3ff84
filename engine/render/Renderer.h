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
struct SDL_Window;
struct SDL_Texture;

namespace engine {

class Sprite;
class Texture;

/// Every coordinate here is in screen pixels of the logical size Width() × Height() with the
/// origin at the lower-left corner and y up, the same convention as Camera, Input and the UI.
/// Corner arrays run lower-left, lower-right, upper-right, upper-left. Colours are r, g, b, a
/// in 0..1 and blend over what is drawn already ("over", straight alpha).
///
/// The picture is drawn on the CPU (nearest-texel sampling, pixel centres, a convex quad per
/// call with affine texture mapping from its first, second and last corners — exact for the
/// parallelograms that sprites and UI rectangles project to), so headless and window runs give
/// exactly the same pixels; a window run uploads the finished picture to the window's SDL
/// renderer in Present. SDL's software renderer was measured several times slower for the
/// game's frames (mostly tinted and scaled blits). Owns the picture, the window's SDL renderer
/// and the text rasteriser. Main thread only.
class Renderer {
public:
    /// Rendering into memory: w × h logical pixels, `scale` × that many real pixels (captures at
    /// a multiple of the screen size). Returns nullptr with an error line on failure.
    static std::unique_ptr<Renderer> CreateHeadless(int w, int h, int scale = 1);
    /// Draws into `window` (owned by the caller, must outlive the renderer). The size is the
    /// window's drawable size in pixels — on a high-DPI display more than its size in points —
    /// which is also the unit of input positions. nullptr on failure.
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window, bool vsync);

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Logical size in pixels (what Screen reports).
    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Real pixels per logical pixel.
    float Scale() const { return scale_; }
    bool Headless() const { return window_ == nullptr; }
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
    PixelBuffer ReadPixels() const;
    /// Replaces the picture with `pixels` (after a post effect); the size must match ReadPixels.
    void WritePixels(const PixelBuffer& pixels);
    /// Shows the picture in the window; headless renderers keep it for ReadPixels.
    void Present();

    TextRasterizer& Text() { return text_; }
    /// Quads and rectangles drawn since the last Clear.
    int DrawCalls() const { return drawCalls_; }

private:
    Renderer() = default;
    bool Allocate(int realW, int realH);
    void Span(int y, int x0, int x1, std::uint32_t color);
    void TexturedQuad(const Texture& tex, const std::array<glm::vec2, 4>& p, const std::array<glm::vec2, 4>& uv,
                      const glm::vec4& tint);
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
    TextRasterizer text_;
};

/// Saves pixels as a PNG file (parent folders created). False with an error line on failure.
bool SavePng(const PixelBuffer& pixels, const std::string& path);
/// Reads a PNG (or any format SDL_image reads); empty on failure, with an error line naming it.
PixelBuffer LoadImagePixels(const std::string& path);

} // namespace engine
