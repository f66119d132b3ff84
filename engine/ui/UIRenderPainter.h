#pragma once
// The UIPainter of the game: draws the UI with the renderer.
#include "engine/ui/UIPainter.h"

#include <vector>

namespace engine {

class Renderer;

/// Lives for one drawing of the canvases. Clip rectangles map onto Renderer::SetClip; the
/// renderer's text rasteriser (and its cache) renders the labels.
class UIRenderPainter : public UIPainter {
public:
    explicit UIRenderPainter(Renderer& renderer) : renderer_(renderer) {}
    ~UIRenderPainter() override;

    void Textured(const Corners& corners, const std::shared_ptr<Texture>& texture, glm::vec2 uvMin, glm::vec2 uvMax,
                  glm::vec4 color) override;
    void Filled(const Corners& corners, glm::vec4 color) override;
    std::shared_ptr<const RenderedText> RasterizeText(const TextRequest& request) override;
    void PushClip(glm::vec4 rect) override;
    void PopClip() override;

private:
    Renderer& renderer_;
    std::vector<glm::vec4> clips_;
};

} // namespace engine
