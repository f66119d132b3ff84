#pragma once
// A control for a value between a minimum and a maximum (a progress bar, a volume).
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

/// The value always lies between the minimum and the maximum (rounded with wholeNumbers);
/// setting a value outside is clamped, and changing the limits clamps the value again.
/// onValueChanged runs with the new value only when the value actually changes — setting the
/// same value, or a value that clamps to the current one, raises nothing; SetValueWithoutNotify
/// never raises. A value that is not a number is refused with a warning. Pressing or dragging
/// on the slider (while interactable) sets the value from the pointer's place along the fill
/// area; a press on the handle itself does not make it jump, the drag keeps the handle where
/// it was grabbed. The fill rectangle's anchors cover the part from the start to the value; the handle's
/// anchors sit at the value.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
    ENGINE_COMPONENT(Slider)
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    UIEvent<float> onValueChanged;

    float MinValue() const { return min_; }
    void SetMinValue(float v);
    float MaxValue() const { return max_; }
    void SetMaxValue(float v);
    bool WholeNumbers() const { return whole_; }
    void SetWholeNumbers(bool on);
    float Value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    /// The value's place between the limits, 0..1 (0 when the limits are equal).
    float NormalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }
    void RefreshVisuals() override;
    void Awake() override;

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);
    int Axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

    float min_ = 0, max_ = 1, value_ = 0;
    float grabOffset_ = 0;   // along the axis, from the handle's centre to where it was pressed
    bool whole_ = false;
};

} // namespace engine
