/*
 * Collects the children to be laid out, keeps the size totals per axis and converts distances from
 * the top-left edges into anchors and positions. The horizontal input pass rebuilds the child
 * list, and later passes reuse it. Axis 0 is horizontal and 1 vertical throughout.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* LayoutGroup::rectTransform() const {
    return HasOwner() ? gameObject().GetComponent<RectTransform>() : nullptr;
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // Cleared before the owner check, so no pointers from an earlier layout remain.
    rectChildren_.clear();
    if (!HasOwner()) return;
    for (Transform* t : gameObject().transform().Children()) {
        GameObject& g = t->gameObject();
        if (!g.ActiveInHierarchy() || g.IsDestroyed()) continue;
        if (auto* rt = g.GetComponent<RectTransform>()) rectChildren_.push_back(rt);
    }
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    if (!child || axis < 0 || axis > 1) return;
    glm::vec2 aMin = child->AnchorMin(), aMax = child->AnchorMax();
    // Only this axis is changed; the other keeps its anchors, size and position.
    aMin[axis] = aMax[axis] = axis == 0 ? 0.0f : 1.0f;
    child->SetAnchorMin(aMin);
    child->SetAnchorMax(aMax);
    glm::vec2 sd = child->SizeDelta();
    sd[axis] = size;
    child->SetSizeDelta(sd);
    glm::vec2 ap = child->AnchoredPosition();
    glm::vec2 pivot = child->Pivot();
    // Positions refer to the pivot and y points up. With pos 10, size 40 and a centred pivot, x is
    // 30 and y is -30.
    ap[axis] = axis == 0 ? pos + size * pivot.x : -pos - size * (1.0f - pivot.y);
    child->SetAnchoredPosition(ap);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
    if (!child || axis < 0 || axis > 1) return;
    SetChildAlongAxis(child, axis, pos, child->Size()[axis]);
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    if (axis < 0 || axis > 1) return;
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = totalPreferred;
    totalFlexible_[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    return axis == 0 ? HorizontalPart(childAlignment) * 0.5f : VerticalPart(childAlignment) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    RectTransform* rt = rectTransform();
    float available = rt ? rt->Size()[axis] : 0.0f;
    float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    // Size 200, padding 10 on both sides and content 80 leave 100; alignment 0.5 starts at 60.
    // Content that is too large makes this negative and, unless alignment is 0, starts before the
    // padding.
    float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

} // namespace engine
