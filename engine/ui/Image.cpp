/*
 * Paints a sprite or a plain colour over the element's rectangle and tells whether that hides the
 * whole screen. Draw and CoversScreen share SpriteCorners, so the coverage test judges the same
 * letterboxed area that is painted. Without a sprite or its texture both fall back to the full
 * rectangle.
 */
#include "engine/ui/Image.h"

#include "engine/core/GameObject.h"
#include "engine/render/Rect.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite || !rt) return;
    // A sprite without a positive density counts as 100, which also avoids dividing by zero. At 50
    // pixels per unit, a 64 pixel sprite becomes 128 wide.
    float ppu = sprite->pixelsPerUnit() > 0 ? sprite->pixelsPerUnit() : 100.0f;
    glm::vec2 size = sprite->rect().size() * (100.0f / ppu);
    // With both anchors at one point the size delta is the full size, not an addition to the
    // anchors' span.
    rt->SetAnchorMax(rt->AnchorMin());
    rt->SetSizeDelta(size);
}

// Needs a sprite and a RectTransform, which callers check first. Corners run around the rectangle
// from local lower-left, so 0 and 2 are opposite.
UIPainter::Corners Image::SpriteCorners() const {
    Rect local = rectTransform()->LocalRect();
    Rect sr = sprite->rect();
    if (preserveAspect && sr.width > 0 && sr.height > 0 && local.width > 0 && local.height > 0) {
        float want = sr.width / sr.height;
        // The rectangle is too wide for the sprite, so its width shrinks and is centred: a square
        // sprite in 200 by 100 becomes 100 wide, moved in by 50.
        if (local.width / local.height > want) {
            float w = local.height * want;
            local.x += (local.width - w) * 0.5f;
            local.width = w;
        } else {
            float h = local.width / want;
            local.y += (local.height - h) * 0.5f;
            local.height = h;
        }
    }
    const Transform& t = gameObject().transform();
    return {glm::vec2(t.TransformPoint({local.xMin(), local.yMin(), 0})),
            glm::vec2(t.TransformPoint({local.xMax(), local.yMin(), 0})),
            glm::vec2(t.TransformPoint({local.xMax(), local.yMax(), 0})),
            glm::vec2(t.TransformPoint({local.xMin(), local.yMax(), 0}))};
}

void Image::Draw(UIPainter& painter) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    glm::vec4 c = DrawColor();
    if (!sprite || !sprite->texture()) {
        UIPainter::Corners q;
        if (ScreenCorners(q)) painter.Filled(q, c);
        return;
    }
    const UIPainter::Corners q = SpriteCorners();
    const auto& tex = sprite->texture();
    const Rect sr = sprite->rect();
    float tw = static_cast<float>(std::max(1, tex->width())), th = static_cast<float>(std::max(1, tex->height()));
    // Sprite rectangles count from the texture's lower-left; texture coordinates from its top.
    glm::vec2 uvMin{sr.xMin() / tw, 1.0f - sr.yMin() / th};
    // The flip makes uvMin.y the larger one: rows 0 to 32 of a 128 high texture give 1.0 and 0.75.
    glm::vec2 uvMax{sr.xMax() / tw, 1.0f - sr.yMax() / th};
    painter.Textured(q, tex, uvMin, uvMax, c);
}

bool Image::CoversScreen(glm::vec2 screen) const {
    if (!rectTransform() || DrawColor().a < 1.0f) return false;
    const bool textured = sprite && sprite->texture();
    UIPainter::Corners q;
    if (textured) q = SpriteCorners();
    else if (!ScreenCorners(q)) return false;
    // Unturned (its edges along the screen's) and reaching past every edge of the screen.
    const float eps = 1e-3f;
    const bool upright = std::abs(q[0].y - q[1].y) < eps && std::abs(q[1].x - q[2].x) < eps &&
                         std::abs(q[2].y - q[3].y) < eps && std::abs(q[3].x - q[0].x) < eps;
    // A half turn or mirroring passes the upright test but swaps corners, hence min and max.
    const float x0 = std::min(q[0].x, q[2].x), x1 = std::max(q[0].x, q[2].x);
    const float y0 = std::min(q[0].y, q[2].y), y1 = std::max(q[0].y, q[2].y);
    if (!upright || x0 > 0.0f || y0 > 0.0f || x1 < screen.x || y1 < screen.y) return false;
    return !textured || sprite->texture()->Opaque();
}

} // namespace engine
