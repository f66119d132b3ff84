/*
 * Forwards UI drawing calls to the renderer and keeps a stack of clip rectangles, so that leaving
 * a nested clip brings back the one around it.
 */
#include "engine/ui/UIRenderPainter.h"

#include "engine/render/Rect.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRasterizer.h"

namespace engine {

UIRenderPainter::~UIRenderPainter() {
    // Clips still pushed when the painter goes would otherwise stay set on the renderer.
    if (!clips_.empty()) renderer_.ClearClip();
}

void UIRenderPainter::Textured(const Corners& c, const std::shared_ptr<Texture>& texture, glm::vec2 uvMin,
                               glm::vec2 uvMax, glm::vec4 color) {
    if (!texture) return;
    // Same order as the corners: lower-left, lower-right, upper-right, upper-left.
    std::array<glm::vec2, 4> uv = {glm::vec2(uvMin.x, uvMin.y), glm::vec2(uvMax.x, uvMin.y), glm::vec2(uvMax.x, uvMax.y),
                                   glm::vec2(uvMin.x, uvMax.y)};
    renderer_.DrawQuad(texture.get(), c, uv, color);
}

void UIRenderPainter::Filled(const Corners& c, glm::vec4 color) { renderer_.DrawQuad(nullptr, c, color); }

std::shared_ptr<const RenderedText> UIRenderPainter::RasterizeText(const TextRequest& request) {
    return renderer_.Text().Render(request);
}

void UIRenderPainter::PushClip(glm::vec4 r) {
    // Passed on unchanged: UIWalker has already cut the rectangle to the enclosing mask.
    clips_.push_back(r);
    renderer_.SetClip(Rect{r.x, r.y, r.z, r.w});
}

void UIRenderPainter::PopClip() {
    if (clips_.empty()) return;
    clips_.pop_back();
    if (clips_.empty()) renderer_.ClearClip();
    else renderer_.SetClip(Rect{clips_.back().x, clips_.back().y, clips_.back().z, clips_.back().w});
}

} // namespace engine
