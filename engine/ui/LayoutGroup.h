#pragma once
// Base of the components that place their children's rectangles (rows, columns, grids).
#include "engine/core/Component.h"
#include "engine/render/TextAnchor.h"
#include "engine/ui/ILayoutController.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/RectOffset.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class RectTransform;

/// The base's CalculateLayoutInputHorizontal collects `rectChildren`: the active children that
/// have a RectTransform, in sibling order. A subclass computes its sizes in the input passes
/// (CalculateLayoutInputVertical is the last input step, when every child rectangle is known)
/// and places the children with SetChildAlongAxis in the set-layout passes (or earlier).
/// The placement is from the top-left corner of the group's rectangle, inside `padding`.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    LayoutGroup() = default;
    /// A copy starts without collected children (they belong to the original).
    LayoutGroup(const LayoutGroup& o)
        : Component(o), ILayoutElement(o), ILayoutController(o), padding(o.padding), childAlignment(o.childAlignment) {}

    RectTransform* rectTransform() const;
    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

    void CalculateLayoutInputHorizontal() override;

    float MinWidth() const override { return totalMin_.x; }
    float PreferredWidth() const override { return totalPreferred_.x; }
    float FlexibleWidth() const override { return totalFlexible_.x; }
    float MinHeight() const override { return totalMin_.y; }
    float PreferredHeight() const override { return totalPreferred_.y; }
    float FlexibleHeight() const override { return totalFlexible_.y; }

    unsigned FrameCalls() const override { return 0; }

protected:
    /// Places `child` `pos` units from the group's left (axis 0) or top (axis 1) edge and sets
    /// its size along that axis: anchors at that edge, the pivot taken into account.
    void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
    /// The same, keeping the child's size.
    void SetChildAlongAxis(RectTransform* child, int axis, float pos);
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    /// Where content of `requiredSpaceWithoutPadding` starts along `axis` for childAlignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    float GetAlignmentOnAxis(int axis) const;

    std::vector<RectTransform*> rectChildren_;
    glm::vec2 totalMin_{0.0f}, totalPreferred_{0.0f}, totalFlexible_{0.0f};
};

} // namespace engine
