#pragma once
// A picture that can be drawn: pixels kept on the CPU and uploaded to each renderer on demand.
#include "engine/render/PixelBuffer.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;

namespace engine {

/// Owns its pixels (RGBA); the renderer samples them directly, so a texture can be made before
/// any renderer exists (loading, tests) and SetPixels takes effect at the next draw (the liquid
/// does this each frame). Shared through std::shared_ptr: sprites, images and the resource cache
/// hold the same texture. Main thread only.
class Texture {
public:
    /// A texture of `pixels` (copied). An empty or inconsistent buffer gives a 1×1 transparent
    /// texture (with a warning for an inconsistent one).
    static std::shared_ptr<Texture> FromPixels(const PixelBuffer& pixels, std::string name = {});
    /// The same, taking the buffer over instead of copying it (large pictures made once).
    static std::shared_ptr<Texture> FromPixels(PixelBuffer&& pixels, std::string name = {});
    /// The same, sharing pixels that nobody changes any more (a picture made on another thread):
    /// no copy, so no megabytes touched in the frame that shows it. nullptr counts as empty.
    static std::shared_ptr<Texture> FromShared(std::shared_ptr<const PixelBuffer> pixels, std::string name = {});
    /// A texture of w × h pixels of one colour (components 0..1).
    static std::shared_ptr<Texture> Solid(int w, int h, float r, float g, float b, float a, std::string name = {});
    /// Takes a copy of an SDL surface of any format (converted to RGBA). nullptr gives nullptr.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name = {});
    /// The magenta picture shown in place of an image that is missing or could not be read.
    static std::shared_ptr<Texture> Placeholder();

    ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return pixels_->width; }
    int height() const { return pixels_->height; }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    /// True for Placeholder() and for textures standing in for a file that failed to load.
    bool IsPlaceholder() const { return placeholder_; }
    void MarkPlaceholder() { placeholder_ = true; }

    const PixelBuffer& Pixels() const { return *pixels_; }
    /// The same pixels, kept alive for a renderer that draws them later (SetPixels replaces the
    /// buffer instead of writing into it, so a picture taken here never changes).
    std::shared_ptr<const PixelBuffer> SharedPixels() const { return pixels_; }
    /// Replaces the pixels (the size may change); drawn from the next draw on. A buffer whose
    /// byte count does not match its size is refused with a warning.
    void SetPixels(const PixelBuffer& pixels);
    void SetPixels(PixelBuffer&& pixels);
    /// SetPixels for a picture redrawn every frame: takes `pixels` and hands back the buffer it
    /// replaces when nothing else holds that any more (a renderer drawing it later does), so the
    /// caller draws the next frame into it without allocating; otherwise `pixels` is left empty.
    void SwapPixels(PixelBuffer& pixels);
    /// A hint kept for platforms that filter scaled textures; our renderer samples the
    /// nearest texel either way.
    void SetSmooth(bool on) { smooth_ = on; }
    bool Smooth() const { return smooth_; }

    /// Every pixel at full alpha (worked out at the first ask after a change of the pixels).
    bool Opaque() const;

    /// Changes each time the pixels change, and no two textures share one; lets caches notice.
    std::uint64_t Version() const { return version_; }

private:
    Texture() = default;
    void Replace(PixelBuffer&& pixels);
    std::shared_ptr<const PixelBuffer> pixels_ = std::make_shared<const PixelBuffer>();
    std::string name_;
    bool placeholder_ = false;
    bool smooth_ = true;
    std::uint64_t version_ = 0;
    mutable std::uint64_t opaqueVersion_ = ~0ull;  // the version opaque_ was worked out for
    mutable bool opaque_ = false;
};

} // namespace engine
