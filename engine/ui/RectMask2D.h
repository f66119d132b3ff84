#pragma once
// Clips the drawing and the pointer hits of everything below it to its rectangle.
#include "engine/core/Component.h"

namespace engine {

/// Put it beside a RectTransform (a scroll view's viewport): children outside its rectangle's
/// screen bounds are neither drawn nor hit. Nested masks intersect. Switched off while disabled.
class RectMask2D : public Component {
    ENGINE_COMPONENT(RectMask2D)
public:
    unsigned FrameCalls() const override { return 0; }
};

} // namespace engine
