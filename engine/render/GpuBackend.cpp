/*
 * Draws the game's 2D picture through an SDL renderer into an off-screen texture, target_, which
 * Present copies to the renderer's own output. One of the two factories yields the object; Resize
 * must then succeed before anything is drawn, since it creates and binds target_. Quads pull their
 * textures through a cache keyed by Texture address, which reuploads when a version changes and
 * which EndFrame trims by age. Blur and Present bind other render targets on the way but finish
 * with target_ bound again, so drawing can simply continue after them.
 */
#include "engine/render/GpuBackend.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// Frames a texture may go undrawn before its copy on the card is released.
constexpr long long kKeepFrames = 600;

// Unpacks a colour whose lowest byte is red and highest is alpha: 0x80FF0000 gives r 0, g 0, b
// 255, a 128.
SDL_Color ToColor(std::uint32_t c) {
    return {static_cast<Uint8>(c & 0xFF), static_cast<Uint8>((c >> 8) & 0xFF), static_cast<Uint8>((c >> 16) & 0xFF),
            static_cast<Uint8>(c >> 24)};
}

} // namespace

std::unique_ptr<GpuBackend> GpuBackend::Create(SDL_Window* window, bool vsync) {
    if (!window) return nullptr;
    // SDL reads this hint as textures are created, so target_ starts with nearest sampling; Blur
    // changes that for its taps and sets it back.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                               (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!sdl) {
        Log::Warning(std::string("Renderer: no accelerated renderer for the window (") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    // Asks the renderer actually obtained, because everything here is drawn into a target texture.
    // No GpuBackend owns the renderer yet, so this path destroys it by hand.
    if (!(info.flags & SDL_RENDERER_ACCELERATED) || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) {
        Log::Warning(fmt::format("Renderer: the window's renderer '{}' is not an accelerated one with render targets",
                                 info.name ? info.name : "?"));
        SDL_DestroyRenderer(sdl);
        return nullptr;
    }
    std::unique_ptr<GpuBackend> g(new GpuBackend());
    g->window_ = window;
    g->sdl_ = sdl;
    g->name_ = info.name ? info.name : "";
    return g;
}

std::unique_ptr<GpuBackend> GpuBackend::CreateSoftware(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        Log::Warning(std::string("Renderer: no software renderer for the surface (") + SDL_GetError() + ")");
        return nullptr;
    }
    std::unique_ptr<GpuBackend> g(new GpuBackend());
    g->sdl_ = sdl;
    g->name_ = "software";
    return g;
}

// Textures belong to their renderer, so they go first and the renderer last. The window or surface
// handed to the factory is not destroyed here.
GpuBackend::~GpuBackend() {
    for (auto& [key, e] : cache_) SDL_DestroyTexture(e.texture);
    for (SDL_Texture* t : {target_, upload_, small_[0], small_[1]})
        if (t) SDL_DestroyTexture(t);
    if (sdl_) SDL_DestroyRenderer(sdl_);
}

// The sizes are zeroed first so that a failed query reports 0 x 0.
void GpuBackend::OutputSize(int& w, int& h) const {
    w = h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
}

SDL_Texture* GpuBackend::MakeTarget(int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) Log::Error(fmt::format("Renderer: no {}x{} picture on the card: {}", w, h, SDL_GetError()));
    return t;
}

// Makes target_ match the given size and leaves it bound. The upload and blur textures are dropped
// too and come back on demand in Write and Blur. After a failure the size stays 0 x 0 and target_
// null, so the next call tries again even with the same size.
bool GpuBackend::Resize(int w, int h) {
    if (w == w_ && h == h_ && target_) return true;
    // Unbinds target_ before it is destroyed below.
    SDL_SetRenderTarget(sdl_, nullptr);
    for (SDL_Texture** t : {&target_, &upload_, &small_[0], &small_[1]})
        if (*t) {
            SDL_DestroyTexture(*t);
            *t = nullptr;
        }
    w_ = h_ = 0;
    target_ = MakeTarget(w, h);
    if (!target_) return false;
    w_ = w;
    h_ = h;
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(sdl_, target_);
    return true;
}

void GpuBackend::Clear(std::uint32_t rgba) {
    const SDL_Color c = ToColor(rgba);
    SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(sdl_);
}

