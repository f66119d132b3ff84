/*
 * Resizes a RectTransform to a width-to-height ratio, deriving one side from the other or both
 * from the parent's size. The setters store their value and then run UpdateRect, which changes
 * nothing without an owner, a RectTransform or a mode, or while disabled.
 */
#include "engine/ui/AspectRatioFitter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

void AspectRatioFitter::SetAspectMode(AspectMode m) {
    mode_ = m;
    UpdateRect();
}

void AspectRatioFitter::SetAspectRatio(float r) {
    if (std::isnan(r)) {
        Log::Warning(fmt::format("AspectRatioFitter on '{}': aspect ratio is not a number; kept {}",
                                 HasOwner() ? gameObject().name : std::string("?"), ratio_));
        return;
    }
    // The lower bound keeps the ratio above zero, so UpdateRect can divide by it; an infinite
    // ratio becomes 1000.
    ratio_ = std::clamp(r, 0.001f, 1000.0f);
    UpdateRect();
}

void AspectRatioFitter::UpdateRect() {
    if (!HasOwner() || !Enabled() || mode_ == AspectMode::None) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    switch (mode_) {
    case AspectMode::WidthControlsHeight: rt->SetSizeWithCurrentAnchors(1, rt->Size().x / ratio_); break;
    case AspectMode::HeightControlsWidth: rt->SetSizeWithCurrentAnchors(0, rt->Size().y * ratio_); break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        RectTransform* parent = rt->ParentRect();
        glm::vec2 ps = parent ? parent->Size() : glm::vec2(0.0f);
        rt->SetAnchorMin({0.0f, 0.0f});
        rt->SetAnchorMax({1.0f, 1.0f});
        rt->SetAnchoredPosition({0.0f, 0.0f});
        glm::vec2 sd{0.0f};
        // Parent wider than the ratio: fitting fills the height, enveloping fills the width.
        bool parentWider = ps.y * ratio_ < ps.x;
        // With stretched anchors the size delta is added to the parent's size. For a 200 x 100
        // parent and ratio 1, fitting gives sd.x = 100 - 200 = -100, so 100 x 100; enveloping
        // gives sd.y = 200 - 100 = 100, so 200 x 200.
        if (parentWider != (mode_ == AspectMode::FitInParent))
            sd.y = ps.x / ratio_ - ps.y;
        else
            sd.x = ps.y * ratio_ - ps.x;
        rt->SetSizeDelta(sd);
        break;
    }
    case AspectMode::None: break;
    }
}

} // namespace engine
