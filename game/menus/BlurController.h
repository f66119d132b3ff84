#pragma once
// Blurs what the cameras drew (behind a popup), as a post effect of the renderer.
#include "engine/core/Component.h"
#include "engine/render/PixelBuffer.h"

#include <memory>
#include <string>

namespace game {

/// While enabled it registers a post effect with the current render system: the picture is
/// shrunk to a quarter of its width and height with a four-tap filter, blurred `iterations`
/// times with the same four taps spread `0.5 + i × blurSpread` texels apart, and stretched back
/// over the picture. The effect runs after the cameras and before the UI, so the UI stays sharp.
/// The material (the kernel named by `blurShader`) is made on first use and shared by every
/// blur; a shader name the renderer does not know switches the component off with an error line.
/// Working pictures are kept between frames, so a frame allocates nothing once they exist.
class BlurController : public engine::Component {
    ENGINE_COMPONENT(BlurController)
public:
    /// What a blur draws with: the kernel of one shader.
    struct Material {
        std::string shader;
    };
    /// The one kernel the software renderer has.
    static constexpr const char* kFourTapShader = "FourTapBlur";

    int iterations = 3;
    float blurSpread = 0.6f;
    std::string blurShader = kFourTapShader;

    /// The shared material, made on first use; null when this blur's `blurShader` is unknown.
    Material* material();

    /// The whole effect on `picture`, in place (what the registered post effect does).
    void Blur(engine::PixelBuffer& picture);

    BlurController() = default;
    /// A copy registers its own effect when enabled and keeps no working pictures.
    BlurController(const BlurController& o)
        : Component(o), iterations(o.iterations), blurSpread(o.blurSpread), blurShader(o.blurShader) {}

    void OnEnable() override;
    void OnDisable() override;
    unsigned FrameCalls() const override { return 0; }

private:
    static inline std::shared_ptr<Material> shared_;
    int effectId_ = 0;
    engine::PixelBuffer a_, b_;
};

} // namespace game