// Returns the card's copy of a texture, still owned by the cache, or null if it cannot be created.
// Each hit stamps the entry with the current frame, which keeps EndFrame from releasing it.
SDL_Texture* GpuBackend::Upload(const Texture& texture) {
    const PixelBuffer& px = texture.Pixels();
    auto it = cache_.find(&texture);
    if (it != cache_.end()) {
        Entry& e = it->second;
        e.used = frame_;
        if (e.version == texture.Version()) return e.texture;
        // Same size, new pixels: the existing copy is overwritten in place. A changed size needs a
        // new SDL texture, so the old entry is dropped and creation below takes over.
        if (e.w == px.width && e.h == px.height) {
            SDL_UpdateTexture(e.texture, nullptr, px.rgba.data(), px.width * 4);
            e.version = texture.Version();
            return e.texture;
        }
        SDL_DestroyTexture(e.texture);
        cache_.erase(it);
    }
    SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, px.width, px.height);
    if (!t) {
        Log::Error(fmt::format("Renderer: cannot put texture '{}' ({}x{}) on the card: {}", texture.name(), px.width,
                               px.height, SDL_GetError()));
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, px.rgba.data(), px.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    cache_[&texture] = {t, texture.Version(), px.width, px.height, frame_};
    return t;
}

void GpuBackend::Quad(const Texture* texture, const std::array<glm::vec2, 4>& p, const std::array<glm::vec2, 4>& uv,
                      std::uint32_t rgba) {
    SDL_Texture* t = texture ? Upload(*texture) : nullptr;
    // A texture that failed to upload skips the quad; going on with null would draw it as a plain
    // coloured shape.
    if (texture && !t) return;
    const SDL_Color c = ToColor(rgba);
    SDL_Vertex v[4];
    // SDL refuses coordinates outside 0..1; the CPU clamps to the edge texel likewise.
    for (int i = 0; i < 4; ++i)
        v[i] = {{p[i].x, p[i].y}, c, {std::clamp(uv[i].x, 0.0f, 1.0f), std::clamp(uv[i].y, 0.0f, 1.0f)}};
    // Two triangles share the diagonal from corner 0 to corner 2, so the corners must come in
    // order around the quad.
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    // Untextured geometry takes the renderer's draw blend mode, while textured geometry takes the
    // one Upload set on its texture.
    if (!t) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(sdl_, t, v, 4, kIndices, 6);
}

// x1 and y1 are exclusive. In an 800 x 600 picture, x0 = x1 = 10 gives width 0, so the clip
// becomes one pixel at (801, 601) and nothing shows.
void GpuBackend::SetClip(int x0, int y0, int x1, int y1) {
    if (x0 <= 0 && y0 <= 0 && x1 >= w_ && y1 >= h_) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        return;
    }
    // An empty clip rectangle would mean "no clip" to SDL: keep one pixel outside the picture.
    SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (r.w == 0 || r.h == 0) r = {w_ + 1, h_ + 1, 1, 1};
    SDL_RenderSetClipRect(sdl_, &r);
}

PixelBuffer GpuBackend::Read() {
    PixelBuffer out(w_, h_);
    if (out.Empty()) return out;
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w_ * 4) != 0)
        Log::Error(std::string("Renderer: cannot read the picture back: ") + SDL_GetError());
    return out;
}

