#pragma once
// Pointer event interface: A press found this object as the drag target; may switch off the drag threshold.
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Implemented by components beside UI elements. The event system calls every enabled
/// component of the receiving object that implements it. A press found this object as the drag target; may switch off the drag threshold.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};

} // namespace engine
