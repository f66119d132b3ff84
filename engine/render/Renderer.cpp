#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_set>

namespace engine {
namespace {

// Serials of the renderers alive now. Leaked on purpose: textures held by statics may ask
// after it during exit.
std::unordered_set<std::uint64_t>& AliveSet() {
    static auto* set = new std::unordered_set<std::uint64_t>();
    return *set;
}
std::uint64_t nextSerial = 1;

std::uint8_t To8(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
SDL_Color ToSdl(const glm::vec4& c) { return SDL_Color{To8(c.r), To8(c.g), To8(c.b), To8(c.a)}; }

} // namespace

bool Renderer::Alive(std::uint64_t serial) { return AliveSet().count(serial) > 0; }

void Renderer::SetupCommon() {
    serial_ = nextSerial++;
    AliveSet().insert(serial_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

std::unique_ptr<Renderer> Renderer::CreateHeadless(int w, int h, int scale) {
    if (w <= 0 || h <= 0 || scale < 1 || scale > 16) {
        Log::Error(fmt::format("Renderer: invalid headless size {}x{} at scale {}", w, h, scale));
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, w * scale, h * scale, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->surface_) {
        Log::Error(std::string("Renderer: cannot create the headless surface: ") + SDL_GetError());
        return nullptr;
    }
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) {
        Log::Error(std::string("Renderer: cannot create the software renderer: ") + SDL_GetError());
        return nullptr;
    }
    r->width_ = w;
    r->height_ = h;
    r->scale_ = static_cast<float>(scale);
    SDL_RenderSetScale(r->renderer_, r->scale_, r->scale_);
    r->SetupCommon();
    return r;
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window, bool vsync) {
    if (!window) return nullptr;
    std::unique_ptr<Renderer> r(new Renderer());
    r->window_ = window;
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r->renderer_ = SDL_CreateRenderer(window, -1, flags);
    if (!r->renderer_) {
        Log::Warning(std::string("Renderer: no accelerated renderer (") + SDL_GetError() + "), using software");
        r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->renderer_) {
        Log::Error(std::string("Renderer: cannot create a renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    r->SetupCommon();
    r->RefreshSize();
    return r;
}

Renderer::~Renderer() {
    AliveSet().erase(serial_);
    writeBack_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void Renderer::RefreshSize() {
    if (!window_) return;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (ww <= 0 || wh <= 0) return;
    width_ = ww;
    height_ = wh;
    scale_ = ow > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f;
    SDL_RenderSetScale(renderer_, scale_, scale_);
}

void Renderer::Clear(const glm::vec4& color) {
    SDL_Color c = ToSdl(color);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
    drawCalls_ = 0;
}

void Renderer::DrawQuad(Texture* texture, const std::array<glm::vec2, 4>& corners,
                        const std::array<glm::vec2, 4>& uv, const glm::vec4& tint) {
    // Twice the signed area; a quad seen edge-on (or of zero size) has none and draws nothing.
    const glm::vec2 d1 = corners[2] - corners[0], d2 = corners[3] - corners[1];
    if (std::abs(d1.x * d2.y - d1.y * d2.x) < 1e-4f) return;
    if (tint.a <= 0.0f) return;
    SDL_Texture* tex = texture ? texture->ForRenderer(*this) : nullptr;
    const SDL_Color c = ToSdl(tint);
    const float h = static_cast<float>(height_);
    std::array<glm::vec2, 4> p;
    for (int i = 0; i < 4; ++i) p[i] = {corners[i].x, h - corners[i].y};
    ++drawCalls_;

    // Rectangles (turned or mirrored too) go through the copy path: it samples texels exactly and
    // blits fast, where SDL's software triangles are off by up to a texel on small textures.
    const glm::vec2 across = p[1] - p[0], down = p[0] - p[3];
    const float lenA = glm::length(across), lenD = glm::length(down);
    const bool uvAligned = uv[0].y == uv[1].y && uv[2].y == uv[3].y && uv[0].x == uv[3].x && uv[1].x == uv[2].x;
    if (uvAligned && lenA > 0 && lenD > 0 && std::abs(glm::dot(across, down)) < 1e-3f * lenA * lenD &&
        glm::length(p[2] - (p[1] - down)) < 0.05f) {
        const float angle = std::atan2(across.y, across.x);
        const glm::vec2 expectDown{-std::sin(angle), std::cos(angle)};
        int flip = SDL_FLIP_NONE;
        if (glm::dot(down, expectDown) < 0) flip ^= SDL_FLIP_VERTICAL;
        if (uv[0].x > uv[1].x) flip ^= SDL_FLIP_HORIZONTAL;
        if (uv[3].y > uv[0].y) flip ^= SDL_FLIP_VERTICAL;
        const glm::vec2 centre = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
        const SDL_FRect dst{centre.x - lenA * 0.5f, centre.y - lenD * 0.5f, lenA, lenD};
        const float degrees = glm::degrees(angle);
        if (!tex) {
            if (std::abs(degrees) < 1e-3f) {
                SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
                SDL_RenderFillRectF(renderer_, &dst);
                return;
            }
        } else {
            const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
            const float u0 = std::min(uv[0].x, uv[1].x), u1 = std::max(uv[0].x, uv[1].x);
            const float v0 = std::min(uv[0].y, uv[3].y), v1 = std::max(uv[0].y, uv[3].y);
            const SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                               std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
                               std::max(1, static_cast<int>(std::lround((v1 - v0) * th)))};
            SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(tex, c.a);
            if (std::abs(degrees) < 1e-3f && flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(renderer_, tex, &src, &dst);
            else
                SDL_RenderCopyExF(renderer_, tex, &src, &dst, degrees, nullptr, static_cast<SDL_RendererFlip>(flip));
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
            return;
        }
    }
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{p[i].x, p[i].y};
        v[i].color = c;
        v[i].tex_coord = SDL_FPoint{uv[i].x, uv[i].y};
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, indices, 6);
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
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_FRect fr{r.x, static_cast<float>(height_) - r.yMax(), r.width, r.height};
    SDL_RenderFillRectF(renderer_, &fr);
    ++drawCalls_;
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
    TextRequest key = request;
    key.color.a = 1.0f;
    auto text = text_.Render(key);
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
    const SDL_Rect c{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(static_cast<float>(height_) - r.yMax())),
                     static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
    SDL_RenderSetClipRect(renderer_, &c);
}

void Renderer::ClearClip() { SDL_RenderSetClipRect(renderer_, nullptr); }

PixelBuffer Renderer::ReadPixels() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    PixelBuffer out(w, h);
    if (out.Empty()) return out;
    // Read-back ignores the logical scale, so take the whole output in real pixels.
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_Rect all{0, 0, w, h};
    if (SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) != 0) {
        Log::Error(std::string("Renderer: cannot read the picture back: ") + SDL_GetError());
        std::fill(out.rgba.begin(), out.rgba.end(), 0);
    }
    SDL_RenderSetScale(renderer_, sx, sy);
    return out;
}

void Renderer::WritePixels(const PixelBuffer& pixels) {
    if (pixels.Empty()) return;
    if (!writeBack_) {
        writeBack_ = Texture::FromPixels(pixels, "frame");
        writeBack_->SetSmooth(false);
    } else {
        writeBack_->SetPixels(pixels);
    }
    SDL_Texture* t = writeBack_->ForRenderer(*this);
    if (!t) return;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, t, nullptr, nullptr);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
}

void Renderer::Present() { SDL_RenderPresent(renderer_); }

bool SavePng(const PixelBuffer& pixels, const std::string& path) {
    if (pixels.Empty()) {
        Log::Error("SavePng: nothing to write to " + path);
        return false;
    }
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width,
                                                        pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Error(std::string("SavePng: ") + SDL_GetError());
        return false;
    }
    const int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::Error("SavePng: cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

PixelBuffer LoadImagePixels(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        Log::Error("Cannot read image " + path + ": " + IMG_GetError());
        return {};
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        Log::Error("Cannot convert image " + path + ": " + SDL_GetError());
        return {};
    }
    PixelBuffer p(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(p.At(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return p;
}

} // namespace engine