// Replaces the whole picture, alpha included, since blending is off. The buffer must be w_ x h_,
// because the null rectangle updates all of upload_. The clip is removed and stays off afterwards.
void GpuBackend::Write(const PixelBuffer& pixels) {
    if (!upload_) {
        upload_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w_, h_);
        if (!upload_) {
            Log::Error(std::string("Renderer: cannot send a picture to the card: ") + SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(upload_, SDL_BLENDMODE_NONE);
    }
    SDL_UpdateTexture(upload_, nullptr, pixels.rgba.data(), pixels.width * 4);
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_RenderCopy(sdl_, upload_, nullptr, nullptr);
}

// Shrinks the picture to a quarter in each direction, blurs it there by passing it between two
// small textures, then stretches it back over target_. Zero iterations still soften it through the
// shrinking alone.
void GpuBackend::Blur(int iterations, float spread) {
    const int w = std::max(1, w_ / 4), h = std::max(1, h_ / 4);
    if (!small_[0] || smallW_ != w || smallH_ != h) {
        for (SDL_Texture*& t : small_) {
            if (t) SDL_DestroyTexture(t);
            t = MakeTarget(w, h);
            if (!t) return;
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
        smallW_ = w;
        smallH_ = h;
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
    // The four taps averaged by blending: the first copied, the k-th blended over with 1/k.
    auto fourTap = [&](SDL_Texture* src, int sw, int sh, SDL_Texture* dst, float o) {
        SDL_SetRenderTarget(sdl_, dst);
        SDL_SetTextureScaleMode(src, SDL_ScaleModeLinear);
        const float du = o / static_cast<float>(sw), dv = o / static_cast<float>(sh);
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        // Alpha out of 255 for 1, 1/2, 1/3 and 1/4. With opaque texels the running result is a,
        // (a+b)/2, (a+b+c)/3 and so on, so all four taps end with equal weight, up to rounding.
        static const Uint8 kWeights[4] = {255, 128, 85, 64};
        const std::pair<float, float> taps[4] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
        // SDL takes texture coordinates in 0..1 only: a shifted tap is a 3 × 3 grid whose outer
        // cells hold the edge texel (clamping, as the CPU blur does), exact because the clamped
        // coordinate is linear within each cell.
        int indices[54];
        for (int cy = 0, n = 0; cy < 3; ++cy)
            for (int cx = 0; cx < 3; ++cx) {
                // Top-left corner of the cell in the 4 x 4 vertex grid, where a step down adds 4.
                // Cell cx 2, cy 1 has i = 6 and the triangles 6, 7, 11 and 6, 11, 10.
                const int i = cy * 4 + cx;
                for (int k : {i, i + 1, i + 5, i, i + 5, i + 4}) indices[n++] = k;
            }
        for (int k = 0; k < 4; ++k) {
            SDL_SetTextureBlendMode(src, k == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            const SDL_Color q{255, 255, 255, kWeights[k]};
            const float ou = taps[k].first * du, ov = taps[k].second * dv;
            // The inner grid lines lie where the shifted coordinate reaches 0 and 1. For an 800
            // wide source, a 200 wide destination and offset -1 texel, ou is -1/800 and xs is 0,
            // 0.25, 200, 200: a thin left cell holds the edge texel and the right cell is empty.
            const float xs[4] = {0, std::clamp(-ou * fw, 0.0f, fw), std::clamp((1 - ou) * fw, 0.0f, fw), fw};
            const float ys[4] = {0, std::clamp(-ov * fh, 0.0f, fh), std::clamp((1 - ov) * fh, 0.0f, fh), fh};
            SDL_Vertex v[16];
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    v[j * 4 + i] = {{xs[i], ys[j]}, q,
                                    {std::clamp(xs[i] / fw + ou, 0.0f, 1.0f), std::clamp(ys[j] / fh + ov, 0.0f, 1.0f)}};
            if (SDL_RenderGeometry(sdl_, src, v, 16, indices, 54) != 0)
                Log::Error(std::string("Renderer: blur pass failed: ") + SDL_GetError());
        }
        SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
    };
    fourTap(target_, w_, h_, small_[0], 1.0f);
    for (int i = 0; i < iterations; ++i) {
        // The tap distance widens with each pass: a spread of 0.6 gives 0.5, 1.1, 1.7 texels. The
        // swap keeps the newest result in small_[0], which the final copy reads.
        fourTap(small_[0], w, h, small_[1], 0.5f + static_cast<float>(i) * spread);
        std::swap(small_[0], small_[1]);
    }
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(sdl_, target_);
    SDL_SetTextureBlendMode(small_[0], SDL_BLENDMODE_NONE);
    SDL_RenderCopy(sdl_, small_[0], nullptr, nullptr);
}

void GpuBackend::Present() {
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    SDL_RenderCopy(sdl_, target_, nullptr, nullptr);
    SDL_RenderPresent(sdl_);
    // Binds the picture again so that the next frame's drawing lands in it and not on the output.
    SDL_SetRenderTarget(sdl_, target_);
}

void GpuBackend::EndFrame() {
    ++frame_;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A texture last drawn in frame 100 is kept while frame_ is at most 700 and released at
        // 701; drawing it later uploads it afresh.
        if (frame_ - it->second.used > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
