#include "engine/ui/Image.h"

#include "engine/core/GameObject.h"
#include "engine/render/Rect.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite || !rt) return;
    float ppu = sprite->pixelsPerUnit() > 0 ? sprite->pixelsPerUnit() : 100.0f;
    glm::vec2 size = sprite->rect().size() * (100.0f / ppu);
    rt->SetAnchorMax(rt->AnchorMin());
    rt->SetSizeDelta(size);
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
    Rect local = rt->LocalRect();
    Rect sr = sprite->rect();
    if (preserveAspect && sr.width > 0 && sr.height > 0 && local.width > 0 && local.height > 0) {
        float want = sr.width / sr.height;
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
    UIPainter::Corners q = {glm::vec2(t.TransformPoint({local.xMin(), local.yMin(), 0})),
                            glm::vec2(t.TransformPoint({local.xMax(), local.yMin(), 0})),
                            glm::vec2(t.TransformPoint({local.xMax(), local.yMax(), 0})),
                            glm::vec2(t.TransformPoint({local.xMin(), local.yMax(), 0}))};
    const auto& tex = sprite->texture();
    float tw = static_cast<float>(std::max(1, tex->width())), th = static_cast<float>(std::max(1, tex->height()));
    // Sprite rectangles count from the texture's lower-left; texture coordinates from its top.
    glm::vec2 uvMin{sr.xMin() / tw, 1.0f - sr.yMin() / th};
    glm::vec2 uvMax{sr.xMax() / tw, 1.0f - sr.yMax() / th};
    painter.Textured(q, tex, uvMin, uvMax, c);
}

} // namespace engine
