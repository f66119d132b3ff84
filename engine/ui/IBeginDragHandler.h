#pragma once
// Pointer event interface: The pointer moved past the drag threshold while pressed (or at once without threshold).
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Implemented by components beside UI elements. The event system calls every enabled
/// component of the receiving object that implements it. The pointer moved past the drag threshold while pressed (or at once without threshold).
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

} // namespace engine
