#pragma once
// Pointer event interface: The drag ended: the pointer was released or cancelled.
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Implemented by components beside UI elements. The event system calls every enabled
/// component of the receiving object that implements it. The drag ended: the pointer was released or cancelled.
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

} // namespace engine
