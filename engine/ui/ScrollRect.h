#pragma once
// A scroll view: a content rectangle moved inside a viewport by dragging.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Rect.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

#include <glm/glm.hpp>

namespace engine {

/// `content` must be a child of `viewport` (or of the scroll view's own rectangle when there is
/// no viewport; put a RectMask2D on it to clip). Dragging moves the content with the pointer
/// along the enabled axes; on release it glides on (inertia) and, when pulled past its edges,
/// springs back (Elastic) or never passes them (Clamped). The normalised position runs 0..1
/// along each axis: 0 shows the content's left (bottom) edge, 1 its right (top) edge; content
/// no larger than the viewport reads 0 or 1. onValueChanged runs with the normalised position
/// whenever the content moves.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    ENGINE_COMPONENT(ScrollRect)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Seconds the spring takes to pull the content back.
    float elasticity = 0.1f;
    bool inertia = true;
    /// Share of the speed left after one second of gliding.
    float decelerationRate = 0.135f;
    /// Units per second along each axis (set by dragging; settable).
    glm::vec2 velocity{0.0f};
    UIEvent<glm::vec2> onValueChanged;

    glm::vec2 NormalizedPosition() const { return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()}; }
    void SetNormalizedPosition(glm::vec2 p);
    float HorizontalNormalizedPosition() const { return Normalized(0); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
    float VerticalNormalizedPosition() const { return Normalized(1); }
    void SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }
    bool Dragging() const { return dragging_; }
    void StopMovement() { velocity = glm::vec2(0.0f); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnDisable() override;
    void LateUpdate() override;
    unsigned FrameCalls() const override { return kLateUpdate; }

private:
    RectTransform* ViewRect() const;
    /// Content and view bounds in the view's local space.
    bool Bounds(Rect& view, Rect& contentBounds) const;
    glm::vec2 CalculateOffset(glm::vec2 delta) const;
    float Normalized(int axis) const;
    void SetNormalized(float v, int axis);
    void SetContentAnchoredPosition(glm::vec2 p);

    bool dragging_ = false;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 prevPosition_{0.0f};
    glm::vec2 lastNotified_{-1.0f};
};

} // namespace engine
