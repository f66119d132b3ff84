#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/ReadWholeFile.h"
#include "engine/core/WriteFileAtomically.h"
#include "engine/render/GpuBackend.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"
#include "engine/resources/ImageDecoder.h"
#include "engine/resources/PngEncoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <bit>

namespace engine {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are packed as R, G, B, A bytes in a little-endian word");

std::uint32_t To8(float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
std::uint32_t Pack(const glm::vec4& c) { return To8(c.r) | (To8(c.g) << 8) | (To8(c.b) << 16) | (To8(c.a) << 24); }

// x * y / 255, rounded, for x, y in 0..255.
inline std::uint32_t Mul8(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// `src` (its alpha ignored) over `dst` with coverage `a` (1..254): two channels per multiply.
inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
    const std::uint32_t ia = 255 - a;
    std::uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ga = (((src >> 8) & 0xFFu) | 0x00FF0000u) * a + ((dst >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
    ga = ((ga + ((ga >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return rb | (ga << 8);
}

// Calls span(row, x0, x1) for every row of the convex polygon `p` (real pixels, y down) inside
// the clip, covering the pixels whose centres lie inside (top-left rule by rounding).
template <class F>
void ForEachSpan(const std::array<glm::vec2, 4>& p, int cx0, int cy0, int cx1, int cy1, F&& span) {
    float minY = p[0].y, maxY = p[0].y;
    for (const auto& q : p) {
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    const int y0 = std::max(cy0, static_cast<int>(std::ceil(minY - 0.5f)));
    const int y1 = std::min(cy1, static_cast<int>(std::ceil(maxY - 0.5f)));
    struct Edge { float y0, y1, x0, slope; };
    Edge edges[4];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        glm::vec2 a = p[i], b = p[(i + 1) % 4];
        if (a.y == b.y) continue;
        if (a.y > b.y) std::swap(a, b);
        edges[n++] = {a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y)};
    }
    for (int y = y0; y < y1; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        float xl = 1e30f, xr = -1e30f;
        for (int e = 0; e < n; ++e) {
            if (yc < edges[e].y0 || yc >= edges[e].y1) continue;
            const float x = edges[e].x0 + (yc - edges[e].y0) * edges[e].slope;
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
        if (xl > xr) continue;
        const int x0 = std::max(cx0, static_cast<int>(std::ceil(xl - 0.5f)));
        const int x1 = std::min(cx1, static_cast<int>(std::ceil(xr - 0.5f)));
        if (x0 < x1) span(y, x0, x1);
    }
}

// How a textured span walks its texture: pixel i shows texel ((u + i·du) >> 16, (v + i·dv) >> 16)
// (16.16 fixed point), every one of them inside the texture.
struct TexelWalk {
    const std::uint8_t* texels;  // rows of `stride` texels, R G B A bytes
    int stride;
    int u, du, v, dv;
    std::uint32_t tr, tg, tb, ta;  // tint and fade, 0..255
    const std::uint8_t* end;       // the end of the texels' memory
    bool neighbours;               // flat v and 0 <= du <= 1 texel: eight pixels need at most eight texels in a row
};

// Eight texels in vector lanes; the processors with AVX2 move them between lanes in one step.
typedef std::uint32_t Lanes8 __attribute__((vector_size(32)));
typedef std::int32_t Index8 __attribute__((vector_size(32)));

// Lanes of `v` picked by `at` (each 0..7). GCC has a builtin for it; other compilers (clang for
// the fuzzing and web builds) pick them one by one.
[[gnu::always_inline]] inline Lanes8 Shuffle8(const Lanes8& v, const Index8& at) {
#if defined(__GNUC__) && !defined(__clang__)
    return __builtin_shuffle(v, reinterpret_cast<const Lanes8&>(at));
#else
    Lanes8 r;
    for (int k = 0; k < 8; ++k) r[k] = v[at[k] & 7];
    return r;
#endif
}

bool HasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

// The modes of a textured span, or-ed together.
constexpr int kTinted = 1, kFaded = 2, kFlatV = 4;

// Pixels of a textured span looked at together: a run whose texels are all transparent is
// skipped, one all opaque (neither tinted nor faded) copied.
constexpr int kTexelRun = 16;

// Texels tinted, faded and blended over `out`. No branch per pixel, so that the loops run in
// vector lanes: Blend is exact at coverage 0 (the pixel stays) and 255 (the texel replaces it).
template <bool Tinted, bool Faded, bool FlatV>
[[gnu::always_inline]] inline void TexturedPixels(std::uint32_t* __restrict out, int n, const TexelWalk& w) {
    const std::uint8_t* __restrict line = w.texels + (FlatV ? static_cast<size_t>(w.v >> 16) * w.stride * 4 : 0);
    for (int i0 = 0; i0 < n; i0 += kTexelRun) {
        const int m = std::min(kTexelRun, n - i0);
        std::uint32_t s[kTexelRun];
        std::uint32_t any = 0, all = ~0u;
        int k0 = 0;
        if constexpr (FlatV) {
            // Magnified (or one to one) along a row: the eight texels of eight pixels lie within
            // eight texels from the first one — one load and one shuffle instead of eight loads.
            Lanes8 anyLanes{}, allLanes = ~Lanes8{};
            if (w.neighbours)
                for (; k0 + 8 <= m; k0 += 8) {
                    const int i = i0 + k0;
                    const int first = (w.u + i * w.du) >> 16;
                    if (line + (static_cast<size_t>(first) + 8) * 4 > w.end) break;
                    const Index8 lane{0, 1, 2, 3, 4, 5, 6, 7};
                    const Index8 at = (((w.u + i * w.du) + lane * w.du) >> 16) - first;
                    Lanes8 row;
                    std::memcpy(&row, line + static_cast<size_t>(first) * 4, sizeof row);
                    const Lanes8 t = Shuffle8(row, at);
                    std::memcpy(&s[k0], &t, sizeof t);
                    anyLanes |= t;
                    allLanes &= t;
                }
            if (k0 > 0) {
                // Folded in halves, in the lanes.
                for (const Index8 half : {Index8{4, 5, 6, 7, 0, 1, 2, 3}, Index8{2, 3, 0, 1, 6, 7, 4, 5},
                                          Index8{1, 0, 3, 2, 5, 4, 7, 6}}) {
                    anyLanes |= Shuffle8(anyLanes, half);
                    allLanes &= Shuffle8(allLanes, half);
                }
                any = anyLanes[0];
                all = allLanes[0];
            }
        }
        for (int k = k0; k < m; ++k) {
            const int i = i0 + k;
            const int tx = (w.u + i * w.du) >> 16;
            const int at = FlatV ? tx : ((w.v + i * w.dv) >> 16) * w.stride + tx;
            std::memcpy(&s[k], line + static_cast<size_t>(at) * 4, 4);
            any |= s[k];
            all &= s[k];
        }
        if ((any >> 24) == 0) continue;
        if (!Tinted && !Faded && (all >> 24) == 255) {
            // A whole run in a copy of known size: a few vector moves, not a string copy.
            if (m == kTexelRun) std::memcpy(out + i0, s, sizeof s);
            else std::memcpy(out + i0, s, static_cast<size_t>(m) * 4);
            continue;
        }
        for (int k = 0; k < m; ++k) {
            std::uint32_t t = s[k];
            std::uint32_t a = t >> 24;
            if constexpr (Faded) a = Mul8(a, w.ta);
            if constexpr (Tinted)
                t = Mul8(t & 0xFFu, w.tr) | (Mul8((t >> 8) & 0xFFu, w.tg) << 8) | (Mul8((t >> 16) & 0xFFu, w.tb) << 16);
            out[i0 + k] = Blend(out[i0 + k], t, a);
        }
    }
}

// Built for the plain instruction set and, on x86-64, also for AVX2 (eight pixels a step), the
// one to run picked once by the processor the game runs on.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
[[gnu::target_clones("avx2", "default")]]
#endif
void TexturedSpan(int mode, std::uint32_t* __restrict out, int n, const TexelWalk& w) {
    switch (mode) {
    case 0: TexturedPixels<false, false, false>(out, n, w); break;
    case kTinted: TexturedPixels<true, false, false>(out, n, w); break;
    case kFaded: TexturedPixels<false, true, false>(out, n, w); break;
    case kTinted | kFaded: TexturedPixels<true, true, false>(out, n, w); break;
    case kFlatV: TexturedPixels<false, false, true>(out, n, w); break;
    case kFlatV | kTinted: TexturedPixels<true, false, true>(out, n, w); break;
    case kFlatV | kFaded: TexturedPixels<false, true, true>(out, n, w); break;
    default: TexturedPixels<true, true, true>(out, n, w); break;
    }
}

// Pixels of a span near a texture's edge clamped into a buffer at a time.
constexpr int kClampedRun = 128;

// A textured span: texel coordinates from (u, v) by (du, dv) a pixel, 16.16 fixed point.
struct SpanSampler {
    const std::uint8_t* texels;
    int tw, th;
    std::uint32_t tr, tg, tb, ta;
    long long du, dv;
    int mode;

    bool InTexture(long long u, long long v) const {
        return u >= 0 && v >= 0 && (u >> 16) < tw && (v >> 16) < th;
    }

    void Run(std::uint32_t* row, int x0, int x1, long long u, long long v) const {
        // Texel coordinates move linearly along the span: when both ends are inside the texture
        // every pixel between is, and the positions fit the 32-bit lanes.
        const long long last = x1 - x0 - 1;
        if (tw < 32768 && th < 32768 && InTexture(u, v) && InTexture(u + du * last, v + dv * last)) {
            const int stepU = last > 0 ? static_cast<int>(du) : 0, stepV = last > 0 ? static_cast<int>(dv) : 0;
            const TexelWalk w{texels, tw, static_cast<int>(u), stepU, static_cast<int>(v), stepV, tr, tg, tb, ta,
                              texels + static_cast<size_t>(tw) * static_cast<size_t>(th) * 4,
                              stepV == 0 && stepU >= 0 && stepU <= (1 << 16) && HasAvx2()};
            TexturedSpan(mode, row + x0, x1 - x0, w);
            return;
        }
        // Near an edge: the texels are clamped into a buffer one by one, then drawn from it as
        // from a texture of one row.
        std::uint32_t clamped[kClampedRun];
        for (int x = x0; x < x1; x += kClampedRun) {
            const int n = std::min(kClampedRun, x1 - x);
            const auto* from = reinterpret_cast<const std::uint8_t*>(clamped);
            const TexelWalk w{from, 0, 0, 1 << 16, 0, 0, tr, tg, tb, ta, from + static_cast<size_t>(n) * 4, HasAvx2()};
            for (int i = 0; i < n; ++i, u += du, v += dv) {
                const int tx = std::clamp(static_cast<int>(std::clamp(u >> 16, -1LL, static_cast<long long>(tw))), 0, tw - 1);
                const int ty = std::clamp(static_cast<int>(std::clamp(v >> 16, -1LL, static_cast<long long>(th))), 0, th - 1);
                std::memcpy(&clamped[i], texels + (static_cast<size_t>(ty) * tw + tx) * 4, 4);
            }
            TexturedSpan(mode | kFlatV, row + x, n, w);
        }
    }
};

// A translucent plain colour over `n` pixels: Blend with the colour's half of the sums made once
// (the same sums, so the same pixels). Built like TexturedSpan, for AVX2 too: without it the
// 32-bit multiplies do not fit the plain instruction set's vector lanes and the loop runs a
// pixel at a time — the menus' and the overlays' dimming panels cover whole screens.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
[[gnu::target_clones("avx2", "default")]]
#endif
void TranslucentSpan(std::uint32_t* __restrict out, int n, std::uint32_t color) {
    const std::uint32_t a = color >> 24, ia = 255 - a;
    const std::uint32_t srb = (color & 0x00FF00FFu) * a + 0x00800080u;
    const std::uint32_t sga = (((color >> 8) & 0xFFu) | 0x00FF0000u) * a + 0x00800080u;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t dst = out[i];
        std::uint32_t rb = srb + (dst & 0x00FF00FFu) * ia;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        std::uint32_t ga = sga + ((dst >> 8) & 0x00FF00FFu) * ia;
        ga = ((ga + ((ga >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        out[i] = rb | (ga << 8);
    }
}

// A plain colour over pixels x0..x1 of `row`.
void SolidSpan(std::uint32_t* __restrict row, int x0, int x1, std::uint32_t color) {
    const std::uint32_t a = color >> 24;
    if (a == 255) {
        std::fill(row + x0, row + x1, color);
        return;
    }
    TranslucentSpan(row + x0, x1 - x0, color);
}

} // namespace

const char* RenderBackendName(RenderBackend backend) { return backend == RenderBackend::Gpu ? "gpu" : "cpu"; }

Renderer::Renderer() = default;

std::string Renderer::DriverName() const { return gpu_ ? gpu_->Name() : std::string(); }

void Renderer::SetThreads(int threads) {
    const int most = WorkerPool::Shared().Workers() + 1;
    threads_ = threads <= 0 ? most : std::min(threads, most);
}

bool Renderer::Allocate(int realW, int realH) {
    if (realW <= 0 || realH <= 0 || static_cast<long long>(realW) * realH > (1LL << 28)) {
        Log::Error(fmt::format("Renderer: cannot make a picture of {}x{} pixels", realW, realH));
        return false;
    }
    realW_ = realW;
    realH_ = realH;
    commands_.clear();
    clearColor_.reset();
    if (threads_ == 0) SetThreads(0);
    ClearClip();
    if (gpu_) return gpu_->Resize(realW, realH);
    frame_.assign(static_cast<size_t>(realW) * realH, 0xFF000000u);
    backdrop_.clear();
    backdropOf_.reset();
    lastCover_.reset();
    bandCost_.assign(static_cast<size_t>(Bands()), 0.0f);
    return true;
}

std::unique_ptr<Renderer> Renderer::CreateHeadless(int w, int h, int scale) {
    if (w <= 0 || h <= 0 || scale < 1 || scale > 16) {
        Log::Error(fmt::format("Renderer: invalid headless size {}x{} at scale {}", w, h, scale));
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->width_ = w;
    r->height_ = h;
    r->scale_ = static_cast<float>(scale);
    if (!r->Allocate(w * scale, h * scale)) return nullptr;
    return r;
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window, bool vsync, RenderBackend backend) {
    if (!window) return nullptr;
    std::unique_ptr<Renderer> r(new Renderer());
    r->window_ = window;
    if (backend == RenderBackend::Gpu) {
        r->gpu_ = GpuBackend::Create(window, vsync);
        if (r->gpu_) {
            r->RefreshSize();
            if (r->realW_ <= 0) return nullptr;
            return r;
        }
        Log::Warning("Renderer: drawing on the CPU instead");
    }
    r->sdl_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!r->sdl_) {
        Log::Warning(std::string("Renderer: no accelerated window renderer (") + SDL_GetError() + "), using software");
        r->sdl_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->sdl_) {
        Log::Error(std::string("Renderer: cannot draw into the window: ") + SDL_GetError());
        return nullptr;
    }
    r->RefreshSize();
    if (r->frame_.empty()) return nullptr;
    return r;
}

std::unique_ptr<Renderer> Renderer::CreateForSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    std::unique_ptr<Renderer> r(new Renderer());
    r->gpu_ = GpuBackend::CreateSoftware(surface);
    if (!r->gpu_) return nullptr;
    r->width_ = surface->w;
    r->height_ = surface->h;
    if (!r->Allocate(surface->w, surface->h)) return nullptr;
    return r;
}

Renderer::~Renderer() {
    if (shown_) SDL_DestroyTexture(shown_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
}

void Renderer::RefreshSize() {
    if (!window_) return;
    // Screen pixels are the window's drawable pixels (more than its size in points on a high-DPI
    // display), the unit input positions come in.
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (gpu_) gpu_->OutputSize(ow, oh);
    else SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    if (ow <= 0 || oh <= 0) {
        ow = ww;
        oh = wh;
    }
    if (ow <= 0 || oh <= 0) return;
    width_ = ow;
    height_ = oh;
    scale_ = 1.0f;
    if (ow != realW_ || oh != realH_) Allocate(ow, oh);
}

void Renderer::Clear(const glm::vec4& color) {
    ClearClip();
    drawCalls_ = 0;
    if (gpu_) {
        gpu_->Clear(Pack(color));
        return;
    }
    // Everything drawn so far is covered: it need not be rasterised at all.
    commands_.clear();
    std::fill(bandCost_.begin(), bandCost_.end(), 0.0f);
    clearColor_ = Pack(color);
    // The draws of a frame follow: the workers that will rasterise them get ready.
    if (threads_ > 1) WorkerPool::Shared().Expect();
}

void Renderer::DrawQuad(Texture* texture, const std::array<glm::vec2, 4>& corners,
                        const std::array<glm::vec2, 4>& uv, const glm::vec4& tint) {
    // Twice the signed area; a quad seen edge-on (or of zero size) has none and draws nothing.
    const glm::vec2 d1 = corners[2] - corners[0], d2 = corners[3] - corners[1];
    if (!(std::abs(d1.x * d2.y - d1.y * d2.x) >= 1e-4f)) return;  // also refuses NaN corners
    if (!(tint.a > 0.0f)) return;
    std::array<glm::vec2, 4> p;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y)) return;
        // Far outside the picture nothing is drawn anyway; keeping the numbers small keeps the
        // integer conversions below defined.
        p[i] = glm::clamp(ToReal(corners[i]), glm::vec2(-1e7f), glm::vec2(1e7f));
    }
    ++drawCalls_;
    const bool plain = !texture || texture->Pixels().Empty();
    const std::uint32_t c = Pack(tint);
    if (plain && (c >> 24) == 0) return;
    if (clipX0_ >= clipX1_ || clipY0_ >= clipY1_) return;
    if (gpu_) {
        gpu_->Quad(plain ? nullptr : texture, p, uv, c);
        return;
    }
    // The rows the quad can touch, so a band it misses skips it at once (ForEachSpan limits
    // itself to the same rows).
    float minY = p[0].y, maxY = p[0].y;
    for (const auto& q : p) {
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    const int rowY0 = std::max(clipY0_, static_cast<int>(std::ceil(minY - 0.5f)));
    const int rowY1 = std::min(clipY1_, static_cast<int>(std::ceil(maxY - 0.5f)));
    if (rowY0 >= rowY1) return;
    commands_.push_back({p, uv, plain ? nullptr : texture->SharedPixels(), tint, c, clipX0_, rowY0, clipX1_, rowY1});
    // What the quad adds to each band's work: the width of its bounds over the rows it covers.
    float minX = p[0].x, maxX = p[0].x;
    for (const auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
    }
    const float width = std::clamp(maxX, static_cast<float>(clipX0_), static_cast<float>(clipX1_)) -
                        std::clamp(minX, static_cast<float>(clipX0_), static_cast<float>(clipX1_));
    for (int b = rowY0 / kBandRows; b * kBandRows < rowY1; ++b)
        bandCost_[static_cast<size_t>(b)] +=
            width * static_cast<float>(std::min(rowY1, (b + 1) * kBandRows) - std::max(rowY0, b * kBandRows));
}

bool Renderer::CoversAllOpaque(const Command& c) {
    if (!c.texels || c.clipX0 > 0 || c.clipY0 > 0 || c.clipX1 < realW_ || c.clipY1 < realH_) return false;
    if (Pack(c.tint) != 0xFFFFFFFFu) return false;
    // An upright rectangle over the whole picture: every row's span is the whole row.
    const auto& p = c.p;
    const bool upright = (p[0].x == p[3].x && p[1].x == p[2].x && p[0].y == p[1].y && p[2].y == p[3].y) ||
                         (p[0].x == p[1].x && p[2].x == p[3].x && p[0].y == p[3].y && p[1].y == p[2].y);
    if (!upright) return false;
    const float x0 = std::min({p[0].x, p[1].x, p[2].x}), x1 = std::max({p[0].x, p[1].x, p[2].x});
    const float y0 = std::min({p[0].y, p[1].y, p[2].y}), y1 = std::max({p[0].y, p[1].y, p[2].y});
    if (x0 > 0.0f || y0 > 0.0f || x1 < static_cast<float>(realW_) || y1 < static_cast<float>(realH_)) return false;
    // Every texel opaque (looked at once per picture of texels; holding it keeps it the same).
    if (opaqueTexels_ != c.texels) {
        if (notOpaqueTexels_ == c.texels) return false;
        bool all = !c.texels->Empty();
        for (size_t i = 3; all && i < c.texels->rgba.size(); i += 4) all = c.texels->rgba[i] == 255;
        if (!all) {
            notOpaqueTexels_ = c.texels;
            return false;
        }
        opaqueTexels_ = c.texels;
    }
    return true;
}

bool Renderer::SameDraw(const Command& a, const Command& b) {
    return a.texels == b.texels && a.p == b.p && a.uv == b.uv && a.tint == b.tint && a.clipX0 == b.clipX0 &&
           a.clipY0 == b.clipY0 && a.clipX1 == b.clipX1 && a.clipY1 == b.clipY1;
}

void Renderer::Flush() {
    if (gpu_ || (commands_.empty() && !clearColor_)) return;
    // What lies under a draw that covers the whole picture with opaque texels (a full-screen
    // background) is never seen: neither it nor the clear is made, as every pixel is written
    // again by that draw.
    backdropUse_ = Backdrop::None;
    for (size_t i = commands_.size(); i-- > 0;) {
        if (!CoversAllOpaque(commands_[i])) continue;
        commands_.erase(commands_.begin(), commands_.begin() + static_cast<std::ptrdiff_t>(i));
        clearColor_.reset();
        const Command& cover = commands_.front();
        // Its pixels do not depend on what was there: the second time in a row it is drawn they
        // are kept, the next times copied.
        if (backdropOf_ && SameDraw(*backdropOf_, cover)) backdropUse_ = Backdrop::Copy;
        else if (lastCover_ && SameDraw(*lastCover_, cover)) {
            backdropUse_ = Backdrop::Record;
            backdrop_.resize(frame_.size());
            backdropOf_ = cover;
        }
        lastCover_ = cover;
        break;
    }
    // On one thread too: a band stays in the cache while every draw passes over it.
    const int bands = Bands();
    if (threads_ <= 1 || bands <= 1) {
        for (int b = 0; b < bands; ++b) DrawBand(b * kBandRows, std::min(realH_, (b + 1) * kBandRows));
    } else {
        // The costliest bands first, so that no thread is left with a big one at the end.
        bandOrder_.resize(static_cast<size_t>(bands));
        for (int b = 0; b < bands; ++b) bandOrder_[static_cast<size_t>(b)] = b;
        std::sort(bandOrder_.begin(), bandOrder_.end(), [this](int a, int b) {
            const float ca = bandCost_[static_cast<size_t>(a)], cb = bandCost_[static_cast<size_t>(b)];
            return ca != cb ? ca > cb : a < b;
        });
        WorkerPool::Shared().Run(
            bands,
            [this](int i) {
                const int b = bandOrder_[static_cast<size_t>(i)];
                DrawBand(b * kBandRows, std::min(realH_, (b + 1) * kBandRows));
            },
            threads_ - 1);
    }
    commands_.clear();
    clearColor_.reset();
    std::fill(bandCost_.begin(), bandCost_.end(), 0.0f);
}

void Renderer::DrawBand(int y0, int y1) {
    if (clearColor_)
        std::fill(frame_.begin() + static_cast<std::ptrdiff_t>(y0) * realW_,
                  frame_.begin() + static_cast<std::ptrdiff_t>(y1) * realW_, *clearColor_);
    size_t first = 0;
    const size_t from = static_cast<size_t>(y0) * realW_, rows = static_cast<size_t>(y1 - y0) * realW_;
    if (backdropUse_ == Backdrop::Copy) {
        std::memcpy(frame_.data() + from, backdrop_.data() + from, rows * 4);
        first = 1;
    } else if (backdropUse_ == Backdrop::Record) {
        Execute(commands_.front(), y0, y1);
        std::memcpy(backdrop_.data() + from, frame_.data() + from, rows * 4);
        first = 1;
    }
    for (size_t i = first; i < commands_.size(); ++i) Execute(commands_[i], y0, y1);
}

// Rasterises one command over rows y0..y1 only. Rows are independent of each other (every
// span is computed from its own row), so any split into bands gives the same pixels.
void Renderer::Execute(const Command& cmd, int y0, int y1) {
    const int cy0 = std::max(cmd.clipY0, y0), cy1 = std::min(cmd.clipY1, y1);
    if (cy0 >= cy1) return;
    const auto& p = cmd.p;
    if (!cmd.texels) {
        ForEachSpan(p, cmd.clipX0, cy0, cmd.clipX1, cy1, [&](int y, int x0, int x1) {
            SolidSpan(frame_.data() + static_cast<size_t>(y) * realW_, x0, x1, cmd.color);
        });
        return;
    }
    const auto& uv = cmd.uv;
    const auto& tint = cmd.tint;
    const PixelBuffer& px = *cmd.texels;
    const int tw = px.width, th = px.height;
    // Texel coordinates as an affine function of the picture position, from corners 0, 1 and 3.
    const glm::vec2 e1 = p[1] - p[0], e2 = p[3] - p[0];
    const float det = e1.x * e2.y - e1.y * e2.x;
    if (std::abs(det) < 1e-6f) return;
    const float U0 = uv[0].x * tw, U1 = uv[1].x * tw, U3 = uv[3].x * tw;
    const float V0 = uv[0].y * th, V1 = uv[1].y * th, V3 = uv[3].y * th;
    const float dUdx = (e2.y * (U1 - U0) - e1.y * (U3 - U0)) / det;
    const float dUdy = (-e2.x * (U1 - U0) + e1.x * (U3 - U0)) / det;
    const float dVdx = (e2.y * (V1 - V0) - e1.y * (V3 - V0)) / det;
    const float dVdy = (-e2.x * (V1 - V0) + e1.x * (V3 - V0)) / det;
    const std::uint32_t tr = To8(tint.r), tg = To8(tint.g), tb = To8(tint.b), ta = To8(tint.a);
    const bool tinted = tr != 255 || tg != 255 || tb != 255;
    const std::uint8_t* texels = px.rgba.data();
    const long long step = static_cast<long long>(std::clamp(dUdx * 65536.0f, -1e12f, 1e12f));
    const long long stepV = static_cast<long long>(std::clamp(dVdx * 65536.0f, -1e12f, 1e12f));
    const int mode = (tinted ? kTinted : 0) | (ta != 255 ? kFaded : 0) | (stepV == 0 ? kFlatV : 0);
    const SpanSampler sampler{texels, tw, th, tr, tg, tb, ta, step, stepV, mode};
    ForEachSpan(p, cmd.clipX0, cy0, cmd.clipX1, cy1, [&](int y, int x0, int x1) {
        const float cx = static_cast<float>(x0) + 0.5f - p[0].x, cy = static_cast<float>(y) + 0.5f - p[0].y;
        // Truncation is close enough at 1/65536 of a texel, and far cheaper than llround.
        const long long u = static_cast<long long>(std::clamp((U0 + dUdx * cx + dUdy * cy) * 65536.0f, -1e15f, 1e15f));
        const long long v = static_cast<long long>(std::clamp((V0 + dVdx * cx + dVdy * cy) * 65536.0f, -1e15f, 1e15f));
        sampler.Run(frame_.data() + static_cast<size_t>(y) * realW_, x0, x1, u, v);
    });
}

void Renderer::DrawQuad(Texture* texture, const std::array<glm::vec2, 4>& corners, const glm::vec4& tint) {
    static const std::array<glm::vec2, 4> uv{glm::vec2{0, 1}, glm::vec2{1, 1}, glm::vec2{1, 0}, glm::vec2{0, 0}};
    DrawQuad(texture, corners, uv, tint);
}

namespace {
std::array<glm::vec2, 4> RectCorners(const Rect& dst, float rotationDegrees, glm::vec2 pivot) {
    std::array<glm::vec2, 4> c{glm::vec2{dst.x, dst.y}, glm::vec2{dst.xMax(), dst.y}, glm::vec2{dst.xMax(), dst.yMax()},
                               glm::vec2{dst.x, dst.yMax()}};
    if (rotationDegrees != 0.0f) {
        const glm::vec2 o{dst.x + pivot.x * dst.width, dst.y + pivot.y * dst.height};
        const float a = glm::radians(rotationDegrees), cs = std::cos(a), sn = std::sin(a);
        for (auto& p : c) {
            const glm::vec2 d = p - o;
            p = o + glm::vec2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
        }
    }
    return c;
}
} // namespace

void Renderer::DrawTexture(Texture& texture, const Rect& dst, const glm::vec4& tint, float rotationDegrees,
                           glm::vec2 pivot) {
    DrawQuad(&texture, RectCorners(dst, rotationDegrees, pivot), tint);
}

void Renderer::DrawSprite(const Sprite& sprite, const Rect& dst, const glm::vec4& tint, float rotationDegrees,
                          glm::vec2 pivot) {
    const glm::vec2 a = sprite.UvMin(), b = sprite.UvMax();
    const std::array<glm::vec2, 4> uv{glm::vec2{a.x, a.y}, glm::vec2{b.x, a.y}, glm::vec2{b.x, b.y}, glm::vec2{a.x, b.y}};
    DrawQuad(sprite.texture().get(), RectCorners(dst, rotationDegrees, pivot), uv, tint);
}

void Renderer::FillRect(const Rect& r, const glm::vec4& color) {
    if (r.width <= 0 || r.height <= 0 || color.a <= 0.0f) return;
    DrawQuad(nullptr, RectCorners(r, 0.0f, {}), color);
}

void Renderer::DrawRect(const Rect& r, const glm::vec4& color, float thickness) {
    const float t = std::min({thickness, r.width * 0.5f, r.height * 0.5f});
    if (t <= 0) return;
    FillRect({r.x, r.y, r.width, t}, color);
    FillRect({r.x, r.yMax() - t, r.width, t}, color);
    FillRect({r.x, r.y + t, t, r.height - 2 * t}, color);
    FillRect({r.xMax() - t, r.y + t, t, r.height - 2 * t}, color);
}

void Renderer::DrawText(const TextRequest& request, const Rect& box) {
    if (request.text.empty() || request.color.a <= 0.0f) return;
    auto text = text_.Render(request);  // the alpha is applied here, not baked in
    if (text->width <= 0 || text->height <= 0) return;
    const float w = static_cast<float>(text->width), h = static_cast<float>(text->height);
    float x = box.x, y = box.y;
    switch (HorizontalPart(request.alignment)) {
    case 0: x = box.x; break;
    case 1: x = box.x + (box.width - w) * 0.5f; break;
    default: x = box.xMax() - w; break;
    }
    switch (VerticalPart(request.alignment)) {
    case 0: y = box.yMax() - h; break;
    case 1: y = box.y + (box.height - h) * 0.5f; break;
    default: y = box.y; break;
    }
    // Whole pixels keep glyphs crisp.
    DrawTexture(*text->texture, {std::round(x), std::round(y), w, h}, {1.0f, 1.0f, 1.0f, request.color.a});
}

void Renderer::SetClip(const Rect& r) {
    SetClipReal(r);
    if (gpu_) gpu_->SetClip(clipX0_, clipY0_, clipX1_, clipY1_);
}

void Renderer::SetClipReal(const Rect& r) {
    const glm::vec2 a = ToReal({r.x, r.yMax()}), b = ToReal({r.xMax(), r.y});
    clipX0_ = std::clamp(static_cast<int>(std::ceil(a.x - 0.5f)), 0, realW_);
    clipY0_ = std::clamp(static_cast<int>(std::ceil(a.y - 0.5f)), 0, realH_);
    clipX1_ = std::clamp(static_cast<int>(std::ceil(b.x - 0.5f)), clipX0_, realW_);
    clipY1_ = std::clamp(static_cast<int>(std::ceil(b.y - 0.5f)), clipY0_, realH_);
}

void Renderer::ClearClip() {
    clipX0_ = clipY0_ = 0;
    clipX1_ = realW_;
    clipY1_ = realH_;
    if (gpu_) gpu_->SetClip(clipX0_, clipY0_, clipX1_, clipY1_);
}

PixelBuffer Renderer::ReadPixels() {
    if (gpu_) return gpu_->Read();
    Flush();
    PixelBuffer out(realW_, realH_);
    if (!out.Empty()) std::memcpy(out.rgba.data(), frame_.data(), out.rgba.size());
    return out;
}

void Renderer::WritePixels(const PixelBuffer& pixels) {
    if (pixels.width != realW_ || pixels.height != realH_ || pixels.Empty()) {
        Log::Error(fmt::format("Renderer: a picture of {}x{} cannot replace one of {}x{}", pixels.width, pixels.height,
                               realW_, realH_));
        return;
    }
    if (gpu_) {
        gpu_->Write(pixels);
        gpu_->SetClip(clipX0_, clipY0_, clipX1_, clipY1_);
        return;
    }
    commands_.clear();
    clearColor_.reset();
    std::fill(bandCost_.begin(), bandCost_.end(), 0.0f);
    std::memcpy(frame_.data(), pixels.rgba.data(), frame_.size() * 4);
}

bool Renderer::BlurFourTap(int iterations, float spread) {
    if (!gpu_) return false;
    gpu_->Blur(iterations, spread);
    gpu_->SetClip(clipX0_, clipY0_, clipX1_, clipY1_);
    return true;
}

void Renderer::Present() {
    if (gpu_) {
        gpu_->Present();
        gpu_->EndFrame();
        return;
    }
    Flush();
    if (!sdl_) return;
    if (!shown_ || shownW_ != realW_ || shownH_ != realH_) {
        if (shown_) SDL_DestroyTexture(shown_);
        shown_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, realW_, realH_);
        shownW_ = realW_;
        shownH_ = realH_;
        if (!shown_) {
            Log::Error(std::string("Renderer: cannot show the picture: ") + SDL_GetError());
            return;
        }
    }
    SDL_UpdateTexture(shown_, nullptr, frame_.data(), realW_ * 4);
    SDL_RenderClear(sdl_);
    SDL_RenderCopy(sdl_, shown_, nullptr, nullptr);
    SDL_RenderPresent(sdl_);
}

bool SavePng(const PixelBuffer& pixels, const std::string& path) {
    if (pixels.Empty()) {
        Log::Error("SavePng: nothing to write to " + path);
        return false;
    }
    // Encoded in memory, then written beside the old file and renamed over it: a full disk gives
    // an error line and leaves any earlier file as it was, never a short or empty one.
    std::string why;
    const std::string png = PngEncoder::Encode(pixels, why);
    if (png.empty() || !WriteFileAtomically(path, png, why)) {
        Log::Error("SavePng: cannot write " + path + ": " + why);
        return false;
    }
    return true;
}

PixelBuffer LoadImagePixels(const std::string& path) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) {
        Log::Error("Cannot read image " + path + ": the file cannot be opened");
        return {};
    }
    std::string why;
    PixelBuffer p = ImageDecoder::Decode(*bytes, why, std::filesystem::path(path).extension().string());
    if (p.Empty()) Log::Error("Cannot read image " + path + ": " + why);
    return p;
}

} // namespace engine
