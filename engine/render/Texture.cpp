/*
 * Builds textures from pixel buffers, solid colours or SDL surfaces, and swaps their pixels later.
 * A texture never writes into a buffer it has published: new pixels arrive as a whole new buffer
 * together with a fresh version number, so holders of the old buffer keep a stable picture and
 * caches see the change. The factories bring their input to exactly width × height × 4 bytes,
 * falling back to the copying FromPixels when it does not fit.
 */
#include "engine/render/Texture.h"


#include "engine/core/Log.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace engine {
namespace {
// One counter serves all textures and starts at 1, so the initial version_ of 0 is never handed
// out. Relaxed order is enough because only uniqueness matters.
std::uint64_t NextVersion() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

void Texture::Replace(PixelBuffer&& pixels) {
    pixels_ = std::make_shared<const PixelBuffer>(std::move(pixels));
    version_ = NextVersion();
}

bool Texture::Opaque() const {
    // opaqueVersion_ starts at the largest 64-bit value, so the first call scans; later calls
    // reuse the answer until version_ moves.
    if (opaqueVersion_ != version_) {
        const auto& rgba = pixels_->rgba;
        std::uint8_t all = 255;
        // ANDing the alpha bytes keeps 255 only if each one is 255: a single 254 leaves 254.
        for (size_t i = 3; i < rgba.size(); i += 4) all &= rgba[i];
        opaque_ = !pixels_->Empty() && all == 255;
        opaqueVersion_ = version_;
    }
    return opaque_;
}

std::shared_ptr<Texture> Texture::FromPixels(const PixelBuffer& pixels, std::string name) {
    auto t = std::shared_ptr<Texture>(new Texture());
    t->name_ = std::move(name);
    if (pixels.Empty()) {
        if (pixels.width != 0 || pixels.height != 0 || !pixels.rgba.empty())
            Log::Warning(fmt::format("Texture '{}': {}x{} pixels with {} bytes is not a picture; using an empty one",
                                     t->name_, pixels.width, pixels.height, pixels.rgba.size()));
        t->Replace(PixelBuffer(1, 1));
    } else {
        PixelBuffer copy = pixels;
        // Trims surplus bytes so the size is exact; widening before the multiplication keeps large
        // pictures from overflowing int.
        copy.rgba.resize(static_cast<size_t>(pixels.width) * pixels.height * 4);
        t->Replace(std::move(copy));
    }
    return t;
}

std::shared_ptr<Texture> Texture::FromPixels(PixelBuffer&& pixels, std::string name) {
    if (pixels.Empty() || pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4)
        return FromPixels(static_cast<const PixelBuffer&>(pixels), std::move(name));
    auto t = std::shared_ptr<Texture>(new Texture());
    t->name_ = std::move(name);
    t->Replace(std::move(pixels));
    return t;
}

std::shared_ptr<Texture> Texture::FromShared(std::shared_ptr<const PixelBuffer> pixels, std::string name) {
    if (!pixels) return FromPixels(PixelBuffer{}, std::move(name));
    if (pixels->Empty() || pixels->rgba.size() != static_cast<size_t>(pixels->width) * pixels->height * 4)
        return FromPixels(*pixels, std::move(name));
    auto t = std::shared_ptr<Texture>(new Texture());
    t->name_ = std::move(name);
    // This bypasses Replace to avoid a new buffer, so the version has to be set by hand.
    t->pixels_ = std::move(pixels);
    t->version_ = NextVersion();
    return t;
}

std::shared_ptr<Texture> Texture::Solid(int w, int h, float r, float g, float b, float a, std::string name) {
    PixelBuffer p(std::max(w, 1), std::max(h, 1));
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    auto to8 = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const std::uint8_t c[4] = {to8(r), to8(g), to8(b), to8(a)};
    for (size_t i = 0; i < p.rgba.size(); i += 4) std::memcpy(&p.rgba[i], c, 4);
    return FromPixels(p, std::move(name));
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::string name) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    PixelBuffer p(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because SDL may pad rows, making pitch larger than width × 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(p.At(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return FromPixels(p, std::move(name));
}

std::shared_ptr<Texture> Texture::Placeholder() {
    // Built once and shared by all callers, so renaming it or changing its pixels shows
    // everywhere.
    static std::shared_ptr<Texture> placeholder = [] {
        auto t = Solid(8, 8, 1.0f, 0.0f, 1.0f, 1.0f, "placeholder");
        t->placeholder_ = true;
        t->smooth_ = false;
        return t;
    }();
    return placeholder;
}

void Texture::SetPixels(const PixelBuffer& pixels) {
    // On refusal the old picture and its version stay.
    if (pixels.Empty()) {
        Log::Warning(fmt::format("Texture '{}': new pixels of {}x{} with {} bytes refused", name_, pixels.width,
                                 pixels.height, pixels.rgba.size()));
        return;
    }
    Replace(PixelBuffer(pixels));
}

void Texture::SwapPixels(PixelBuffer& pixels) {
    if (pixels.Empty()) {
        SetPixels(static_cast<const PixelBuffer&>(pixels));
        return;
    }
    // Keeps the replaced buffer alive through Replace; an outstanding SharedPixels() pointer
    // raises its count above 1, and the caller then gets an empty buffer.
    std::shared_ptr<const PixelBuffer> old = std::move(pixels_);
    Replace(std::move(pixels));
    // The old buffer is ours alone: no draw still refers to it, so it may be written again.
    if (old.use_count() == 1) pixels = std::move(const_cast<PixelBuffer&>(*old));
    else pixels = PixelBuffer();
}

void Texture::SetPixels(PixelBuffer&& pixels) {
    if (pixels.Empty()) {
        SetPixels(static_cast<const PixelBuffer&>(pixels));
        return;
    }
    Replace(std::move(pixels));
}

} // namespace engine
