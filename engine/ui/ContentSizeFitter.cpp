/*
 * Copies the size reported by a layout element on the same object onto the rectangle, one axis per
 * layout call.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ContentSizeFitter::Fit(int axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained || !HasOwner()) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    // The first enabled layout element in component order decides the size; later ones are
    // ignored, even when the first reports zero.
    for (auto& c : gameObject().Components()) {
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (!e || !c->Enabled()) continue;
        float size = mode == FitMode::MinSize ? (axis == 0 ? e->MinWidth() : e->MinHeight())
                                              : (axis == 0 ? e->PreferredWidth() : e->PreferredHeight());
        rt->SetSizeWithCurrentAnchors(axis, size);
        return;
    }
}

} // namespace engine
