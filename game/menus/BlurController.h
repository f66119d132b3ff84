#pragma once
// Blurs what the cameras have drawn, below the UI: a quarter-size copy softened a few times with
// a four-tap filter, then stretched back over the picture.
#include "engine/core/Component.h"
#include "engine/render/PixelBuffer.h"

#include <functional>

namespace game {

/// Put it on a camera's object. While it is enabled it is a post effect of the render system
/// (RenderSystem::AddPostEffect): it sees the cameras' picture before the canvases are drawn and
/// replaces it with the blurred one. Without a render system (headless logic) it does nothing.
///
/// The picture is first copied into a picture of a quarter of its width and height with four
/// samples at (±1, ±1) texels; then `iterations` passes, pass i sampling at 0.5 + i × `blurSpread`
/// texels, soften it; the last one is stretched back (bilinear) onto the whole picture.
///
/// `blurShader` is the four-tap filter. The `material` made from it is shared by every
/// BlurController and made on first use (from the first controller's shader); it belongs to
/// no scene object, so copies of the object never carry it. Without a shader the controller
/// disables itself with an error line.
class BlurController : public engine::Component {
    ENGINE_COMPONENT(BlurController)
public:
    /// Writes into every pixel of `destination` (already sized) the mean of four bilinear samples
    /// of `source` around that pixel's place, at (-o, -o), (-o, o), (o, o), (o, -o) source texels.
    using Shader = std::function<void(const engine::PixelBuffer& source, engine::PixelBuffer& destination, float o)>;

    int iterations = 3;
    float blurSpread = 0.6f;
    Shader blurShader = &BlurController::FourTapCone;

    /// The shared filter; empty when no controller had a shader at its first use.
    const Shader& material() const;

    /// The blur itself: `destination` gets `source`'s size and the blurred picture. A source
    /// smaller than 4 × 4 pixels is blurred at 1 × 1.
    void OnRenderImage(const engine::PixelBuffer& source, engine::PixelBuffer& destination);

    /// The standard four-tap filter (see Shader).
    static void FourTapCone(const engine::PixelBuffer& source, engine::PixelBuffer& destination, float o);
    /// Bilinear copy of `source` stretched over `destination` (already sized).
    static void Stretch(const engine::PixelBuffer& source, engine::PixelBuffer& destination);

    void OnEnable() override;
    void OnDisable() override;
    unsigned FrameCalls() const override { return 0; }

private:
    static Shader& SharedMaterial();
    int effectId_ = 0;
    // Scratch pictures, kept between frames so a frame allocates nothing once they have grown.
    engine::PixelBuffer buffer_, buffer2_, result_;
};

} // namespace game
