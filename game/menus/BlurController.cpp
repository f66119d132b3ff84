/*
 * Blurs the rendered picture through two callbacks registered in OnEnable: one runs Blur on a
 * pixel buffer, the other passes the same settings to a Renderer. Both reach the component through
 * a Ref and read its settings when called, so changed values apply without registering again.
 * `effectId_` ties the registration to its removal in OnDisable. Inside Blur the data goes from
 * the picture to `a_`, back and forth between `a_` and `b_`, and then into the picture again.
 */
#include "game/menus/BlurController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "framework/core/Debug.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

/// Bilinear sample of `p` at the continuous pixel position (x, y) (pixel centres at +0.5),
/// clamped at the edges; adds the four channels into `out`.
void SampleAdd(const engine::PixelBuffer& p, float x, float y, float out[4]) {
    // Subtracting 0.5 moves pixel centres onto whole indices: x = 2.0 gives 1.5, so pixels 1 and 2
    // are mixed half and half. The clamp, with the `min` on x1 and y1, repeats the border pixels
    // for positions outside the buffer.
    const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(p.width - 1));
    const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(p.height - 1));
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, p.width - 1), y1 = std::min(y0 + 1, p.height - 1);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    const std::uint8_t* c00 = p.At(x0, y0);
    const std::uint8_t* c10 = p.At(x1, y0);
    const std::uint8_t* c01 = p.At(x0, y1);
    const std::uint8_t* c11 = p.At(x1, y1);
    // Mixes along x in both rows, then along y between them. The byte differences are computed as
    // int, so a darker right neighbour gives a negative step and does not wrap.
    for (int k = 0; k < 4; ++k) {
        const float top = c00[k] + (c10[k] - c00[k]) * tx;
        const float bottom = c01[k] + (c11[k] - c01[k]) * tx;
        out[k] += top + (bottom - top) * ty;
    }
}

/// Four taps at (-o, -o), (-o, o), (o, o), (o, -o) source texels around the point of `src`
/// under each pixel centre of `dst`, averaged.
void FourTap(const engine::PixelBuffer& src, engine::PixelBuffer& dst, float o) {
    // Shrinking 400 pixels to 100 gives a scale of 4, so the first pixel's centre lands at 2.0.
    // With `o` = 1 the taps sit at 1.0 and 3.0, each halfway between two pixels, so the four taps
    // weigh a whole 4 by 4 block equally.
    const float sx = static_cast<float>(src.width) / static_cast<float>(dst.width);
    const float sy = static_cast<float>(src.height) / static_cast<float>(dst.height);
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x) {
            const float cx = (static_cast<float>(x) + 0.5f) * sx, cy = (static_cast<float>(y) + 0.5f) * sy;
            float sum[4] = {0, 0, 0, 0};
            SampleAdd(src, cx - o, cy - o, sum);
            SampleAdd(src, cx - o, cy + o, sum);
            SampleAdd(src, cx + o, cy + o, sum);
            SampleAdd(src, cx + o, cy - o, sum);
            std::uint8_t* d = dst.At(x, y);
            for (int k = 0; k < 4; ++k) d[k] = static_cast<std::uint8_t>(std::lround(std::clamp(sum[k] / 4, 0.0f, 255.0f)));
        }
}

void Resize(engine::PixelBuffer& p, int w, int h) {
    // A kept buffer still holds the last frame's pixels, which is fine because FourTap overwrites
    // every pixel of its target.
    if (p.width == w && p.height == h && !p.Empty()) return;
    p = engine::PixelBuffer(w, h);
}

} // namespace

BlurController::Material* BlurController::material() {
    // Tested before the shared material, so an unknown name yields null even when another blur has
    // already created it.
    if (blurShader != kFourTapShader) return nullptr;
    if (!shared_) shared_ = std::make_shared<Material>(Material{blurShader});
    return shared_.get();
}

void BlurController::Blur(engine::PixelBuffer& picture) {
    if (picture.Empty()) return;
    // Integer division turns a side of 1 to 3 pixels into 0; the minimum of 1 keeps the working
    // pictures from being empty.
    const int w = std::max(1, picture.width / 4), h = std::max(1, picture.height / 4);
    Resize(a_, w, h);
    Resize(b_, w, h);
    FourTap(picture, a_, 1.0f);   // the downsample
    // The defaults give offsets of 0.5, 1.1 and 1.7. The swap leaves the newest result in `a_`, so
    // the final stretch reads the right buffer after any number of passes, including none.
    for (int i = 0; i < iterations; ++i) {
        FourTap(a_, b_, 0.5f + static_cast<float>(i) * blurSpread);
        std::swap(a_, b_);
    }
    FourTap(a_, picture, 0.0f);   // stretched back over the picture (the four taps coincide)
}

void BlurController::OnEnable() {
    if (!material()) {
        ZOLT::Debug::LogError("BlurController: shader \"" + blurShader + "\" is not supported, blur switched off");
        SetEnabled(false);
        return;
    }
    auto* render = engine::RenderSystem::Get();
    if (!render) return;   // a headless logic run draws nothing to blur
    engine::Ref<BlurController> self(this);
    effectId_ = render->AddPostEffect(
        [self](engine::PixelBuffer& picture) {
            if (auto* blur = self.Get()) blur->Blur(picture);
        },
        [self](engine::Renderer& renderer) {
            auto* blur = self.Get();
            return !blur || renderer.BlurFourTap(blur->iterations, blur->blurSpread);
        });
}

void BlurController::OnDisable() {
    // Zero means nothing is registered, as after an unsupported shader or a run without a render
    // system.
    if (effectId_ == 0) return;
    if (auto* render = engine::RenderSystem::Get()) render->RemovePostEffect(effectId_);
    effectId_ = 0;
}

} // namespace game
