/*
 * Draws a label as a textured quad, from a picture rasterised at the size it has on screen.
 * MakeRequest() turns the label's settings into a request in scaled pixels; the preferred sizes
 * measure that request, and Draw() rasterises it only when it differs from the cached one. Results
 * in pixels are divided by the scale to return to local units.
 */
#include "engine/ui/Text.h"

#include "engine/core/GameObject.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool Text::MakeRequest(TextRequest& req, float& scale) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    // Rasterise at the size the label is shown on screen, so text stays sharp at any scale.
    scale = std::fabs(gameObject().transform().LossyScale().y);
    // Callers divide by the scale, so a vanishing or non-finite one is refused here.
    if (!std::isfinite(scale) || scale < 1e-4f) return false;
    Rect local = rt->LocalRect();
    req.text = text_;
    // A font size of 14 at scale 1.5 is rasterised at 21 pixels, and never below 1.
    req.fontSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
    // Alpha is fixed at 1, so fading a label does not change the request and its picture is kept.
    req.color = glm::vec4(color.r, color.g, color.b, 1.0f);
    req.alignment = alignment;
    req.richText = supportRichText;
    req.wrapWidth = horizontalOverflow == HorizontalWrapMode::Wrap
                        ? std::max(1, static_cast<int>(std::floor(local.width * scale)))
                        : 0;
    req.lineSpacing = lineSpacing;
    return true;
}

namespace {
TextRasterizer* Rasterizer() {
    RenderSystem* rs = RenderSystem::Get();
    return rs ? &rs->renderer().Text() : nullptr;
}
} // namespace

float Text::PreferredWidth() const {
    TextRequest req;
    float scale;
    TextRasterizer* r = Rasterizer();
    if (!r || !MakeRequest(req, scale)) return 0;
    // Measured without wrapping, so the width does not depend on the rectangle's present one.
    req.wrapWidth = 0;
    return static_cast<float>(r->Measure(req).x) / scale;
}

// Keeps the wrap width, so when wrapping is on the height depends on the rectangle's current
// width; set the width before reading this.
float Text::PreferredHeight() const {
    TextRequest req;
    float scale;
    TextRasterizer* r = Rasterizer();
    if (!r || !MakeRequest(req, scale)) return 0;
    return static_cast<float>(r->Measure(req).y) / scale;
}

void Text::Draw(UIPainter& painter) {
    RectTransform* rt = rectTransform();
    TextRequest req;
    float scale;
    if (!rt || !MakeRequest(req, scale)) return;
    const Transform& t = gameObject().transform();
    Rect local = rt->LocalRect();
    glm::vec4 c = color;
    if (!hasCache_ || !(req == cachedRequest_)) {
        cached_ = painter.RasterizeText(req);
        cachedRequest_ = req;
        hasCache_ = true;
        ++renderCount_;
    }
    if (!cached_ || !cached_->texture || cached_->width <= 0 || cached_->height <= 0) return;

    float w = static_cast<float>(cached_->width) / scale, h = static_cast<float>(cached_->height) / scale;
    float vMax = 1.0f;   // how much of the picture, from its top, is shown
    if (verticalOverflow == VerticalWrapMode::Truncate && h > local.height) {
        // Text 40 high in a rectangle of 30 shows the top 0.75 of the picture on a quad 30 high,
        // which cuts it off without squeezing it.
        vMax = local.height > 0 ? local.height / h : 0.0f;
        h = std::max(0.0f, local.height);
    }
    if (h <= 0) return;
    float x;
    switch (HorizontalPart(alignment)) {
    case 0: x = local.xMin(); break;
    case 1: x = local.center().x - w * 0.5f; break;
    default: x = local.xMax() - w; break;
    }
    float top;
    // Truncated text is exactly as high as the rectangle, so all three cases give the same top and
    // the first lines are the ones shown.
    switch (VerticalPart(alignment)) {
    case 0: top = local.yMax(); break;
    case 1: top = local.center().y + h * 0.5f; break;
    default: top = local.yMin() + h; break;
    }
    // Lower-left, lower-right, upper-right, upper-left. The texture coordinates below pair the
    // quad's bottom with vMax and its top with 0, as the picture starts at its top row.
    UIPainter::Corners q = {glm::vec2(t.TransformPoint({x, top - h, 0})), glm::vec2(t.TransformPoint({x + w, top - h, 0})),
                            glm::vec2(t.TransformPoint({x + w, top, 0})), glm::vec2(t.TransformPoint({x, top, 0}))};
    glm::vec4 tint = Tint();
    // The colour is in the picture; only the alpha and a control's tint are applied here.
    painter.Textured(q, cached_->texture, {0.0f, vMax}, {1.0f, 0.0f}, glm::vec4(tint.r, tint.g, tint.b, c.a * tint.a));
}

} // namespace engine
