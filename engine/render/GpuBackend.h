#pragma once
// Drawing on the graphics card through SDL's accelerated renderer (OpenGL / OpenGL ES 2).
#include "engine/render/PixelBuffer.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class Texture;

/// The GPU half of Renderer: every picture is drawn into a render target of the drawable's
/// pixel size (so it can be read back for captures and post effects), and Present copies it to
/// the window. Textures are uploaded on first use and again when their Version changes; ones not
/// drawn for a while are released. Coordinates are real pixels, y down. Sampling is nearest
/// texel and blending straight-alpha "over", as on the CPU. Main thread only.
class GpuBackend {
public:
    /// nullptr with a warning when the window has no accelerated renderer.
    static std::unique_ptr<GpuBackend> Create(SDL_Window* window, bool vsync);
    /// The same calls drawn by SDL's own software renderer into `surface` (owned by the caller):
    /// what a game would get from SDL without a rasteriser of its own, for comparisons.
    static std::unique_ptr<GpuBackend> CreateSoftware(SDL_Surface* surface);
    ~GpuBackend();
    GpuBackend(const GpuBackend&) = delete;
    GpuBackend& operator=(const GpuBackend&) = delete;

    /// SDL's name of the driver ("opengl", "opengles2", ...).
    const std::string& Name() const { return name_; }
    /// The drawable's size in pixels.
    void OutputSize(int& w, int& h) const;
    /// Makes the picture w × h pixels (content lost). False with an error line on failure.
    bool Resize(int w, int h);

    void Clear(std::uint32_t rgba);
    /// A quad (two triangles 0-1-2, 0-2-3) of `texture` (null: plain colour) modulated by `rgba`.
    void Quad(const Texture* texture, const std::array<glm::vec2, 4>& p, const std::array<glm::vec2, 4>& uv,
              std::uint32_t rgba);
    /// Drawing limited to x0..x1, y0..y1 (exclusive upper bounds).
    void SetClip(int x0, int y0, int x1, int y1);
    PixelBuffer Read();
    void Write(const PixelBuffer& pixels);
    /// The four-tap blur of the menus on the card: a quarter-size copy, `iterations` passes of
    /// four taps `0.5 + i × spread` texels apart, stretched back over the picture.
    void Blur(int iterations, float spread);
    void Present();
    /// Releases textures that were not drawn for a few seconds' worth of frames.
    void EndFrame();

private:
    GpuBackend() = default;
    SDL_Texture* Upload(const Texture& texture);
    SDL_Texture* MakeTarget(int w, int h);

    struct Entry { SDL_Texture* texture; std::uint64_t version; int w, h; long long used; };
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* target_ = nullptr;
    SDL_Texture* upload_ = nullptr;   // WritePixels' picture
    SDL_Texture* small_[2] = {nullptr, nullptr};
    int w_ = 0, h_ = 0, smallW_ = 0, smallH_ = 0;
    std::unordered_map<const Texture*, Entry> cache_;
    long long frame_ = 0;
    std::string name_;
};

} // namespace engine
