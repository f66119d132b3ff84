#include "game/menus/BlurController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderSystem.h"
#include "framework/core/Debug.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

/// Makes `p` a w × h picture, reusing its memory.
void Resize(engine::PixelBuffer& p, int w, int h) {
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
}

/// Adds `weight` × the bilinear sample of `src` at pixel coordinates (x, y) (pixel centres at
/// whole numbers + 0.5), edges clamped, to `out`.
void AddSample(const engine::PixelBuffer& src, float x, float y, float weight, float out[4]) {
    const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(src.width - 1));
    const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(src.height - 1));
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    const std::uint8_t* a = src.At(x0, y0);
    const std::uint8_t* b = src.At(x1, y0);
    const std::uint8_t* c = src.At(x0, y1);
    const std::uint8_t* d = src.At(x1, y1);
    const float wa = (1 - tx) * (1 - ty) * weight, wb = tx * (1 - ty) * weight, wc = (1 - tx) * ty * weight,
                wd = tx * ty * weight;
    for (int k = 0; k < 4; ++k) out[k] += a[k] * wa + b[k] * wb + c[k] * wc + d[k] * wd;
}

std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

BlurController::Shader& BlurController::SharedMaterial() {
    static Shader material;
    return material;
}

const BlurController::Shader& BlurController::material() const {
    Shader& shared = SharedMaterial();
    if (!shared && blurShader) shared = blurShader;
    return shared;
}

void BlurController::FourTapCone(const engine::PixelBuffer& source, engine::PixelBuffer& destination, float o) {
    if (source.Empty() || destination.Empty()) return;
    const float sx = static_cast<float>(source.width) / static_cast<float>(destination.width);
    const float sy = static_cast<float>(source.height) / static_cast<float>(destination.height);
    for (int y = 0; y < destination.height; ++y)
        for (int x = 0; x < destination.width; ++x) {
            const float cx = (static_cast<float>(x) + 0.5f) * sx, cy = (static_cast<float>(y) + 0.5f) * sy;
            float sum[4] = {0, 0, 0, 0};
            AddSample(source, cx - o, cy - o, 0.25f, sum);
            AddSample(source, cx - o, cy + o, 0.25f, sum);
            AddSample(source, cx + o, cy + o, 0.25f, sum);
            AddSample(source, cx + o, cy - o, 0.25f, sum);
            std::uint8_t* p = destination.At(x, y);
            for (int k = 0; k < 4; ++k) p[k] = ToByte(sum[k]);
        }
}

void BlurController::Stretch(const engine::PixelBuffer& source, engine::PixelBuffer& destination) {
    if (source.Empty() || destination.Empty()) return;
    const float sx = static_cast<float>(source.width) / static_cast<float>(destination.width);
    const float sy = static_cast<float>(source.height) / static_cast<float>(destination.height);
    for (int y = 0; y < destination.height; ++y)
        for (int x = 0; x < destination.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            AddSample(source, (static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(y) + 0.5f) * sy, 1.0f, sum);
            std::uint8_t* p = destination.At(x, y);
            for (int k = 0; k < 4; ++k) p[k] = ToByte(sum[k]);
        }
}

void BlurController::OnRenderImage(const engine::PixelBuffer& source, engine::PixelBuffer& destination) {
    Resize(destination, source.width, source.height);
    if (source.Empty()) return;
    const Shader& shader = material();
    if (!shader) {
        destination.rgba = source.rgba;
        return;
    }
    const int w = std::max(1, source.width / 4), h = std::max(1, source.height / 4);
    Resize(buffer_, w, h);
    shader(source, buffer_, 1.0f);   // the downsample
    for (int i = 0; i < iterations; ++i) {
        Resize(buffer2_, w, h);
        shader(buffer_, buffer2_, 0.5f + static_cast<float>(i) * blurSpread);
        std::swap(buffer_, buffer2_);
    }
    Stretch(buffer_, destination);
}

void BlurController::OnEnable() {
    if (!material()) {
        ZOLT::Debug::LogError("BlurController: no blur shader, the camera picture stays sharp", &gameObject());
        SetEnabled(false);
        return;
    }
    auto* render = engine::RenderSystem::Get();
    if (!render) return;
    engine::Ref<BlurController> self(this);
    effectId_ = render->AddPostEffect([self](engine::PixelBuffer& picture) {
        BlurController* blur = self.Get();
        if (!blur) return;
        blur->OnRenderImage(picture, blur->result_);
        std::swap(picture, blur->result_);
    });
}

void BlurController::OnDisable() {
    if (effectId_ == 0) return;
    if (auto* render = engine::RenderSystem::Get()) render->RemovePostEffect(effectId_);
    effectId_ = 0;
}

} // namespace game
