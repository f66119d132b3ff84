#pragma once
// Sizes its own rectangle to what the layout group beside it needs (a scroll view's content).
#include "engine/core/Component.h"
#include "engine/ui/ILayoutController.h"

namespace engine {

/// PreferredSize (or MinSize) along an axis sets the rectangle's size on that axis to the
/// preferred (or minimum) size reported by the layout element on the same object, keeping the
/// anchors. Unconstrained leaves the axis alone. Without a layout element nothing changes.
class ContentSizeFitter : public Component, public ILayoutSelfController {
    ENGINE_COMPONENT(ContentSizeFitter)
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    unsigned FrameCalls() const override { return 0; }

private:
    void Fit(int axis);
};

} // namespace engine
