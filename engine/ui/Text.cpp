/*
 * Builds a rasterising request in screen pixels from a label's settings and paints the resulting
 * picture back in canvas units. Drawing and both preferred sizes start from ShownRequest, so they
 * agree on font size. With best fit on, FitRequest replaces the size and wrap width by trial
 * measurements and remembers its last answer. Draw keeps the last picture and rasterises again
 * only when the request differs.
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

namespace {
TextRasterizer* Rasterizer() {
    RenderSystem* rs = RenderSystem::Get();
    return rs ? &rs->renderer().Text() : nullptr;
}
} // namespace

bool Text::ShownRequest(TextRequest& req, float& scale, TextRasterizer* rasterizer) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    // Rasterise at the size the label is shown on screen, so text stays sharp at any scale.
    scale = std::fabs(gameObject().transform().LossyScale().y);
    // Callers divide pixel sizes by this scale, so a zero, tiny or non-finite one must stop here.
    if (!std::isfinite(scale) || scale < 1e-4f) return false;
    Rect local = rt->LocalRect();
    req.text = text_;
    // Size 14 at scale 1.5 asks for 21 pixels.
    req.fontSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
    req.color = glm::vec4(color.r, color.g, color.b, 1.0f);
    req.alignment = alignment;
    req.richText = supportRichText;
    // 0 means no wrapping, so a very narrow rectangle is held at 1 rather than rounding down to
    // unwrapped.
    req.wrapWidth = horizontalOverflow == HorizontalWrapMode::Wrap
                        ? std::max(1, static_cast<int>(std::floor(local.width * scale)))
                        : 0;
    req.lineSpacing = lineSpacing;
    if (resizeTextForBestFit) FitRequest(req, {local.width * scale, local.height * scale}, scale, rasterizer);
    return true;
}


void Text::FitRequest(TextRequest& req, glm::vec2 box, float scale, TextRasterizer* r) const {
    if (req.text.empty() || box.x < 1.0f || box.y < 1.0f) return;
    // Compared with the request as it came in, before fitting changed its size and wrapping.
    if (fitBox_ == box && fitFrom_ == req) {
        req = fitTo_;
        return;
    }
    if (!r) r = Rasterizer();
    // Nothing has been remembered yet, so a later call with a rasteriser still does the fitting.
    if (!r) return;
    fitFrom_ = req;
    fitBox_ = box;
    const int largest = req.fontSize;
    // A minimum of 10 at scale 2 becomes 20 pixels, capped at the starting size so the range is
    // never reversed.
    const int smallest =
        std::clamp(static_cast<int>(std::lround(static_cast<float>(resizeTextMinSize) * scale)), 1, largest);
    // The half pixel absorbs rounding: a measured width of 100 still fits a box of 99.6.
    auto fits = [&](int size, int wrap) {
        TextRequest t = req;
        t.fontSize = size;
        t.wrapWidth = wrap;
        const glm::ivec2 m = r->Measure(t);
        return static_cast<float>(m.x) <= box.x + 0.5f && static_cast<float>(m.y) <= box.y + 0.5f;
    };
    // Shrink first: each paragraph on one line.
    bool done = false;
    for (int size = largest; size >= smallest && !done; --size)
        if (fits(size, 0)) {
            req.fontSize = size;
            req.wrapWidth = 0;
            done = true;
        }
    // Then wrap inside the box, as large as its height allows.
    const int wrap = std::max(1, static_cast<int>(std::floor(box.x)));
    // Starts again from the largest size and may go below the minimum, which binds only the
    // one-line attempt.
    for (int size = largest; size >= 1 && !done; --size)
        if (fits(size, wrap)) {
            req.fontSize = size;
            req.wrapWidth = wrap;
            done = true;
        }
    if (!done) {
        req.fontSize = 1;
        req.wrapWidth = wrap;
    }
    fitTo_ = req;
}

float Text::PreferredWidth() const {
    TextRequest req;
    float scale;
    TextRasterizer* r = Rasterizer();
    if (!r || !MakeRequest(req, scale)) return 0;
    // Cleared after best fit has chosen the size, so the width is that of the unwrapped lines.
    req.wrapWidth = 0;
    return static_cast<float>(r->Measure(req).x) / scale;
}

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
    // An empty result is kept too, so a request that gave no picture is not retried until it
    // changes.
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
        // A picture 40 high in a rectangle 30 high gives 0.75: the quad shrinks to 30 and shows
        // the top three quarters unsquashed.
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
    // After truncation the height equals the rectangle's, so all three cases give the same top.
    switch (VerticalPart(alignment)) {
    case 0: top = local.yMax(); break;
    case 1: top = local.center().y + h * 0.5f; break;
    default: top = local.yMin() + h; break;
    }
    UIPainter::Corners q = {glm::vec2(t.TransformPoint({x, top - h, 0})), glm::vec2(t.TransformPoint({x + w, top - h, 0})),
                            glm::vec2(t.TransformPoint({x + w, top, 0})), glm::vec2(t.TransformPoint({x, top, 0}))};
    glm::vec4 tint = Tint();
    // The colour is in the picture; only the alpha and a control's tint are applied here.
    painter.Textured(q, cached_->texture, {0.0f, vMax}, {1.0f, 0.0f}, glm::vec4(tint.r, tint.g, tint.b, c.a * tint.a));
}

} // namespace engine
