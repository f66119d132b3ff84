#pragma once
// Keeps its rectangle at a width-to-height ratio (a picture's aspect).
#include "engine/core/Component.h"
#include "engine/ui/ILayoutController.h"

namespace engine {

/// Modes:
///  - WidthControlsHeight: height = width / aspectRatio;
///  - HeightControlsWidth: width = height × aspectRatio;
///  - FitInParent: the largest rectangle of that ratio inside the parent, centred (anchors
///    stretched to the parent, anchored position zero);
///  - EnvelopeParent: the smallest such rectangle covering the parent, centred.
/// The rectangle follows during the layout pass (every frame) and at once when the mode or
/// the ratio is set through the setters. The ratio is kept within 0.001..1000; a ratio that
/// is not a number is refused with a warning.
class AspectRatioFitter : public Component, public ILayoutSelfController {
    ENGINE_COMPONENT(AspectRatioFitter)
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode() const { return mode_; }
    void SetAspectMode(AspectMode m);
    float aspectRatio() const { return ratio_; }
    void SetAspectRatio(float r);

    /// Applies the mode now.
    void UpdateRect();

    void SetLayoutHorizontal() override { UpdateRect(); }
    void SetLayoutVertical() override {}
    void OnEnable() override { UpdateRect(); }
    unsigned FrameCalls() const override { return 0; }

private:
    AspectMode mode_ = AspectMode::None;
    float ratio_ = 1.0f;
};

} // namespace engine
