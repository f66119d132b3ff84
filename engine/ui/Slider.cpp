/*
 * Holds a value between two limits and shows it through the anchors of a fill and a handle
 * rectangle. The pointer's place becomes a 0..1 share in UpdateDrag(), passes through
 * SetNormalizedValue() and ends in Set(), which clamps it, updates the visuals and then raises the
 * event. Listeners therefore see anchors that already match the new value.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Rect.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

float Slider::Clamp(float v) const {
    // The limits may be given in reverse, while std::clamp needs them in order.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (whole_) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) {
        Log::Warning(fmt::format("Slider '{}': value is not a number; kept {}", HasOwner() ? gameObject().name : "?", value_));
        return;
    }
    float nv = Clamp(v);
    if (nv == value_) return;
    value_ = nv;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
    if (!std::isfinite(v) || v == min_) return;
    min_ = v;
    Set(value_, true);
    // Set() returns early when the value stays the same, yet its place between the limits has
    // changed: 5 in 0..10 sits at 0.5, but in 0..20 at 0.25.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v) || v == max_) return;
    max_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool on) {
    if (on == whole_) return;
    whole_ = on;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    if (min_ == max_) return 0.0f;
    // Also works with reversed limits: from 10 down to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
    if (std::isnan(n)) return;
    SetValue(min_ + (max_ - min_) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
    int axis = Axis();
    float n = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        glm::vec2 aMin = fill->AnchorMin(), aMax = fill->AnchorMax();
        // At a share of 0.25 the fill spans 0..0.25, or 0.75..1 when reversed. Anchors across the
        // slider's axis are left as they were.
        if (Reversed()) {
            aMin[axis] = 1.0f - n;
            aMax[axis] = 1.0f;
        } else {
            aMin[axis] = 0.0f;
            aMax[axis] = n;
        }
        if (aMin != fill->AnchorMin()) fill->SetAnchorMin(aMin);
        if (aMax != fill->AnchorMax()) fill->SetAnchorMax(aMax);
    }
    if (RectTransform* handle = handleRect.Get()) {
        glm::vec2 aMin = handle->AnchorMin(), aMax = handle->AnchorMax();
        aMin[axis] = aMax[axis] = Reversed() ? 1.0f - n : n;
        if (aMin != handle->AnchorMin()) handle->SetAnchorMin(aMin);
        if (aMax != handle->AnchorMax()) handle->SetAnchorMax(aMax);
    }
}

void Slider::RefreshVisuals() {
    UpdateVisuals();
    ApplyTint();
}

void Slider::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

void Slider::UpdateDrag(const PointerEventData& e) {
    RectTransform* area = nullptr;
    // Measures along the rectangle in which the handle's anchors move, so the share found here
    // matches the one UpdateVisuals() sets; the fill's parent and then the slider's own rectangle
    // are the fallbacks.
    if (RectTransform* h = handleRect.Get()) area = h->ParentRect();
    if (!area)
        if (RectTransform* f = fillRect.Get()) area = f->ParentRect();
    if (!area && HasOwner()) area = gameObject().GetComponent<RectTransform>();
    if (!area) return;
    Rect r = area->LocalRect();
    int axis = Axis();
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    glm::vec2 local = area->WorldToLocal(e.position);
    // In an area from -100 to 100 with a grab offset of 10, a pointer at 10 gives (10 - 10 + 100)
    // / 200 = 0.5.
    float n = (local[axis] - grabOffset_ - (axis == 0 ? r.xMin() : r.yMin())) / size;
    SetNormalizedValue(Reversed() ? 1.0f - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    // A press beside the handle must not reuse the offset of an earlier grab; the value goes
    // straight to the pointer.
    grabOffset_ = 0;
    RectTransform* handle = handleRect.Get();
    RectTransform* area = handle ? handle->ParentRect() : nullptr;
    if (handle && area && handle->ContainsWorldPoint(e.position)) {
        // Grabbed by the handle: remember where, so the value does not jump.
        auto c = handle->GetWorldCorners();
        // The midpoint of opposite corners is the handle's centre whatever its pivot or rotation.
        glm::vec2 centre = area->WorldToLocal(glm::vec2((c[0] + c[2]) * 0.5f));
        grabOffset_ = area->WorldToLocal(e.position)[Axis()] - centre[Axis()];
        return;
    }
    UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) UpdateDrag(e);
}

} // namespace engine
