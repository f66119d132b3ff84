#pragma once
// The drawing surface: a window's renderer or, headless, SDL's software renderer on a surface.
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

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace engine {

class Sprite;
class Texture;

/// Every coordinate here is in screen pixels of the logical size Width() × Height() with the
/// origin at the lower-left corner and y up, the same convention as Camera, Input and the UI.
/// Corner arrays run lower-left, lower-right, upper-right, upper-left. Colours are r, g, b, a
/// in 0..1 and blend over what is drawn already. Headless and window renderers give the same
/// pixels for the same calls. Owns its SDL renderer (and the surface when headless), and the
/// text rasteriser. Main thread only.
class Renderer {
public:
    /// Software rendering into memory: w × h logical pixels, `scale` × that many real pixels
    /// (integer super-sampling for captures). Returns nullptr with an error line on failure.
    static std::unique_ptr<Renderer> CreateHeadless(int w, int h, int scale = 1);
    /// Draws into `window` (owned by the caller, must outlive the renderer). The logical size
    /// is the window size; a high-DPI window has more real pixels. nullptr on failure.
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window, bool vsync);

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Logical size in pixels (what Screen reports).
    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Real pixels per logical pixel.
    float Scale() const { return scale_; }
    bool Headless() const { return surface_ != nullptr; }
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
    /// Presents the picture (a window) — headless renderers keep it for ReadPixels.
    void Present();

    TextRasterizer& Text() { return text_; }
    SDL_Renderer* Sdl() const { return renderer_; }
    /// Unique per renderer for the life of the process (textures key their GPU copies on it).
    std::uint64_t Serial() const { return serial_; }
    /// True while a renderer with this serial exists.
    static bool Alive(std::uint64_t serial);
    /// Quads drawn since the last Clear.
    int DrawCalls() const { return drawCalls_; }

private:
    Renderer() = default;
    void SetupCommon();
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Window* window_ = nullptr;
    int width_ = 0, height_ = 0;
    float scale_ = 1.0f;
    std::uint64_t serial_ = 0;
    int drawCalls_ = 0;
    std::shared_ptr<Texture> writeBack_;
    TextRasterizer text_;
};

/// Saves pixels as a PNG file (parent folders created). False with an error line on failure.
bool SavePng(const PixelBuffer& pixels, const std::string& path);
/// Reads a PNG (or any format SDL_image reads); empty on failure, with an error line naming it.
PixelBuffer LoadImagePixels(const std::string& path);

} // namespace engine
