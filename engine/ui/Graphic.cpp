/*
 * Looks up the RectTransform and Canvas a graphic belongs to, answering nullptr without an owner,
 * and gives its corners as 2D points.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return HasOwner() ? gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* Graphic::canvas() const {
    return HasOwner() ? gameObject().GetComponentInParent<Canvas>(true) : nullptr;
}

bool Graphic::ScreenCorners(UIPainter::Corners& out) const {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    auto c = rt->GetWorldCorners();
    // Dropping z is enough, since Canvas::Fit makes world units below a screen-space canvas equal
    // screen pixels.
    for (int i = 0; i < 4; ++i) out[i] = glm::vec2(c[i]);
    return true;
}

} // namespace engine
