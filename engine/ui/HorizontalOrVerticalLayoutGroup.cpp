/*
 * Stacks children in a row or column, one axis at a time, with isVertical telling which axis is
 * the stacking one. CalcAlongAxis turns the children's wishes into totals stored by the base
 * class; SetChildrenAlongAxis reads them back, compares them with the group's actual size and
 * hands out the space. Both take each child's figures from ChildSizes and walk the list collected
 * in the horizontal input pass, so an axis must be calculated before it is placed.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

// The first enabled layout element decides and later ones are ignored. Its preferred size, raised
// to its min if lower, replaces the current size, which counts only when there is no such element.
void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis, bool control, bool expand,
                                                 float& min, float& preferred, float& flexible) const {
    float current = child->Size()[axis];
    if (!control) {
        min = preferred = current;
        flexible = 0;
    } else {
        min = 0;
        preferred = current;
        flexible = 0;
        for (auto& c : child->gameObject().Components()) {
            auto* e = dynamic_cast<ILayoutElement*>(c.get());
            if (!e || !c->Enabled()) continue;
            min = std::max(min, axis == 0 ? e->MinWidth() : e->MinHeight());
            preferred = std::max(min, axis == 0 ? e->PreferredWidth() : e->PreferredHeight());
            flexible = std::max(flexible, axis == 0 ? e->FlexibleWidth() : e->FlexibleHeight());
            break;
        }
    }
    // Applies without control too: the child then keeps its size and only the cell around it
    // grows.
    if (expand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True across the stacking direction: width in a column, height in a row. The largest child
    // counts there, not the sum.
    bool alongOtherAxis = isVertical != (axis == 1);
    for (size_t i = 0; i < rectChildren_.size(); ++i) {
        float mn, pr, fl;
        ChildSizes(rectChildren_[i], axis, control, expand, mn, pr, fl);
        if (alongOtherAxis) {
            totalMin = std::max(mn + combinedPadding, totalMin);
            totalPreferred = std::max(pr + combinedPadding, totalPreferred);
            totalFlexible = std::max(fl, totalFlexible);
        } else {
            totalMin += mn + spacing;
            totalPreferred += pr + spacing;
            totalFlexible += fl;
        }
    }
    // Each child added one spacing, but gaps lie only between children. Padding 20 and three
    // children of 50 with spacing 5 give 185, then 180.
    if (!alongOtherAxis && !rectChildren_.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    float size = rt->Size()[axis];
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical != (axis == 1);
    if (alongOtherAxis) {
        float inner = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* child : rectChildren_) {
            float mn, pr, fl;
            ChildSizes(child, axis, control, expand, mn, pr, fl);
            // The inner max calls keep the upper bound from falling below mn, as std::clamp
            // requires. With size 200 and padding 20, a child preferring 50 gets 50, or 180 if
            // flexible.
            float required = std::clamp(inner, mn, fl > 0 ? std::max(mn, size) : std::max(mn, pr));
            float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                float offsetInCell = (required - child->Size()[axis]) * alignment;
                SetChildAlongAxis(child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float totalPref = axis == 0 ? PreferredWidth() : PreferredHeight();
    float totalMin = axis == 0 ? MinWidth() : MinHeight();
    float totalFlex = axis == 0 ? FlexibleWidth() : FlexibleHeight();
    float flexMultiplier = 0;
    float surplus = size - totalPref;
    if (surplus > 0) {
        // Without flexible children the whole block is aligned; padding is taken off because
        // GetStartOffset adds it again. Otherwise a surplus of 90 over a total weight of 3 gives
        // 30 per unit.
        if (totalFlex == 0)
            pos = GetStartOffset(axis, totalPref - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()));
        else
            flexMultiplier = surplus / totalFlex;
    }
    // Between the totals, children shrink evenly: size 150 with totals 100 and 200 gives 0.5, so a
    // child of 20 to 60 gets 40. Equal totals would divide by zero.
    float minMaxLerp = totalMin != totalPref ? std::clamp((size - totalMin) / (totalPref - totalMin), 0.0f, 1.0f) : 0.0f;
    for (RectTransform* child : rectChildren_) {
        float mn, pr, fl;
        ChildSizes(child, axis, control, expand, mn, pr, fl);
        float childSize = mn + (pr - mn) * minMaxLerp + fl * flexMultiplier;
        if (control) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - child->Size()[axis]) * alignment;
            SetChildAlongAxis(child, axis, pos + offsetInCell);
        }
        // Advances by the cell, not the child's own size, so an uncontrolled child cannot shift
        // its neighbours.
        pos += childSize + spacing;
    }
}

} // namespace engine
