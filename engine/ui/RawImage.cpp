/*
 * Paints the uvRect part of a texture, or a plain colour without one, over the element's full
 * rectangle.
 */
#include "engine/ui/RawImage.h"

#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!texture || !rt) return;
    rt->SetAnchorMax(rt->AnchorMin());
    // Only the shown part counts: a 256 wide texture with uvRect.z 0.5 gives 128.
    rt->SetSizeDelta({static_cast<float>(texture->width()) * uvRect.z, static_cast<float>(texture->height()) * uvRect.w});
}

void RawImage::Draw(UIPainter& painter) {
    UIPainter::Corners q;
    if (!ScreenCorners(q)) return;
    if (!texture) {
        painter.Filled(q, DrawColor());
        return;
    }
    // Flips y to count from the top; the full uvRect gives y from 1 to 0.
    glm::vec2 uvMin{uvRect.x, 1.0f - uvRect.y};
    glm::vec2 uvMax{uvRect.x + uvRect.z, 1.0f - (uvRect.y + uvRect.w)};
    painter.Textured(q, texture, uvMin, uvMax, DrawColor());
}

} // namespace engine
